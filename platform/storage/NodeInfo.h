// BNodeInfo: the file type of a node.
//
// A node's type is its "user.mime_type" extended attribute. A regular file
// without one is identified by its name: C and C++ source and header names
// (.h .hh .hpp .hxx .h++ .c .cc .cpp .cxx .c++, in any case) are
// "text/x-source-code"; other names have no type. An attribute always wins
// over the name, even one that is empty, which leaves the node untyped.
#ifndef _NODE_INFO_H
#define _NODE_INFO_H

#include <Node.h>

class BE_EXPORT BNodeInfo {
public:
  BNodeInfo();
  BNodeInfo(BNode* node);
  ~BNodeInfo();

  // The node is not owned; it must stay open while this object is used.
  status_t SetTo(BNode* node);
  status_t InitCheck() const { return fStatus; }

  // Copies the type into type, which holds B_MIME_TYPE_LENGTH bytes.
  // B_ENTRY_NOT_FOUND when the node has no type, B_BAD_DATA when the
  // attribute is too long to be a type.
  status_t GetType(char* type) const;
  // Stores type in the attribute; null removes it.
  status_t SetType(const char* type);

private:
  BNodeInfo(const BNodeInfo&) = delete;
  BNodeInfo& operator=(const BNodeInfo&) = delete;

  BNode* fNode = nullptr;
  status_t fStatus = B_NO_INIT;
};

// The type a file of that name has when it carries no type attribute:
// "text/x-source-code" for the source and header endings above, null for
// any other name. Only what follows the last "/" counts.
BE_EXPORT const char* be_type_from_file_name(const char* name);

#endif
