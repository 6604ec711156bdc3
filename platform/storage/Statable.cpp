/*
 * Answers questions about size, times, ownership and kind by calling the virtual GetStat anew each
 * time. Nothing is cached here, so two calls can see different states of the same file. StatField
 * serves the getters and HasMode the kind tests.
 */
#include <Statable.h>

BStatable::~BStatable() = default;

namespace {

// The field function picks one member from the stat data. The output is written only on success,
// so the caller's value survives an error.
template <typename T, typename F>
status_t StatField(const BStatable& object, T* out, F field)
{
  if (out == nullptr)
    return B_BAD_VALUE;
  struct stat st;
  status_t status = object.GetStat(&st);
  if (status != B_OK)
    return status;
  *out = field(st);
  return B_OK;
}

// The kind is a number within S_IFMT, not a set of flags: S_IFLNK (0120000) contains the bit of
// S_IFREG (0100000), so the masked value is compared whole.
bool HasMode(const BStatable& object, mode_t kind)
{
  struct stat st;
  return object.GetStat(&st) == B_OK && (st.st_mode & S_IFMT) == kind;
}

}  // namespace

bool BStatable::IsFile() const { return HasMode(*this, S_IFREG); }
bool BStatable::IsDirectory() const { return HasMode(*this, S_IFDIR); }
bool BStatable::IsSymLink() const { return HasMode(*this, S_IFLNK); }

status_t BStatable::GetSize(off_t* size) const
{
  return StatField(*this, size, [](const struct stat& st) { return st.st_size; });
}

status_t BStatable::GetModificationTime(time_t* mtime) const
{
  return StatField(*this, mtime, [](const struct stat& st) { return st.st_mtime; });
}

// Linux keeps no creation time in stat; the status-change time stands in.
status_t BStatable::GetCreationTime(time_t* ctime) const
{
  return StatField(*this, ctime, [](const struct stat& st) { return st.st_ctime; });
}

status_t BStatable::GetAccessTime(time_t* atime) const
{
  return StatField(*this, atime, [](const struct stat& st) { return st.st_atime; });
}

status_t BStatable::GetOwner(uid_t* owner) const
{
  return StatField(*this, owner, [](const struct stat& st) { return st.st_uid; });
}

status_t BStatable::GetGroup(gid_t* group) const
{
  return StatField(*this, group, [](const struct stat& st) { return st.st_gid; });
}

status_t BStatable::GetPermissions(mode_t* permissions) const
{
  // Drops the kind bits but keeps the set-id and sticky bits: 0100644 becomes 0644.
  return StatField(*this, permissions,
                   [](const struct stat& st) { return static_cast<mode_t>(st.st_mode & 07777); });
}
