/*
 * Opens a directory as a node and walks, counts or looks up what it holds. A successful SetTo
 * leaves a descriptor and a path in the BNode part; GetNextEntry turns that descriptor into a
 * stream on its first call and names each entry from the path. From then on the stream owns the
 * descriptor, so Unset must close one or the other but not both. Counting uses a separate stream,
 * which leaves a running walk where it was.
 */
#include <Directory.h>

#include <Entry.h>
#include <Path.h>

#include "StorageUtils.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace {

bool IsDotOrDotDot(const char* name)
{
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A directory stream of its own over the directory open at fd, with a
// position of its own.
DIR* OpenStream(int fd)
{
  int own = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0)
    return nullptr;
  DIR* dir = fdopendir(own);
  if (dir == nullptr)
    close(own);
  return dir;
}

}  // namespace

BDirectory::BDirectory() = default;

BDirectory::BDirectory(const char* path)
{
  SetTo(path);
}

BDirectory::BDirectory(const BEntry* entry)
{
  SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path)
{
  SetTo(dir, path);
}

BDirectory::~BDirectory()
{
  Unset();
}

status_t BDirectory::SetTo(const char* path)
{
  // The old stream and descriptor go first, so a failed SetTo leaves the object unset with the
  // error in fStatus.
  Unset();
  std::string absolute;
  status_t status = be_storage::MakeAbsolute(path, &absolute, nullptr);
  if (status != B_OK)
    return fStatus = status;
  int fd;
  do {
    fd = open(absolute.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return fStatus = b_status_from_errno(errno);
  // O_DIRECTORY has already refused anything else, so the type is given without an fstat.
  Adopt(fd, absolute, S_IFDIR, true, true);
  return B_OK;
}

status_t BDirectory::SetTo(const BEntry* entry)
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

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
  if (path != nullptr && *path == '/')
    return SetTo(path);
  if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr || *path == '\0') {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  // The joined path is a string of its own, so dir may be this same object even though SetTo
  // clears fPath.
  std::string joined = be_storage::Join(dir->fPath, path);
  return SetTo(joined.c_str());
}

void BDirectory::Unset()
{
  // The stream owns the node's descriptor once it is made.
  if (fDir != nullptr) {
    closedir(fDir);
    // closedir has closed the descriptor too; without the -1, BNode::Unset would close that number
    // again, perhaps after another open had reused it.
    fFd = -1;
  }
  fDir = nullptr;
  BNode::Unset();
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
  if (entry == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return fStatus;
  return entry->SetTo(fPath.c_str());
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
  if (entry == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return fStatus;
  if (fDir == nullptr) {
    // The entries are read through the node's own descriptor (its file
    // position serves nothing else), so a walk holds one descriptor for
    // each directory it is in.
    fDir = fdopendir(fFd);
    if (fDir == nullptr)
      return b_status_from_errno(errno);
  }
  for (;;) {
    // readdir answers null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    struct dirent* item = readdir(fDir);
    if (item == nullptr) {
      if (errno != 0)
        return b_status_from_errno(errno);
      entry->Unset();
      return B_ENTRY_NOT_FOUND;
    }
    if (IsDotOrDotDot(item->d_name))
      continue;
    // Some file systems report DT_UNKNOWN, which may hide a link, so only a definite other type
    // lets SetToChild skip its check.
    bool knownNotLink = item->d_type != DT_UNKNOWN && item->d_type != DT_LNK;
    return entry->SetToChild(fPath, item->d_name, traverse, knownNotLink);
  }
}

status_t BDirectory::Rewind()
{
  if (fStatus != B_OK)
    return fStatus;
  // Without a stream no entry has been read yet, so there is nothing to rewind.
  if (fDir != nullptr)
    rewinddir(fDir);
  return B_OK;
}

int32 BDirectory::CountEntries() const
{
  if (fStatus != B_OK)
    return fStatus;
  DIR* dir = OpenStream(fFd);
  if (dir == nullptr)
    return b_status_from_errno(errno);
  int32 count = 0;
  for (;;) {
    errno = 0;
    struct dirent* item = readdir(dir);
    if (item == nullptr)
      break;
    if (!IsDotOrDotDot(item->d_name))
      ++count;
  }
  // errno is read before closedir, which could overwrite it.
  status_t status = errno != 0 ? b_status_from_errno(errno) : B_OK;
  closedir(dir);
  return status != B_OK ? status : count;
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
  if (path == nullptr || entry == nullptr)
    return B_BAD_VALUE;
  status_t status = entry->SetTo(this, path, traverse);
  if (status != B_OK)
    return status;
  // BEntry::SetTo accepts a name that does not exist, so existence needs its own check. A dangling
  // link counts as existing.
  if (!entry->Exists()) {
    entry->Unset();
    return B_ENTRY_NOT_FOUND;
  }
  return B_OK;
}

bool BDirectory::Contains(const char* path) const
{
  BEntry entry;
  return FindEntry(path, &entry) == B_OK;
}
