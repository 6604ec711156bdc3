/*
 * Holds a place in the file system as an absolute path, without keeping anything open. The SetTo
 * forms do the resolving and record in fFinal whether the last part is known not to be a link;
 * BFile passes that on when it opens the entry. Later calls look at the disk afresh through the
 * stored path, so an entry can be set while nothing exists there, and stays set after Remove.
 */
#include <Entry.h>

#include <Directory.h>
#include <Path.h>

#include "StorageUtils.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

BEntry::BEntry() = default;

BEntry::BEntry(const char* path, bool traverse)
{
  SetTo(path, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
{
  SetTo(dir, path, traverse);
}

BEntry::BEntry(const BEntry& other)
  : BStatable(), fPath(other.fPath), fStatus(other.fStatus), fFinal(other.fFinal)
{
}

BEntry::~BEntry() = default;

BEntry& BEntry::operator=(const BEntry& other)
{
  if (this != &other) {
    fPath = other.fPath;
    fStatus = other.fStatus;
    fFinal = other.fFinal;
  }
  return *this;
}

bool BEntry::operator==(const BEntry& other) const
{
  // Two unset entries are equal whatever their error codes, and an unset one never equals a set
  // one. Set entries compare by path text, so two hard links to one file differ.
  if (fStatus != B_OK || other.fStatus != B_OK)
    return fStatus != B_OK && other.fStatus != B_OK;
  return fPath == other.fPath;
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
  Unset();
  std::string absolute;
  status_t status = be_storage::MakeAbsolute(path, &absolute, nullptr);
  if (status == B_OK)
    status = be_storage::ResolveParent(&absolute);
  if (status != B_OK)
    return fStatus = status;
  // Links are followed only on request; otherwise fFinal stays false, meaning not known rather
  // than known to be a link.
  bool final = traverse && be_storage::ResolveLinks(&absolute);
  fPath = std::move(absolute);
  fFinal = final;
  return fStatus = B_OK;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
  if (path != nullptr && *path == '/')
    return SetTo(path, traverse);
  if (dir == nullptr || path == nullptr || *path == '\0') {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  if (dir->InitCheck() != B_OK) {
    Unset();
    return fStatus = B_NO_INIT;
  }
  return SetToChild(dir->fPath, path, traverse, false);
}

status_t BEntry::SetToChild(const std::string& directory, const char* name, bool traverse,
                            bool knownNotLink)
{
  // A single ordinary name can be appended to the resolved directory as it stands. "a/b", "." and
  // ".." could lead elsewhere, so they take the full route through SetTo.
  bool plain = strchr(name, '/') == nullptr && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
  if (!plain)
    return SetTo(be_storage::Join(directory, name).c_str(), traverse);
  Unset();
  if (strlen(name) >= B_FILE_NAME_LENGTH)
    return fStatus = B_NAME_TOO_LONG;
  fPath = be_storage::Join(directory, name);
  // The order matters: knownNotLink spares a directory walk the link lookup for each plain file.
  fFinal = knownNotLink || (traverse && be_storage::ResolveLinks(&fPath));
  return fStatus = B_OK;
}

void BEntry::Unset()
{
  fPath.clear();
  fFinal = false;
  fStatus = B_NO_INIT;
}

bool BEntry::Exists() const
{
  struct stat st;
  return fStatus == B_OK && lstat(fPath.c_str(), &st) == 0;
}

status_t BEntry::GetStat(struct stat* st) const
{
  if (st == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return fStatus;
  if (lstat(fPath.c_str(), st) != 0)
    return b_status_from_errno(errno);
  return B_OK;
}

status_t BEntry::GetPath(BPath* path) const
{
  if (path == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK) {
    path->Unset();
    return fStatus;
  }
  return path->SetTo(fPath.c_str());
}

status_t BEntry::GetName(char* buffer) const
{
  if (buffer == nullptr)
    return B_BAD_VALUE;
  // An unset entry gives an empty string, but a name that is too long leaves buffer untouched.
  if (fStatus != B_OK) {
    buffer[0] = '\0';
    return fStatus;
  }
  const char* leaf = be_storage::LeafOf(fPath);
  size_t length = strlen(leaf);
  if (length >= B_FILE_NAME_LENGTH)
    return B_NAME_TOO_LONG;
  // The extra byte is the terminating NUL, which the length check above has left room for.
  memcpy(buffer, leaf, length + 1);
  return B_OK;
}

status_t BEntry::GetParent(BEntry* entry) const
{
  if (entry == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return fStatus;
  std::string parent;
  if (!be_storage::ParentOf(fPath, &parent))
    return B_ENTRY_NOT_FOUND;
  // parent is a local copy, so entry may be this object and climb one level in place.
  return entry->SetTo(parent.c_str());
}

status_t BEntry::GetParent(BDirectory* dir) const
{
  if (dir == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return fStatus;
  std::string parent;
  if (!be_storage::ParentOf(fPath, &parent))
    return B_ENTRY_NOT_FOUND;
  return dir->SetTo(parent.c_str());
}

status_t BEntry::Remove()
{
  if (fStatus != B_OK)
    return fStatus;
  struct stat st;
  if (lstat(fPath.c_str(), &st) != 0)
    return b_status_from_errno(errno);
  // The lstat does not follow links, so a link to a directory is unlinked itself and its target
  // stays. rmdir refuses a directory that still has entries.
  int result = S_ISDIR(st.st_mode) ? rmdir(fPath.c_str()) : unlink(fPath.c_str());
  return result == 0 ? B_OK : b_status_from_errno(errno);
}
