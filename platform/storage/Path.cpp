/*
 * Builds and holds an absolute path string together with the status of the last attempt to set it.
 * Construction and assignment from text, as well as Append, go through SetTo, which clears the old
 * value first and stores a new one only on success. The accessors hand out text only while the
 * status is B_OK.
 */
#include <Path.h>

#include <Entry.h>

#include "StorageUtils.h"

BPath::BPath() = default;

BPath::BPath(const char* dir, const char* leaf, bool normalize)
{
  SetTo(dir, leaf, normalize);
}

BPath::BPath(const BEntry* entry)
{
  SetTo(entry);
}

BPath::BPath(const BPath& other) = default;

BPath::~BPath() = default;

BPath& BPath::operator=(const BPath& other)
{
  if (this != &other) {
    fPath = other.fPath;
    fStatus = other.fStatus;
  }
  return *this;
}

BPath& BPath::operator=(const char* path)
{
  SetTo(path);
  return *this;
}

bool BPath::operator==(const BPath& other) const
{
  if (fStatus != B_OK || other.fStatus != B_OK)
    return fStatus != B_OK && other.fStatus != B_OK;
  return fPath == other.fPath;
}

bool BPath::operator==(const char* path) const
{
  // A null string equals only an unset path. The text is compared as it stands, so a path set from
  // "/tmp/" holds "/tmp" and does not equal "/tmp/".
  if (fStatus != B_OK || path == nullptr)
    return fStatus != B_OK && path == nullptr;
  return fPath == path;
}

status_t BPath::SetTo(const char* dir, const char* leaf, bool normalize)
{
  Unset();
  if (dir == nullptr || *dir == '\0')
    return fStatus = B_BAD_VALUE;
  if (leaf != nullptr && *leaf == '/')
    return fStatus = B_BAD_VALUE;
  std::string joined = dir;
  if (leaf != nullptr && *leaf != '\0')
    joined = be_storage::Join(joined, leaf);

  std::string path;
  bool hasDotDot = false;
  status_t status = be_storage::MakeAbsolute(joined.c_str(), &path, &hasDotDot);
  // Cutting ".." out as text could give the wrong directory behind a symbolic link, so its
  // presence forces a lookup on the file system.
  if (status == B_OK && (normalize || hasDotDot))
    status = be_storage::ResolveParent(&path);
  if (status != B_OK)
    return fStatus = status;
  fPath = std::move(path);
  return fStatus = B_OK;
}

status_t BPath::SetTo(const BEntry* entry)
{
  Unset();
  if (entry == nullptr)
    return fStatus = B_BAD_VALUE;
  return fStatus = entry->GetPath(this);
}

void BPath::Unset()
{
  fPath.clear();
  fStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
  if (fStatus != B_OK)
    return B_BAD_VALUE;
  if (path == nullptr || *path == '/')
    return B_BAD_VALUE;
  // SetTo clears fPath before it reads its arguments, so the old text has to be copied first.
  std::string base = fPath;
  status_t status = SetTo(base.c_str(), path, normalize);
  if (status != B_OK) {
    // A failed append leaves the path as it was.
    fPath = std::move(base);
    fStatus = B_OK;
  }
  return status;
}

const char* BPath::Path() const
{
  return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
  return fStatus == B_OK ? be_storage::LeafOf(fPath) : nullptr;
}

status_t BPath::GetParent(BPath* parent) const
{
  if (parent == nullptr)
    return B_BAD_VALUE;
  if (fStatus != B_OK)
    return B_NO_INIT;
  // The result goes to a local string, so parent may be this same object.
  std::string directory;
  if (!be_storage::ParentOf(fPath, &directory)) {
    parent->Unset();
    return B_ENTRY_NOT_FOUND;
  }
  return parent->SetTo(directory.c_str());
}
