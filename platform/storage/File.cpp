/*
 * Opens a file by path or by entry and moves bytes at absolute positions through its descriptor.
 * Both SetTo forms end in Open, which unsets the old file, opens and checks the new descriptor,
 * and hands it to Adopt for the node part. Open sets fPosition and Seek moves it; ReadAt and
 * WriteAt leave it alone. A failed open is recorded in fStatus, while the later calls just return
 * their error.
 */
#include <File.h>

#include <Entry.h>
#include <Path.h>

#include "StorageUtils.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BFile::BFile() = default;

BFile::BFile(const char* path, uint32 openMode)
{
  SetTo(path, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
{
  SetTo(entry, openMode);
}

BFile::~BFile()
{
  Unset();
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
  return Open(path, openMode, false);
}

status_t BFile::Open(const char* path, uint32 openMode, bool leafFinal)
{
  Unset();
  std::string absolute;
  if (be_storage::MakeAbsolute(path, &absolute, nullptr) != B_OK)
    return fStatus = B_BAD_VALUE;

  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is
  // cleared once the file is open, unless it is a regular file, for which
  // it changes nothing. O_APPEND is never used: it would send
  // every pwrite to the end whatever its position.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (openMode & 0x3) {
    case B_READ_ONLY: flags |= O_RDONLY; break;
    case B_WRITE_ONLY: flags |= O_WRONLY; break;
    case B_READ_WRITE: flags |= O_RDWR; break;
    default: return fStatus = B_BAD_VALUE;
  }
  if (openMode & B_CREATE_FILE)
    flags |= O_CREAT;
  // O_EXCL has a defined meaning only together with O_CREAT, so B_FAIL_IF_EXISTS without
  // B_CREATE_FILE has no effect.
  if ((openMode & B_FAIL_IF_EXISTS) && (openMode & B_CREATE_FILE))
    flags |= O_EXCL;
  if (openMode & B_ERASE_FILE)
    flags |= O_TRUNC;

  int fd;
  do {
    fd = open(absolute.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return fStatus = b_status_from_errno(errno);

  struct stat st;
  // A directory opens without error when read-only, so it has to be caught here. The code is held
  // in err because close may change errno.
  int err = 0;
  if (fstat(fd, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  if (err != 0) {
    close(fd);
    return fStatus = b_status_from_errno(err);
  }
  // Reads and writes of a FIFO or a device wait as usual once it is open.
  if (!S_ISREG(st.st_mode)) {
    int fdFlags = fcntl(fd, F_GETFL);
    if (fdFlags >= 0)
      fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK);
  }
  Adopt(fd, absolute, st.st_mode, false, leafFinal);
  fMode = openMode;
  // With B_OPEN_AT_END a 100-byte file starts at position 100; the size comes from the fstat made
  // after the open.
  fPosition = (openMode & B_OPEN_AT_END) ? st.st_size : 0;
  return B_OK;
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
  if (entry == nullptr) {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  if (entry->InitCheck() != B_OK) {
    Unset();
    return fStatus = entry->InitCheck();
  }
  return Open(entry->fPath.c_str(), openMode, entry->fFinal);
}

void BFile::Unset()
{
  fMode = 0;
  fPosition = 0;
  BNode::Unset();
}

bool BFile::IsReadable() const
{
  // B_READ_ONLY is 0, so it is no bit to test for, and the fMode of a closed file looks the same;
  // hence the comparison and the check of fFd.
  return fFd >= 0 && (fMode & 0x3) != B_WRITE_ONLY;
}

bool BFile::IsWritable() const
{
  return fFd >= 0 && (fMode & 0x3) != B_READ_ONLY;
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
  if (fFd < 0)
    return B_FILE_ERROR;
  if (position < 0 || buffer == nullptr)
    return B_BAD_VALUE;
  // A regular file gives fewer bytes than asked, within what one call can
  // move, only at its end: no second call is made to find that out.
  constexpr size_t kOneCall = 0x7FFFF000;
  size_t done = 0;
  char* bytes = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t n = pread(fFd, bytes + done, size - done, position + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return done > 0 ? static_cast<ssize_t>(done) : b_status_from_errno(errno);
    }
    if (n == 0)
      break;
    done += static_cast<size_t>(n);
    // The difference is what this call asked for. With 100 bytes wanted at position 950 of a
    // 1000-byte file, pread gives 50 and the loop ends; a request above kOneCall goes round again
    // for the rest.
    if (fType == S_IFREG && size - (done - static_cast<size_t>(n)) <= kOneCall)
      break;
  }
  return static_cast<ssize_t>(done);
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
  if (fFd < 0)
    return B_FILE_ERROR;
  // Null is accepted for an empty write, which then returns 0; ReadAt refuses it at any size.
  if (position < 0 || (buffer == nullptr && size > 0))
    return B_BAD_VALUE;
  size_t done = 0;
  const char* bytes = static_cast<const char*>(buffer);
  while (done < size) {
    ssize_t n = pwrite(fFd, bytes + done, size - done, position + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return done > 0 ? static_cast<ssize_t>(done) : b_status_from_errno(errno);
    }
    if (n == 0)
      break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
  if (fFd < 0)
    return B_FILE_ERROR;
  off_t base;
  switch (seekMode) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = fPosition; break;
    case SEEK_END: {
      off_t size;
      status_t status = GetSize(&size);
      if (status != B_OK)
        return status;
      base = size;
      break;
    }
    default: return B_BAD_VALUE;
  }
  // base is not negative, so the sum can overflow only for a positive position. From base 10, -11
  // gives -1 and is refused with fPosition unmoved; a position behind the end is accepted.
  if ((position > 0 && base > INT64_MAX - position) || base + position < 0)
    return B_BAD_VALUE;
  fPosition = base + position;
  return fPosition;
}

off_t BFile::Position() const
{
  return fFd >= 0 ? fPosition : static_cast<off_t>(B_FILE_ERROR);
}

status_t BFile::SetSize(off_t size)
{
  if (fFd < 0)
    return B_FILE_ERROR;
  if (size < 0)
    return B_BAD_VALUE;
  // fPosition stays where it is, so after a cut it may lie behind the new end.
  int result;
  do {
    result = ftruncate(fFd, size);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? B_OK : b_status_from_errno(errno);
}

status_t BFile::GetSize(off_t* size) const
{
  if (size == nullptr)
    return B_BAD_VALUE;
  if (fFd < 0)
    return B_FILE_ERROR;
  struct stat st;
  if (fstat(fFd, &st) != 0)
    return b_status_from_errno(errno);
  *size = st.st_size;
  return B_OK;
}
