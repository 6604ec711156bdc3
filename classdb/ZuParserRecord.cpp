// Class record emission: strings of a class, and the place of its record.
#include "ZuParser.h"

#include "ZuLittleEndian.h"

#include <string.h>

uint32 ZuParser::CreateTempString(const char* text, BMallocIO& buffer)
{
  if (text == nullptr)
    text = "";
  off_t offset = buffer.Position();
  size_t length = strlen(text) + 1;
  if (offset < 0 || !zu_le::InFile(uint64(offset), length))
    return ZU_NO_OFFSET;
  if (buffer.Write(text, length) != ssize_t(length))
    return ZU_NO_OFFSET;
  return static_cast<uint32>(offset);
}

uint32 ZuParser::ReadyToWriteClass(BString&, uint32)
{
  // Record placement lands with the declaration parser.
  return ZU_NO_OFFSET;
}
