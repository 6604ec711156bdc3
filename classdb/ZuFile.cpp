#include "ZuFile.h"

#include "ZuLittleEndian.h"

ZuFile::ZuFile(BPositionIO* stream) : fStream(stream) {}

ZuFile::~ZuFile() = default;

namespace {

// Reads the length field of the chunk at pos and checks that it is a valid
// chunk length whose end the file can address.
bool ReadLength(BPositionIO* stream, unsigned int pos, unsigned int* length)
{
  uint32 value;
  if (!zu_le::Read32At(stream, uint64(pos) + 4, &value))
    return false;
  if (value < ZU_CHUNK_HEADER_SIZE || !zu_le::InFile(pos, value))
    return false;
  *length = value;
  return true;
}

bool WriteHeader(BPositionIO* stream, unsigned int pos, unsigned int id, unsigned int size)
{
  if (size > 0xFFFFFFFFu - ZU_CHUNK_HEADER_SIZE || !zu_le::InFile(pos, uint64(size) + 8))
    return false;
  uint8 header[8];
  zu_le::Encode32(header, id);
  zu_le::Encode32(header + 4, size + ZU_CHUNK_HEADER_SIZE);
  return zu_le::WriteAt(stream, pos, header, sizeof header);
}

}  // namespace

bool ZuFile::ChunkInfo(unsigned int pos, unsigned int* id, unsigned int* size)
{
  uint8 header[8];
  if (!zu_le::ReadAt(fStream, pos, header, sizeof header))
    return false;
  uint32 length = zu_le::Decode32(header + 4);
  if (length < ZU_CHUNK_HEADER_SIZE)
    return false;
  *id = zu_le::Decode32(header);
  *size = length - ZU_CHUNK_HEADER_SIZE;
  return true;
}

bool ZuFile::ChunkRead(unsigned int* pos, void* buffer)
{
  unsigned int length;
  if (!ReadLength(fStream, *pos, &length))
    return false;
  if (!zu_le::ReadAt(fStream, uint64(*pos) + 8, buffer, length - ZU_CHUNK_HEADER_SIZE))
    return false;
  *pos += length;
  return true;
}

bool ZuFile::ChunkSkip(unsigned int* pos)
{
  unsigned int length;
  if (!ReadLength(fStream, *pos, &length))
    return false;
  *pos += length;
  return true;
}

bool ZuFile::ChunkWrite(unsigned int* pos, unsigned int id, const void* data, unsigned int size)
{
  if (!WriteHeader(fStream, *pos, id, size))
    return false;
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
