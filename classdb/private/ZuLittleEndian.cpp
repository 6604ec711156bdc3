/*
 * Moves blocks of bytes between memory and absolute stream positions, checking the range before
 * the first transfer. The 32-bit functions pass through a four-byte buffer, so the byte order
 * comes from the encoding helpers and failure from the block transfers.
 */
#include "ZuLittleEndian.h"

namespace zu_le {

bool ReadAt(BPositionIO* stream, uint64 position, void* buffer, size_t size)
{
  // A size of zero succeeds without touching the stream, even with a null buffer.
  if (stream == nullptr || !InFile(position, size) || (buffer == nullptr && size > 0))
    return false;
  // Transfers are made in pieces a single call can report.
  const size_t kPiece = size_t(1) << 30;
  uint8* out = static_cast<uint8*>(buffer);
  while (size > 0) {
    size_t piece = size < kPiece ? size : kPiece;
    ssize_t done = stream->ReadAt(static_cast<off_t>(position), out, piece);
    if (done != static_cast<ssize_t>(piece))
      return false;
    position += piece;
    out += piece;
    size -= piece;
  }
  return true;
}

bool WriteAt(BPositionIO* stream, uint64 position, const void* buffer, size_t size)
{
  if (stream == nullptr || !InFile(position, size) || (buffer == nullptr && size > 0))
    return false;
  const size_t kPiece = size_t(1) << 30;
  const uint8* in = static_cast<const uint8*>(buffer);
  while (size > 0) {
    size_t piece = size < kPiece ? size : kPiece;
    ssize_t done = stream->WriteAt(static_cast<off_t>(position), in, piece);
    // The signed comparison fails on a negative error code as on a short count. Pieces written
    // before the failure stay in the stream.
    if (done != static_cast<ssize_t>(piece))
      return false;
    position += piece;
    in += piece;
    size -= piece;
  }
  return true;
}

bool Read32At(BPositionIO* stream, uint64 position, uint32* value)
{
  uint8 bytes[4];
  // On failure *value keeps what the caller had in it.
  if (!ReadAt(stream, position, bytes, sizeof bytes))
    return false;
  *value = Decode32(bytes);
  return true;
}

bool Write32At(BPositionIO* stream, uint64 position, uint32 value)
{
  uint8 bytes[4];
  Encode32(bytes, value);
  return WriteAt(stream, position, bytes, sizeof bytes);
}

}  // namespace zu_le
