// BNode: an open file-system node (file, directory or other) and its
// attributes.
//
// Attributes are the node's Linux extended attributes in the "user."
// namespace: the attribute "name" is stored as "user.name" and holds the
// bytes written, nothing else (the type code is not kept). The node is
// opened read-only and follows links.
#ifndef _NODE_H
#define _NODE_H

#include <Statable.h>

#include <string>

class BEntry;

class BE_EXPORT BNode : public BStatable {
public:
  BNode();
  BNode(const char* path);
  BNode(const BEntry* entry);
  ~BNode() override;

  status_t SetTo(const char* path);
  status_t SetTo(const BEntry* entry);
  virtual void Unset();
  status_t InitCheck() const { return fStatus; }

  status_t GetStat(struct stat* st) const override;

  // Reads up to size bytes of the attribute from offset; returns the count
  // read, or B_ENTRY_NOT_FOUND when the node has no such attribute.
  ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t size) const;
  // Writes size bytes at offset into the attribute, creating it; bytes
  // before offset are kept, bytes behind the written range are dropped.
  ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                    size_t size);
  status_t RemoveAttr(const char* name);
  // The attribute's length in bytes.
  status_t GetAttrSize(const char* name, off_t* size) const;

  status_t Sync() const;

protected:
  // Takes over fd, opened on the absolute path, as this node's
  // descriptor. type is the node's file type (S_IFMT bits), which never
  // changes while it is open; with resolve, the path is kept with its
  // links resolved; leafFinal tells that its last part is known not to be
  // a link.
  void Adopt(int fd, const std::string& path, mode_t type, bool resolve, bool leafFinal);

  int fFd = -1;
  status_t fStatus = B_NO_INIT;
  // The absolute path the node was opened by (resolved for directories,
  // whose entries are named from it).
  std::string fPath;
  mode_t fType = 0;
  bool fLeafFinal = false;

private:
  friend class BNodeInfo;

  BNode(const BNode&) = delete;
  BNode& operator=(const BNode&) = delete;
};

#endif
