// Lookups in a library of 100,000 classes, side by side with the same data
// in an SQLite database with indexed tables, and with a binary search over
// a ctags tags file of the same header mapped into memory (the search that
// readtags makes, without its process).
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZU_BUILD_BENCH=ON
//   cmake --build build-bench --target zu_lookup_bench
//   build-bench/bench/zu_lookup_bench
//
// The files are made once, in a directory under TMPDIR that is removed at
// the end. A library file and a tags file of the same tree named after the
// options are timed as well (BM_Real*, by the library's file name): the
// open and first lookup of the middle class, lookups of classes in a
// pseudo-random order, walks of those, of the class with the most methods
// and of the one with a count nearest to 50, beside the same lookups of the plain names in the tags file.
//
//   build-bench/bench/zu_lookup_bench [--benchmark_filter=Real] [LIBRARY TAGS]... Counter heap_kB: the heap memory that one opened library (or
// database connection) holds after its first lookup. The tags file needs
// Universal Ctags (ctags) on the path; without it those cases are skipped.
#include "ZuBenchLibrary.h"

#include <File.h>
#include <ZuClass.h>
#include <ZuLibrary.h>
#include <ZuMethod.h>
#include <ZuVariable.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Names() draws modulo this count and the open benchmarks look up class kClasses / 2, so every
// store must be filled from the one header of this size.
constexpr unsigned int kClasses = 100000;
// A class of 50 methods, stored beside the others.
constexpr unsigned int kWideMethods = 50;
// Part of the same generated header as the numbered classes, so the library, the database and the
// tags file all hold it.
const char kWideClass[] = "WideView";

// Paths of the generated files and how far TheData() got. A non-empty dir means that the directory
// exists and RemoveData() has to clear it, even when ready stayed false.
struct Data {
  std::string dir;
  std::string header;
  std::string libFile;
  std::string database;
  std::string tags;
  // Set once the library answered a lookup and the database was committed. A missing tags file
  // does not clear it, so the tags benchmarks test for that file themselves.
  bool ready = false;
};

// Copies every class of the library into indexed tables.
bool FillDatabase(ZuLibrary& library, sqlite3* db)
{
  // UNIQUE on the class name gives SQLite an index of its own, which the lookup by name uses; the
  // other lookups need the three indexes named here. The closing BEGIN leaves a transaction open
  // for all the inserts, so that they are not committed one by one.
  const char* schema =
    "CREATE TABLE classes(id INTEGER PRIMARY KEY, name TEXT UNIQUE, header TEXT);"
    "CREATE TABLE methods(id INTEGER PRIMARY KEY, class INTEGER, name TEXT, type TEXT,"
    " pointer INTEGER, flags INTEGER, zone INTEGER);"
    "CREATE TABLE arguments(method INTEGER, seq INTEGER, name TEXT, type TEXT,"
    " value TEXT, pointer INTEGER);"
    "CREATE TABLE members(class INTEGER, seq INTEGER, name TEXT, type TEXT,"
    " pointer INTEGER, zone INTEGER);"
    "CREATE INDEX methods_class ON methods(class, id);"
    "CREATE INDEX arguments_method ON arguments(method, seq);"
    "CREATE INDEX members_class ON members(class, seq);"
    "BEGIN;";
  if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  sqlite3_stmt* addClass;
  sqlite3_stmt* addMethod;
  sqlite3_stmt* addArgument;
  sqlite3_stmt* addMember;
  // The four statements are prepared once and then bound, stepped and reset for each row, which
  // spares parsing the SQL again.
  sqlite3_prepare_v2(db, "INSERT INTO classes(name, header) VALUES(?, ?)", -1, &addClass, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO methods(class, name, type, pointer, flags, zone)"
    " VALUES(?, ?, ?, ?, ?, ?)", -1, &addMethod, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO arguments VALUES(?, ?, ?, ?, ?, ?)", -1, &addArgument,
    nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO members VALUES(?, ?, ?, ?, ?, ?)", -1, &addMember, nullptr);
  for (ZuClass* c = library.GetFirstClass(); c != nullptr; c = library.GetNextClass()) {
    // The object belongs to this loop and is deleted at the end of the body, before GetNextClass()
    // runs; the position in the walk is kept by the library, not by the class.
    std::unique_ptr<ZuClass> owned(c);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how long the
    // class view keeps its string.
    sqlite3_bind_text(addClass, 1, c->GetName(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(addClass, 2, c->GetHeaderFile(), -1, SQLITE_TRANSIENT);
    sqlite3_step(addClass);
    sqlite3_reset(addClass);
    // Must be read before the methods are inserted, since each insert into a rowid table changes
    // the last rowid.
    sqlite3_int64 classId = sqlite3_last_insert_rowid(db);
    // WalkClass() passes the same 7, so the database receives the same methods and members that
    // the library side walks.
    for (ZuMethod* m = c->GetFirstMethod(7); m != nullptr; m = c->GetNextMethod()) {
      std::unique_ptr<ZuMethod> method(m);
      sqlite3_bind_int64(addMethod, 1, classId);
      sqlite3_bind_text(addMethod, 2, m->GetName(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(addMethod, 3, m->GetReturnTypeName(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(addMethod, 4, m->GetReturnPointerLevel());
      // Packs two flags into one number: 2 for virtual, 1 for a const return type, so a virtual
      // method returning a const type stores 3. Queries does not read this column.
      sqlite3_bind_int(addMethod, 5, (m->IsVirtual() ? 2 : 0) | (m->IsReturnTypeConst() ? 1 : 0));
      sqlite3_bind_int(addMethod, 6, m->GetZone());
      sqlite3_step(addMethod);
      sqlite3_reset(addMethod);
      sqlite3_int64 methodId = sqlite3_last_insert_rowid(db);
      // The position in the argument list, from 0; Queries sorts by it to return the arguments in
      // declaration order of the walk.
      int seq = 0;
      for (ZuVariable* a = m->GetFirstArgument(); a != nullptr; a = m->GetNextArgument()) {
        std::unique_ptr<ZuVariable> arg(a);
        sqlite3_bind_int64(addArgument, 1, methodId);
        sqlite3_bind_int(addArgument, 2, seq++);
        sqlite3_bind_text(addArgument, 3, a->GetName(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(addArgument, 4, a->GetTypeName(), -1, SQLITE_TRANSIENT);
        // A null pointer is bound as SQL NULL, which Queries::Walk() counts as length 0, just as
        // Length() does for the library.
        sqlite3_bind_text(addArgument, 5, a->GetDefaultValue(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(addArgument, 6, a->GetPointerLevel());
        sqlite3_step(addArgument);
        sqlite3_reset(addArgument);
      }
    }
    int seq = 0;
    for (ZuVariable* v = c->GetFirstMember(7); v != nullptr; v = c->GetNextMember()) {
      std::unique_ptr<ZuVariable> member(v);
      sqlite3_bind_int64(addMember, 1, classId);
      sqlite3_bind_int(addMember, 2, seq++);
      sqlite3_bind_text(addMember, 3, v->GetName(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(addMember, 4, v->GetTypeName(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(addMember, 5, v->GetPointerLevel());
      sqlite3_bind_int(addMember, 6, v->GetZone());
      sqlite3_step(addMember);
      sqlite3_reset(addMember);
    }
  }
  // The statements have to be finalized before the caller closes the connection, because
  // sqlite3_close refuses while any are left.
  sqlite3_finalize(addClass);
  sqlite3_finalize(addMethod);
  sqlite3_finalize(addArgument);
  sqlite3_finalize(addMember);
  // Ends the transaction that the schema string began. The result becomes Data::ready.
  return sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Builds the files on the first call and hands out the same object afterwards. After a failed
// attempt dir is set and ready is false, so later calls do not build again and the benchmarks
// skip. If the directory itself could not be made, dir stays empty and the next call tries once
// more.
Data& TheData()
{
  static Data data;
  if (data.ready || !data.dir.empty())
    return data;
  const char* base = getenv("TMPDIR");
  // mkdtemp writes over the six X in place, so it needs this writable string, which afterwards
  // holds the real path.
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zubenchXXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr)
    return data;
  // Set before any file is made, so that RemoveData() also cleans up after a failure further down.
  data.dir = pattern;
  data.header = data.dir + "/classes.h";
  data.libFile = data.dir + "/classes.zulib";
  data.database = data.dir + "/classes.sqlite";
  data.tags = data.dir + "/tags";
  std::string header = zu_bench::MakeHeader(kClasses) +
                       zu_bench::MakeWideClass(kWideClass, kWideMethods);
  if (!zu_bench::MakeLibrary(header, data.libFile))
    return data;
  FILE* out = fopen(data.header.c_str(), "w");
  // The library was scanned from the text in memory; the header is written out for ctags alone. A
  // failure here costs the tags cases and nothing else.
  if (out != nullptr) {
    fwrite(header.data(), 1, header.size(), out);
    fclose(out);
    // The quotes keep a path with blanks in one argument. The kind p adds function prototypes,
    // which ctags leaves out for C++ by default.
    std::string command = "ctags -f '" + data.tags + "' --languages=C++ --kinds-C++=+p '" +
                          data.header + "' 2>/dev/null";
    // Removes what a failed ctags run may have left, so that the tags benchmarks find no file and
    // skip instead of searching a partial one.
    if (system(command.c_str()) != 0)
      unlink(data.tags.c_str());
  }
  BFile file(data.libFile.c_str(), B_READ_ONLY);
  ZuLibrary library(&file, nullptr);
  // A trial lookup of class 50000: if it is not found, the library is of no use for the benchmarks
  // and no database is made from it.
  std::unique_ptr<ZuClass> middle(library.GetClass(zu_bench::ClassName(kClasses / 2).c_str()));
  if (middle == nullptr)
    return data;
  sqlite3* db;
  if (sqlite3_open(data.database.c_str(), &db) != SQLITE_OK)
    return data;
  data.ready = FillDatabase(library, db);
  sqlite3_close(db);
  return data;
}

// Has to run after the last benchmark, as they open these files by path. unlink just fails for a
// file that was never made, but rmdir needs an empty directory, so a new file in Data must be
// added here too.
void RemoveData()
{
  Data& data = TheData();
  if (data.dir.empty())
    return;
  unlink(data.header.c_str());
  unlink(data.libFile.c_str());
  unlink(data.database.c_str());
  unlink(data.tags.c_str());
  rmdir(data.dir.c_str());
}

// Names looked up, in a fixed pseudo-random order.
std::vector<std::string> Names()
{
  std::vector<std::string> names;
  // The standard fixes the output of mt19937 for a given seed, so the library, SQLite and tags
  // benchmarks look up the same names in the same order. A name may occur more than once.
  std::mt19937 random(42);
  for (int i = 0; i < 4096; i++)
    names.push_back(zu_bench::ClassName(random() % kClasses));
  return names;
}

size_t Length(const char* text)
{
  return text != nullptr ? strlen(text) : 0;
}

// Walks what a host shows of a class: every method with its arguments, and
// every member, reading each name and type (an unnamed argument has none).
size_t WalkClass(ZuClass* c)
{
  // The sum has no meaning of its own. It makes the result depend on each string read, so that the
  // compiler cannot drop the reads once the caller passes it to DoNotOptimize.
  size_t seen = 0;
  for (ZuMethod* m = c->GetFirstMethod(7); m != nullptr; m = c->GetNextMethod()) {
    seen += Length(m->GetName()) + Length(m->GetReturnTypeName()) + m->GetReturnPointerLevel();
    for (ZuVariable* a = m->GetFirstArgument(); a != nullptr; a = m->GetNextArgument()) {
      seen += Length(a->GetName()) + Length(a->GetTypeName()) + Length(a->GetDefaultValue());
      // The caller owns each argument, method and member it is given. An argument goes before the
      // next is fetched; the method must live until its last argument was read.
      delete a;
    }
    delete m;
  }
  for (ZuVariable* v = c->GetFirstMember(7); v != nullptr; v = c->GetNextMember()) {
    seen += Length(v->GetName()) + Length(v->GetTypeName()) + v->GetZone();
    delete v;
  }
  return seen;
}

// Opens the file and the library anew in each iteration, so the time holds the opening, the first
// lookup and the closing, unlike BM_ZuGetClass, which opens them once outside the loop.
void BM_ZuOpenAndFirstGetClass(benchmark::State& state)
{
  Data& data = TheData();
  if (!data.ready) {
    state.SkipWithError("no library");
    return;
  }
  std::string name = zu_bench::ClassName(kClasses / 2);
  long heap = 0;
  for (auto _ : state) {
    long before = zu_bench::HeapKilobytes();
    BFile file(data.libFile.c_str(), B_READ_ONLY);
    ZuLibrary library(&file, nullptr);
    std::unique_ptr<ZuClass> c(library.GetClass(name.c_str()));
    benchmark::DoNotOptimize(c.get());
    // Measured while file, library and class are all still alive, so the difference is what they
    // hold together. The counter shows the value of the last iteration.
    heap = zu_bench::HeapKilobytes() - before;
  }
  state.counters["heap_kB"] = heap;
}
BENCHMARK(BM_ZuOpenAndFirstGetClass)->Unit(benchmark::kMillisecond);

void BM_ZuGetClass(benchmark::State& state)
{
  Data& data = TheData();
  if (!data.ready) {
    state.SkipWithError("no library");
    return;
  }
  BFile file(data.libFile.c_str(), B_READ_ONLY);
  ZuLibrary library(&file, nullptr);
  library.EndParse();
  std::vector<std::string> names = Names();
  size_t i = 0;
  for (auto _ : state) {
    // The index wraps around, so iteration 4096 starts again with names[0].
    std::unique_ptr<ZuClass> c(library.GetClass(names[i++ % names.size()].c_str()));
    benchmark::DoNotOptimize(c->GetName());
  }
}
BENCHMARK(BM_ZuGetClass)->Unit(benchmark::kMicrosecond);

// Finds each class of names in turn and walks it.
void WalkClasses(benchmark::State& state, const std::vector<std::string>& names)
{
  Data& data = TheData();
  if (!data.ready) {
    state.SkipWithError("no library");
    return;
  }
  // Opened outside the loop: the time covers the lookup and the walk. With a list of one name, as
  // for the wide class, the index is 0 every time.
  BFile file(data.libFile.c_str(), B_READ_ONLY);
  ZuLibrary library(&file, nullptr);
  size_t i = 0;
  for (auto _ : state) {
    std::unique_ptr<ZuClass> c(library.GetClass(names[i++ % names.size()].c_str()));
    benchmark::DoNotOptimize(WalkClass(c.get()));
  }
}

void BM_ZuWalkClass(benchmark::State& state)
{
  WalkClasses(state, Names());
}
BENCHMARK(BM_ZuWalkClass)->Unit(benchmark::kMicrosecond);

void BM_ZuWalkWideClass(benchmark::State& state)
{
  WalkClasses(state, {kWideClass});
}
BENCHMARK(BM_ZuWalkWideClass)->Unit(benchmark::kMicrosecond);

// The same three with SQLite: a read-only connection, prepared statements.
struct Queries {
  // All four statements are prepared here, so that their cost falls on BM_SqliteOpenAndFirstFind
  // and not on the benchmarks that reuse one connection.
  explicit Queries(const std::string& path)
  {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db, "SELECT id, name, header FROM classes WHERE name = ?", -1, &findClass,
      nullptr);
    sqlite3_prepare_v2(db, "SELECT id, name, type, pointer FROM methods WHERE class = ?"
      " ORDER BY id", -1, &methods, nullptr);
    sqlite3_prepare_v2(db, "SELECT name, type, value FROM arguments WHERE method = ?"
      " ORDER BY seq", -1, &arguments, nullptr);
    sqlite3_prepare_v2(db, "SELECT name, type, zone FROM members WHERE class = ?"
      " ORDER BY seq", -1, &members, nullptr);
  }
  ~Queries()
  {
    // Statements go before the connection, which cannot be closed while they exist. Finalizing a
    // null statement does nothing, so a failed prepare needs no special case.
    sqlite3_finalize(findClass);
    sqlite3_finalize(methods);
    sqlite3_finalize(arguments);
    sqlite3_finalize(members);
    sqlite3_close(db);
  }

  // The id of the class, or -1; reads its name as the view's GetName does.
  sqlite3_int64 FindClass(const std::string& name)
  {
    sqlite3_int64 id = -1;
    // SQLITE_STATIC saves the copy: name outlives the step below, and the statement is bound again
    // before it is next stepped.
    sqlite3_bind_text(findClass, 1, name.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(findClass) == SQLITE_ROW) {
      id = sqlite3_column_int64(findClass, 0);
      benchmark::DoNotOptimize(sqlite3_column_text(findClass, 1));
    }
    // Needed on both paths: a stepped statement takes no new binding until it is reset.
    sqlite3_reset(findClass);
    return id;
  }

  // Runs one query for the methods, one for the arguments of each method and one for the members,
  // so a class of 50 methods takes 52. An id of -1 from FindClass() matches no row and gives 0.
  size_t Walk(sqlite3_int64 id)
  {
    size_t seen = 0;
    auto text = [](sqlite3_stmt* s, int column) {
      // SQL NULL comes back as a null pointer and counts as 0, like an unnamed argument on the
      // library side.
      const unsigned char* t = sqlite3_column_text(s, column);
      return t != nullptr ? strlen(reinterpret_cast<const char*>(t)) : 0;
    };
    sqlite3_bind_int64(methods, 1, id);
    while (sqlite3_step(methods) == SQLITE_ROW) {
      seen += text(methods, 1) + text(methods, 2) + sqlite3_column_int(methods, 3);
      sqlite3_bind_int64(arguments, 1, sqlite3_column_int64(methods, 0));
      while (sqlite3_step(arguments) == SQLITE_ROW)
        seen += text(arguments, 0) + text(arguments, 1) + text(arguments, 2);
      // The same statement serves the next method, so it must be reset before the next id is
      // bound.
      sqlite3_reset(arguments);
    }
    sqlite3_reset(methods);
    sqlite3_bind_int64(members, 1, id);
    while (sqlite3_step(members) == SQLITE_ROW)
      seen += text(members, 0) + text(members, 1) + sqlite3_column_int(members, 2);
    sqlite3_reset(members);
    return seen;
  }

  sqlite3* db = nullptr;
  sqlite3_stmt* findClass = nullptr;
  sqlite3_stmt* methods = nullptr;
  sqlite3_stmt* arguments = nullptr;
  sqlite3_stmt* members = nullptr;
};

void BM_SqliteOpenAndFirstFind(benchmark::State& state)
{
  Data& data = TheData();
  if (!data.ready) {
    state.SkipWithError("no database");
    return;
  }
  std::string name = zu_bench::ClassName(kClasses / 2);
  long heap = 0;
  for (auto _ : state) {
    long before = zu_bench::HeapKilobytes();
    Queries queries(data.database);
    benchmark::DoNotOptimize(queries.FindClass(name));
    // Taken before queries is destroyed, to count the open connection and its prepared statements.
    heap = zu_bench::HeapKilobytes() - before;
  }
  state.counters["heap_kB"] = heap;
}
BENCHMARK(BM_SqliteOpenAndFirstFind)->Unit(benchmark::kMillisecond);

void BM_SqliteFind(benchmark::State& state)
{
  Data& data = TheData();
  if (!data.ready) {
    state.SkipWithError("no database");
    return;
  }
  Queries queries(data.database);
  std::vector<std::string> names = Names();
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(queries.FindClass(names[i++ % names.size()]));
}
BENCHMARK(BM_SqliteFind)->Unit(benchmark::kMicrosecond);

// Finds each class of names in turn and walks its rows.
void SqliteWalkClasses(benchmark::State& state, const std::vector<std::string>& names)
{
  Data& data = TheData();
  if (!data.ready) {
    state.SkipWithError("no database");
    return;
  }
  Queries queries(data.database);
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(queries.Walk(queries.FindClass(names[i++ % names.size()])));
}

void BM_SqliteWalk(benchmark::State& state)
{
  SqliteWalkClasses(state, Names());
}
BENCHMARK(BM_SqliteWalk)->Unit(benchmark::kMicrosecond);

void BM_SqliteWalkWide(benchmark::State& state)
{
  SqliteWalkClasses(state, {kWideClass});
}
BENCHMARK(BM_SqliteWalkWide)->Unit(benchmark::kMicrosecond);

// A tags file mapped into memory: lines sorted by tag name, a binary search
// over byte offsets that moves each probe to the start of its line, as
// readtags searches a sorted file.
class TagsFile {
public:
  // On any failure fData stays null, Ok() is false and Find() returns null, because fStart and
  // fSize are both 0. An empty file is turned away first, since mmap rejects a length of 0.
  explicit TagsFile(const std::string& path)
  {
    fFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fFd < 0 || fstat(fFd, &st) != 0 || st.st_size == 0)
      return;
    // Pages are read when first touched, so opening costs little and a search pays for the pages
    // it probes.
    void* data = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fFd, 0);
    if (data == MAP_FAILED)
      return;
    fData = static_cast<const char*>(data);
    fSize = size_t(st.st_size);
    // The header lines (!_TAG_...) sort before every name; the search
    // starts behind them.
    while (fStart < fSize && fData[fStart] == '!') {
      // A header line without a newline is the last of the file; fStart then equals fSize and
      // there is nothing to search.
      const char* end = static_cast<const char*>(memchr(fData + fStart, '\n', fSize - fStart));
      fStart = end != nullptr ? size_t(end - fData) + 1 : fSize;
    }
  }
  ~TagsFile()
  {
    // Tested apart from the descriptor, because the constructor may have opened the file without
    // mapping it.
    if (fData != nullptr)
      munmap(const_cast<char*>(fData), fSize);
    if (fFd >= 0)
      close(fFd);
  }
  bool Ok() const { return fData != nullptr; }

  // The line of the first tag of that name, or null; *length its length.
  const char* Find(const char* name, size_t* length) const
  {
    size_t nameLength = strlen(name);
    // lo and hi are byte offsets, not line numbers. With lines starting at 0, 10 and 30 in 40
    // bytes, the first probe at 20 moves back to 10. If that line sorts before name, lo becomes
    // 30; the next probe at 35 moves back to 30, and if that line does not sort before name, hi
    // becomes 30 and the loop ends.
    size_t lo = fStart;
    size_t hi = fSize;
    // Invariant: every line that starts before lo sorts before name, and
    // the line that starts at hi, if any, does not.
    while (lo < hi) {
      size_t mid = LineStart(lo + (hi - lo) / 2, lo);
      if (mid < lo || Compare(mid, name, nameLength) < 0) {
        // For a last line without a newline this is fSize + 1, which is why the test after the
        // loop is lo >= fSize and not equality.
        size_t next = LineEnd(mid) + 1;
        if (next <= lo)
          break;
        lo = next;
      } else {
        hi = mid;
      }
    }
    // lo is now the first line that does not sort before name, which may be a later tag when the
    // name is absent. With several tags of one name, this is the first of them.
    if (lo >= fSize || Compare(lo, name, nameLength) != 0)
      return nullptr;
    *length = LineEnd(lo) - lo;
    return fData + lo;
  }

private:
  size_t LineStart(size_t at, size_t floor) const
  {
    // A probe that hits a newline belongs to the line which that newline ends. floor is itself a
    // line start, so stopping there is right without looking at the byte before it.
    while (at > floor && fData[at - 1] != '\n')
      at--;
    return at;
  }
  size_t LineEnd(size_t at) const
  {
    const char* end = static_cast<const char*>(memchr(fData + at, '\n', fSize - at));
    return end != nullptr ? size_t(end - fData) : fSize;
  }
  // The tag of the line at line (up to its tab) against name.
  int Compare(size_t line, const char* name, size_t nameLength) const
  {
    // Compares unsigned bytes, so bytes above 127 sort after ASCII. The tags file must be sorted
    // in this same case-sensitive order, or the search goes to the wrong half.
    size_t i = 0;
    for (; i < nameLength && line + i < fSize; i++) {
      unsigned char c = static_cast<unsigned char>(fData[line + i]);
      unsigned char n = static_cast<unsigned char>(name[i]);
      // The tag ended before the name did, so it is a shorter prefix and sorts first: tag Win
      // against name Window gives -1.
      if (c == '\t')
        return -1;
      if (c != n)
        return c < n ? -1 : 1;
    }
    if (i < nameLength)
      return -1;
    // All of name matched. If the tag goes on it sorts later: WindowFrame against Window gives 1,
    // while a tab or the end of the file gives 0.
    return line + i < fSize && fData[line + i] != '\t' ? 1 : 0;
  }

  int fFd = -1;
  const char* fData = nullptr;
  size_t fSize = 0;
  size_t fStart = 0;
};

void BM_TagsOpenAndFirstFind(benchmark::State& state)
{
  Data& data = TheData();
  // Checked once before timing, because the loop opens the file anew each time and does not look
  // at Ok().
  if (!data.ready || access(data.tags.c_str(), R_OK) != 0) {
    state.SkipWithError("no tags file (ctags missing)");
    return;
  }
  std::string name = zu_bench::ClassName(kClasses / 2);
  for (auto _ : state) {
    TagsFile tags(data.tags);
    size_t length = 0;
    benchmark::DoNotOptimize(tags.Find(name.c_str(), &length));
  }
}
BENCHMARK(BM_TagsOpenAndFirstFind)->Unit(benchmark::kMicrosecond);

void BM_TagsFind(benchmark::State& state)
{
  Data& data = TheData();
  TagsFile tags(data.tags);
  if (!data.ready || !tags.Ok()) {
    state.SkipWithError("no tags file (ctags missing)");
    return;
  }
  std::vector<std::string> names = Names();
  size_t i = 0;
  size_t found = 0;
  for (auto _ : state) {
    size_t length = 0;
    found += tags.Find(names[i++ % names.size()].c_str(), &length) != nullptr;
  }
  // Every generated class should have a tag, so one miss marks the run as failed instead of
  // reporting the time of unsuccessful searches.
  if (found != static_cast<size_t>(state.iterations()))
    state.SkipWithError("a name was not found in the tags file");
}
BENCHMARK(BM_TagsFind)->Unit(benchmark::kMicrosecond);

// A library of a real tree and the tags file of the same tree.
struct RealTree {
  std::string library;
  std::string tags;
  std::vector<std::string> names;  // pseudo-random order
  // Runs parallel to names: entry k is names[k] without its namespaces and outer classes, for the
  // search in the tags file.
  std::vector<std::string> plainNames;
  std::string middle;
  std::string widest;
  int32 widestMethods = 0;
  std::string fifty;  // the class with a count of methods nearest to 50
  int32 fiftyMethods = 0;
};

bool LoadRealTree(RealTree* tree)
{
  BFile file(tree->library.c_str(), B_READ_ONLY);
  ZuLibrary library(&file, nullptr);
  if (library.InitCheck() != B_OK)
    return false;
  std::vector<std::string> all;
  // reset() receives the next class before it deletes the old one, so the previous class is still
  // alive during GetNextClass().
  for (std::unique_ptr<ZuClass> c(library.GetFirstClass()); c; c.reset(library.GetNextClass())) {
    all.push_back(c->GetName());
    int32 methods = 0;
    for (ZuMethod* m = c->GetFirstMethod(7); m != nullptr; m = c->GetNextMethod()) {
      ++methods;
      delete m;
    }
    if (methods > tree->widestMethods) {
      tree->widestMethods = methods;
      tree->widest = all.back();
    }
    // The strict comparison keeps the first of two equally near counts: 48 stays when 52 follows.
    // The start value 0 is 50 away, so a class needs between 1 and 99 methods to be taken.
    if (abs(methods - 50) < abs(tree->fiftyMethods - 50)) {
      tree->fiftyMethods = methods;
      tree->fifty = all.back();
    }
  }
  // Also guards the index and the modulo by all.size() below.
  if (all.empty())
    return false;
  tree->middle = all[all.size() / 2];
  std::mt19937 random(42);
  for (int i = 0; i < 4096; i++) {
    const std::string& name = all[random() % all.size()];
    tree->names.push_back(name);
    // Looks for the last "::" that begins no later than the first '<', so that one inside template
    // arguments is passed over. In ns::Map<std::string> the '<' is at 7 and the "::" at 2, which
    // leaves Map<std::string>. Without a '<' the whole name is searched.
    size_t colon = name.rfind("::", name.find('<'));
    tree->plainNames.push_back(colon == std::string::npos ? name : name.substr(colon + 2));
  }
  return true;
}

void RegisterRealTree(const char* libraryPath, const char* tagsPath)
{
  // The benchmarks registered below run after this function has returned. Each lambda holds a copy
  // of the pointer, which keeps the tree alive until then.
  auto tree = std::make_shared<RealTree>();
  tree->library = libraryPath;
  tree->tags = tagsPath;
  if (!LoadRealTree(tree.get())) {
    fprintf(stderr, "zu_lookup_bench: no classes in %s\n", libraryPath);
    return;
  }
  const char* slash = strrchr(libraryPath, '/');
  const std::string name = std::string("/") + (slash != nullptr ? slash + 1 : libraryPath);
  benchmark::RegisterBenchmark(("BM_RealZuOpenAndFirstGetClass" + name).c_str(), [tree](benchmark::State& state) {
    for (auto _ : state) {
      BFile file(tree->library.c_str(), B_READ_ONLY);
      ZuLibrary library(&file, nullptr);
      std::unique_ptr<ZuClass> c(library.GetClass(tree->middle.c_str()));
      if (c == nullptr)
        state.SkipWithError("the middle class was not found");
      benchmark::DoNotOptimize(c.get());
    }
  })->Unit(benchmark::kMicrosecond);
  // Shared body of the four lookup and walk benchmarks below, which copy it and with it the
  // pointer to the tree. With walk false it reads one character of the name, so that the lookup
  // alone is timed.
  auto walks = [tree](benchmark::State& state, const std::vector<std::string>& names, bool walk) {
    BFile file(tree->library.c_str(), B_READ_ONLY);
    ZuLibrary library(&file, nullptr);
    library.EndParse();
    size_t i = 0;
    for (auto _ : state) {
      std::unique_ptr<ZuClass> c(library.GetClass(names[i++ % names.size()].c_str()));
      if (c == nullptr) {
        state.SkipWithError("a class was not found");
        // SkipWithError does not leave the loop by itself, and c is null here, so the line below
        // must not be reached.
        break;
      }
      benchmark::DoNotOptimize(walk ? WalkClass(c.get()) : size_t(c->GetName()[0]));
    }
  };
  benchmark::RegisterBenchmark(("BM_RealZuGetClass" + name).c_str(), [=](benchmark::State& state) {
    walks(state, tree->names, false);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_RealZuWalkClass" + name).c_str(), [=](benchmark::State& state) {
    walks(state, tree->names, true);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_RealZuWalkWidestClass" + name).c_str(), [=](benchmark::State& state) {
    walks(state, {tree->widest}, true);
    state.counters["methods"] = tree->widestMethods;
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_RealZuWalkFiftyMethodClass" + name).c_str(), [=](benchmark::State& state) {
    walks(state, {tree->fifty}, true);
    state.counters["methods"] = tree->fiftyMethods;
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_RealTagsOpenAndFirstFind" + name).c_str(), [tree](benchmark::State& state) {
    const std::string& plain = tree->plainNames[0];
    for (auto _ : state) {
      TagsFile tags(tree->tags);
      size_t length = 0;
      benchmark::DoNotOptimize(tags.Find(plain.c_str(), &length));
    }
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_RealTagsFind" + name).c_str(), [tree](benchmark::State& state) {
    TagsFile tags(tree->tags);
    if (!tags.Ok()) {
      state.SkipWithError("no tags file");
      return;
    }
    size_t i = 0;
    for (auto _ : state) {
      size_t length = 0;
      // Uses the same index sequence as BM_RealZuGetClass, so both sides look up the same classes
      // in the same order.
      benchmark::DoNotOptimize(tags.Find(tree->plainNames[i++ % tree->plainNames.size()].c_str(), &length));
    }
  })->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv)
{
  // Takes the benchmark library's own options out of argv, so what remains should be pairs of a
  // library and a tags file.
  benchmark::Initialize(&argc, argv);
  // With the program name, complete pairs make argc odd: 1, 3, 5. An even count means a path
  // without its partner, and a leading dash an option that Initialize did not know.
  if (argc % 2 == 0 || (argc > 1 && argv[1][0] == '-')) {
    benchmark::ReportUnrecognizedArguments(argc, argv);
    fprintf(stderr, "usage: zu_lookup_bench [BENCHMARK OPTIONS] [LIBRARY TAGS]...\n");
    return 1;
  }
  // Has to come before RunSpecifiedBenchmarks, which runs what is registered by then, subject to
  // the filter.
  for (int i = 1; i + 1 < argc; i += 2)
    RegisterRealTree(argv[i], argv[i + 1]);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The early return above needs no such call, since no data has been generated at that point.
  RemoveData();
  return 0;
}
