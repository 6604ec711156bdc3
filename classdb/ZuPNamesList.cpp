#include "ZuPNamesList.h"

#include "ZuFile.h"
#include "ZuLittleEndian.h"
#include "ZuNameHash.h"

#include <DataIO.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

uint32 ZuPNamesList::HashName(const char* name)
{
  return zu_name_hash::Of(name, strlen(name));
}

namespace {

const char* TextOf(const BMallocIO* text)
{
  return text != nullptr ? static_cast<const char*>(text->Buffer()) : nullptr;
}

// The first eight bytes of a name, those after its NUL as zero, read so
// that comparing two keys compares the names' first eight bytes as strcmp
// does.
uint64 PrefixKey(const char* name)
{
  uint64 key = 0;
  for (int k = 0; k < 8; ++k) {
    const unsigned char c = static_cast<unsigned char>(name[k]);
    if (c == 0)
      return k == 0 ? 0 : key << (8 * (8 - k));
    key = (key << 8) | c;
  }
  return key;
}

// Sorts the count items of from by key, a byte of the key at a time
// (least significant first, so that each pass keeps the order of the one
// before), with to as room of the same size; returns where they ended.
template <typename Keyed>
Keyed* RadixSort(Keyed* from, Keyed* to, size_t count)
{
  size_t counts[8][256] = {};
  for (size_t i = 0; i < count; ++i) {
    const uint64 key = from[i].key;
    for (int byte = 0; byte < 8; ++byte)
      ++counts[byte][(key >> (8 * byte)) & 0xFF];
  }
  for (int byte = 0; byte < 8; ++byte) {
    size_t* places = counts[byte];
    const int shift = 8 * byte;
    // A byte that every key has alike orders nothing.
    if (places[(from[0].key >> shift) & 0xFF] == count)
      continue;
    size_t sum = 0;
    for (int digit = 0; digit < 256; ++digit) {
      const size_t n = places[digit];
      places[digit] = sum;
      sum += n;
    }
    for (size_t i = 0; i < count; ++i)
      to[places[(from[i].key >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  return from;
}

// Puts the count items of from, whose names agree in their first depth
// bytes and whose keys hold the eight bytes after those, in strcmp order
// of their names. Names whose keys are equal as well are ordered by the
// next eight bytes the same way. The result is in from; room has count
// items to work in.
template <typename Keyed>
void SortKeyed(Keyed* from, Keyed* room, size_t count, size_t depth, const char* text)
{
  if (count < 2)
    return;
  constexpr size_t kFew = 256;
  if (count <= kFew) {
    std::sort(from, from + count, [text, depth](const Keyed& a, const Keyed& b) {
      if (a.key != b.key)
        return a.key < b.key;
      return strcmp(text + a.entry.offset + depth, text + b.entry.offset + depth) < 0;
    });
    return;
  }
  Keyed* sorted = RadixSort(from, room, count);
  if (sorted != from)
    std::copy(sorted, sorted + count, from);
  for (size_t i = 0; i < count;) {
    size_t end = i + 1;
    while (end < count && from[end].key == from[i].key)
      ++end;
    // Equal keys of names that go on past them (a key whose last byte is
    // not zero): the next eight bytes decide.
    if (end - i > 1 && (from[i].key & 0xFF) != 0) {
      for (size_t k = i; k < end; ++k)
        from[k].key = PrefixKey(text + from[k].entry.offset + depth + 8);
      SortKeyed(from + i, room + i, end - i, depth + 8, text);
    }
    i = end;
  }
}

// Puts entries in strcmp order of their names: by keys of eight bytes of
// the names held beside the entries, sorted as integers, so that the text
// is read only to make the keys.
template <typename Entry>
void SortByName(Entry* entries, unsigned int count, const char* text)
{
  struct Keyed {
    uint64 key;
    Entry entry;
  };
  std::unique_ptr<Keyed[]> keyed;
  std::unique_ptr<Keyed[]> room;
  try {
    keyed.reset(new Keyed[count]);
    room.reset(new Keyed[count]);
  } catch (...) {
    std::sort(entries, entries + count, [text](const Entry& a, const Entry& b) {
      return strcmp(text + a.offset, text + b.offset) < 0;
    });
    return;
  }
  for (unsigned int i = 0; i < count; ++i)
    keyed[i] = {PrefixKey(text + entries[i].offset), entries[i]};
  SortKeyed(keyed.get(), room.get(), count, 0, text);
  for (unsigned int i = 0; i < count; ++i)
    entries[i] = keyed[i].entry;
}

// A name's place in the text and its entry, with the key of its first
// eight bytes, as SortKeyed sorts them.
struct AheadItem {
  uint64 key;
  struct {
    uint32 offset;
    uint32 index;
  } entry;
};

// Sorts items by name and gives each the key of its first eight bytes
// again (sorting leaves deeper keys on names that share those).
void SortItems(AheadItem* items, AheadItem* room, size_t count, const char* text)
{
  for (size_t i = 0; i < count; ++i)
    items[i].key = PrefixKey(text + items[i].entry.offset);
  SortKeyed(items, room, count, 0, text);
  for (size_t i = 0; i < count; ++i)
    items[i].key = PrefixKey(text + items[i].entry.offset);
}

bool ItemBefore(const AheadItem& a, const AheadItem& b, const char* text)
{
  if (a.key != b.key)
    return a.key < b.key;
  return strcmp(text + a.entry.offset, text + b.entry.offset) < 0;
}

// Merges the sorted runs a and b, handing each item to put in order.
template <typename Put>
void MergeItems(const AheadItem* a, size_t na, const AheadItem* b, size_t nb, const char* text,
                Put put)
{
  size_t i = 0;
  size_t j = 0;
  while (i < na && j < nb) {
    if (ItemBefore(b[j], a[i], text))
      put(b[j++]);
    else
      put(a[i++]);
  }
  for (; i < na; ++i)
    put(a[i]);
  for (; j < nb; ++j)
    put(b[j]);
}

// Names in the table before it is sorted ahead, and names added between
// two batches.
constexpr unsigned int kAheadBatch = 4096;

}  // namespace

// The thread that sorts ahead and what it shares with the table. The
// thread works on a copy of the text, so that the table's own text may
// grow (and move) meanwhile.
struct ZuPNamesList::Ahead {
  uint32 order = 0;            // the table's fOrder when the first batch was handed over
  unsigned int handed = 0;     // entries handed over
  size_t textHanded = 0;       // bytes of text handed over

  std::mutex lock;
  std::condition_variable changed;
  // Under lock: batches handed over and not taken yet, whether the thread
  // works on one, and whether it is to end.
  std::string textIn;
  std::vector<AheadItem> itemsIn;
  bool busy = false;
  bool stop = false;
  bool failed = false;  // the thread ran out of memory: the sort is made anew

  // The thread's own while it runs; the table's once the thread is idle
  // with nothing handed over.
  std::string text;
  std::vector<AheadItem> sorted;
  std::thread thread;

  void Run()
  {
    std::vector<AheadItem> batch;
    std::vector<AheadItem> room;
    std::string more;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      changed.wait(hold, [this] { return stop || !itemsIn.empty(); });
      if (itemsIn.empty()) {
        // The table is done with the runs: their memory is given back
        // here rather than by the thread that waits for the table.
        hold.unlock();
        std::vector<AheadItem>().swap(sorted);
        std::string().swap(text);
        return;
      }
      batch.swap(itemsIn);
      itemsIn.clear();
      more.swap(textIn);
      textIn.clear();
      busy = true;
      hold.unlock();
      bool done = true;
      try {
        text.append(more);
        room.resize(std::max(batch.size(), sorted.size() + batch.size()));
        SortItems(batch.data(), room.data(), batch.size(), text.data());
        // The room holds as many items as the merge gives: written in
        // place, one after the other.
        AheadItem* out = room.data();
        MergeItems(sorted.data(), sorted.size(), batch.data(), batch.size(), text.data(),
                   [&out](const AheadItem& item) { *out++ = item; });
        sorted.swap(room);
      } catch (...) {
        done = false;
      }
      hold.lock();
      if (!done)
        failed = true;
      busy = false;
      changed.notify_all();
      if (failed)
        return;
    }
  }
};

ZuPNamesList::ZuPNamesList()
  : fCapacity(0), fSorted(true), fText(nullptr), fSlots(nullptr), fSlotCount(0)
{
}

ZuPNamesList::~ZuPNamesList()
{
  StopAhead(true);
  delete[] fSlots;
}

void ZuPNamesList::StopAhead(bool wait)
{
  if (fAhead == nullptr)
    return;
  if (fAhead->thread.joinable()) {
    {
      std::lock_guard<std::mutex> hold(fAhead->lock);
      fAhead->stop = true;
    }
    fAhead->changed.notify_all();
    if (!wait)
      return;
    fAhead->thread.join();
  }
  delete fAhead;
  fAhead = nullptr;
}

void ZuPNamesList::HandAhead(const char* text, size_t textLength)
{
  if (fAhead != nullptr && fAhead->order != fOrder)
    StopAhead(true);  // the entries moved: what was handed over is of no use
  if (fAhead == nullptr) {
    if (fAheadFailed || fCount < kAheadBatch)
      return;
    try {
      fAhead = new Ahead;
      fAhead->order = fOrder;
      fAhead->thread = std::thread([ahead = fAhead] { ahead->Run(); });
    } catch (...) {
      delete fAhead;
      fAhead = nullptr;
      fAheadFailed = true;
      return;
    }
  }
  Ahead& ahead = *fAhead;
  if (fCount - ahead.handed < kAheadBatch)
    return;
  try {
    std::lock_guard<std::mutex> hold(ahead.lock);
    if (ahead.failed)
      return;
    ahead.textIn.append(text + ahead.textHanded, textLength - ahead.textHanded);
    for (unsigned int i = ahead.handed; i < fCount; ++i)
      ahead.itemsIn.push_back({0, {fEntries[i].offset, i}});
  } catch (...) {
    // Not handed over: the entries are sorted anew.
    std::lock_guard<std::mutex> hold(ahead.lock);
    ahead.failed = true;
    return;
  }
  ahead.handed = fCount;
  ahead.textHanded = textLength;
  ahead.changed.notify_all();
}

bool ZuPNamesList::SortFromAhead(const char* text)
{
  if (fAhead == nullptr || fAhead->order != fOrder)
    return false;
  Ahead& ahead = *fAhead;
  {
    std::unique_lock<std::mutex> hold(ahead.lock);
    ahead.changed.wait(hold, [&ahead] { return ahead.failed || (!ahead.busy && ahead.itemsIn.empty()); });
    if (ahead.failed)
      return false;
  }
  // The thread waits, idle, until it is stopped: its runs are read here.
  const std::vector<AheadItem>& sorted = ahead.sorted;
  if (sorted.size() != ahead.handed)
    return false;
  const unsigned int rest = fCount - ahead.handed;
  std::unique_ptr<AheadItem[]> items(new (std::nothrow) AheadItem[2 * size_t(rest) + 1]);
  Entry* entries = static_cast<Entry*>(malloc(size_t(fCapacity) * sizeof(Entry)));
  if (items == nullptr || entries == nullptr) {
    free(entries);
    return false;
  }
  for (unsigned int i = 0; i < rest; ++i)
    items[i] = {0, {fEntries[ahead.handed + i].offset, ahead.handed + i}};
  SortItems(items.get(), items.get() + rest, rest, text);
  // The order is worked out first, into the room of the entries: the
  // entries are then gathered in that order, fetched a little ahead, from
  // the last one down, so that entry k is written over the indices 2k and
  // 2k + 1, both read by then.
  static_assert(sizeof(Entry) >= sizeof(uint32), "an entry holds an index");
  uint32* order = reinterpret_cast<uint32*>(entries);
  size_t out = 0;
  MergeItems(sorted.data(), sorted.size(), items.get(), rest, text,
             [&](const AheadItem& item) { order[out++] = item.entry.index; });
  const Entry* old = fEntries;
  constexpr size_t kAhead = 16;
  for (size_t k = fCount; k-- > 0;) {
    if (k >= kAhead)
      __builtin_prefetch(&old[order[k - kAhead]]);
    entries[k] = old[order[k]];
  }
  free(fEntries);
  fEntries = entries;
  return true;
}

bool ZuPNamesList::Init(ZuFile* file, unsigned int pos)
{
  if (!ZuFNamesList::Init(file, pos))
    return false;
  fCapacity = fCount;
  fSorted = true;
  ++fOrder;
  delete[] fSlots;
  fSlots = nullptr;
  fSlotCount = 0;
  return true;
}

bool ZuPNamesList::Grow()
{
  unsigned int capacity = fCapacity == 0 ? 32 : fCapacity * 2;
  // Doubling 0x80000000 wraps to 0, which this test catches before realloc is called.
  if (capacity <= fCapacity)  // the count is 32-bit
    return false;
  Entry* entries = static_cast<Entry*>(realloc(fEntries, size_t(capacity) * sizeof(Entry)));
  if (entries == nullptr)
    return false;
  fEntries = entries;
  fCapacity = capacity;
  return true;
}

void ZuPNamesList::Sort(const char* text)
{
  if (fSorted)
    return;
  if (text != nullptr && !SortFromAhead(text))
    SortByName(fEntries, fCount, text);
  // The thread is of no more use; it ends, and is waited for, later.
  StopAhead(false);
  fSorted = true;
  ++fOrder;
  // Entry indices moved: the hash index is rebuilt when next needed.
  delete[] fSlots;
  fSlots = nullptr;
  fSlotCount = 0;
}

void ZuPNamesList::IndexEntry(unsigned int entry, uint32 hash)
{
  uint32 mask = fSlotCount - 1;
  uint32 slot = hash & mask;
  while (fSlots[slot] != 0)
    slot = (slot + 1) & mask;
  // Entry 4 with hash 0x12345678 is stored as 0x1234567800000005; with 64 slots its probe starts
  // at slot 0x38, which is 56.
  fSlots[slot] = (uint64(hash) << 32) | (uint64(entry) + 1);
}

bool ZuPNamesList::RebuildIndex(const char* text)
{
  unsigned int slotCount = 64;
  while (slotCount < 2 * (fCount + 1))
    slotCount *= 2;
  // Cleared by writing (new[] with its zero values), not by calloc: fresh
  // pages that are read before they are written are mapped twice, and the
  // second time every processor that runs a thread of the process is
  // interrupted to forget the first mapping.
  uint64* slots = new (std::nothrow) uint64[slotCount]();
  if (slots == nullptr)
    return false;
  uint64* old = fSlots;
  const unsigned int oldCount = fSlotCount;
  fSlots = slots;
  fSlotCount = slotCount;
  if (old != nullptr) {
    // A larger index over the same entries: each slot holds its name's
    // hash, so no name is read again. Entries added since the old index
    // was filled are hashed from their names.
    unsigned int indexed = 0;
    for (unsigned int slot = 0; slot < oldCount; ++slot) {
      if (old[slot] == 0)
        continue;
      IndexEntry(static_cast<uint32>(old[slot]) - 1, static_cast<uint32>(old[slot] >> 32));
      ++indexed;
    }
    delete[] old;
    for (unsigned int i = indexed; i < fCount; ++i)
      IndexEntry(i, HashName(text + fEntries[i].offset));
    return true;
  }
  for (unsigned int i = 0; i < fCount; ++i)
    IndexEntry(i, HashName(text + fEntries[i].offset));
  return true;
}

long ZuPNamesList::Lookup(const char* name, uint32 hash, const char* text)
{
  if (fCount == 0 || text == nullptr)
    return -1;
  if (fSlots == nullptr && !RebuildIndex(text)) {
    unsigned int index;
    // Entries may change places here, so an array position kept from before a Lookup can be stale
    // after it.
    Sort(text);
    return SearchSorted(name, text, &index) ? long(index) : -1;
  }
  uint32 mask = fSlotCount - 1;
  uint32 slot = hash & mask;
  while (fSlots[slot] != 0) {
    uint64 filled = fSlots[slot];
    uint32 entry = static_cast<uint32>(filled) - 1;
    if (uint32(filled >> 32) == hash && strcmp(text + fEntries[entry].offset, name) == 0)
      return long(entry);
    slot = (slot + 1) & mask;
  }
  return -1;
}

unsigned int ZuPNamesList::AddName(const char* name, BMallocIO* text, unsigned int value)
{
  if (name == nullptr)
    name = "";
  return AddName(name, HashName(name), text, value);
}

unsigned int ZuPNamesList::AddName(const char* name, uint32 hash, BMallocIO* text,
                                   unsigned int value)
{
  if (name == nullptr)
    return AddName("", text, value);
  return AddName(name, strlen(name), hash, text, value);
}

unsigned int ZuPNamesList::AddName(const char* name, size_t nameLength, uint32 hash,
                                   BMallocIO* text, unsigned int value)
{
  if (text == nullptr)
    return ZU_NO_OFFSET;
  fText = text;

  long found = Lookup(name, hash, TextOf(text));
  if (found >= 0) {
    if (value != ZU_NO_OFFSET)
      fEntries[found].value = value;
    return fEntries[found].offset;
  }
  long entry;
  return AppendName(name, nameLength, hash, text, value, &entry);
}

long ZuPNamesList::FindEntry(const char* name, uint32 hash, const void* text)
{
  return Lookup(name, hash, static_cast<const char*>(text));
}

unsigned int ZuPNamesList::AppendName(const char* name, size_t nameLength, uint32 hash,
                                      BMallocIO* text, unsigned int value, long* added)
{
  *added = -1;
  if (text == nullptr)
    return ZU_NO_OFFSET;
  fText = text;
  // Written at the end, where the stream is left, as a write after a seek
  // to the end would, in two calls into the stream rather than four.
  const size_t length = text->BufferLength();
  if (!zu_le::InFile(uint64(length), nameLength + 1))
    return ZU_NO_OFFSET;
  if (fCount >= fCapacity && !Grow())
    return ZU_NO_OFFSET;
  const ssize_t written = text->WriteAt(off_t(length), name, nameLength + 1);
  if (written > 0)
    text->Seek(off_t(length) + written, SEEK_SET);
  if (written != ssize_t(nameLength + 1))
    return ZU_NO_OFFSET;

  unsigned int offset = static_cast<unsigned int>(length);
  unsigned int entry = fCount;
  fEntries[entry].offset = offset;
  fEntries[entry].value = value;
  ++fCount;
  // Appending keeps the order only when the name sorts last.
  const char* bytes = TextOf(text);
  if (fSorted && entry > 0 && strcmp(bytes + fEntries[entry - 1].offset, name) > 0)
    fSorted = false;

  if (fSlots != nullptr && 2 * (fCount + 1) <= fSlotCount)
    IndexEntry(entry, hash);
  else if (!RebuildIndex(bytes))
    Sort(bytes);
  *added = fSorted && fSlots == nullptr ? Lookup(name, hash, bytes) : long(entry);
  if (fCount >= kAheadBatch)
    HandAhead(bytes, length + nameLength + 1);
  return offset;
}

void ZuPNamesList::Offset(unsigned int threshold, int delta)
{
  for (unsigned int i = 0; i < fCount; ++i) {
    uint32 value = fEntries[i].value;
    // A negative delta works by unsigned wrap: 100 with delta -8 gives 92. Shifting ZU_NO_OFFSET
    // would make it look like a real position.
    if (value != ZU_NO_OFFSET && value > threshold)
      fEntries[i].value = value + static_cast<uint32>(delta);
  }
}

bool ZuPNamesList::Write(ZuFile* file, unsigned int* pos)
{
  if (file == nullptr)
    return false;
  // A table that was loaded and not added to has no fText, but it is still marked sorted and needs
  // none.
  Sort(TextOf(fText));
  size_t size = size_t(fCount) * 8;
  if (size > 0xFFFFFFF0u)
    return false;
  uint8* data = nullptr;
  if (size > 0) {
    data = static_cast<uint8*>(malloc(size));
    if (data == nullptr)
      return false;
    for (unsigned int i = 0; i < fCount; ++i) {
      zu_le::Encode32(data + size_t(i) * 8, fEntries[i].offset);
      zu_le::Encode32(data + size_t(i) * 8 + 4, fEntries[i].value);
    }
  }
  bool done = file->ChunkWrite(pos, ZU_CHUNK_NAME_TABLE, data, static_cast<unsigned int>(size));
  free(data);
  return done;
}

bool ZuPNamesList::Search(const char* name, const void* text, unsigned int* index)
{
  Sort(static_cast<const char*>(text));
  return SearchSorted(name, static_cast<const char*>(text), index);
}

unsigned int ZuPNamesList::FindName(const char* name, const void* text)
{
  if (name == nullptr)
    name = "";
  long found = Lookup(name, HashName(name), static_cast<const char*>(text));
  // A missing name and a name stored with ZU_NO_OFFSET give the same answer here; Find tells them
  // apart.
  return found >= 0 ? fEntries[found].value : ZU_NO_OFFSET;
}

bool ZuPNamesList::SetValue(const char* name, const void* text, unsigned int value)
{
  if (name == nullptr)
    name = "";
  long found = Lookup(name, HashName(name), static_cast<const char*>(text));
  if (found < 0)
    return false;
  // ZU_NO_OFFSET is stored like any other value, whereas AddName would leave the old value in
  // place.
  fEntries[found].value = value;
  return true;
}

bool ZuPNamesList::Find(const char* name, const void* text, unsigned int* offset,
                        unsigned int* value)
{
  if (name == nullptr)
    name = "";
  return Find(name, HashName(name), text, offset, value);
}

bool ZuPNamesList::Find(const char* name, uint32 hash, const void* text, unsigned int* offset,
                        unsigned int* value)
{
  long found = Lookup(name, hash, static_cast<const char*>(text));
  if (found < 0)
    return false;
  *offset = fEntries[found].offset;
  *value = fEntries[found].value;
  return true;
}
