// Streams: BDataIO (sequential), BPositionIO (random access) and the two
// memory streams BMallocIO (growable, owned) and BMemoryIO (a fixed buffer).
#ifndef _DATA_IO_H
#define _DATA_IO_H

#include <SupportDefs.h>

#include <stdio.h>  // SEEK_SET, SEEK_CUR, SEEK_END

class BE_EXPORT BDataIO {
public:
  BDataIO();
  virtual ~BDataIO();

  // Return the number of bytes transferred, or a negative error code.
  virtual ssize_t Read(void* buffer, size_t size) = 0;
  virtual ssize_t Write(const void* buffer, size_t size) = 0;

private:
  BDataIO(const BDataIO&) = delete;
  BDataIO& operator=(const BDataIO&) = delete;
};

class BE_EXPORT BPositionIO : public BDataIO {
public:
  BPositionIO();
  ~BPositionIO() override;

  // Read and Write transfer at the current position and advance it.
  ssize_t Read(void* buffer, size_t size) override;
  ssize_t Write(const void* buffer, size_t size) override;

  // Absolute-position transfers; the current position is not used or moved.
  virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
  virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

  // Seek returns the new position or a negative error code.
  virtual off_t Seek(off_t position, uint32 seekMode) = 0;
  virtual off_t Position() const = 0;

  virtual status_t SetSize(off_t size);
  virtual status_t GetSize(off_t* size) const;
};

class BE_EXPORT BMallocIO : public BPositionIO {
public:
  BMallocIO();
  ~BMallocIO() override;

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;
  status_t SetSize(off_t size) override;
  status_t GetSize(off_t* size) const override;

  void SetBlockSize(size_t blockSize);
  // The start of the stream's bytes (null while nothing was allocated).
  const void* Buffer() const { return fData; }
  size_t BufferLength() const { return fLength; }

private:
  status_t Reserve(size_t size);

  char* fData = nullptr;
  size_t fLength = 0;
  size_t fAllocated = 0;
  size_t fBlockSize = 256;
  off_t fPosition = 0;
};

class BE_EXPORT BMemoryIO : public BPositionIO {
public:
  // A writable stream over the caller's buffer of the given size.
  BMemoryIO(void* data, size_t length);
  // A read-only stream over the caller's buffer.
  BMemoryIO(const void* data, size_t length);
  ~BMemoryIO() override;

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;
  // Shrinks or regrows the stream within the buffer it was given.
  status_t SetSize(off_t size) override;
  status_t GetSize(off_t* size) const override;

private:
  char* fData;
  size_t fLength;
  size_t fBufferSize;
  off_t fPosition = 0;
  bool fReadOnly;
};

#endif
