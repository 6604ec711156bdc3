// ZuParser: the header scanner.
//
// A parser opens the library file in a stream for writing, reads C++ header
// text word by word, turns every class declaration it recognises into a
// class record and writes the record into the file as soon as the class
// body ends. Destroying the parser completes the file: the class-list
// header, the name text, the name table and the file header are written
// only then, and the stream is cut off behind them.
//
// The stream is not owned and must outlive the parser. Nothing else may
// write the stream while the parser lives. One thread at a time.
//
// The scan is a word-level recogniser, not a C++ parser: only a "class"
// that begins a statement at the top level of a text starts a declaration;
// docs/file-format.md says what each field of a record receives.
#ifndef ZU_PARSER_H
#define ZU_PARSER_H

#include "ZuExport.h"

#include "ZuFile.h"
#include "ZuPNamesList.h"

#include <DataIO.h>
#include <String.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct ZuClassModel;
struct ZuScanRules;
struct ZuClassModel;

class ZU_EXPORT ZuParser : public ZuFile {
public:
  // Opens the library file in stream for writing: loads the name text and
  // table of a library stored there, or writes the skeleton of a new one
  // when the stream holds none. InitCheck tells the outcome.
  explicit ZuParser(BPositionIO* stream);

  // Completes the library file, unless Complete did. After a failed
  // opening (InitCheck not 0) the stream is left exactly as it was.
  ~ZuParser() override;

  // Completes the library file now, as the destructor would: for a host
  // that flushes the file while the parser's memory is given back. The
  // parser stores nothing more (InitCheck is B_NOT_ALLOWED after it); its
  // destructor then only frees.
  void Complete();

  // 0 when the library file is open for writing, -1 otherwise.
  status_t InitCheck() const { return fStatus; }

  // Word scanning with the header scanner's rules (see ZuWordScanner.h).
  // A text need not end with a zero byte; nothing at or beyond end is read.
  bool ExtractWord(BString& word, const char** cursor, const char* end, bool* isSeparator);
  void SkipToEndOfLine(const char** cursor, const char* end);
  void SkipToEndOfString(const char** cursor, const char* end);
  void SkipToClosingBracket(const char** cursor, const char* end);
  void SkipToNextInstruction(const char** cursor, const char* end);

  // Reads one class declaration; the cursor stands just after the word
  // "class". path and time are the header's path and modification time to
  // record (null and 0 for none). Returns 0 when the class was stored or
  // was a forward declaration, -1 when it has no name or the text ends
  // inside it, ZU_UP_TO_DATE when the class is stored and up to date, or
  // the error of a failed read or write of the library file.
  status_t DoClass(const char** cursor, const char* end, const char* path, int32 time);

  // Appends text and its NUL to buffer; returns the offset where it went.
  uint32 CreateTempString(const char* text, BMallocIO& buffer);

  // Chooses where the class record of size bytes for className goes, sets
  // the stream's position there and returns it: the end of the class list
  // for a new class, the stored record's place when the length is the same
  // or the record is the last one, and otherwise a place behind the list,
  // from which the record is moved into order when the file is completed
  // (so that the records behind it move once, not once per replacement).
  // ZU_NO_OFFSET when the stored record cannot be read or disagrees with
  // the table; nothing is then changed and the scan ends with an error.
  uint32 ReadyToWriteClass(BString& className, uint32 size);

  // Extended rules: stores record, a complete class chunk (CLAS header,
  // plain sub-chunks and the extension of zu_ext::AppendClassExtension) for
  // the class that model describes. Fills the name and the reserved fields
  // of its INFO header (the plain and qualified names, as name offsets, and
  // the kind bits) and
  // keys the record by the class's qualified name: each qualified name has
  // a record of its own. The plain name's table entry leads to the
  // preferred class of that name (a namespace-scope class over a nested
  // one, a primary template over a specialisation, the first stored among
  // equals); every other class's entry is its qualified name. Returns 0 or
  // the error of ReadyToWriteClass or of the write.
  status_t StoreClass(const ZuClassModel& model, std::string& record);

  // The table name under which the class of model is stored (the name to
  // give TestStored), or an empty string when it is not stored yet.
  std::string StoredKeyOf(const ZuClassModel& model);

  // Scans a text of length bytes for class declarations. Returns 0 at the
  // end of the text, or the first non-zero result of DoClass.
  status_t Parse(const char* text, unsigned int length, const char* path, int32 time);

  // Reads the file at path whole and scans its text; records its path and
  // modification time in each class when recordHeader is true. Returns the
  // open error, -1 when the file cannot be read whole, or the result of the
  // text scan.
  status_t DoFile(const char* path, bool recordHeader);

  // With isDirectory false scans the one file at path; otherwise walks the
  // directory at path and depth levels below it, scanning every file of
  // type "text/x-source-code".
  status_t Parse(const char* path, bool isDirectory, unsigned int depth, bool recordHeader);

  // The extended recogniser, off by default. With it on, the scanner also
  // records structures (zone public at first), classes inside namespace and
  // linkage blocks, template classes under their plain names and nested
  // classes; it drops decoration macros from class heads, passes over
  // marker macros that start a statement, and reads base lists as names
  // (access words, template arguments and qualifiers left out). With it
  // off, every record and file is exactly what the default rules give.
  void SetExtendedRecognizer(bool on) { fExtended = on; }
  bool ExtendedRecognizer() const { return fExtended; }

  // Extra top-level chunks: chunks of identifiers the plain format does not
  // know that stand behind the class list. The parser loads them when it
  // opens an existing library and writes them back, behind the name table
  // and in the order they were loaded (chunks set anew go last), when it
  // completes the file. A parser that holds none writes exactly the plain
  // file. A chunk that describes the class records (ZuXF, ZuXQ: see
  // DescribesRecords) is dropped at completion when this parser changed a
  // record and the host did not set the chunk anew, so that it never
  // describes records other than the ones stored.
  //
  // The data of the chunk id, or null when the library holds none.
  const std::string* ExtraChunk(uint32 id) const;
  // Sets the data of the chunk id, replacing the one held. B_BAD_VALUE for
  // an identifier of the plain format or data longer than a chunk can hold.
  status_t SetExtraChunk(uint32 id, const void* data, size_t size);
  // As SetExtraChunk, for data that make writes into the string it is
  // given, on a thread of its own, while the file is completed; the chunk
  // takes its place among the others now, and is not set otherwise until
  // then. A make that throws leaves the file not completed. With post,
  // the making is offered to a thread of the host's instead: post takes
  // the function that makes the data and returns true once it has seen to
  // it that the function runs, once, on another thread (the file waits
  // for it to end); false leaves it to a thread of this parser.
  status_t SetExtraChunkLater(uint32 id, std::function<void(std::string*)> make,
                              const std::function<bool(std::function<void()>)>& post = nullptr);
  // Drops the chunk id from the file to be completed.
  void RemoveExtraChunk(uint32 id);
  // Whether a chunk of id holds facts about the class records.
  static bool DescribesRecords(uint32 id);

  // With on, the up-to-date test never stops the scan of a header: every
  // class read is stored again. For hosts that decided themselves that a
  // header changed (from its content), whatever its time says.
  void SetStoreEveryClass(bool on) { fStoreEveryClass = on; }

  // Removes the records of every class whose recorded header path is one
  // of paths; their names stay in the name text and table as plain names.
  // Sets *removed to the number of records removed. Returns B_OK, or the
  // error of a failed read (the scan then ends, as after a failed write).
  status_t RemoveClassesOfHeaders(const std::vector<std::string>& paths, uint32* removed);

  // Counts for a scan's summary: the class records the library holds, and
  // those that this parser wrote (each record once, however often it was
  // replaced). Whether a record was written or removed at all.
  uint32 CountClasses() const;
  uint32 CountWrittenClasses() const;
  // Class records stored by this parser so far, counting a record each
  // time it is stored.
  uint32 StoreCount() const { return fStoreCount; }
  bool RecordsChanged() const { return fRecordsChanged; }

  // Stores the class models that the extended recogniser read from one
  // header (see ZuExtendedRecognizer.h), in their order: each becomes a
  // class record with the plain fields and the class extension. path and
  // time are the header's (null and 0 for none). Returns 0 when every model
  // was stored, ZU_UP_TO_DATE when a class was found stored and up to date
  // (the models after it are not stored), or the error of a failed read or
  // write of the library file. The models of one header must be stored in
  // one call, and headers in the order of the scan.
  status_t StoreClasses(const std::vector<ZuClassModel>& models, const char* path, int32 time);

  // The up-to-date test's answer for one stored record.
  struct StoredTest {
    bool upToDate = false;
    bool hasKeptPath = false;
    std::string keptPath;
  };
  // The plain parts of one class record as the plain rules assemble it.
  struct RecordParts {
    std::string className;
    std::string info;
    std::string methods;
    std::string members;
    std::string strings;
    std::string friends;
    unsigned baseCount = 0;
    unsigned friendCount = 0;
    unsigned memberCount = 0;
    StoredTest stored;
  };

  // The class records of one header's models, encoded whole without the
  // library: every byte but the name offsets, which only the thread that
  // stores can hand out. The names are kept once each, in the order the
  // store first meets them, with their hashes; each name field of a record
  // holds, until StoreFile puts the offset there, the index in names of
  // the name that goes there. The fields are told by where they lie, each
  // a step of a few bytes from the one before (the first from the start
  // of its record): the store reads a byte per field besides the record
  // it writes anyway.
  struct EncodedFile {
    struct Name {
      uint32 text;    // in nameText, NUL-terminated
      uint32 length;
      uint32 hash;    // ZuPNamesList::HashName
    };
    struct Record {
      size_t start = 0;      // in bytes
      uint64 size = 0;       // a size of 32 bits or more cannot be stored
      uint32 fieldEnd = 0;   // the record's fields end here in fieldSteps
      uint32 nameEnd = 0;    // names first met in this record end here
      uint32 plain = 0;      // the plain and qualified names, in names
      uint32 qualified = 0;
      uint16 kind = 0;
      uint32 stringsAt = 0;  // the STRS chunk, from the start of the record
      uint32 stringsEnd = 0; // end of the strings, where a kept header path goes
      uint32 headerField = 0;
    };
    std::string bytes;       // the records, one after the other
    std::string nameText;
    std::vector<Name> names;
    std::vector<uint8> fieldSteps;
    std::vector<Record> records;
    bool hasPath = false;    // the records hold the header path and time
    int32 time = 0;
  };

  // StoreClasses in two steps, so that the first may run on any thread:
  // EncodeFile touches no parser state and writes nothing; StoreFile
  // stores what it gave, as StoreClasses would have, on the one thread
  // that stores, once: the name fields then hold the offsets. path and
  // time are as StoreClasses takes them.
  static void EncodeFile(const std::vector<ZuClassModel>& models, const char* path, int32 time,
                         EncodedFile* file);
  status_t StoreFile(EncodedFile& file);

  // Scan state, for the library object and for tests.
  const ZuPNamesList& NameTable() const { return fNames; }
  const BMallocIO& NameText() const { return fNameText; }
  uint32 ClassListBase() const { return fClassListBase; }
  // The end of the class list as it will be once the file is completed.
  uint32 ClassListEnd() const { return fClassListEnd; }

private:
  struct ClassState;

  // One record of the class list, in list order. Its bytes lie at where:
  // its place in the list, or behind the list when a new record of another
  // length replaced it; the list is put in order when the file is completed.
  struct Segment {
    uint32 nameOffset;  // of the class name; ZU_NO_OFFSET for bytes no name maps to
    uint32 size;
    uint32 where;
    bool writtenHere;   // written by this parser
    // What StoredIdentity finds in the record, once known: the qualified
    // name's offset (ZU_NO_OFFSET for a record with none) and the kind.
    bool identityKnown = false;
    uint32 realName = ZU_NO_OFFSET;
    uint16 kind = 0;
  };

  // A name as the store looks it up: its text and ZuPNamesList::HashName.
  struct HashedName {
    const char* text;
    uint32 hash;
    bool operator==(const HashedName& other) const;
    bool operator!=(const HashedName& other) const { return !(*this == other); }
  };

  status_t ReadClass(const char** cursor, const char* end, const char* path, int32 time);
  status_t ScanText(const char* text, unsigned int length, const char* path, int32 time);
  bool BuildSegments();
  status_t TestStored(const char* className, const char* path, int32 time, StoredTest* result);
  status_t TestStored(const HashedName& className, bool hasPath, int32 time, StoredTest* result);
  // StoredKeyOf for the names of a class: &plain or &qualified, or null.
  // *unknown tells whether neither name is in the table at all.
  const HashedName* StoredKeyFor(const HashedName& plain, const HashedName& qualified,
                                 bool* unknown = nullptr);
  // The same with the names' table entries found already (-1 for a name
  // not in the table); distinct tells whether the two names differ.
  const HashedName* StoredKeyFor(const HashedName& plain, long plainEntry,
                                 const HashedName& qualified, long qualifiedEntry, bool distinct,
                                 bool* unknown);
  status_t FinishClass(RecordParts& parts, const char* path, int32 time);
  status_t MarkInProgress();
  // The qualified name and kind bits that the INFO header of a stored
  // record holds; false when the record has none (a plain record) or
  // cannot be read.
  // The name is given as its offset in the name text.
  bool StoredIdentity(Segment& segment, uint32* realName, uint16* kind);
  // Chooses the table name of a class about to be stored (plain or
  // qualified), moving the record that holds its plain name to its own
  // qualified name when the new class is preferred to it.
  const HashedName& ClassKeyFor(const HashedName& plain, const HashedName& qualified, uint16 kind);
  // Whether record (a whole class chunk) is keyed by its own plain name:
  // the name its INFO header gives is key.
  bool IsKeyedByPlainName(const std::string& record, const char* key) const;
  // For each of plainNames that no record holds, moves the preferred class
  // of that plain name among those keyed by their qualified names to the
  // plain name. Returns B_OK or the error of a failed read.
  status_t PreferAgain(const std::set<std::string>& plainNames);
  // Places a whole class record under key (ReadyToWriteClass), writes it
  // and sets the key's table value. Returns 0 or the scan's error.
  // realName and kind are what the record's INFO header holds (ZU_NO_OFFSET
  // and 0 for a plain record).
  // newName, when not ZU_NO_OFFSET, is key's offset: a name added to the
  // table since the store last looked, which no record holds yet.
  // keyEntry, when not -1, is key's entry in the table, which takes the
  // record's place.
  status_t WriteRecord(const HashedName& key, const char* record, uint32 size, uint32 realName,
                       uint16 kind, uint32 newName = ZU_NO_OFFSET, long keyEntry = -1);
  // ReadyToWriteClass for a name with its hash; sets *segmentIndex to the
  // record's segment. keyEntry, when not -1, is key's entry in the table;
  // *entry is set to it (-1 when the table has none).
  uint32 PlaceRecord(const HashedName& key, uint32 size, uint32* segmentIndex,
                     uint32 newName = ZU_NO_OFFSET, long keyEntry = -1, long* entry = nullptr);
  bool PutClassListInOrder();
  // Sets each class's table value to its place through the entries'
  // segments; false, nothing set, when those do not match the segments.
  bool SetValuesByEntry();

  ZuPNamesList fNames;
  BMallocIO fNameText;
  uint32 fClassListBase;
  uint32 fClassListEnd;
  status_t fStatus;
  bool fExtended = false;

  // Directories on the path of the walk in progress, by device and inode,
  // so that a link back to one of them is not followed again.
  struct WalkFrame {
    uint64 device;
    uint64 inode;
  };
  std::vector<WalkFrame> fWalkPath;

  // The segments in list order, grown with realloc: a long list grows by
  // having its pages moved rather than copied into fresh ones, which the
  // scan would otherwise pay for in page faults while it stores.
  class SegmentList {
  public:
    SegmentList() = default;
    SegmentList(const SegmentList&) = delete;
    SegmentList& operator=(const SegmentList&) = delete;
    ~SegmentList();

    size_t size() const { return fSize; }
    Segment& operator[](size_t index) { return fItems[index]; }
    const Segment& operator[](size_t index) const { return fItems[index]; }
    Segment* begin() { return fItems; }
    Segment* end() { return fItems + fSize; }
    const Segment* begin() const { return fItems; }
    const Segment* end() const { return fItems + fSize; }
    // Throws std::bad_alloc when the list cannot grow, as a vector would.
    void push_back(const Segment& segment);
    void reserve(size_t capacity);
    void clear() { fSize = 0; }
    void swap(SegmentList& other);

  private:
    Segment* fItems = nullptr;
    size_t fSize = 0;
    size_t fCapacity = 0;
  };
  SegmentList fSegments;
  // Table entry -> segment, for the entry of each record's key:
  // kNoSegment for an entry no record holds. The entry is what a lookup
  // of the name gives already, and a new class's entry is one of the last
  // added, so that a record is found or entered without a second hash
  // index. Valid while the table's entries keep their places
  // (fEntrySegmentsOrder is the table's Order() they were indexed under);
  // made again from the segments when they move.
  static constexpr uint32 kNoSegment = 0xFFFFFFFFu;
  std::vector<uint32> fEntrySegments;
  uint32 fEntrySegmentsOrder = 0;
  bool fEntrySegmentsValid = false;
  uint32 SegmentOfEntry(long entry);
  void SetSegmentOfEntry(long entry, uint32 segment);
  void IndexSegmentsByEntry();
  // The table entry of a name that is in the table, or -1.
  long EntryOf(const char* name)
  {
    return fNames.FindEntry(name, ZuPNamesList::HashName(name), fNameText.Buffer());
  }
  uint32 fPhysicalEnd;  // end of the bytes written for the class list
  bool fMoved;          // some record lies behind the list
  bool fExisting;       // the stream held a library when the parser opened it
  bool fMarked;         // the file header says a scan is in progress
  bool fCompleted = false;  // Complete ran
  std::string fRecord;  // a class chunk being assembled
  std::vector<uint32> fNameOffsets;  // of the names of the file being stored
  std::vector<long> fNameEntries;    // their entries in the table, or -1

  struct ExtraChunkData {
    uint32 id;
    std::string data;
    bool setHere;  // set by the host of this parser
  };
  std::vector<ExtraChunkData> fExtraChunks;
  struct LaterChunk {
    uint32 id;
    std::string data;
    bool failed = false;
    std::thread maker;
    // Made on a thread of the host's: done tells, under lock, once it is.
    bool posted = false;
    bool done = false;
    std::mutex lock;
    std::condition_variable ended;
  };
  std::vector<std::unique_ptr<LaterChunk>> fLaterChunks;
  // Waits for the makers of SetExtraChunkLater and puts their data in
  // place; false when one of them failed.
  bool TakeLaterChunks();
  bool fRecordsChanged = false;  // a class record was written or removed
  bool fStoreEveryClass = false;
  uint32 fStoreCount = 0;
};

#endif
