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

// A string literal with its embedded NULs (the final terminator dropped).
template <size_t n>
std::string Lit(const char (&s)[n])
{
  return std::string(s, n - 1);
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


// Expected class records, field by field (see docs/file-format.md).
constexpr uint32_t kNone = 0xFFFFFFFF;

inline Bytes Info(uint32_t name, const std::vector<uint32_t>& bases,
                  const std::vector<uint32_t>& friends, uint32_t header = kNone, int32_t time = 0)
{
  Bytes b;
  Add32(b, name);
  Add32(b, kNone);
  Add16(b, 0);
  Add8(b, static_cast<uint8_t>(bases.size()));
  Add8(b, static_cast<uint8_t>(friends.size()));
  for (uint32_t v : bases)
    Add32(b, v);
  for (uint32_t v : friends)
    Add32(b, v);
  Add32(b, header);
  Add32(b, static_cast<uint32_t>(time));
  return b;
}

inline Bytes Arg(uint32_t type, uint32_t name, uint32_t def, uint8_t pointer, uint8_t flags)
{
  Bytes b;
  Add32(b, type);
  Add32(b, name);
  Add32(b, def);
  Add8(b, pointer);
  Add8(b, flags);
  Add16(b, 0);
  return b;
}

// A whole METH chunk.
inline Bytes Meth(uint32_t name, uint32_t type, uint8_t pointer, uint8_t flags, uint8_t zone,
                  const std::vector<Bytes>& args = {})
{
  Bytes data;
  Add32(data, name);
  Add32(data, type);
  Add8(data, pointer);
  Add8(data, flags);
  Add8(data, static_cast<uint8_t>(args.size()));
  Add8(data, zone);
  for (const Bytes& a : args)
    data.insert(data.end(), a.begin(), a.end());
  Bytes chunk;
  AddChunk(chunk, "METH", data);
  return chunk;
}

inline Bytes Member(uint32_t type, uint32_t name, uint8_t pointer, uint8_t flags, uint8_t zone)
{
  Bytes b;
  Add32(b, type);
  Add32(b, name);
  Add8(b, pointer);
  Add8(b, flags);
  Add8(b, zone);
  Add8(b, 0);
  return b;
}

inline Bytes Join(const std::vector<Bytes>& parts)
{
  Bytes b;
  for (const Bytes& p : parts)
    b.insert(b.end(), p.begin(), p.end());
  return b;
}

inline Bytes Members(const std::vector<Bytes>& members)
{
  Bytes b;
  Add16(b, static_cast<uint16_t>(members.size()));
  Add16(b, 0);
  Bytes all = Join(members);
  b.insert(b.end(), all.begin(), all.end());
  return b;
}

// A whole CLAS chunk from its four parts.
inline Bytes Clas(const Bytes& info, const Bytes& methods, const Bytes& members,
                  const std::string& strings)
{
  Bytes data;
  AddChunk(data, "INFO", info);
  AddChunk(data, "METS", methods);
  AddChunk(data, "MVRS", members);
  AddChunk(data, "STRS", Bytes(strings.begin(), strings.end()));
  Bytes chunk;
  AddChunk(chunk, "CLAS", data);
  return chunk;
}

// A whole library file: class list, name text and sorted table entries.
inline Bytes Library(const Bytes& classes, const std::string& names,
                     const std::vector<std::pair<uint32_t, uint32_t>>& table)
{
  Bytes entries;
  for (const auto& e : table) {
    Add32(entries, e.first);
    Add32(entries, e.second);
  }
  Bytes top;
  AddChunk(top, "LCLA", classes);
  AddChunk(top, "CLNM", Bytes(names.begin(), names.end()));
  AddChunk(top, "LIST", entries);
  Bytes file;
  AddChunk(file, "ZuFL", top);
  return file;
}

// The validity rule of a library file: a ZuFL header whose length is the
// sum of the top-level chunks, among them a class list, a name text and a
// name table.
inline bool IsValidLibrary(const Bytes& f)
{
  auto get32 = [&](size_t at) {
    return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
           uint32_t(f[at + 3]) << 24;
  };
  if (f.size() < 8 || get32(0) != 0x5A75464C || get32(4) < 8)
    return false;
  bool lcla = false, clnm = false, list = false;
  uint64_t pos = 8;
  while (pos + 8 <= f.size()) {
    uint32_t id = get32(pos), length = get32(pos + 4);
    if (length < 8)
      break;
    lcla |= id == 0x4C434C41;
    clnm |= id == 0x434C4E4D;
    list |= id == 0x4C495354;
    pos += length;
  }
  return lcla && clnm && list && pos == get32(4);
}

}  // namespace zu_test

#endif
