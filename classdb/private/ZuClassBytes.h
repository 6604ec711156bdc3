// The reads of the views: fields at file positions, decoded from the bytes
// of the class chunk that a class view holds, and the strings of the class
// string text. Defined here, inline, for the
// views (ZuClass, ZuMethod, ZuVariable), which decode every answer through
// them.
#ifndef ZU_CLASS_BYTES_H
#define ZU_CLASS_BYTES_H

#include "ZuClass.h"
#include "ZuFile.h"
#include "ZuLittleEndian.h"

#include <string.h>

inline bool ZuClass::Get8(uint64 pos, uint8* value) const
{
  return pos >= fPos && zu_le::Get8(fBytes, fLength, pos - fPos, value);
}

inline bool ZuClass::Get16(uint64 pos, uint16* value) const
{
  return pos >= fPos && zu_le::Get16(fBytes, fLength, pos - fPos, value);
}

inline bool ZuClass::Get32(uint64 pos, uint32* value) const
{
  return pos >= fPos && zu_le::Get32(fBytes, fLength, pos - fPos, value);
}

inline bool ZuClass::ChunkAt(uint64 pos, unsigned int* id, unsigned int* size) const
{
  uint32 length;
  if (!Get32(pos + 4, &length) || length < ZU_CHUNK_HEADER_SIZE || !Get32(pos, id))
    return false;
  *size = length - ZU_CHUNK_HEADER_SIZE;
  return true;
}

inline const char* ZuClass::StringAt(unsigned int offset) const
{
  if (fStrings == nullptr || offset >= fStringsLength)
    return nullptr;
  // A string whose NUL lies outside the text was cut off: it is absent,
  // not shorter. A text that ends with a NUL ends every string in it.
  if (fStrings[fStringsLength - 1] != '\0' &&
      memchr(fStrings + offset, '\0', fStringsLength - offset) == nullptr)
    return nullptr;
  return fStrings + offset;
}

#endif
