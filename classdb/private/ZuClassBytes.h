// The reads of the views: fields at file positions, decoded from the bytes
// of the class chunk that a class view holds, and the strings of the class
// string text. Defined here, inline, for the
// views (ZuClass, ZuMethod, ZuVariable), which decode every answer through
// them.
#ifndef ZU_CLASS_BYTES_H
#define ZU_CLASS_BYTES_H

#include "ZuClass.h"
#include "ZuFile.h"
#include "ZuLibrary.h"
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

namespace zu_text {

// The NUL-terminated string at offset in the length bytes of text, or null
// when it begins outside them or its NUL lies outside them (a text cut
// short): such a string is absent, not shorter. A text that ends with a NUL
// ends every string in it, so only a text cut short is searched.
inline const char* StringIn(const char* text, unsigned int length, unsigned int offset)
{
  if (text == nullptr || offset >= length)
    return nullptr;
  if (text[length - 1] != '\0' && memchr(text + offset, '\0', length - offset) == nullptr)
    return nullptr;
  return text + offset;
}

}  // namespace zu_text

inline const char* ZuClass::StringAt(unsigned int offset) const
{
  return zu_text::StringIn(fStrings, fStringsLength, offset);
}

inline const char* ZuClass::LibraryName(unsigned int offset)
{
  // A loaded text is read in place; a library still probing its file reads
  // the name.
  if (!fLibrary->fProbing)
    return zu_text::StringIn(fLibrary->fNames, fLibrary->fNamesLength, offset);
  return fLibrary->NameAt(offset);
}

#endif
