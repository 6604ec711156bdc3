// ZuFNamesList: the sorted name table of a library, lookup side.
//
// The table maps names of the library name text to values: the position of
// a stored class's chunk relative to the class-list base, or ZU_NO_OFFSET
// for a name that is no stored class. Entries are sorted by the bytes of
// the names they point to (unsigned, a prefix first). The table does not
// hold the text: every call that compares names is given it.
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

  // True when every entry names a NUL-terminated name inside the length
  // bytes of text, so that no lookup can read outside it.
  bool CheckText(const void* text, unsigned int length) const;

  // Binary search for name (null counts as ""). Returns true when found,
  // with *index its entry; otherwise *index is where it would be inserted.
  bool Search(const char* name, const void* text, unsigned int* index);

  // The value stored for name, or ZU_NO_OFFSET when it is not in the table.
  unsigned int FindName(const char* name, const void* text);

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

  Entry* fEntries;  // owned (malloc); null while empty
  unsigned int fCount;
};

#endif
