// ZuTableProbe: lookups in the name table and name text of a library file
// through small reads of its stream, for a library that has not mapped the
// file (see ZuFileMap).
//
// A binary search over a large table reads two pieces for each entry it
// compares: the entry and the first bytes of its name. A first lookup in a
// library of 100,000 names reads a few dozen of them; mapping the file and
// touching the pages they lie on (and tearing the page tables down again
// when the library is closed) costs more than reading them. A library
// probes until its probes have read enough to pay for a mapping, then maps
// the file.
//
// The probe answers exactly as ZuFNamesList::FindChecked and
// zu_text::StringIn over the same bytes: it compares the same entries in
// the same order, checks each against the text before its name is read,
// and reads a name no further than strcmp would. The text must end with a
// NUL (the caller checks its last byte), so every name that begins inside
// it ends inside it.
//
// Names handed out are copies that live as long as the probe. One thread
// at a time; the stream must outlive the probe.
#ifndef ZU_TABLE_PROBE_H
#define ZU_TABLE_PROBE_H

#include <DataIO.h>
#include <SupportDefs.h>

#include <stddef.h>

#include <memory>
#include <string>
#include <vector>

class ZuTableProbe {
public:
  // The table's entries are the tableSize / 8 whole entries of tableSize
  // bytes at table; the text is the textLength bytes at text.
  ZuTableProbe(BPositionIO* stream, uint64 table, unsigned int tableSize, uint64 text,
    unsigned int textLength);

  ZuTableProbe(const ZuTableProbe&) = delete;
  ZuTableProbe& operator=(const ZuTableProbe&) = delete;

  // The value of name (null counts as ""), ZU_NO_OFFSET when it is not in
  // the table. An entry that points outside the text sets *damaged and
  // ends the search with ZU_NO_OFFSET. False when a read failed: nothing
  // is decided then.
  bool Find(const char* name, unsigned int* value, bool* damaged);

  // The name at offset in the text, or null when the offset lies outside
  // it. Sets *failed (and returns null) when a read failed.
  const char* Name(unsigned int offset, bool* failed);

  // The reads made so far.
  unsigned int Reads() const { return fReads; }

private:
  bool Read(uint64 pos, void* buffer, size_t size);
  // The sign of strcmp(name, text + offset); false when a read failed.
  bool Compare(const char* name, size_t nameLength, unsigned int offset, int* order);
  const char* Keep(unsigned int offset, const char* name, size_t length);

  BPositionIO* fStream;
  uint64 fTable;
  unsigned int fCount;
  uint64 fText;
  unsigned int fTextLength;
  unsigned int fReads = 0;

  // A piece of the text read for the last entries of a search, and the
  // bytes of a name read on their own.
  std::vector<uint8> fWindow;
  unsigned int fWindowStart = 0;
  std::vector<uint8> fPiece;

  struct Kept {
    unsigned int offset;
    std::unique_ptr<char[]> name;
  };
  std::vector<Kept> fKept;
};

#endif
