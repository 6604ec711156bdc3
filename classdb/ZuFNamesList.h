// ZuFNamesList: the sorted name table of a library, lookup side.
//
// The table maps names of the library name text to values: the position of
// a stored class's chunk relative to the class-list base, or ZU_NO_OFFSET
// for a name that is no stored class. Entries are sorted by the bytes of
// the names they point to (unsigned, a prefix first). The table does not
// hold the text: every call that compares names is given it.
//
// A table is either loaded (Init: the entries are decoded into memory of
// its own, as the scanner needs them to change) or used in place (Attach:
// the entries are read from the bytes of the LIST chunk where they lie, a
// mapped file or a buffer read in one call).
//
// A table loaded from a file must be checked against its text with
// CheckText before any lookup; a table that fails the check is damaged and
// must not be used.
#ifndef ZU_F_NAMES_LIST_H
#define ZU_F_NAMES_LIST_H

#include "ZuExport.h"

#include <SupportDefs.h>

class ZuFile;

class ZU_EXPORT ZuFNamesList {
public:
  ZuFNamesList();
  virtual ~ZuFNamesList();

  ZuFNamesList(const ZuFNamesList&) = delete;
  ZuFNamesList& operator=(const ZuFNamesList&) = delete;

  // Loads the table from the LIST chunk at pos. A data length that is not a
  // multiple of 8 loads the whole entries only. Call once, on a new table.
  virtual bool Init(ZuFile* file, unsigned int pos);

  // Uses the size data bytes of a LIST chunk in place; whole entries only.
  // The bytes must stay unchanged while the table is used; with owned, the
  // table frees them (malloc) when it is destroyed. Call once, on a new
  // table.
  void Attach(const void* data, unsigned int size, bool owned);

  // True when every entry names a NUL-terminated name inside the length
  // bytes of text, so that no lookup can read outside it.
  bool CheckText(const void* text, unsigned int length) const;

  // Binary search for name (null counts as ""). Returns true when found,
  // with *index its entry; otherwise *index is where it would be inserted.
  bool Search(const char* name, const void* text, unsigned int* index);

  // The value stored for name, or ZU_NO_OFFSET when it is not in the table.
  unsigned int FindName(const char* name, const void* text);

  // As FindName, for a table that has not been checked with CheckText:
  // each entry the search reads is checked against the length bytes of
  // text, which must end with a NUL, before its name is read. An entry
  // that points outside the text sets *damaged and ends the search with
  // ZU_NO_OFFSET. Costs what the search costs, not a pass over the table.
  unsigned int FindChecked(const char* name, const char* text, unsigned int length,
    bool* damaged) const;

  unsigned int CountNames() const { return fCount; }
  // Entry fields by index; ZU_NO_OFFSET for an index out of range.
  unsigned int NameOffsetAt(unsigned int index) const;
  unsigned int ValueAt(unsigned int index) const;

protected:
  struct Entry {
    uint32 offset;  // of the name in the library name text
    uint32 value;
  };

  // Binary search over the entries as they stand.
  bool SearchSorted(const char* name, const char* text, unsigned int* index) const;
  // The same, reading only entries whose offset is below length; one that
  // is not sets *damaged and ends the search.
  bool SearchBounded(const char* name, const char* text, unsigned int length,
    unsigned int* index, bool* damaged) const;

  uint32 OffsetOf(unsigned int index) const;

  Entry* fEntries;  // owned (malloc); null while empty or attached
  unsigned int fCount;
  const uint8* fRaw = nullptr;  // the attached chunk data, or null
  bool fOwnsRaw = false;
};

#endif
