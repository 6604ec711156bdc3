/*
 * Turns the scan's file table and root list into little-endian bytes and back, and hashes a block
 * of bytes. Each encoder writes a count followed by records, each a fixed part and then its path
 * bytes with no terminator; the decoder walks the same layout with a position that must end
 * exactly at the data's end. Decoders build a local result and move it to the caller only once
 * everything has passed, so a refused input leaves the caller's object as it was.
 */
#include "ZuScanTables.h"

#include "ZuLittleEndian.h"

#include <string.h>

#include <algorithm>

namespace zu_scan_tables {

namespace {

constexpr uint32 kFileTableVersion = 1;
constexpr size_t kFileTableHeader = 16;
// Four 64-bit fields make 32 bytes; the class count, path length, flags and a zero byte make the
// other 8.
constexpr size_t kFileRecordFixed = 40;
constexpr size_t kRootFixed = 8;

// bits must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined.
inline uint64 Rotate(uint64 v, int bits) { return v << bits | v >> (64 - bits); }

constexpr uint64 kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64 kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64 kPrime3 = 0x165667B19E3779F9ull;

}  // namespace

uint64 ContentHash(const void* data, size_t size)
{
  const uint8* p = static_cast<const uint8*>(data);
  // Four lanes of eight bytes, so that the multiplications overlap.
  uint64 lane[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  // For 45 bytes, the lanes take 32, the word loop 8 and the byte loop the last 5; below 32 bytes
  // the lanes keep their starting values.
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64 word;
      // memcpy because data may have any alignment; the word is taken in the host's byte order.
      memcpy(&word, p + i + 8 * k, 8);
      lane[k] = Rotate(lane[k] + word * kPrime2, 31) * kPrime1;
    }
  }
  uint64 h = Rotate(lane[0], 1) + Rotate(lane[1], 7) + Rotate(lane[2], 12) + Rotate(lane[3], 18);
  h += static_cast<uint64>(size) * kPrime3;
  for (; i + 8 <= size; i += 8) {
    uint64 word;
    memcpy(&word, p + i, 8);
    h = Rotate(h ^ (word * kPrime2), 27) * kPrime1 + kPrime3;
  }
  for (; i < size; ++i)
    h = Rotate(h ^ (p[i] * kPrime3), 11) * kPrime1;
  // Multiplication carries bits only upwards, so the shifts bring the high bits back down between
  // the steps.
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

void EncodeFileTable(const FileTable& table, std::string* out)
{
  zu_le::Append32(*out, kFileTableVersion);
  zu_le::Append32(*out, static_cast<uint32>(table.files.size()));
  zu_le::Append32(*out, table.classCount);
  // Fills the header to 16 bytes; the decoder does not look at this word.
  zu_le::Append32(*out, 0);
  // The records are written into room made at once for all of them.
  size_t size = 0;
  for (const FileRecord& file : table.files)
    size += kFileRecordFixed + file.path.size();
  size_t pos = out->size();
  out->resize(pos + size);
  // Taken after the resize, which may move the buffer; nothing below grows the string, so the
  // pointer holds.
  char* p = &(*out)[0];
  auto put64 = [&p, &pos](uint64 value) {
    zu_le::Encode32(p + pos, static_cast<uint32>(value));
    zu_le::Encode32(p + pos + 4, static_cast<uint32>(value >> 32));
    pos += 8;
  };
  // Records go out in the order given. Nothing is sorted here, and the decoder refuses a table out
  // of order.
  for (const FileRecord& file : table.files) {
    put64(file.size);
    put64(static_cast<uint64>(file.modified));
    put64(static_cast<uint64>(file.changed));
    put64(file.hash);
    zu_le::Encode32(p + pos, file.classes);
    zu_le::Encode16(p + pos + 4, static_cast<uint16>(file.path.size()));
    p[pos + 6] = static_cast<char>(file.flags);
    p[pos + 7] = 0;
    pos += 8;
    memcpy(p + pos, file.path.data(), file.path.size());
    pos += file.path.size();
  }
}

bool DecodeFileTable(const std::string& data, FileTable* table)
{
  const uint8* p = reinterpret_cast<const uint8*>(data.data());
  const size_t size = data.size();
  if (size < kFileTableHeader || zu_le::Decode32(p) != kFileTableVersion)
    return false;
  uint32 count = zu_le::Decode32(p + 4);
  // Each record takes at least its fixed part: a count the data cannot
  // hold is refused before anything is reserved for it.
  if (count > (size - kFileTableHeader) / kFileRecordFixed)
    return false;
  FileTable result;
  result.classCount = zu_le::Decode32(p + 8);
  result.files.reserve(count);
  size_t pos = kFileTableHeader;
  for (uint32 i = 0; i < count; ++i) {
    // pos never passes size, so this subtraction cannot wrap. The count check allowed for the
    // fixed parts only, and earlier paths may have used up the room.
    if (size - pos < kFileRecordFixed)
      return false;
    FileRecord file;
    file.size = zu_le::Decode64(p + pos);
    file.modified = static_cast<int64>(zu_le::Decode64(p + pos + 8));
    file.changed = static_cast<int64>(zu_le::Decode64(p + pos + 16));
    file.hash = zu_le::Decode64(p + pos + 24);
    file.classes = zu_le::Decode32(p + pos + 32);
    size_t length = zu_le::Decode16(p + pos + 36);
    file.flags = p[pos + 38];
    pos += kFileRecordFixed;
    if (size - pos < length)
      return false;
    file.path.assign(data, pos, length);
    pos += length;
    // Paths are sorted and unique; anything else is no table of ours.
    if (!result.files.empty() && !(result.files.back().path < file.path))
      return false;
    result.files.push_back(std::move(file));
  }
  // Bytes left over after the last record also make the table invalid.
  if (pos != size)
    return false;
  *table = std::move(result);
  return true;
}

void EncodeRoots(const std::vector<Root>& roots, std::string* out)
{
  zu_le::Append32(*out, static_cast<uint32>(roots.size()));
  for (const Root& root : roots) {
    zu_le::Append32(*out, root.depth);
    out->push_back(static_cast<char>(root.kind));
    out->push_back(static_cast<char>(root.options));
    zu_le::Append16(*out, static_cast<uint16>(root.path.size()));
    out->append(root.path);
  }
}

bool DecodeRoots(const std::string& data, std::vector<Root>* roots)
{
  const uint8* p = reinterpret_cast<const uint8*>(data.data());
  const size_t size = data.size();
  if (size < 4)
    return false;
  uint32 count = zu_le::Decode32(p);
  // With 20 bytes of data, (20 - 4) / 8 allows at most 2 roots.
  if (count > (size - 4) / kRootFixed)
    return false;
  std::vector<Root> result;
  size_t pos = 4;
  for (uint32 i = 0; i < count; ++i) {
    if (size - pos < kRootFixed)
      return false;
    Root root;
    root.depth = zu_le::Decode32(p + pos);
    root.kind = p[pos + 4];
    root.options = p[pos + 5];
    size_t length = zu_le::Decode16(p + pos + 6);
    pos += kRootFixed;
    // Unlike a file record, a root must have a non-empty path, and its kind must be a known one;
    // options pass unchecked.
    if (size - pos < length || length == 0 || root.kind > kRootDirectory)
      return false;
    root.path.assign(data, pos, length);
    pos += length;
    result.push_back(std::move(root));
  }
  if (pos != size)
    return false;
  *roots = std::move(result);
  return true;
}

}  // namespace zu_scan_tables
