#include "ZuTableProbe.h"

#include "ZuFile.h"
#include "ZuLittleEndian.h"

#include <string.h>

namespace {

constexpr unsigned int kEntrySize = 8;
// Once the entries left to search fit in a block this size, the block is
// read in one call: the search ends inside it.
constexpr unsigned int kBlockEntries = 512;
// The names of those entries are read in one call too when they lie
// this close together (a library scanned from files whose classes come in
// order of their names).
constexpr unsigned int kWindowBytes = 8192;
// A name read on its own is read this far first.
constexpr size_t kNameReadAhead = 64;

}  // namespace

ZuTableProbe::ZuTableProbe(BPositionIO* stream, uint64 table, unsigned int tableSize,
  uint64 text, unsigned int textLength)
  : fStream(stream),
    fTable(table),
    fCount(tableSize / kEntrySize),
    fText(text),
    fTextLength(textLength)
{
}

bool ZuTableProbe::Read(uint64 pos, void* buffer, size_t size)
{
  fReads++;
  return zu_le::ReadAt(fStream, pos, buffer, size);
}

bool ZuTableProbe::Compare(const char* name, size_t nameLength, unsigned int offset, int* order)
{
  // strcmp stops at the first byte that differs, at the latest at the end
  // of name; the text's last byte is a NUL, so a name cut by the text's end
  // ends there.
  size_t width = nameLength + 1;
  if (width > fTextLength - offset)
    width = fTextLength - offset;
  const uint8* bytes;
  size_t into = size_t(offset) - fWindowStart;
  if (!fWindow.empty() && offset >= fWindowStart && into <= fWindow.size() &&
      width <= fWindow.size() - into) {
    bytes = fWindow.data() + into;
  } else {
    fPiece.resize(width);
    if (!Read(fText + offset, fPiece.data(), width))
      return false;
    bytes = fPiece.data();
  }
  const uint8* key = reinterpret_cast<const uint8*>(name);
  for (size_t i = 0; i < width; i++) {
    uint8 k = i < nameLength ? key[i] : 0;
    if (k != bytes[i]) {
      *order = k < bytes[i] ? -1 : 1;
      return true;
    }
    if (k == 0)
      break;
  }
  *order = 0;
  return true;
}

bool ZuTableProbe::Find(const char* name, unsigned int* value, bool* damaged)
{
  if (name == nullptr)
    name = "";
  size_t nameLength = strlen(name);
  *value = ZU_NO_OFFSET;
  fWindow.clear();

  uint8 block[kBlockEntries * kEntrySize];
  unsigned int blockFirst = 0;
  unsigned int blockCount = 0;
  unsigned int lo = 0;
  unsigned int hi = fCount;
  while (lo != hi) {
    unsigned int mid = lo + (hi - lo) / 2;
    if (mid < blockFirst || mid - blockFirst >= blockCount) {
      blockFirst = hi - lo <= kBlockEntries ? lo : mid;
      blockCount = hi - lo <= kBlockEntries ? hi - lo : 1;
      if (!Read(fTable + uint64(blockFirst) * kEntrySize, block, size_t(blockCount) * kEntrySize))
        return false;
      if (blockCount > 1) {
        // The text that the names of the block's entries span, when it is
        // short: one read serves the rest of the search.
        unsigned int first = 0xFFFFFFFFu;
        unsigned int last = 0;
        for (unsigned int i = 0; i < blockCount; i++) {
          uint32 offset = zu_le::Decode32(block + size_t(i) * kEntrySize);
          if (offset >= fTextLength)
            continue;
          first = offset < first ? offset : first;
          last = offset > last ? offset : last;
        }
        uint64 end = uint64(last) + nameLength + 1;
        if (end > fTextLength)
          end = fTextLength;
        if (first <= last && end - first <= kWindowBytes) {
          fWindow.resize(static_cast<size_t>(end - first));
          fWindowStart = first;
          if (!Read(fText + first, fWindow.data(), fWindow.size()))
            return false;
        }
      }
    }
    const uint8* entry = block + size_t(mid - blockFirst) * kEntrySize;
    uint32 offset = zu_le::Decode32(entry);
    if (offset >= fTextLength) {
      *damaged = true;
      return true;
    }
    int order;
    if (!Compare(name, nameLength, offset, &order))
      return false;
    if (order == 0) {
      *value = zu_le::Decode32(entry + 4);
      // The name just compared is the text at offset: the views that ask
      // for it next need no read.
      Keep(offset, name, nameLength);
      return true;
    }
    if (order > 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return true;
}

const char* ZuTableProbe::Keep(unsigned int offset, const char* name, size_t length)
{
  for (const Kept& kept : fKept) {
    if (kept.offset == offset)
      return kept.name.get();
  }
  Kept kept{offset, std::unique_ptr<char[]>(new char[length + 1])};
  memcpy(kept.name.get(), name, length);
  kept.name[length] = '\0';
  fKept.push_back(std::move(kept));
  return fKept.back().name.get();
}

const char* ZuTableProbe::Name(unsigned int offset, bool* failed)
{
  if (offset >= fTextLength)
    return nullptr;
  for (const Kept& kept : fKept) {
    if (kept.offset == offset)
      return kept.name.get();
  }
  // Read ahead, then further until the NUL, which the text's last byte is
  // at the latest.
  size_t want = kNameReadAhead;
  for (;;) {
    size_t width = want < fTextLength - offset ? want : fTextLength - offset;
    fPiece.resize(width);
    if (!Read(fText + offset, fPiece.data(), width)) {
      *failed = true;
      return nullptr;
    }
    const void* end = memchr(fPiece.data(), '\0', width);
    if (end != nullptr) {
      size_t length = static_cast<const uint8*>(end) - fPiece.data();
      return Keep(offset, reinterpret_cast<const char*>(fPiece.data()), length);
    }
    if (width == fTextLength - offset) {
      *failed = true;  // the text lost its final NUL since it was checked
      return nullptr;
    }
    want *= 8;
  }
}
