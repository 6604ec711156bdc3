// A memory stream that fails from a chosen operation on, the way a disk
// does when it dies or fills up during a scan.
//
// Every ReadAt, WriteAt and SetSize is one operation, counted from 1. With
// failAt 0 nothing fails, and Operations() then tells how many operations a
// run needs, so that a test can make each of them fail in turn.
//
// - Once: operation failAt alone fails (a write transfers half of its
//   bytes, a read or a resize returns B_IO_ERROR); the ones after it work.
// - Dead: from operation failAt on, every read, write and resize fails
//   with B_IO_ERROR.
// - Full: the first write at or after operation failAt that reaches past
//   the end of the stream transfers only part of its bytes (a short write),
//   and every later write past the end fails with B_DEVICE_FULL, as does
//   every resize that grows the stream. Reads, writes inside the stream
//   and shrinking keep working.
//
// A read at or past the end of the stream never fails, in any mode: it
// reads nothing, as it would on a sound disk.
#ifndef ZU_FAILING_STREAM_H
#define ZU_FAILING_STREAM_H

#include <DataIO.h>
#include <Errors.h>

#include <stdint.h>

#include <vector>

namespace zu_test {

class FailingStream : public BPositionIO {
public:
  enum Mode { kOnce, kDead, kFull };

  FailingStream(const std::vector<uint8_t>& contents, Mode mode, uint64_t failAt)
    : fMode(mode), fFailAt(failAt)
  {
    if (!contents.empty())
      fData.WriteAt(0, contents.data(), contents.size());
  }

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override
  {
    bool failing = Failing();
    // At the end of the stream a failed read tells nothing that the end
    // does not; it does not count as a failure met.
    if (failing && (fMode == kDead || IsOnce()) && position < off_t(fData.BufferLength()))
      return Fail(B_IO_ERROR);
    return fData.ReadAt(position, buffer, size);
  }

  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
  {
    bool failing = Failing();
    if (failing && fMode == kDead)
      return Fail(B_IO_ERROR);
    if (failing && IsOnce()) {
      fMetFailure = true;
      if (size / 2 == 0)
        return B_IO_ERROR;
      return fData.WriteAt(position, buffer, size / 2);
    }
    if (fMode == kFull && (failing || fDiskFull)) {
      off_t length = off_t(fData.BufferLength());
      if (position + off_t(size) <= length)
        return fData.WriteAt(position, buffer, size);
      if (fDiskFull)
        return Fail(B_DEVICE_FULL);
      fDiskFull = true;
      fMetFailure = true;
      // What still fits: up to the old end, or half of the request.
      size_t part = position < length ? size_t(length - position) : size / 2;
      if (part == 0)
        return B_DEVICE_FULL;
      return fData.WriteAt(position, buffer, part);
    }
    return fData.WriteAt(position, buffer, size);
  }

  off_t Seek(off_t position, uint32 seekMode) override { return fData.Seek(position, seekMode); }
  off_t Position() const override { return fData.Position(); }

  status_t SetSize(off_t size) override
  {
    bool failing = Failing();
    if (failing && (fMode == kDead || IsOnce()))
      return Fail(B_IO_ERROR);
    if (fMode == kFull && (failing || fDiskFull) && size > off_t(fData.BufferLength())) {
      fDiskFull = true;
      return Fail(B_DEVICE_FULL);
    }
    return fData.SetSize(size);
  }

  status_t GetSize(off_t* size) const override { return fData.GetSize(size); }

  uint64_t Operations() const { return fOperations; }
  // Whether an operation failed or wrote short.
  bool MetFailure() const { return fMetFailure; }

  std::vector<uint8_t> Contents() const
  {
    const uint8_t* p = static_cast<const uint8_t*>(fData.Buffer());
    return p != nullptr ? std::vector<uint8_t>(p, p + fData.BufferLength())
                        : std::vector<uint8_t>();
  }

private:
  bool Failing()
  {
    ++fOperations;
    return fFailAt != 0 && fOperations >= fFailAt;
  }
  bool IsOnce() const { return fMode == kOnce && fOperations == fFailAt; }
  status_t Fail(status_t error)
  {
    fMetFailure = true;
    return error;
  }

  BMallocIO fData;
  Mode fMode;
  uint64_t fFailAt;
  uint64_t fOperations = 0;
  bool fDiskFull = false;
  bool fMetFailure = false;
};

}  // namespace zu_test

#endif
