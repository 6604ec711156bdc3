#include "ZuLibraryLock.h"

#include <Errors.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ZuLibraryLock::ZuLibraryLock() = default;

ZuLibraryLock::~ZuLibraryLock()
{
  Unlock();
}

std::string ZuLibraryLock::LockPath(const char* libraryPath)
{
  return std::string(libraryPath != nullptr ? libraryPath : "") + ".lock";
}

status_t ZuLibraryLock::Lock(const char* libraryPath, Mode mode, bool wait)
{
  Unlock();
  if (libraryPath == nullptr || *libraryPath == '\0')
    return B_BAD_VALUE;
  std::string path = LockPath(libraryPath);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    int error = errno;
    bool mayNotWrite = error == EACCES || error == EROFS || error == EPERM;
    if (mode == kShared && mayNotWrite) {
      // A lock file made by another user, or none where none can be made.
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0)
        return B_OK;
    } else {
      return b_status_from_errno(error);
    }
  }
  int operation = (mode == kShared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
  while (flock(fd, operation) != 0) {
    int error = errno;
    if (error == EINTR)
      continue;
    close(fd);
    return error == EWOULDBLOCK ? B_BUSY : b_status_from_errno(error);
  }
  fFd = fd;
  return B_OK;
}

void ZuLibraryLock::Unlock()
{
  if (fFd >= 0)
    close(fFd);
  fFd = -1;
}
