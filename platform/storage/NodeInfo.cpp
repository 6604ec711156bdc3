/*
 * Finds and stores the MIME type of a node that someone else has opened. A stored attribute wins;
 * only when there is none does GetType guess from the file name, and only for source code in
 * regular files. The BNode is borrowed through a plain pointer, so it must outlive its use here.
 */
#include <NodeInfo.h>

#include "StorageUtils.h"

#include <errno.h>
#include <string.h>
#include <strings.h>
#include <sys/xattr.h>

#include <string>

namespace {

constexpr char kTypeAttr[] = "user.mime_type";
constexpr char kSourceType[] = "text/x-source-code";

}  // namespace

// Only the last path part counts, in either case: "src/Main.CPP" matches, "notes.h.gz" does not.
// name must not be null; the result is a constant string or null.
const char* be_type_from_file_name(const char* name)
{
  static const char* const kSourceEndings[] = {
    ".h", ".hh", ".hpp", ".hxx", ".h++", ".c", ".cc", ".cpp", ".cxx", ".c++",
  };
  const char* slash = strrchr(name, '/');
  if (slash != nullptr)
    name = slash + 1;
  size_t length = strlen(name);
  for (const char* ending : kSourceEndings) {
    size_t endingLength = strlen(ending);
    // A name that is only the ending (".h") is a hidden file, not a header.
    if (length > endingLength && strcasecmp(name + length - endingLength, ending) == 0)
      return kSourceType;
  }
  return nullptr;
}

BNodeInfo::BNodeInfo() = default;

BNodeInfo::BNodeInfo(BNode* node)
{
  SetTo(node);
}

BNodeInfo::~BNodeInfo() = default;

status_t BNodeInfo::SetTo(BNode* node)
{
  fNode = nullptr;
  if (node == nullptr)
    return fStatus = B_BAD_VALUE;
  if (node->InitCheck() != B_OK)
    return fStatus = node->InitCheck();
  fNode = node;
  return fStatus = B_OK;
}

status_t BNodeInfo::GetType(char* type) const
{
  if (type == nullptr)
    return B_BAD_VALUE;
  // Cleared first, so every later failure leaves an empty string.
  type[0] = '\0';
  if (fStatus != B_OK)
    return fStatus;
  // The node may have been unset since SetTo, which fStatus here does not show.
  if (fNode->fFd < 0)
    return B_NO_INIT;

  char value[B_MIME_TYPE_LENGTH];
  ssize_t length = fgetxattr(fNode->fFd, kTypeAttr, value, sizeof(value));
  if (length >= 0) {
    // The value may or may not carry its NUL; it ends at the first one.
    size_t end = strnlen(value, static_cast<size_t>(length));
    // A value that fills the buffer without a NUL leaves no room for one in type. A longer value
    // fails with ERANGE below and gets the same answer.
    if (end >= B_MIME_TYPE_LENGTH)
      return B_BAD_DATA;
    if (end == 0)
      return B_ENTRY_NOT_FOUND;
    memcpy(type, value, end);
    type[end] = '\0';
    return B_OK;
  }
  if (errno == ERANGE)
    return B_BAD_DATA;
  // No attribute, or a file system without attributes, leads on to the guess; other errors are
  // reported.
  if (errno != ENODATA && errno != ENOTSUP)
    return b_status_from_errno(errno);

  if (fNode->fType != S_IFREG)
    return B_ENTRY_NOT_FOUND;
  // A node opened through a link is named by its target.
  std::string path = fNode->fPath;
  if (!fNode->fLeafFinal)
    be_storage::ResolveLinks(&path);
  const char* guess = be_type_from_file_name(be_storage::LeafOf(path));
  if (guess == nullptr)
    return B_ENTRY_NOT_FOUND;
  strcpy(type, guess);
  return B_OK;
}

status_t BNodeInfo::SetType(const char* type)
{
  if (fStatus != B_OK)
    return fStatus;
  if (fNode->fFd < 0)
    return B_NO_INIT;
  if (type == nullptr) {
    // Removing a type that is not there counts as success.
    if (fremovexattr(fNode->fFd, kTypeAttr) != 0 && errno != ENODATA)
      return b_status_from_errno(errno);
    return B_OK;
  }
  size_t length = strlen(type);
  if (length >= B_MIME_TYPE_LENGTH)
    return B_BAD_VALUE;
  // The text is stored without its NUL, so "text/plain" takes 10 bytes, and GetType adds the
  // terminator when reading.
  if (fsetxattr(fNode->fFd, kTypeAttr, type, length, 0) != 0)
    return b_status_from_errno(errno);
  return B_OK;
}
