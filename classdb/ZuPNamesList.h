// ZuPNamesList: the name table while a library is being built.
//
// Adds insertion, shifting of class positions and writing to the lookup
// side. Names are found through a hash index while they are added, and the
// entries are put in name order only when order matters (Search, Write),
// so that adding n names costs about n steps rather than n * n / 2 moves.
// The array grows geometrically: 32 entries first, then twice as many each
// time.
//
// A large table is put in order as it grows: once it holds some thousands
// of names, each batch of names added is handed, with a copy of the text
// added since the last batch, to a thread of the table's own, which sorts
// the batch and merges it into the names handed over before. Putting the
// entries in order then only sorts the names added since the last batch
// and merges them in. The entries are in the same order either way.
#ifndef ZU_P_NAMES_LIST_H
#define ZU_P_NAMES_LIST_H

#include "ZuExport.h"

#include "ZuFNamesList.h"

class BMallocIO;

class ZU_EXPORT ZuPNamesList : public ZuFNamesList {
public:
  ZuPNamesList();
  ~ZuPNamesList() override;

  // The base Init; on success the capacity is the count.
  bool Init(ZuFile* file, unsigned int pos) override;

  // Makes sure name (null counts as "") is in text and in the table and
  // returns its offset in text. A new name is appended to text with its
  // NUL. A value other than ZU_NO_OFFSET is stored as the name's value;
  // ZU_NO_OFFSET leaves the value of a name already there unchanged.
  // text must be the same buffer on every call.
  unsigned int AddName(const char* name, BMallocIO* text, unsigned int value);
  // The same, with the name's HashName worked out beforehand (on any
  // thread: it depends on the name alone).
  unsigned int AddName(const char* name, uint32 hash, BMallocIO* text, unsigned int value);
  // The same, with the name's length (up to its NUL) known as well.
  unsigned int AddName(const char* name, size_t length, uint32 hash, BMallocIO* text,
                       unsigned int value);

  // The hash the index keys a name by.
  static uint32 HashName(const char* name);

  // Adds delta to every value that is not ZU_NO_OFFSET and is greater than
  // threshold (unsigned comparison).
  void Offset(unsigned int threshold, int delta);

  // Writes the table, in name order, as a LIST chunk at *pos and advances
  // *pos.
  bool Write(ZuFile* file, unsigned int* pos);

  // As the base, after putting the entries in name order.
  bool Search(const char* name, const void* text, unsigned int* index);
  unsigned int FindName(const char* name, const void* text);

  // Finds name without adding it: its offset in text and its value.
  bool Find(const char* name, const void* text, unsigned int* offset, unsigned int* value);
  // The same, with the name's HashName worked out beforehand.
  bool Find(const char* name, uint32 hash, const void* text, unsigned int* offset,
            unsigned int* value);

  // Sets the value of a name that is in the table; false when it is not.
  bool SetValue(const char* name, const void* text, unsigned int value);

  // Entries by index, for a store that looks each name up once and keeps
  // where it is. An index holds until the entries are put in name order,
  // which changes Order().
  //
  // The index of the entry of name (with its HashName), or -1.
  long FindEntry(const char* name, uint32 hash, const void* text);
  // AddName for a name that FindEntry did not find, with nothing added
  // since: the name is appended without looking for it again. Sets *entry
  // to its index (-1 on failure) and returns its offset in text, or
  // ZU_NO_OFFSET.
  unsigned int AppendName(const char* name, size_t length, uint32 hash, BMallocIO* text,
                          unsigned int value, long* entry);
  // Asks for the slot where FindEntry looks first for a name of this
  // hash, so that a lookup soon after does not wait for it.
  void FetchSlot(uint32 hash) const
  {
    if (fSlots != nullptr)
      __builtin_prefetch(&fSlots[hash & (fSlotCount - 1)]);
  }
  unsigned int EntryOffset(unsigned int entry) const { return fEntries[entry].offset; }
  unsigned int EntryValue(unsigned int entry) const { return fEntries[entry].value; }
  void SetEntryValue(unsigned int entry, unsigned int value) { fEntries[entry].value = value; }
  uint32 Order() const { return fOrder; }

  unsigned int Capacity() const { return fCapacity; }

private:
  struct Ahead;

  bool Grow();
  void Sort(const char* text);
  // Hands the entries and the text added since the last batch to the
  // thread that sorts ahead, starting it when the table has grown large.
  void HandAhead(const char* text, size_t textLength);
  // Puts the entries in name order from what the thread sorted; false
  // (the entries unchanged) when that cannot be used.
  bool SortFromAhead(const char* text);
  // Tells the thread to end; with wait, waits for it and frees what the
  // table shares with it.
  void StopAhead(bool wait);
  // Index of the entry for name, or -1; builds the hash index if needed.
  long Lookup(const char* name, uint32 hash, const char* text);
  void IndexEntry(unsigned int entry, uint32 hash);
  bool RebuildIndex(const char* text);

  unsigned int fCapacity;
  bool fSorted;
  uint32 fOrder = 0;    // changes whenever entries change places
  BMallocIO* fText;     // the text given to AddName; not owned
  // Hash index: the name's hash in the high half, entry + 1 in the low
  // half (0 for an empty slot), so that a probe compares names only when
  // the hashes agree.
  uint64* fSlots;
  unsigned int fSlotCount;  // a power of two, or 0 while there is no index
  Ahead* fAhead = nullptr;  // the sorting ahead, while there is one
  bool fAheadFailed = false;  // no thread could be made: none is tried again
};

#endif
