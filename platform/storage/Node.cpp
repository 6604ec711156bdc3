/*
 * Owns one descriptor of an open node together with its path and type, and reads and writes
 * attributes through that descriptor. Every successful open ends in Adopt, which fills the shared
 * state that BDirectory and BFile build on, and Unset gives it all back. Linux reads and replaces
 * attribute values only whole, so access at an offset is made here by fetching the value and
 * working on a copy in memory.
 */
#include <Node.h>

#include <Entry.h>
#include <Path.h>

#include "StorageUtils.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr char kAttrPrefix[] = "user.";

bool AttrName(const char* name, std::string* out)
{
  // The length limit applies to the caller's name, without the prefix.
  if (name == nullptr || *name == '\0' || strlen(name) >= B_ATTR_NAME_LENGTH)
    return false;
  *out = kAttrPrefix;
  *out += name;
  return true;
}

status_t AttrError(int err)
{
  if (err == ENODATA)
    return B_ENTRY_NOT_FOUND;
  return b_status_from_errno(err);
}

// Reads the whole attribute; false with *status set when it cannot.
bool ReadWholeAttr(int fd, const std::string& name, std::vector<char>* value, status_t* status)
{
  // The first call asks for the length, the second fetches the value. Another process may enlarge
  // it in between, which shows as ERANGE; after four such rounds the caller gets B_BUSY.
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t length = fgetxattr(fd, name.c_str(), nullptr, 0);
    if (length < 0) {
      *status = AttrError(errno);
      return false;
    }
    value->resize(static_cast<size_t>(length));
    // An empty value must stop here, since a second call with size 0 would only ask for the length
    // again.
    if (length == 0)
      return true;
    ssize_t got = fgetxattr(fd, name.c_str(), value->data(), value->size());
    if (got >= 0) {
      // The value may also have shrunk since the length was asked.
      value->resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) {
      *status = AttrError(errno);
      return false;
    }
    // The attribute grew between the two calls: ask again.
  }
  *status = B_BUSY;
  return false;
}

}  // namespace

BNode::BNode() = default;

BNode::BNode(const char* path)
{
  SetTo(path);
}

BNode::BNode(const BEntry* entry)
{
  SetTo(entry);
}

BNode::~BNode()
{
  // Inside this destructor the virtual call reaches BNode::Unset only. A derived class with
  // resources of its own must release them in its own destructor, as BDirectory does.
  Unset();
}

// The caller must have called Unset before, because a descriptor still held would be overwritten
// and never closed.
void BNode::Adopt(int fd, const std::string& path, mode_t type, bool resolve, bool leafFinal)
{
  fFd = fd;
  fType = type & S_IFMT;
  fLeafFinal = leafFinal;
  // When resolving fails the node still opens, under the path as given and with the caller's
  // leafFinal.
  if (resolve && be_storage::ResolveOpenNode(fd, path, &fPath))
    fLeafFinal = true;
  else
    fPath = path;
  fStatus = B_OK;
}

status_t BNode::SetTo(const char* path)
{
  Unset();
  std::string absolute;
  status_t status = be_storage::MakeAbsolute(path, &absolute, nullptr);
  if (status != B_OK)
    return fStatus = status;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
  int fd;
  do {
    fd = open(absolute.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return fStatus = b_status_from_errno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    // close may change errno, so the cause is saved first.
    int err = errno;
    close(fd);
    return fStatus = b_status_from_errno(err);
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  Adopt(fd, absolute, st.st_mode, false, false);
  return B_OK;
}

status_t BNode::SetTo(const BEntry* entry)
{
  if (entry == nullptr) {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  BPath path;
  status_t status = entry->GetPath(&path);
  if (status != B_OK) {
    Unset();
    return fStatus = status;
  }
  return SetTo(path.Path());
}

void BNode::Unset()
{
  if (fFd >= 0)
    close(fFd);
  fFd = -1;
  fPath.clear();
  fType = 0;
  fLeafFinal = false;
  fStatus = B_NO_INIT;
}

status_t BNode::GetStat(struct stat* st) const
{
  if (st == nullptr)
    return B_BAD_VALUE;
  // The fallback ensures that B_OK is never returned with st left unfilled.
  if (fFd < 0)
    return fStatus != B_OK ? fStatus : B_NO_INIT;
  if (fstat(fFd, st) != 0)
    return b_status_from_errno(errno);
  return B_OK;
}

ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer, size_t size) const
{
  if (fFd < 0)
    return B_FILE_ERROR;
  std::string attr;
  if (!AttrName(name, &attr) || offset < 0 || (buffer == nullptr && size > 0))
    return B_BAD_VALUE;
  std::vector<char> value;
  status_t status;
  if (!ReadWholeAttr(fFd, attr, &value, &status))
    return status;
  if (static_cast<uint64>(offset) >= value.size())
    return 0;
  // The count is cut to what lies behind offset: from a 10-byte value, offset 6 and size 8 give 4
  // bytes.
  size_t available = value.size() - static_cast<size_t>(offset);
  if (size > available)
    size = available;
  if (size > 0)
    memcpy(buffer, value.data() + offset, size);
  return static_cast<ssize_t>(size);
}

ssize_t BNode::WriteAttr(const char* name, type_code, off_t offset, const void* buffer,
                         size_t size)
{
  if (fFd < 0)
    return B_FILE_ERROR;
  std::string attr;
  if (!AttrName(name, &attr) || offset < 0 || (buffer == nullptr && size > 0))
    return B_BAD_VALUE;
  // Linux caps an attribute value at 64 KiB.
  constexpr uint64 kMaxValue = 65536;
  // Testing offset first keeps the unsigned subtraction from wrapping. At offset 65000, 536 bytes
  // just fit and 537 are refused.
  if (static_cast<uint64>(offset) > kMaxValue || size > kMaxValue - static_cast<uint64>(offset))
    return B_BAD_VALUE;
  std::vector<char> value;
  if (offset > 0) {
    status_t status;
    // A missing attribute is no failure here: the write then starts from an empty value. At offset
    // 0 nothing old is kept, so no read is needed.
    if (!ReadWholeAttr(fFd, attr, &value, &status) && status != B_ENTRY_NOT_FOUND)
      return status;
  }
  // This both cuts and fills. Writing 3 bytes at offset 4 gives 7 bytes: an old value of 10 loses
  // its last 3, and one of 2 gets zeros at 2 and 3.
  value.resize(static_cast<size_t>(offset) + size, 0);
  if (size > 0)
    memcpy(value.data() + offset, buffer, size);
  if (fsetxattr(fFd, attr.c_str(), value.data(), value.size(), 0) != 0)
    return b_status_from_errno(errno);
  return static_cast<ssize_t>(size);
}

status_t BNode::RemoveAttr(const char* name)
{
  if (fFd < 0)
    return B_FILE_ERROR;
  std::string attr;
  if (!AttrName(name, &attr))
    return B_BAD_VALUE;
  if (fremovexattr(fFd, attr.c_str()) != 0)
    return AttrError(errno);
  return B_OK;
}

status_t BNode::GetAttrSize(const char* name, off_t* size) const
{
  if (fFd < 0)
    return B_FILE_ERROR;
  std::string attr;
  if (!AttrName(name, &attr) || size == nullptr)
    return B_BAD_VALUE;
  // With no buffer and size 0 the call returns just the length.
  ssize_t length = fgetxattr(fFd, attr.c_str(), nullptr, 0);
  if (length < 0)
    return AttrError(errno);
  *size = length;
  return B_OK;
}

status_t BNode::Sync() const
{
  if (fFd < 0)
    return B_FILE_ERROR;
  return fsync(fFd) == 0 ? B_OK : b_status_from_errno(errno);
}
