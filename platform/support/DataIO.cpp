/*
 * Implements sequential reading and writing on top of absolute-position transfers, and two streams
 * that keep their bytes in memory. Read and Write in BPositionIO ask for the position, call the
 * subclass's ReadAt or WriteAt, then seek past what was transferred. Both memory streams keep a
 * length apart from the space behind it: BMallocIO enlarges that space through Reserve, while
 * BMemoryIO stays within the caller's buffer. Bytes between the old length and a later start are
 * zeroed before they become readable.
 */
#include <DataIO.h>

#include <stdlib.h>
#include <string.h>

#include <limits>

namespace {

// The largest size a memory stream may reach; positions beyond it are
// refused rather than wrapped.
constexpr off_t kMaxMemorySize = std::numeric_limits<ssize_t>::max() / 2;

// Turns a seek request into an absolute position, or a negative error that callers detect with a
// test below zero. The upper limit is tested by subtraction so that the sum cannot overflow. A
// target beyond size is allowed: with size 10, SEEK_END and 5 give 15.
off_t ResolveSeek(off_t current, off_t size, off_t position, uint32 seekMode)
{
  off_t base;
  switch (seekMode) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = current; break;
    case SEEK_END: base = size; break;
    default: return B_BAD_VALUE;
  }
  if ((position > 0 && base > kMaxMemorySize - position) || base + position < 0)
    return B_BAD_VALUE;
  return base + position;
}

}  // namespace

BDataIO::BDataIO() = default;
BDataIO::~BDataIO() = default;

BPositionIO::BPositionIO() = default;
BPositionIO::~BPositionIO() = default;

// The position advances by the bytes really transferred, so a short read moves it less than size,
// and an error or end of data leaves it alone.
ssize_t BPositionIO::Read(void* buffer, size_t size)
{
  off_t position = Position();
  ssize_t result = ReadAt(position, buffer, size);
  if (result > 0)
    Seek(position + result, SEEK_SET);
  return result;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
  off_t position = Position();
  ssize_t result = WriteAt(position, buffer, size);
  if (result > 0)
    Seek(position + result, SEEK_SET);
  return result;
}

status_t BPositionIO::SetSize(off_t)
{
  return B_ERROR;
}

// Finds the size by seeking to the end and back, so the position moves for a moment even though
// the method is const. Subclasses that know their length override this.
status_t BPositionIO::GetSize(off_t* size) const
{
  if (size == nullptr)
    return B_BAD_VALUE;
  // Without a size of its own a stream knows only its current position.
  BPositionIO* self = const_cast<BPositionIO*>(this);
  off_t current = Position();
  off_t end = self->Seek(0, SEEK_END);
  self->Seek(current, SEEK_SET);
  if (end < 0)
    return static_cast<status_t>(end);
  *size = end;
  return B_OK;
}

// BMallocIO

BMallocIO::BMallocIO() = default;

BMallocIO::~BMallocIO()
{
  free(fData);
}

// Ensures room for size bytes without changing fLength. Capacity doubles from its present value,
// or from one block, and is then rounded up to whole blocks, which keeps repeated small writes
// from reallocating each time. With 256 bytes allocated and a block size of 100, a request for 300
// doubles to 512 and rounds to 600.
status_t BMallocIO::Reserve(size_t size)
{
  if (size <= fAllocated)
    return B_OK;
  size_t allocated = fAllocated > 0 ? fAllocated : fBlockSize;
  while (allocated < size) {
    if (allocated > static_cast<size_t>(kMaxMemorySize) / 2) {
      allocated = size;
      break;
    }
    allocated *= 2;
  }
  allocated = (allocated + fBlockSize - 1) / fBlockSize * fBlockSize;
  // Keep the result apart from fData: when realloc fails the old block is still valid and still
  // owned by the stream. On success the data may have moved, so pointers from an earlier Buffer()
  // call no longer hold.
  char* data = static_cast<char*>(realloc(fData, allocated));
  if (data == nullptr)
    return B_NO_MEMORY;
  fData = data;
  fAllocated = allocated;
  return B_OK;
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
  if (position < 0 || buffer == nullptr)
    return B_BAD_VALUE;
  if (static_cast<size_t>(position) >= fLength)
    return 0;
  size_t available = fLength - static_cast<size_t>(position);
  if (size > available)
    size = available;
  memcpy(buffer, fData + position, size);
  return static_cast<ssize_t>(size);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
  if (position < 0 || (buffer == nullptr && size > 0))
    return B_BAD_VALUE;
  if (size == 0)
    return 0;
  if (static_cast<size_t>(position) > static_cast<size_t>(kMaxMemorySize) - size)
    return B_BAD_VALUE;
  size_t end = static_cast<size_t>(position) + size;
  status_t status = Reserve(end);
  if (status != B_OK)
    return status;
  // A write beyond the end leaves a gap, and realloc does not clear new memory. With length 4 and
  // position 10, bytes 4 to 9 are zeroed here.
  if (static_cast<size_t>(position) > fLength)
    memset(fData + fLength, 0, static_cast<size_t>(position) - fLength);
  memcpy(fData + position, buffer, size);
  if (end > fLength)
    fLength = end;
  return static_cast<ssize_t>(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
  off_t target = ResolveSeek(fPosition, static_cast<off_t>(fLength), position, seekMode);
  if (target < 0)
    return target;
  fPosition = target;
  return fPosition;
}

off_t BMallocIO::Position() const
{
  return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
  if (size < 0 || size > kMaxMemorySize)
    return B_BAD_VALUE;
  size_t newLength = static_cast<size_t>(size);
  // Size zero gives the memory back, so Buffer() is null again. Shrinking to any other size keeps
  // the allocation. fPosition stays put in both cases.
  if (newLength == 0) {
    free(fData);
    fData = nullptr;
    fAllocated = 0;
    fLength = 0;
    return B_OK;
  }
  status_t status = Reserve(newLength);
  if (status != B_OK)
    return status;
  if (newLength > fLength)
    memset(fData + fLength, 0, newLength - fLength);
  fLength = newLength;
  return B_OK;
}

status_t BMallocIO::GetSize(off_t* size) const
{
  if (size == nullptr)
    return B_BAD_VALUE;
  *size = static_cast<off_t>(fLength);
  return B_OK;
}

void BMallocIO::SetBlockSize(size_t blockSize)
{
  // Reserve divides by the block size and doubles from it, so it must never be zero.
  fBlockSize = blockSize > 0 ? blockSize : 1;
}

// BMemoryIO

BMemoryIO::BMemoryIO(void* data, size_t length)
  : fData(static_cast<char*>(data)), fLength(length), fBufferSize(length), fReadOnly(false)
{
}

// The cast only lets both constructors share fData; fReadOnly makes WriteAt and SetSize refuse
// before they touch the buffer.
BMemoryIO::BMemoryIO(const void* data, size_t length)
  : fData(static_cast<char*>(const_cast<void*>(data))),
    fLength(length),
    fBufferSize(length),
    fReadOnly(true)
{
}

BMemoryIO::~BMemoryIO() = default;

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
  if (position < 0 || buffer == nullptr)
    return B_BAD_VALUE;
  if (static_cast<size_t>(position) >= fLength)
    return 0;
  size_t available = fLength - static_cast<size_t>(position);
  if (size > available)
    size = available;
  memcpy(buffer, fData + position, size);
  return static_cast<ssize_t>(size);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
  if (fReadOnly)
    return B_NOT_ALLOWED;
  if (position < 0 || (buffer == nullptr && size > 0))
    return B_BAD_VALUE;
  // A write that starts inside the buffer is cut to the room left, and the short count is
  // returned: 5 bytes at position 6 of an 8-byte buffer store 2. Starting at or past the buffer's
  // end gives B_DEVICE_FULL instead.
  if (static_cast<size_t>(position) >= fBufferSize)
    return size == 0 ? 0 : B_DEVICE_FULL;
  size_t room = fBufferSize - static_cast<size_t>(position);
  if (size > room)
    size = room;
  if (static_cast<size_t>(position) > fLength)
    memset(fData + fLength, 0, static_cast<size_t>(position) - fLength);
  memcpy(fData + position, buffer, size);
  if (static_cast<size_t>(position) + size > fLength)
    fLength = static_cast<size_t>(position) + size;
  return static_cast<ssize_t>(size);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
  off_t target = ResolveSeek(fPosition, static_cast<off_t>(fLength), position, seekMode);
  if (target < 0)
    return target;
  fPosition = target;
  return fPosition;
}

off_t BMemoryIO::Position() const
{
  return fPosition;
}

status_t BMemoryIO::SetSize(off_t size)
{
  if (fReadOnly)
    return B_NOT_ALLOWED;
  if (size < 0 || static_cast<size_t>(size) > fBufferSize)
    return B_BAD_VALUE;
  // Bytes dropped by an earlier shrink are still in the buffer, so regrowing clears them.
  if (static_cast<size_t>(size) > fLength)
    memset(fData + fLength, 0, static_cast<size_t>(size) - fLength);
  fLength = static_cast<size_t>(size);
  return B_OK;
}

status_t BMemoryIO::GetSize(off_t* size) const
{
  if (size == nullptr)
    return B_BAD_VALUE;
  *size = static_cast<off_t>(fLength);
  return B_OK;
}
