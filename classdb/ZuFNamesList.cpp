/*
 * Names are resolved to stored values by binary search over 8-byte entries, a name offset and then
 * a value, both little-endian. Init decodes the entries into fEntries, while Attach leaves them in
 * fRaw; OffsetOf and ValueAt hide which of the two is in use. The lookups all end in
 * SearchBounded, which compares against text supplied by the caller. Search and FindName need a
 * table that has passed CheckText, while FindChecked tests entries as it reads them.
 */
#include "ZuFNamesList.h"

#include "ZuFile.h"
#include "ZuLittleEndian.h"

#include <stdlib.h>
#include <string.h>

ZuFNamesList::ZuFNamesList() : fEntries(nullptr), fCount(0) {}

ZuFNamesList::~ZuFNamesList()
{
  free(fEntries);
  if (fOwnsRaw)
    free(const_cast<uint8*>(fRaw));
}

void ZuFNamesList::Attach(const void* data, unsigned int size, bool owned)
{
  fRaw = static_cast<const uint8*>(data);
  fOwnsRaw = owned;
  // Trailing bytes that fill no whole entry are left out: 20 bytes give 2 entries.
  fCount = size / 8;
}

inline uint32 ZuFNamesList::OffsetOf(unsigned int index) const
{
  return fRaw != nullptr ? zu_le::Decode32(fRaw + size_t(index) * 8) : fEntries[index].offset;
}

bool ZuFNamesList::Init(ZuFile* file, unsigned int pos)
{
  unsigned int id;
  unsigned int size;
  if (file == nullptr || !file->ChunkInfo(pos, &id, &size) || id != ZU_CHUNK_NAME_TABLE)
    return false;
  // A length that runs past the end of the stream cannot be read; it is
  // refused before anything is allocated from it.
  off_t streamSize = 0;
  // The sum is made in off_t, so a size near the 32-bit limit does not wrap. With pos 100 and size
  // 50, the stream must hold at least 158 bytes.
  if (file->Stream() == nullptr || file->Stream()->GetSize(&streamSize) != B_OK ||
      off_t(pos) + 8 + size > streamSize)
    return false;

  uint8* data = nullptr;
  if (size > 0) {
    data = static_cast<uint8*>(malloc(size));
    if (data == nullptr)
      return false;
  }
  unsigned int at = pos;
  if (!file->ChunkRead(&at, data)) {
    free(data);
    return false;
  }

  unsigned int count = size / 8;
  Entry* entries = nullptr;
  if (count > 0) {
    entries = static_cast<Entry*>(malloc(size_t(count) * sizeof(Entry)));
    if (entries == nullptr) {
      free(data);
      return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
      entries[i].offset = zu_le::Decode32(data + size_t(i) * 8);
      entries[i].value = zu_le::Decode32(data + size_t(i) * 8 + 4);
    }
  }
  free(data);
  // The old table is replaced only after every step that can fail, so a failed Init leaves
  // fEntries and fCount as they were.
  free(fEntries);
  fEntries = entries;
  fCount = count;
  return true;
}

bool ZuFNamesList::CheckText(const void* text, unsigned int length) const
{
  if (fCount == 0)
    return true;
  // Names are NUL-terminated, so a text that ends with a NUL terminates
  // every name that begins inside it.
  const char* bytes = static_cast<const char*>(text);
  if (bytes == nullptr || length == 0 || bytes[length - 1] != '\0')
    return false;
  for (unsigned int i = 0; i < fCount; ++i) {
    if (OffsetOf(i) >= length)
      return false;
  }
  return true;
}

bool ZuFNamesList::SearchSorted(const char* name, const char* text, unsigned int* index) const
{
  bool damaged = false;
  // With this limit the only offset refused is 0xFFFFFFFF itself, and the damage flag is dropped.
  return SearchBounded(name, text, 0xFFFFFFFFu, index, &damaged);
}

bool ZuFNamesList::SearchBounded(const char* name, const char* text, unsigned int length,
  unsigned int* index, bool* damaged) const
{
  if (name == nullptr)
    name = "";
  unsigned int lo = 0;
  unsigned int hi = fCount;
  *index = 0;
  if (text == nullptr)
    return false;
  while (lo != hi) {
    // The name, if present, lies in [lo, hi), and *index follows the insertion point. With 3
    // entries and a name after all of them, mid is 1, then 2, and the search ends with lo and
    // *index at 3.
    unsigned int mid = lo + (hi - lo) / 2;
    *index = mid;
    uint32 offset = OffsetOf(mid);
    if (offset >= length) {
      *damaged = true;
      return false;
    }
    int order = strcmp(name, text + offset);
    if (order == 0)
      return true;
    if (order > 0) {
      lo = mid + 1;
      *index = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

unsigned int ZuFNamesList::FindChecked(const char* name, const char* text, unsigned int length,
  bool* damaged) const
{
  unsigned int index;
  // The final NUL is what stops strcmp inside the text for every offset below length. Past this
  // test *damaged is written only when a bad entry is met, so the caller must set it to false
  // first.
  if (text == nullptr || length == 0 || text[length - 1] != '\0') {
    *damaged = fCount > 0;
    return ZU_NO_OFFSET;
  }
  if (!SearchBounded(name, text, length, &index, damaged))
    return ZU_NO_OFFSET;
  return ValueAt(index);
}

bool ZuFNamesList::Search(const char* name, const void* text, unsigned int* index)
{
  return SearchSorted(name, static_cast<const char*>(text), index);
}

unsigned int ZuFNamesList::FindName(const char* name, const void* text)
{
  unsigned int index;
  if (!Search(name, text, &index))
    return ZU_NO_OFFSET;
  return ValueAt(index);
}

unsigned int ZuFNamesList::NameOffsetAt(unsigned int index) const
{
  return index < fCount ? OffsetOf(index) : ZU_NO_OFFSET;
}

unsigned int ZuFNamesList::ValueAt(unsigned int index) const
{
  if (index >= fCount)
    return ZU_NO_OFFSET;
  return fRaw != nullptr ? zu_le::Decode32(fRaw + size_t(index) * 8 + 4) : fEntries[index].value;
}
