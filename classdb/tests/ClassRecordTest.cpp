// Class records written by the declaration parser, byte for byte.
#include "ZuParser.h"

#include "ZuClassExtension.h"
#include "ZuClassModel.h"
#include "ZuLittleEndian.h"
#include "ZuPNamesList.h"
#include "ZuTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace zu_test;

namespace {

// What one parser run left behind: its return status and the complete bytes of the stream
// afterwards.
struct Scanned {
  status_t result;
  Bytes file;
};

// Parses source into the caller's stream. The inner block ends the parser's life before the stream
// is read back, so the bytes returned are those present after its destructor has run.
Scanned Scan(BMallocIO& io, const std::string& source, const char* path = nullptr, int32 time = 0)
{
  Scanned out;
  {
    ZuParser parser(&io);
    EXPECT_EQ(parser.InitCheck(), B_OK);
    ExactText text(source);
    out.result = parser.Parse(text.begin(), static_cast<unsigned>(text.size()), path, time);
  }
  out.file = Contents(io);
  return out;
}

// For tests needing one parse only: each call starts from a fresh, empty stream.
Scanned Scan(const std::string& source, const char* path = nullptr, int32 time = 0)
{
  BMallocIO io;
  return Scan(io, source, path, time);
}

// The data of the first top-level chunk with the given code.
Bytes TopChunk(const Bytes& file, const char* code)
{
  // The four letters are packed with the first one in the highest byte, while the file stores the
  // code lowest byte first. "CLNM" therefore lies in the file as M, N, L, C.
  uint32_t want = uint32_t(code[0]) << 24 | uint32_t(code[1]) << 16 | uint32_t(code[2]) << 8 |
                  uint32_t(code[3]);
  // The walk starts after the file's first eight bytes; top-level chunks follow one another from
  // there.
  size_t pos = 8;
  // Requires a full eight-byte chunk header, so the reads of code and length below stay inside the
  // file.
  while (pos + 8 <= file.size()) {
    // The highest byte is widened to uint32_t before the shift; as a promoted int, a value of 0x80
    // or more would be shifted into the sign bit.
    uint32_t id = file[pos] | file[pos + 1] << 8 | file[pos + 2] << 16 | uint32_t(file[pos + 3]) << 24;
    uint32_t length = file[pos + 4] | file[pos + 5] << 8 | file[pos + 6] << 16 |
                      uint32_t(file[pos + 7]) << 24;
    // The stored length counts the chunk's own eight-byte header. A smaller value would put the
    // end of the data before its start, and zero would keep the loop on the same chunk for ever.
    if (length < 8 || pos + length > file.size())
      break;
    // The header is left out of the result: a chunk at 8 with length 12 gives bytes 16 to 19, and
    // the next chunk would start at 20.
    if (id == want)
      return Bytes(file.begin() + pos + 8, file.begin() + pos + length);
    pos += length;
  }
  // A missing chunk and a chunk without data both give an empty result, so a caller cannot tell
  // them apart.
  return Bytes();
}

// The name table's data with its NULs kept, so that expected values spell out each terminator.
std::string Names(const Bytes& file)
{
  Bytes n = TopChunk(file, "CLNM");
  return std::string(n.begin(), n.end());
}

// Takes the length explicitly because the texts contain NULs, at which a plain conversion from a
// literal would stop. n counts the NULs written out but not the one the compiler adds: N("A\0",
// 2). Where a digit follows a NUL, the literal must be split, as in "a\0" "0\0", since "\00" is a
// single octal escape.
const std::string N(const char* s, size_t n) { return std::string(s, n); }

TEST(ClassRecord, EmptyClassIsSixtyFourBytes)
{
  Scanned s = Scan("class A {};\n");
  EXPECT_EQ(s.result, B_OK);
  Bytes record = Clas(Info(0, {}, {}), {}, Members({}), "");
  // Pins the size of the expected record itself, so a change in the helpers that build it cannot
  // go unnoticed.
  ASSERT_EQ(record.size(), 64u);
  EXPECT_EQ(s.file, Library(record, N("A\0", 2), {{0, 0}}));
}

// One declaration with the class records and the name table it must produce.
struct RecordCase {
  const char* name;
  std::string text;
  Bytes record;
  std::string names;
};

TEST(ClassRecord, DeclarationsBecomeTheseBytes)
{
  // The numbers are byte offsets into two texts. Class, base, friend and type names point into the
  // file's name table; method, argument and member names and default values point into the
  // record's own strings, with kNone for absent. In the constructor case, Arg(7, 6, 8, 1, 1) is
  // type "char" at 7 of the names, then "s" at 6 and "NULL" at 8 of the strings, pointer level 1,
  // const. The last number of a method or member is its zone, 1 for public and 2 for private.
  const RecordCase cases[] = {
    {"method without arguments, a # line in the body",
     "class A {\n#if X\n public: void f();\n#endif\n};\n",
     Clas(Info(0, {}, {}), Meth(0, 2, 0, 0, 1), Members({}), N("f\0", 2)),
     N("A\0void\0", 7)},
    {"constructor with defaults",
     "class B { public: B(int a = 0, const char* s = NULL); };\n",
     Clas(Info(0, {}, {}),
          Meth(0, 2, 0, 0, 1, {Arg(3, 2, 4, 0, 0), Arg(7, 6, 8, 1, 1)}),
          Members({}), N("B\0a\0" "0\0s\0NULL\0", 13)),
     N("B\0\0int\0char\0", 12)},
    {"declarators, bit-field, unnamed member and arguments",
     "class C { int a, *b, c[4]; unsigned long d : 3; int e[2], f;"
     " void g(int, char*); };\n",
     Clas(Info(0, {}, {}),
          Meth(11, 20, 0, 0, 2, {Arg(2, 13, kNone, 0, 0), Arg(25, 14, kNone, 1, 0)}),
          Members({Member(2, 0, 0, 0, 2), Member(2, 2, 1, 0, 2), Member(2, 4, 2, 0, 2),
                   Member(6, 6, 0, 0, 2), Member(2, 9, 1, 0, 2), Member(2, kNone, 1, 0, 2)}),
          N("a\0b\0c\0d3\0e\0g\0\0\0", 15)),
     N("C\0int\0unsigned long\0void\0char\0", 30)},
    {"bases with template arguments, friends",
     "class D : public Base<T>, protected X::Y { friend class F; friend void f(); };\n",
     Clas(Info(0, {2, 7, 9, 19, 21}, {23}), Meth(0, 25, 0, 0, 2), Members({}), N("f\0", 2)),
     N("D\0Base\0T\0protected\0X\0Y\0F\0\0", 26)},
    {"operators and a virtual destructor",
     "class E { public: virtual ~E(); bool operator<(int o) const; E& operator*();"
     " void operator=(int); char operator[](int i); };\n",
     Clas(Info(0, {}, {}),
          Join({Meth(0, 2, 0, 2, 1), Meth(3, 3, 0, 0, 1, {Arg(8, 13, kNone, 0, 0)}),
                Meth(15, 0, 0, 0, 1), Meth(34, 17, 1, 0, 1, {Arg(8, 43, kNone, 0, 0)})}),
          Members({Member(12, 25, 0, 0, 1)}),
          N("~E\0operator<\0o\0operator*\0operator\0operator\0i\0", 45)),
     N("E\0\0bool\0int\0void\0char\0", 22)},
    {"friend leaves a method open: it is closed before the next",
     "class F { void f(friend class X; void g(); };\n",
     Clas(Info(0, {}, {7}), Join({Meth(0, 2, 0, 0, 2), Meth(2, 2, 0, 0, 2)}), Members({}),
          N("f\0g\0", 4)),
     N("F\0void\0X\0", 9)},
    {"body ends inside an argument list: the method is closed",
     "class K { int f(int a }; \n",
     Clas(Info(0, {}, {}), Meth(0, 2, 0, 0, 2, {Arg(2, 2, kNone, 0, 0)}), Members({}),
          N("f\0a\0", 4)),
     N("K\0int\0", 6)},
    {"two type words, static const, stray semicolon, default values, void",
     "class M { long long v; static const int k = 5; int get() { return \"}\"[0]; };"
     " void f(int a = A | B, int b = -1, int c = g(1, 2)); void h(void); };\n",
     Clas(Info(0, {}, {}),
          Join({Meth(8, 7, 0, 0, 2),
                Meth(12, 12, 0, 0, 2,
                     {Arg(7, 14, 16, 0, 0), Arg(7, 20, 22, 0, 0), Arg(7, 25, 27, 0, 0),
                      Arg(17, 31, kNone, 0, 0)}),
                Meth(32, 12, 0, 0, 2, {Arg(12, 34, kNone, 0, 0)})}),
          Members({Member(2, 0, 0, 0, 2), Member(7, 6, 0, 1, 2), Member(11, kNone, 0, 0, 2)}),
          N("longv\0k\0get\0f\0a\0A|B\0b\0" "1-\0c\0g(1\0\0h\0\0", 35)),
     N("M\0long\0int\0\0void\0" "2\0", 19)},
    {"pointer to a function",
     "class P { void (*cb)(int); };\n",
     Clas(Info(0, {}, {}), Meth(0, 2, 0, 0, 2, {Arg(3, 5, kNone, 1, 0)}), Members({}),
          N("void\0\0", 6)),
     N("P\0\0cb\0", 6)},
  };
  for (const RecordCase& c : cases) {
    Scanned s = Scan(c.text);
    EXPECT_EQ(s.result, B_OK) << c.name;
    // Compares the data of the records chunk alone; the names are compared next, and the last
    // check takes the file as a whole.
    EXPECT_EQ(TopChunk(s.file, "LCLA"), c.record) << c.name;
    EXPECT_EQ(Names(s.file), c.names) << c.name;
    EXPECT_TRUE(IsValidLibrary(s.file)) << c.name;
  }
}

// The enumeration becomes a member of type "enum" named after its first enumerator, and the class
// closes there: neither k2 nor the member "after" leaves a trace in names or strings. The class
// that follows must still get its own record.
TEST(ClassRecord, EnumerationEndsTheClass)
{
  Scanned s = Scan("class G { const char* Name() const; enum { k1, k2 }; int after; };\n"
                   "class H {};\n");
  EXPECT_EQ(s.result, B_OK);
  // The method's flag 1 stands for the const of its return type; a const after the parameter list
  // sets no flag here, as the operator< case above shows.
  Bytes g = Clas(Info(0, {}, {}), Meth(0, 2, 1, 1, 2), Members({Member(7, 5, 0, 0, 2)}),
                 N("Name\0k1\0", 8));
  Bytes h = Clas(Info(12, {}, {}), {}, Members({}), "");
  // This size is also the offset of H's record in the table expected below, so it has to hold
  // before that comparison means anything.
  ASSERT_EQ(g.size(), 104u);
  // Each pair is a name's offset and its record's offset: G at 0 with record 0, H at 12 with
  // record 104. "char" at 2 and "enum" at 7 are names without a record, hence kNone.
  EXPECT_EQ(s.file, Library(Join({g, h}), N("G\0char\0enum\0H\0", 14),
                            {{0, 0}, {12, 104}, {2, kNone}, {7, kNone}}));
}

// The path is stored in the record's strings, here at offset 0 because the class has no other
// string, and not in the file's name table.
TEST(ClassRecord, HeaderPathAndTimeAreTheLastFields)
{
  Scanned s = Scan("class A {};", "inc/a.h", 1234567);
  EXPECT_EQ(s.result, B_OK);
  EXPECT_EQ(TopChunk(s.file, "LCLA"),
            Clas(Info(0, {}, {}, 0, 1234567), {}, Members({}), N("inc/a.h\0", 8)));
}

}  // namespace

// The names a file's records use are listed once each, in the order first
// met, as the name table stores them: up to a NUL inside, told apart by
// every byte, with the table's hash; the record's strings hold the same
// texts up to their NULs.
TEST(ClassRecord, EncodedFilesListEachNameOnce)
{
  // Kept in a variable because the table below stores a pointer to its characters, which must stay
  // valid through the test.
  const std::string kLong = "ABCDEFGHIJKLMNOPQRS";
  std::string shrunk(100, 'x');
  shrunk = "int";  // a short name in a long string's storage
  // The lengths lie on both sides of 8 and 16 bytes. The two "middle" names have equal length and
  // equal first and last eight bytes, so a comparison that looked only at those would merge them.
  // Strings with a NUL inside count as the part before it: "ABCDEFG\0H" is the "ABCDEFG" already
  // met.
  const struct {
    std::string type;
    const char* stored;  // null: the same name as one before
  } cases[] = {
      {"int", "int"},
      {"int", nullptr},
      {"", ""},
      {"uint32", "uint32"},
      {"uint16", "uint16"},
      {"ABCDEFG", "ABCDEFG"},
      {"ABCDEFGH", "ABCDEFGH"},
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQ"},
      {"ABCDEFGH_middle_1_IJKLMNOP", "ABCDEFGH_middle_1_IJKLMNOP"},
      {"ABCDEFGH_middle_2_IJKLMNOP", "ABCDEFGH_middle_2_IJKLMNOP"},
      {std::string("int\0x", 5), nullptr},
      {std::string("ABCDEFG\0H", 9), nullptr},
      {std::string("ABCDEFGHIJKLMNOPQRS\0tail", 24), kLong.c_str()},
      {shrunk, nullptr},
      {"ABCDEFGHIJKLMNOPQ", nullptr},
      {"last", "last"},  // short, at the very end of the class's text
  };
  ZuClassModel model;
  model.name = "Holder";
  // The class's own name is met first, so it leads the list.
  std::vector<std::string> expected{"Holder"};
  for (const auto& c : cases) {
    ZuMemberModel member;
    // The same text is added twice because the two uses end up in different places: the type in
    // the file's names, the name in the record's strings.
    member.type = model.AddText(c.type);
    member.name = model.AddText(c.type);  // the member names go to the record's strings
    member.hasName = true;
    model.members.push_back(member);
    if (c.stored != nullptr)
      expected.push_back(c.stored);
  }
  ZuParser::EncodedFile file;
  // No header path is given, so the record's strings hold the member names alone.
  ZuParser::EncodeFile({model}, nullptr, 0, &file);
  ASSERT_EQ(file.names.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(expected[k]);
    const ZuParser::EncodedFile::Name& name = file.names[k];
    // Reading through a plain pointer also checks that a NUL ends each name in nameText; the
    // length checked next does not count that NUL.
    EXPECT_EQ(std::string(file.nameText.data() + name.text), expected[k]);
    EXPECT_EQ(name.length, expected[k].size());
    EXPECT_EQ(name.hash, ZuPNamesList::HashName(expected[k].c_str()));
  }
  // The strings: each member's name up to its NUL, in member order.
  std::string strings;
  // c_str() cuts each text at its first NUL. Unlike the names, the strings keep repeats: "int"
  // appears four times, once for each member that has it.
  for (const auto& c : cases)
    strings += std::string(c.type.c_str()) + '\0';
  ASSERT_EQ(file.records.size(), 1u);
  const ZuParser::EncodedFile::Record& record = file.records[0];
  // stringsAt is the start of the strings chunk, so its header is skipped. The offset is applied
  // to the file's bytes directly, which requires the only record to start at byte 0.
  EXPECT_EQ(file.bytes.substr(record.stringsAt + ZU_CHUNK_HEADER_SIZE,
                              record.stringsEnd - record.stringsAt - ZU_CHUNK_HEADER_SIZE),
            strings);
}

// A method's arguments are the ones its first argument and count name,
// whether the methods take the class's list in order (as the recogniser
// fills it) or not: the record's strings and the extension's argument
// entries follow the methods, each with its own arguments.
TEST(ClassRecord, MethodsWriteTheirOwnArgumentsWhereverTheyLie)
{
  // With "second first" the strings must read m0 a1 a2 m1 a0. With a gap, a1 belongs to no method
  // and is not written; when shared, a0 and a1 are written once for each method.
  const struct {
    const char* what;
    size_t arguments;
    std::vector<std::pair<uint32, uint32>> methods;  // first argument, count
  } cases[] = {
      {"in order", 3, {{0, 2}, {2, 1}}},
      {"in order, none", 0, {{0, 0}, {0, 0}}},
      {"second first", 3, {{1, 2}, {0, 1}}},
      {"with a gap", 3, {{0, 1}, {2, 1}}},
      {"shared", 2, {{0, 2}, {0, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZuClassModel model;
    model.name = "Holder";
    for (size_t k = 0; k < c.arguments; ++k) {
      ZuArgumentModel argument;
      argument.type = model.AddText("int");
      argument.name = model.AddText("a" + std::to_string(k));
      // Argument 0 differs from arguments 1 and 2, so entries written in list order instead of
      // method order show up: in "second first", m0 must report two rvalue references and m1 an
      // lvalue reference.
      argument.reference = static_cast<uint8>(k % 3 == 0 ? ZU_REF_LVALUE : ZU_REF_RVALUE);
      model.arguments.push_back(argument);
    }
    std::string strings;
    std::vector<std::vector<uint8>> references;
    for (size_t m = 0; m < c.methods.size(); ++m) {
      ZuMethodModel method;
      method.name = model.AddText("m" + std::to_string(m));
      // The range is set by hand so that it can lie anywhere in the class's argument list.
      method.firstArgument = c.methods[m].first;
      method.argumentCount = c.methods[m].second;
      model.methods.push_back(method);
      strings += "m" + std::to_string(m) + '\0';
      references.emplace_back();
      for (uint32 k = 0; k < method.argumentCount; ++k) {
        strings += "a" + std::to_string(method.firstArgument + k) + '\0';
        references.back().push_back(model.arguments[method.firstArgument + k].reference);
      }
    }
    ZuParser::EncodedFile file;
    ZuParser::EncodeFile({model}, nullptr, 0, &file);
    ASSERT_EQ(file.records.size(), 1u);
    const ZuParser::EncodedFile::Record& record = file.records[0];
    // In this test the record's offsets are applied from the record's own start.
    const char* const bytes = file.bytes.data() + record.start;
    EXPECT_EQ(std::string(bytes + record.stringsAt + ZU_CHUNK_HEADER_SIZE,
                          record.stringsEnd - record.stringsAt - ZU_CHUNK_HEADER_SIZE),
              strings);
    // The extension follows the strings.
    const uint32 stringsLength = zu_le::Decode32(bytes + record.stringsAt + 4);
    const size_t extension = record.stringsAt + stringsLength;
    // Makes sure a whole chunk header fits in the record before its code is read.
    ASSERT_LE(extension + ZU_CHUNK_HEADER_SIZE, record.size);
    ASSERT_EQ(zu_le::Decode32(bytes + extension), uint32(ZU_CHUNK_CLASS_EXTENSION));
    zu_ext::ClassExtension decoded;
    // Decode takes the data without the header; the size passed runs to the end of the record, so
    // the extension must be its last chunk.
    ASSERT_TRUE(decoded.Decode(bytes + extension + ZU_CHUNK_HEADER_SIZE,
                               record.size - extension - ZU_CHUNK_HEADER_SIZE));
    for (size_t m = 0; m < references.size(); ++m) {
      for (size_t k = 0; k < references[m].size(); ++k) {
        uint8 reference = 0;
        ASSERT_TRUE(decoded.ArgumentReference(m, k, &reference)) << m << " " << k;
        EXPECT_EQ(reference, references[m][k]) << m << " " << k;
      }
      uint8 beyond = 0;
      // The index just past a method's own arguments must be refused, not answered from the next
      // method's entries: in "in order", index 2 of m0 would be m1's argument. For a method
      // without arguments this tests index 0.
      EXPECT_FALSE(decoded.ArgumentReference(m, references[m].size(), &beyond)) << m;
    }
  }
}

// The encoder's index of names is kept by the thread from file to file,
// and a file may be encoded into the room of one encoded before: each file
// still lists the names it uses, once each, in the order first met, and
// encodes as it would alone, whatever the files before it held; a file of
// many names, whose index and text grow, among them.
TEST(ClassRecord, EachFileListsItsOwnNames)
{
  auto names = [](size_t first, size_t count, const char* stem) {
    std::vector<std::string> out;
    for (size_t k = first; k < first + count; ++k)
      out.push_back(stem + std::to_string(k));
    return out;
  };
  const std::vector<std::string> kLong = names(0, 300, "a_type_name_longer_than_sixteen_");
  const std::vector<std::string> kShort = names(0, 300, "T");
  // The order matters: names return after files that did not use them, and small files follow
  // large ones, so leftovers in a reused index would show as missing, extra or misplaced names.
  const struct {
    const char* what;
    std::vector<std::string> types;
  } files[] = {
      {"many long names", kLong},
      {"some of them again, and new ones", {kLong[5], "T1", kLong[7], "T1", "T2"}},
      {"many short names", kShort},
      {"the long names again", kLong},
      {"one name", {"T1"}},
  };
  // Lives across the loop, so every encoding after the first finds the previous file's contents in
  // it.
  ZuParser::EncodedFile reused;
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    ZuClassModel model;
    model.name = "Holder";
    std::vector<std::string> expected{"Holder"};
    for (const std::string& type : f.types) {
      ZuMemberModel member;
      member.type = model.AddText(type);
      model.members.push_back(member);
      // Builds the expected list by plain search, independent of any hashing: the second file
      // gives Holder, the two long names and, between them, T1 once, then T2.
      if (std::find(expected.begin(), expected.end(), type) == expected.end())
        expected.push_back(type);
    }
    ZuParser::EncodedFile file;
    ZuParser::EncodeFile({model}, nullptr, 0, &file);
    ASSERT_EQ(file.names.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      const ZuParser::EncodedFile::Name& name = file.names[k];
      // Checked before the offset is turned into a pointer, which would otherwise be read outside
      // the text.
      ASSERT_LT(name.text, file.nameText.size());
      EXPECT_EQ(std::string(file.nameText.data() + name.text), expected[k]) << k;
      EXPECT_EQ(name.hash, ZuPNamesList::HashName(expected[k].c_str())) << k;
    }
    // The same input goes into the reused object and into a fresh one. Both calls run on the same
    // thread, so this pair shows only whether the object's earlier contents leak through; names
    // left in the thread's index are caught by the comparison with the expected list above.
    ZuParser::EncodeFile({model}, "inc/h.h", 7, &reused);
    ZuParser::EncodedFile alone;
    ZuParser::EncodeFile({model}, "inc/h.h", 7, &alone);
    EXPECT_EQ(reused.bytes, alone.bytes);
    EXPECT_EQ(reused.nameText, alone.nameText);
    EXPECT_EQ(reused.fieldSteps, alone.fieldSteps);
    ASSERT_EQ(reused.names.size(), alone.names.size());
    for (size_t k = 0; k < alone.names.size(); ++k) {
      EXPECT_EQ(reused.names[k].text, alone.names[k].text) << k;
      EXPECT_EQ(reused.names[k].hash, alone.names[k].hash) << k;
    }
    ASSERT_EQ(reused.records.size(), alone.records.size());
    EXPECT_EQ(reused.records[0].size, alone.records[0].size);
    EXPECT_EQ(reused.records[0].nameEnd, alone.records[0].nameEnd);
    EXPECT_EQ(reused.records[0].fieldEnd, alone.records[0].fieldEnd);
    EXPECT_TRUE(reused.hasPath);
  }
}
