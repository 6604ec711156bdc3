// The hash by which the name table's index finds a name
// (ZuPNamesList::HashName). It lives only in memory, never in a file, and
// is worked out over the name's bytes eight at a time: a name of fewer
// than sixteen bytes is hashed from its two words with zeros behind it, as
// the encoder already holds it, and a longer one word by word.
#ifndef ZU_NAME_HASH_H
#define ZU_NAME_HASH_H

#include <SupportDefs.h>

#include <stddef.h>
#include <string.h>

namespace zu_name_hash {

constexpr uint64 kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64 kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64 kPrime3 = 0x165667B19E3779F9ull;

inline uint64 Rotate(uint64 v, int bits)
{
  return v << bits | v >> (64 - bits);
}

inline uint64 Word(const char* p)
{
  uint64 value;
  memcpy(&value, p, 8);
  return value;
}

// Every bit of h reaches every bit of the result, the low ones that pick
// a slot among them.
inline uint32 Finish(uint64 h)
{
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return static_cast<uint32>(h);
}

// A name of fewer than sixteen bytes: lo and hi hold its bytes as read
// from memory, zeros behind them.
inline uint32 OfShort(uint64 lo, uint64 hi, size_t length)
{
  return Finish((Rotate(lo * kPrime2, 31) * kPrime1) ^ (hi * kPrime3) ^ length);
}

// A name of sixteen bytes or more: its words in order, the last one
// overlapping the one before when the length is not a multiple of eight.
inline uint32 OfLong(const char* name, size_t length)
{
  uint64 h = length * kPrime1;
  size_t i = 0;
  for (; i + 8 <= length; i += 8)
    h = Rotate(h + Word(name + i) * kPrime2, 31) * kPrime1;
  if (i < length)
    h = Rotate(h + Word(name + length - 8) * kPrime2, 31) * kPrime1;
  return Finish(h);
}

// The hash of the length bytes at name.
inline uint32 Of(const char* name, size_t length)
{
  if (length >= 16)
    return OfLong(name, length);
  char bytes[16] = {};
  memcpy(bytes, name, length);
  return OfShort(Word(bytes), Word(bytes + 8), length);
}

}  // namespace zu_name_hash

#endif  // ZU_NAME_HASH_H
