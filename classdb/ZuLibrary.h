// ZuLibrary: one class library, a library file over a stream that the caller
// owns, with its name text and name table once they are loaded.
//
// The library is the entry point of the class database: it starts and ends
// scans of C++ headers into its file (the scanning is done by ZuParser), it
// enumerates the classes stored in the file, and it finds a class by name in
// itself and then along its chain of libraries (AddLibrary).
//
// States:
// - Invalid: opened over a stream that holds no valid library file (the
//   status is -1). Queries still try to load the file and answer null when
//   they cannot. A stream whose first bytes are not a library identifier is
//   never scanned into: BeginParse and Parse answer -1 until Empty states
//   that its content may be discarded.
// - Unloaded: opened over a valid library file; nothing is loaded yet.
// - Scanning: a parser is writing into the file (opening an empty stream,
//   BeginParse, Parse, Empty).
// - Loaded: the name text and name table are in memory (EndParse, and every
//   query, which calls it).
//
// A stream that is a BFile opened read-only is mapped into memory (see
// ZuFileMap) once the library has read enough of it to pay for the
// mapping: the first lookups read the entries of the name table and the
// names they compare in small pieces through the stream (see
// ZuTableProbe); later ones read the name text, the table and the records
// where they lie in the mapping, with the same bounds as the stream's. An
// enumeration maps the file at once. Any other stream is read through
// ReadAt, one call for the name text, one for the table and one for each
// class record viewed.
//
// The stream must outlive the library; the chained libraries are not owned.
// Every ZuClass returned is owned by the caller and must be deleted before
// the library is destroyed or begins a new scan. One thread at a time.
#ifndef ZU_LIBRARY_H
#define ZU_LIBRARY_H

#include "ZuExport.h"

#include <DataIO.h>
#include <SupportDefs.h>

#include "ZuFile.h"

#include <string>

class ZuClass;
class ZuContainer;
class ZuFNamesList;
class ZuFileMap;
class ZuMethod;
class ZuParser;
class ZuTableProbe;
class ZuVariable;

class ZU_EXPORT ZuLibrary : public ZuFile {
public:
  // Opens a library over stream. A stream shorter than 8 bytes receives a
  // new library and a scan begins at once; otherwise the stream is checked
  // and the result is kept for InitCheck. The second argument is not used.
  ZuLibrary(BPositionIO* stream, const char** unused = nullptr);
  // Ends a scan in progress (which completes the file) and frees what the
  // library loaded. Neither the stream nor the chain is touched.
  virtual ~ZuLibrary();

  // 0 when the stream held a valid library file or a new library was
  // started in it, -1 otherwise.
  status_t InitCheck() const { return fStatus; }

  // Starts a scan, or returns the status of the scan in progress.
  status_t BeginParse();
  // Scans a text of length bytes; the classes found record no header.
  status_t Parse(const char* text, unsigned int length);
  // Scans the file at path, or with isDirectory the source files of the
  // directory and of its subdirectories down to depth further levels. With
  // recordHeader each class records its header's path and time.
  status_t Parse(const char* path, bool isDirectory, unsigned int depth, bool recordHeader);
  // The extended recogniser for the scans of this library (off by default;
  // see ZuParser::SetExtendedRecognizer). It applies to a scan already in
  // progress too, such as the one an empty stream starts at once.
  void SetExtendedRecognizer(bool on);
  bool ExtendedRecognizer() const { return fExtended; }
  // Ends the scan in progress, then loads the name text and table. Returns
  // 0 when the library is loaded, -1 when the file lacks one of its parts.
  status_t EndParse();
  // Ends the scan in progress, as EndParse does, without loading the
  // library, for a host that closes it next: 0 when the scan completed the
  // file, -1 otherwise (also when no scan was in progress).
  status_t FinishParse();

  // Enumerates the classes of this library in file order; null at the end.
  // GetNextClass continues the enumeration begun by GetFirstClass.
  ZuClass* GetFirstClass();
  ZuClass* GetNextClass();

  // The class of that name in this library or, failing that, in the
  // libraries chained after it; null if none holds it, or as soon as one
  // library of the chain cannot be loaded. The name is a plain name
  // ("TestInfo"), which finds the preferred class of that name (see
  // docs/file-format.md), or a qualified name as the extended rules
  // record it ("testing::TestInfo", "llvm::DenseMapInfo<T*>"), which finds
  // exactly that class.
  ZuClass* GetClass(const char* name);

  // The classes of this library whose plain name is plainName, the
  // preferred one among them, in the order of the name table: *cursor is 0
  // for the first call and is moved past each answer; null at the end (or
  // when the table is damaged). A library written under the extended rules
  // holds an index of the plain names of its qualified keys (ZuXQ), which
  // leads to the few records of that plain name; without it (or when it
  // was written for another table) the names of the whole table are read,
  // and only the records whose key can be of that plain name are opened.
  ZuClass* GetNextNamesake(const char* plainName, unsigned int* cursor);

  // Appends library at the end of this library's chain. A library that is
  // already in the chain, or whose own chain would lead back into it, is
  // not added, so that a chain never loops.
  void AddLibrary(ZuLibrary* library);

  // Extra top-level chunks, which hold what the plain format has no place
  // for (docs/file-format.md lists them). While a scan is in progress they
  // are the scanner's: those loaded from the file, as set or removed since;
  // they go into the file when the scan ends. Otherwise they are read from
  // the stream. GetExtraChunk returns B_OK with the data, B_ENTRY_NOT_FOUND
  // when the library holds no chunk of id, or -1 when the file cannot be
  // read. SetExtraChunk and RemoveExtraChunk begin a scan when none is in
  // progress and return its status, or B_BAD_VALUE for an identifier of
  // the plain format.
  status_t GetExtraChunk(uint32 id, std::string* data);
  status_t SetExtraChunk(uint32 id, const void* data, size_t size);
  status_t RemoveExtraChunk(uint32 id);

  // Discards every class: the stream is truncated and a new, empty library
  // is started in it with a scan in progress. False when the stream cannot
  // be truncated or the new library cannot be written.
  bool Empty();

private:
  friend class ZuClass;
  friend class ZuContainer;
  friend class ZuLibraryUpdate;
  friend class ZuMethod;
  friend class ZuVariable;

  // The name at offset in the loaded name text, or null when the offset
  // lies outside it.
  const char* NameAt(unsigned int offset);
  bool IsLoaded() const { return (fNames != nullptr && fTable != nullptr) || fProbing; }
  void Unload();
  void EndScan();
  // Watches the stream when it may be mapped (the mapping is made by
  // MapNow), or drops the mapping.
  void Map();
  bool MapNow();
  void Unmap();
  // The top-level chunks: the first class list, name text and table, where
  // the walk from position 8 ended, and whether it ended on a header whose
  // length no chunk can have.
  // What a walk read on its way: the name text's last byte and the
  // stream's size, when it could tell them.
  struct TopLevel {
    unsigned int classList = 0, names = 0, namesSize = 0, table = 0, tableSize = 0;
    unsigned int namesakes = 0, namesakesSize = 0;
    bool hasClassList = false, hasNames = false, hasTable = false, hasNamesakes = false;
    unsigned int end = 0;
    bool badLength = false;
    uint8 namesLast = 0;
    bool hasNamesLast = false;
    uint64 size = 0;
    bool hasSize = false;
  };
  // Walks the top-level chunk headers through the stream, even when the
  // file is mapped: a header or two on pages of their own cost less to
  // read than to map. first, when not null, holds the header at 8, read
  // already.
  void WalkTopLevel(TopLevel* top, const uint8* first = nullptr);
  bool LoadNames(unsigned int pos, unsigned int size);
  bool LoadTable(unsigned int pos, unsigned int size);
  // Probing: the name text and table of top are located and checked as a
  // load checks them, and lookups read them through fProbe. StartProbing
  // is false when the file is not one to probe; StopProbing maps the file
  // and loads them, false (and the library unloaded) when it cannot.
  bool StartProbing(const TopLevel& top);
  bool StopProbing();
  // Stops probing when a writer of this process has mapped the file for
  // this library (ZuFileMap::DetachFile), so that it reads the file as it
  // was before the writer began.
  void SyncMap();
  // Whether the chunk of size data bytes at pos lies inside the stream.
  bool InStream(unsigned int pos, unsigned int size);
  // The length of the stream; kept while the library is loaded, since no
  // scan can change it then.
  bool StreamSize(uint64* size);
  ZuClass* FindLocalClass(const char* name);
  // The table value of name, or ZU_NO_OFFSET; marks the table damaged when
  // the search meets an entry outside the name text.
  // Checks every entry of the name table once, for the walks that read
  // them all; false (and the table marked damaged) when one fails.
  bool CheckWholeTable();
  unsigned int FindTableValue(const char* name);
  // The class record at a table value, if it is the class of that name.
  ZuClass* ClassAtTableValue(unsigned int offset, const char* name);
  // The class of the table entry at index when its key and record are of
  // that plain name, else null.
  ZuClass* NamesakeAt(unsigned int index, const char* plainName);
  // The class record at a table value keyed by key, when it is of that
  // plain name.
  ZuClass* ClassOfPlainName(unsigned int value, const char* key, const char* plainName);
  // The data of the namesake index, read once while loaded; null when the
  // library holds none or it cannot be read.
  const uint8* NamesakeIndex();

  status_t fStatus;
  ZuParser* fParser;
  const char* fNames;  // the name text (in the mapping or owned), or null
  unsigned int fNamesLength;
  bool fOwnsNames = false;
  ZuFileMap* fMap = nullptr;
  // The probe of the loaded file, kept (with the names it handed out) until
  // the next scan; fProbing while lookups go through it.
  ZuTableProbe* fProbe = nullptr;
  bool fProbing = false;
  TopLevel fProbed;
  // The table's entries are checked against the name text as lookups read
  // them; an enumeration checks them all first. Once one is found outside
  // the text, the table is damaged and the library answers nothing.
  bool fTableChecked = false;
  bool fTableDamaged = false;
  // The walk made when the library was opened, kept for the first load.
  TopLevel fOpenWalk;
  bool fOpenWalkValid = false;
  ZuFNamesList* fTable;
  unsigned int fClassList;
  // The namesake index chunk (ZU_NO_OFFSET when none) and its data, in the
  // mapping or copied, once read.
  unsigned int fNamesakes = ZU_NO_OFFSET;
  unsigned int fNamesakesSize = 0;
  unsigned int fNamesakeTableCount = 0;  // entries of the table the file holds
  bool fNamesakeIndexRead = false;
  const uint8* fNamesakeIndexData = nullptr;
  unsigned int fNamesakeIndexSize = 0;
  std::string fNamesakeIndexCopy;
  ZuLibrary* fNext;
  bool fExtended = false;
  unsigned int fClassCursor;
  uint64 fStreamSize;  // valid while loaded
  // The stream held something other than a library file when it was
  // opened; it is not scanned into until Empty.
  bool fForeign;
};

#endif
