// Helpers shared by the class database tests.
#ifndef ZU_TEST_SUPPORT_H
#define ZU_TEST_SUPPORT_H

#include <DataIO.h>

#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zu_test {

using Bytes = std::vector<uint8_t>;

// Little-endian building blocks for expected file bytes.
inline void Add32(Bytes& b, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Add16(Bytes& b, uint16_t v)
{
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Add8(Bytes& b, uint8_t v) { b.push_back(v); }
inline void AddText(Bytes& b, const std::string& s)
{
  b.insert(b.end(), s.begin(), s.end());
}
// A four-character code as it lies on disk (last character first).
inline void AddId(Bytes& b, const char* code)
{
  for (int i = 3; i >= 0; --i)
    b.push_back(static_cast<uint8_t>(code[i]));
}
inline void AddChunk(Bytes& b, const char* code, const Bytes& data)
{
  AddId(b, code);
  Add32(b, static_cast<uint32_t>(data.size() + 8));
  b.insert(b.end(), data.begin(), data.end());
}

inline Bytes Contents(const BMallocIO& io)
{
  const uint8_t* p = static_cast<const uint8_t*>(io.Buffer());
  return p != nullptr ? Bytes(p, p + io.BufferLength()) : Bytes();
}

inline void SetContents(BMallocIO& io, const Bytes& bytes)
{
  io.SetSize(0);
  if (!bytes.empty())
    io.WriteAt(0, bytes.data(), bytes.size());
  io.Seek(0, SEEK_SET);
}

// A copy of a text in a heap block of exactly its size, with no NUL after
// it, so that the sanitizer sees any read beyond the end.
class ExactText {
public:
  explicit ExactText(const std::string& text)
    : fSize(text.size()), fData(new char[text.size() > 0 ? text.size() : 1])
  {
    if (!text.empty())
      memcpy(fData.get(), text.data(), text.size());
  }
  const char* begin() const { return fData.get(); }
  const char* end() const { return fData.get() + fSize; }
  size_t size() const { return fSize; }

private:
  size_t fSize;
  std::unique_ptr<char[]> fData;
};

// A memory stream that fails every write once a number of bytes has been
// written, and optionally every read beyond a given position.
class FailingIO : public BMallocIO {
public:
  explicit FailingIO(size_t writeBudget) : fWriteBudget(writeBudget) {}

  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
  {
    if (size > fWriteBudget) {
      // A short write of what still fits, as a full disk gives.
      size_t part = fWriteBudget;
      fWriteBudget = 0;
      if (part == 0)
        return B_IO_ERROR;
      return BMallocIO::WriteAt(position, buffer, part);
    }
    fWriteBudget -= size;
    return BMallocIO::WriteAt(position, buffer, size);
  }

  void SetWriteBudget(size_t budget) { fWriteBudget = budget; }

private:
  size_t fWriteBudget;
};

}  // namespace zu_test

#endif
