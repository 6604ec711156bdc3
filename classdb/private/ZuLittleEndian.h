// Little-endian integers of the library file, whatever the byte order of
// the machine. Values are assembled byte by byte; no structure is ever cast
// onto file bytes.
//
// Two tiers:
// - Get/Put on a buffer with its length: they check offset and width
//   against the length and return false instead of touching a byte outside.
// - ReadAt/WriteAt on a stream at a 32-bit file position: they check that
//   the bytes lie inside the 4 GiB a library file can address and count a
//   transfer as done only when it moved every byte.
#ifndef ZU_LITTLE_ENDIAN_H
#define ZU_LITTLE_ENDIAN_H

#include <DataIO.h>
#include <SupportDefs.h>

#include <stddef.h>

#include <string>

namespace zu_le {

// Unchecked encoding of one value at p. REQUIRES: p has room for the width.
inline uint32 Decode32(const void* p)
{
  const uint8* b = static_cast<const uint8*>(p);
  return static_cast<uint32>(b[0]) | (static_cast<uint32>(b[1]) << 8) |
         (static_cast<uint32>(b[2]) << 16) | (static_cast<uint32>(b[3]) << 24);
}

inline uint16 Decode16(const void* p)
{
  const uint8* b = static_cast<const uint8*>(p);
  return static_cast<uint16>(b[0] | (b[1] << 8));
}

inline void Encode32(void* p, uint32 value)
{
  uint8* b = static_cast<uint8*>(p);
  b[0] = static_cast<uint8>(value);
  b[1] = static_cast<uint8>(value >> 8);
  b[2] = static_cast<uint8>(value >> 16);
  b[3] = static_cast<uint8>(value >> 24);
}

inline void Encode16(void* p, uint16 value)
{
  uint8* b = static_cast<uint8*>(p);
  b[0] = static_cast<uint8>(value);
  b[1] = static_cast<uint8>(value >> 8);
}

// Appending to a record being assembled in a string.
inline void Append32(std::string& out, uint32 value)
{
  char bytes[4];
  Encode32(bytes, value);
  out.append(bytes, 4);
}

inline void Append16(std::string& out, uint16 value)
{
  char bytes[2];
  Encode16(bytes, value);
  out.append(bytes, 2);
}

inline void Append8(std::string& out, uint8 value)
{
  out.push_back(static_cast<char>(value));
}

inline void Append64(std::string& out, uint64 value)
{
  Append32(out, static_cast<uint32>(value));
  Append32(out, static_cast<uint32>(value >> 32));
}

inline uint64 Decode64(const void* p)
{
  const uint8* b = static_cast<const uint8*>(p);
  return uint64(Decode32(b)) | uint64(Decode32(b + 4)) << 32;
}

// Checked access to a buffer of length bytes.
inline bool Fits(size_t length, size_t offset, size_t width)
{
  return offset <= length && width <= length - offset;
}

inline bool Get32(const void* buffer, size_t length, size_t offset, uint32* value)
{
  if (buffer == nullptr || !Fits(length, offset, 4))
    return false;
  *value = Decode32(static_cast<const uint8*>(buffer) + offset);
  return true;
}

inline bool Get16(const void* buffer, size_t length, size_t offset, uint16* value)
{
  if (buffer == nullptr || !Fits(length, offset, 2))
    return false;
  *value = Decode16(static_cast<const uint8*>(buffer) + offset);
  return true;
}

inline bool Get8(const void* buffer, size_t length, size_t offset, uint8* value)
{
  if (buffer == nullptr || !Fits(length, offset, 1))
    return false;
  *value = static_cast<const uint8*>(buffer)[offset];
  return true;
}

inline bool Put32(void* buffer, size_t length, size_t offset, uint32 value)
{
  if (buffer == nullptr || !Fits(length, offset, 4))
    return false;
  Encode32(static_cast<uint8*>(buffer) + offset, value);
  return true;
}

inline bool Put16(void* buffer, size_t length, size_t offset, uint16 value)
{
  if (buffer == nullptr || !Fits(length, offset, 2))
    return false;
  Encode16(static_cast<uint8*>(buffer) + offset, value);
  return true;
}

inline bool Put8(void* buffer, size_t length, size_t offset, uint8 value)
{
  if (buffer == nullptr || !Fits(length, offset, 1))
    return false;
  static_cast<uint8*>(buffer)[offset] = value;
  return true;
}

// The greatest length of a library file: positions are 32-bit, so every
// byte and every end of a chunk lies at or below this.
constexpr uint64 kFileLimit = 0xFFFFFFFFull;

// True when [position, position + size) lies inside the addressable file.
inline bool InFile(uint64 position, uint64 size)
{
  return position <= kFileLimit && size <= kFileLimit - position;
}

// Stream transfers at absolute positions; true only when every byte moved.
bool ReadAt(BPositionIO* stream, uint64 position, void* buffer, size_t size);
bool WriteAt(BPositionIO* stream, uint64 position, const void* buffer, size_t size);
bool Read32At(BPositionIO* stream, uint64 position, uint32* value);
bool Write32At(BPositionIO* stream, uint64 position, uint32 value);

}  // namespace zu_le

#endif
