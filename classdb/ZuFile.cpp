/*
 * Chunks are read and written at positions passed in by the caller, and a position moves on only
 * when the whole call succeeds. Reads pass through ReadAt, which serves them from the image if
 * there is one; writes go to the stream in either case. The stored length counts the 8-byte
 * header, so it is converted on the way in and out.
 */
#include "ZuFile.h"

#include "ZuLittleEndian.h"

#include <string.h>

ZuFile::ZuFile(BPositionIO* stream) : fStream(stream) {}

ZuFile::~ZuFile() = default;

namespace {

// Checks that value, read as the length field of the chunk at pos, is a
// valid chunk length whose end the file can address.
bool ValidLength(unsigned int pos, uint32 value)
{
  return value >= ZU_CHUNK_HEADER_SIZE && zu_le::InFile(pos, value);
}

bool WriteHeader(BPositionIO* stream, unsigned int pos, unsigned int id, unsigned int size)
{
  // The first test keeps size + 8 within 32 bits, so the largest data size is 0xFFFFFFF7; the
  // second applies the file's own bound to the chunk's end.
  if (size > 0xFFFFFFFFu - ZU_CHUNK_HEADER_SIZE || !zu_le::InFile(pos, uint64(size) + 8))
    return false;
  uint8 header[8];
  zu_le::Encode32(header, id);
  zu_le::Encode32(header + 4, size + ZU_CHUNK_HEADER_SIZE);
  return zu_le::WriteAt(stream, pos, header, sizeof header);
}

}  // namespace

bool ZuFile::ReadAt(uint64 pos, void* buffer, size_t size)
{
  if (fImage == nullptr)
    return zu_le::ReadAt(fStream, pos, buffer, size);
  // The bounds of a stream read: the addressable file, then the bytes the
  // stream holds (a read of nothing succeeds anywhere inside the file).
  if (!zu_le::InFile(pos, size) || (buffer == nullptr && size > 0))
    return false;
  if (size == 0)
    return true;
  const uint8* bytes = ImageAt(pos, size);
  if (bytes == nullptr)
    return false;
  memcpy(buffer, bytes, size);
  return true;
}

bool ZuFile::ChunkInfo(unsigned int pos, unsigned int* id, unsigned int* size)
{
  uint8 header[8];
  if (!ReadAt(pos, header, sizeof header))
    return false;
  uint32 length = zu_le::Decode32(header + 4);
  // A length below 8 would wrap in the subtraction below and come out as a huge data size.
  if (length < ZU_CHUNK_HEADER_SIZE)
    return false;
  *id = zu_le::Decode32(header);
  *size = length - ZU_CHUNK_HEADER_SIZE;
  return true;
}

bool ZuFile::ChunkRead(unsigned int* pos, void* buffer)
{
  uint8 field[4];
  if (!ReadAt(uint64(*pos) + 4, field, sizeof field))
    return false;
  uint32 length = zu_le::Decode32(field);
  // The length is validated before 8 is taken from it. A chunk at 100 with length 20 has 12 data
  // bytes read from 108, and *pos becomes 120.
  if (!ValidLength(*pos, length) ||
      !ReadAt(uint64(*pos) + 8, buffer, length - ZU_CHUNK_HEADER_SIZE))
    return false;
  *pos += length;
  return true;
}

bool ZuFile::ChunkSkip(unsigned int* pos)
{
  uint8 field[4];
  if (!ReadAt(uint64(*pos) + 4, field, sizeof field))
    return false;
  uint32 length = zu_le::Decode32(field);
  if (!ValidLength(*pos, length))
    return false;
  *pos += length;
  return true;
}

bool ZuFile::ChunkWrite(unsigned int* pos, unsigned int id, const void* data, unsigned int size)
{
  if (!WriteHeader(fStream, *pos, id, size))
    return false;
  // The header is already in the stream at this point, so a failure here leaves it written with
  // *pos unmoved.
  if (!zu_le::WriteAt(fStream, uint64(*pos) + 8, data, size))
    return false;
  *pos += size + ZU_CHUNK_HEADER_SIZE;
  return true;
}

bool ZuFile::ChunkUpdate(unsigned int* pos, unsigned int id, unsigned int size)
{
  if (!WriteHeader(fStream, *pos, id, size))
    return false;
  *pos += size + ZU_CHUNK_HEADER_SIZE;
  return true;
}
