#include "ZuLibraryLock.h"

#include <Errors.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

ZuLibraryLock::ZuLibraryLock() = default;

ZuLibraryLock::~ZuLibraryLock()
{
  Unlock();
}

std::string ZuLibraryLock::ResolvedPath(const char* libraryPath)
{
  if (libraryPath == nullptr)
    return std::string();
  std::string path = libraryPath;
  // Links are followed by hand, a bounded number of times, so that a link
  // to a library not made yet leads to where it will be made.
  for (int links = 0; links < 32; ++links) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return path;
    char target[PATH_MAX];
    ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0)
      return path;
    target[length] = '\0';
    if (target[0] == '/') {
      path = target;
    } else {
      size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
  }
  return libraryPath;  // a loop of links
}

std::string ZuLibraryLock::LockPath(const char* libraryPath)
{
  return ResolvedPath(libraryPath) + ".lock";
}

status_t ZuLibraryLock::Lock(const char* libraryPath, Mode mode, bool wait)
{
  Unlock();
  if (libraryPath == nullptr || *libraryPath == '\0')
    return B_BAD_VALUE;
  std::string path = LockPath(libraryPath);
  // Opening never waits: a FIFO under the lock's name opens at once (a
  // read-only open of one would wait for a writer).
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    int error = errno;
    bool mayNotWrite = error == EACCES || error == EROFS || error == EPERM;
    if (mode == kShared && mayNotWrite) {
      // A lock file made by another user, or none where none can be made.
      fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
