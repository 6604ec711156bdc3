// BFile: a random-access stream over a real file.
//
// A BFile is a node (stat data, attributes) and a BPositionIO whose
// transfers go through pread and pwrite at absolute positions. Opening
// never waits: a FIFO opens at once, and a directory is refused.
#ifndef _FILE_H
#define _FILE_H

#include <DataIO.h>
#include <Node.h>
#include <StorageDefs.h>

class BEntry;

class BE_EXPORT BFile : public BNode, public BPositionIO {
public:
  BFile();
  BFile(const char* path, uint32 openMode);
  BFile(const BEntry* entry, uint32 openMode);
  ~BFile() override;

  // Opens the file at path; B_CREATE_FILE creates it (mode 0644 less the
  // umask). B_OPEN_AT_END puts the current position at the end; transfers
  // at an explicit position still go there. Returns B_OK or the platform
  // code of the failure.
  status_t SetTo(const char* path, uint32 openMode);
  status_t SetTo(const BEntry* entry, uint32 openMode);
  void Unset() override;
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

  status_t Open(const char* path, uint32 openMode, bool leafFinal);

  uint32 fMode = 0;
  off_t fPosition = 0;
};

#endif
