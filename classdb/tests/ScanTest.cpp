// Scanning texts into a library: which classes are stored, replacement of
// stored records, the up-to-date test, limits and failing streams.
#include "ZuLibrary.h"
#include "ZuParser.h"

#include "ZuTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

using namespace zu_test;

namespace {

status_t ScanInto(BPositionIO& io, const std::string& source, const char* path = nullptr,
                  int32 time = 0)
{
  ZuParser parser(&io);
  if (parser.InitCheck() != B_OK)
    return parser.InitCheck();
  ExactText text(source);
  return parser.Parse(text.begin(), static_cast<unsigned>(text.size()), path, time);
}

uint32_t Get32(const Bytes& b, size_t at)
{
  return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
         uint32_t(b.at(at + 3)) << 24;
}

// The data of the first top-level chunk with the given identifier.
Bytes TopChunkData(const Bytes& file, uint32_t id)
{
  size_t pos = 8;
  while (pos + 8 <= file.size()) {
    uint32_t length = Get32(file, pos + 4);
    if (length < 8 || pos + length > file.size())
      break;
    if (Get32(file, pos) == id)
      return Bytes(file.begin() + pos + 8, file.begin() + pos + length);
    pos += length;
  }
  return Bytes();
}

// Names that the table maps to a class record.
std::set<std::string> StoredClasses(BMallocIO& io)
{
  std::set<std::string> stored;
  ZuParser parser(&io);
  const ZuPNamesList& table = parser.NameTable();
  const char* text = static_cast<const char*>(parser.NameText().Buffer());
  for (unsigned i = 0; i < table.CountNames(); ++i) {
    if (table.ValueAt(i) != kNone)
      stored.insert(text + table.NameOffsetAt(i));
  }
  return stored;
}

struct DriverCase {
  const char* name;
  std::string text;
  status_t result;
  std::set<std::string> stored;
};

TEST(Scan, OnlyAClassThatBeginsAStatementIsRead)
{
  const DriverCase cases[] = {
    {"forward declaration, then a class", "class A; class B {};\n", B_OK, {"B"}},
    {"# line, comment and string", "#define X class Q {}\n// class R {};\n"
                                   "const char* s = \"class S {};\";\nclass T {};\n", B_OK, {"T"}},
    {"class inside another statement", "void f(class U* u);\nclass V {};\n", B_OK, {"V"}},
    {"function body swallows the next class", "int f() { return 1; }\nclass W {};\nclass X {};\n",
     B_OK, {"X"}},
    {"namespace block swallows its classes", "namespace n { class Y {}; }\nclass Z {};\n", B_OK, {}},
    {"struct is not recorded", "struct S { int a; };\nclass C {};\n", B_OK, {"C"}},
    {"text ends after the name", "class A {};\nclass B", B_ERROR, {"A"}},
    {"no name after class", "class {};\nclass B {};\n", B_ERROR, {}},
    {"text ends inside the body", "class A {};\nclass B { int x;", B_ERROR, {"A"}},
    {"macro before the name", "class EXPORT Name : public Base {};\n", B_OK, {"EXPORT"}},
  };
  for (const DriverCase& c : cases) {
    BMallocIO io;
    EXPECT_EQ(ScanInto(io, c.text), c.result) << c.name;
    EXPECT_EQ(StoredClasses(io), c.stored) << c.name;
  }
}

TEST(Scan, ForwardDeclarationLeavesTheNameWithoutRecord)
{
  BMallocIO io;
  EXPECT_EQ(ScanInto(io, "class A;\n"), B_OK);
  EXPECT_EQ(Contents(io), Library({}, Lit("A\0"), {{0, kNone}}));
}

Bytes Empty(uint32_t name)
{
  return Clas(Info(name, {}, {}), {}, Members({}), "");
}

// The class with one member "int xyz;", 16 bytes longer than an empty one.
Bytes WithMember(uint32_t name, uint32_t intName)
{
  return Clas(Info(name, {}, {}), {}, Members({Member(intName, 0, 0, 0, 2)}), Lit("xyz\0"));
}

// Records behind a replaced record move; their table values follow.
TEST(Scan, ReplacedRecordsMoveTheOnesBehindThem)
{
  BMallocIO io;
  ASSERT_EQ(ScanInto(io, "class A {};\nclass B {};\nclass C {};\nclass D; int x;"), B_OK);
  ASSERT_EQ(WithMember(0, 8).size(), Empty(0).size() + 16);
  const Bytes a = Empty(0), b = Empty(2), c = Empty(4), e = Empty(12);
  const Bytes a16 = WithMember(0, 8), b16 = WithMember(2, 8), c16 = WithMember(4, 8);

  struct Step {
    const char* name;
    std::string text;
    Bytes classes;
    std::string names;
    std::vector<std::pair<uint32_t, uint32_t>> table;
  } steps[] = {
    {"first grows: two records move forward", "class A { int xyz; };", Join({a16, b, c}),
     Lit("A\0B\0C\0D\0int\0"), {{0, 0}, {2, 80}, {4, 144}, {6, kNone}, {8, kNone}}},
    {"first shrinks back: they move backward", "class A {};", Join({a, b, c}),
     Lit("A\0B\0C\0D\0int\0"), {{0, 0}, {2, 64}, {4, 128}, {6, kNone}, {8, kNone}}},
    {"same length: nothing else moves", "class B { };", Join({a, b, c}),
     Lit("A\0B\0C\0D\0int\0"), {{0, 0}, {2, 64}, {4, 128}, {6, kNone}, {8, kNone}}},
    {"all change, out of order, in one scan",
     "class C { int xyz; };\nclass B { int xyz; };\nclass A { int xyz; };\n",
     Join({a16, b16, c16}), Lit("A\0B\0C\0D\0int\0"),
     {{0, 0}, {2, 80}, {4, 160}, {6, kNone}, {8, kNone}}},
    {"last shrinks: the list ends earlier", "class C {};", Join({a16, b16, c}),
     Lit("A\0B\0C\0D\0int\0"), {{0, 0}, {2, 80}, {4, 160}, {6, kNone}, {8, kNone}}},
    {"middle changes three times in one scan, then a new class",
     "class B {};\nclass B { int xyz; };\nclass B {};\nclass E {};", Join({a16, b, c, e}),
     Lit("A\0B\0C\0D\0int\0E\0"),
     {{0, 0}, {2, 80}, {4, 144}, {6, kNone}, {12, 208}, {8, kNone}}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ScanInto(io, s.text), B_OK) << s.name;
    EXPECT_EQ(Contents(io), Library(s.classes, s.names, s.table)) << s.name;
  }
}

TEST(Scan, UpToDateHeadersAreNotParsedAgain)
{
  const std::string header = "class A {};\nclass B : Base {};\n";
  BMallocIO io;
  ASSERT_EQ(ScanInto(io, header, "a.h", 100), B_OK);
  const Bytes first = Contents(io);

  // Same time: the first class is up to date and nothing is written.
  EXPECT_EQ(ScanInto(io, header, "a.h", 100), ZU_UP_TO_DATE);
  EXPECT_EQ(Contents(io), first);
  EXPECT_EQ(ScanInto(io, header, "a.h", 99), ZU_UP_TO_DATE);
  EXPECT_EQ(Contents(io), first);

  // A newer header is parsed again and replaces the records in place.
  EXPECT_EQ(ScanInto(io, "class A { int xyz; };\nclass B : Base {};\n", "a.h", 101), B_OK);
  Bytes a = Clas(Info(0, {}, {}, 4, 101), {}, Members({Member(9, 0, 0, 0, 2)}), Lit("xyz\0a.h\0"));
  Bytes b = Clas(Info(2, {4}, {}, 0, 101), {}, Members({}), Lit("a.h\0"));
  EXPECT_EQ(Contents(io), Library(Join({a, b}), Lit("A\0B\0Base\0int\0"),
                                  {{0, 0}, {2, 84}, {4, kNone}, {9, kNone}}));

  // Without a path the record keeps the stored header path, with time 0.
  EXPECT_EQ(ScanInto(io, "class A {};"), B_OK);
  Bytes kept = Clas(Info(0, {}, {}, 0, 0), {}, Members({}), Lit("a.h\0"));
  EXPECT_EQ(Contents(io), Library(Join({kept, b}), Lit("A\0B\0Base\0int\0"),
                                  {{0, 0}, {2, 68}, {4, kNone}, {9, kNone}}));
}

TEST(Scan, CountersStopAtTheirLimits)
{
  std::string many;
  for (int i = 0; i < 300; ++i)
    many += (i ? ", B" : "B") + std::to_string(i);
  std::string stars(300, '*');
  std::string args;
  for (int i = 0; i < 300; ++i)
    args += (i ? ", int a" : "int a") + std::to_string(i) + " = " + std::to_string(i);
  std::string members;
  for (int i = 0; i < 66000; ++i)
    members += "int m;";
  std::string friends;
  for (int i = 0; i < 300; ++i)
    friends += "friend class F" + std::to_string(i) + ";";
  std::string text = "class Z : " + many + " { " + friends + " char" + stars +
                     " p; void f(" + args + "); " + members + " };\n";
  BMallocIO io;
  ASSERT_EQ(ScanInto(io, text), B_OK);
  Bytes list = TopChunkData(Contents(io), 0x4C434C41);
  ASSERT_GT(list.size(), 40u);
  // INFO: 255 bases and 255 friends.
  EXPECT_EQ(list[16 + 10], 255);
  EXPECT_EQ(list[16 + 11], 255);
  uint32_t infoLength = Get32(list, 12);
  EXPECT_EQ(infoLength, 8u + 20 + 4 * 510);
  // METS: one method of 255 arguments, each default stored in its own record.
  size_t mets = 8 + infoLength;
  size_t meth = mets + 8;
  EXPECT_EQ(Get32(list, meth + 4), 20u + 16 * 255);
  EXPECT_EQ(list[meth + 18], 255);
  EXPECT_EQ(Get32(list, mets + 4), 8u + 20 + 16 * 255);
  // MVRS: the first member has pointer level 255, and the count stops at
  // 65535 records.
  size_t mvrs = mets + Get32(list, mets + 4);
  EXPECT_EQ(Get32(list, mvrs + 4), 8u + 4 + 12 * 65535);
  EXPECT_EQ(Get32(list, mvrs + 8) & 0xFFFF, 65535u);
  EXPECT_EQ(list[mvrs + 12 + 8], 255);
}

TEST(Scan, FailingWritesAreReportedAndNeverLeaveAValidWrongFile)
{
  const std::string text = "class A { int x; };\nclass B : A { void f(int a = 1); };\n";
  BMallocIO reference;
  ASSERT_EQ(ScanInto(reference, text), B_OK);
  const Bytes expected = Contents(reference);

  for (size_t budget = 0; budget <= expected.size() + 8; ++budget) {
    FailingIO io(budget);
    status_t result = ScanInto(io, text);
    Bytes file = Contents(io);
    if (IsValidLibrary(file)) {
      EXPECT_EQ(file, expected) << budget;
    }
    // A record that could not be written is reported by the scan.
    if (budget < 16 + TopChunkData(expected, 0x4C434C41).size()) {
      EXPECT_NE(result, B_OK) << budget;
    }
  }

  // The same over an existing library: a failure leaves either the old
  // file or an invalid one.
  const std::string change = "class A { int xyz; };\n";
  BMallocIO changed;
  SetContents(changed, expected);
  ASSERT_EQ(ScanInto(changed, change), B_OK);
  const Bytes after = Contents(changed);
  for (size_t budget = 0; budget <= after.size() + 8; ++budget) {
    FailingIO io(SIZE_MAX);
    SetContents(io, expected);
    io.SetWriteBudget(budget);
    status_t result = ScanInto(io, change);
    Bytes file = Contents(io);
    if (IsValidLibrary(file)) {
      EXPECT_TRUE(file == after || (file == expected && result != B_OK)) << budget;
    }
    // The in-progress mark (4 bytes) and the new record of A (80 bytes).
    if (budget < 4 + 80) {
      EXPECT_NE(result, B_OK) << budget;
    }
  }
}

// Ending a scan without loading the library tells, as ending it with the
// load does, whether the file was completed, whatever write fails; with no
// scan in progress there is nothing it completed.
TEST(Scan, FinishingWithoutLoadTellsAsEndParseDoes)
{
  const std::string text = "class A { int x; };\nclass B : A { void f(int a = 1); };\n";
  BMallocIO reference;
  ASSERT_EQ(ScanInto(reference, text), B_OK);
  const size_t size = Contents(reference).size();
  // Writes go over some bytes more than once: the budgets run past the
  // file's size, far enough for the last scans to complete.
  int completed = 0;
  for (size_t budget = 0; budget <= 3 * size; ++budget) {
    FailingIO loaded(budget);
    FailingIO finished(budget);
    status_t results[2];
    FailingIO* streams[2] = {&loaded, &finished};
    for (int k = 0; k < 2; ++k) {
      ZuLibrary library(streams[k]);
      library.Parse(text.c_str(), static_cast<unsigned>(text.size()));
      results[k] = k == 0 ? library.EndParse() : library.FinishParse();
    }
    EXPECT_EQ(results[1], results[0]) << budget;
    EXPECT_EQ(Contents(finished), Contents(loaded)) << budget;
    completed += results[1] == 0;
  }
  EXPECT_GT(completed, 0);
  EXPECT_LT(completed, int(3 * size + 2));

  BMallocIO io;
  SetContents(io, Contents(reference));
  ZuLibrary library(&io);
  EXPECT_EQ(library.FinishParse(), -1);
  EXPECT_EQ(Contents(io), Contents(reference));
}

TEST(Scan, UnreadableStoredRecordEndsTheScanWithoutWriting)
{
  // A class list whose header claims more bytes than the stream holds.
  Bytes table;
  Add32(table, 0);
  Add32(table, 0);
  Bytes top;
  AddChunk(top, "CLNM", {'A', 0});
  AddChunk(top, "LIST", table);
  AddId(top, "LCLA");
  Add32(top, 8 + 64);
  Bytes file;
  AddId(file, "ZuFL");
  Add32(file, static_cast<uint32_t>(top.size() + 8 + 64));
  file.insert(file.end(), top.begin(), top.end());

  for (const char* path : {static_cast<const char*>(nullptr), "a.h"}) {
    BMallocIO io;
    SetContents(io, file);
    EXPECT_EQ(ScanInto(io, "class A {};", path, 5), B_IO_ERROR);
    EXPECT_EQ(Contents(io), file);
  }
}

}  // namespace

namespace {

// Random replacements across and within scans, checked against a model of
// the class list: each class keeps the place of its first record, with the
// contents of its latest, and the table maps it to the sum of the lengths
// before it.
TEST(Scan, RandomReplacementsKeepListOrderAndTableValues)
{
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    BMallocIO io;
    ASSERT_EQ(ScanInto(io, "class int;"), B_OK);  // "int" takes offset 0
    std::vector<int> order;       // classes by first appearance
    std::map<int, int> members;   // class -> members of its latest record
    std::map<int, uint32_t> nameOffset;
    uint32_t textLength = 4;
    std::string names = Lit("int\0");
    int scans = 1 + int(random() % 4);
    for (int scan = 0; scan < scans; ++scan) {
      std::string text;
      for (int n = 1 + int(random() % 8); n > 0; --n) {
        int k = int(random() % 6), m = int(random() % 4);
        text += "class C" + std::to_string(k) + " {";
        for (int i = 0; i < m; ++i)
          text += " int x;";
        text += " };\n";
        if (!members.count(k)) {
          order.push_back(k);
          nameOffset[k] = textLength;
          std::string name = "C" + std::to_string(k);
          names += name + std::string(1, '\0');
          textLength += static_cast<uint32_t>(name.size() + 1);
        }
        members[k] = m;
      }
      ASSERT_EQ(ScanInto(io, text), B_OK);
    }
    Bytes classes;
    std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> table;
    table.push_back({"int", {0, kNone}});
    for (int k : order) {
      std::vector<Bytes> records;
      std::string strings;
      for (int i = 0; i < members[k]; ++i) {
        records.push_back(Member(0, static_cast<uint32_t>(2 * i), 0, 0, 2));
        strings += Lit("x\0");
      }
      table.push_back({"C" + std::to_string(k),
                       {nameOffset[k], static_cast<uint32_t>(classes.size())}});
      Bytes record = Clas(Info(nameOffset[k], {}, {}), {}, Members(records), strings);
      classes.insert(classes.end(), record.begin(), record.end());
    }
    std::sort(table.begin(), table.end());
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (const auto& e : table)
      entries.push_back(e.second);
    ASSERT_EQ(Contents(io), Library(classes, names, entries)) << "round " << round;
  }
}

}  // namespace
