// BStatable: what every file-system object can tell about itself from its
// stat data (size, times, kind). BEntry describes the entry itself (a link
// is a link); BNode and its subclasses describe the node they hold open.
#ifndef _STATABLE_H
#define _STATABLE_H

#include <StorageDefs.h>

#include <sys/stat.h>
#include <time.h>

class BE_EXPORT BStatable {
public:
  virtual ~BStatable();

  // Fills st; B_NO_INIT (or the object's own error) while not set up.
  virtual status_t GetStat(struct stat* st) const = 0;

  // False when the stat data cannot be read.
  bool IsFile() const;
  bool IsDirectory() const;
  bool IsSymLink() const;

  status_t GetSize(off_t* size) const;
  // Seconds since the epoch.
  status_t GetModificationTime(time_t* mtime) const;
  status_t GetCreationTime(time_t* ctime) const;
  status_t GetAccessTime(time_t* atime) const;
  status_t GetOwner(uid_t* owner) const;
  status_t GetGroup(gid_t* group) const;
  status_t GetPermissions(mode_t* permissions) const;
};

#endif
