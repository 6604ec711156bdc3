// BFile: a random-access stream over a real file.
#ifndef _FILE_H
#define _FILE_H

#include <DataIO.h>
#include <StorageDefs.h>

class BFile : public BPositionIO {
public:
  BFile();
  BFile(const char* path, uint32 openMode);
  ~BFile() override;

  // Opens the file at path; B_CREATE_FILE creates it (mode 0644 less the
  // umask). Returns B_OK or the platform code of the failure.
  status_t SetTo(const char* path, uint32 openMode);
  void Unset();
  status_t InitCheck() const { return fStatus; }

  bool IsReadable() const;
  bool IsWritable() const;

  // Transfers use pread and pwrite; a transfer interrupted by a signal is
  // resumed, a short one returns the count moved.
  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;
  // Grows or truncates the file (ftruncate).
  status_t SetSize(off_t size) override;
  status_t GetSize(off_t* size) const override;

  // The file descriptor, or -1 while no file is open.
  int FileDescriptor() const { return fFd; }

private:
  BFile(const BFile&) = delete;
  BFile& operator=(const BFile&) = delete;

  int fFd = -1;
  uint32 fMode = 0;
  off_t fPosition = 0;
  status_t fStatus = B_NO_INIT;
};

#endif
