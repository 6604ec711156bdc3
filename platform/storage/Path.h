// BPath: an absolute path name.
//
// A path is always absolute: a relative one is taken against the working
// directory. Repeated and trailing slashes and "." parts are dropped
// without asking the file system. When normalisation is asked for, or a
// ".." part is left, the directory part is resolved on the file system
// (links followed), so it must exist; the last part need not.
#ifndef _PATH_H
#define _PATH_H

#include <StorageDefs.h>

#include <string>

class BEntry;

class BE_EXPORT BPath {
public:
  BPath();
  BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
  BPath(const BEntry* entry);
  BPath(const BPath& other);
  ~BPath();

  BPath& operator=(const BPath& other);
  BPath& operator=(const char* path);
  bool operator==(const BPath& other) const;
  bool operator==(const char* path) const;
  bool operator!=(const BPath& other) const { return !(*this == other); }
  bool operator!=(const char* path) const { return !(*this == path); }

  // dir, joined with leaf when leaf is given (leaf must be relative).
  status_t SetTo(const char* dir, const char* leaf = nullptr, bool normalize = false);
  status_t SetTo(const BEntry* entry);
  void Unset();
  status_t InitCheck() const { return fStatus; }

  // Adds a relative path at the end.
  status_t Append(const char* path, bool normalize = false);

  // Null while the path is not set.
  const char* Path() const;
  // The last part: "" for the root, null while the path is not set.
  const char* Leaf() const;
  // The directory holding this path; B_ENTRY_NOT_FOUND for the root.
  status_t GetParent(BPath* parent) const;

private:
  std::string fPath;
  status_t fStatus = B_NO_INIT;
};

#endif
