// A sound library file damaged systematically: chunk headers flipped byte
// by byte, offsets set past the text they index, lengths cut and counts
// raised. Every query must answer as for an absent part (null, false, the
// end of an enumeration) and never from bytes outside the part it reads.
#include "RobustnessSupport.h"

#include "ZuTestSupport.h"

#include "../../platform/tests/TempDir.h"

#include <File.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace zu_test;

constexpr char kText[] =
  "class Base { public: int fB; };\n"
  "class Shape : public Base, public Missing {\n"
  "  friend class Canvas;\n"
  "public:\n"
  "  virtual float Area(const Rect& r, int mode = 3) const;\n"
  "  Shape* Next(char** names);\n"
  "protected:\n"
  "  int fX, *fY;\n"
  "};\n"
  "class Canvas { public: void Draw(Shape* s); Base* fBase; };\n";

uint32_t Get32(const Bytes& b, size_t at)
{
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
void Put32(Bytes& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = uint8_t(v >> (8 * i));
}
std::string Id(const Bytes& b, size_t at)
{
  return std::string{char(b[at + 3]), char(b[at + 2]), char(b[at + 1]), char(b[at])};
}

// Where the parts of the sound file lie, found by walking its chunks.
struct Layout {
  struct Chunk {
    uint32_t pos;
    bool topLevel;
  };
  struct Class {
    uint32_t info = 0;  // data positions
    std::vector<uint32_t> methods;
    uint32_t members = 0;
  };
  std::vector<Chunk> chunks;  // every chunk header of the file
  std::vector<Class> classes;
  uint32_t classListLength = 0;
  uint32_t namesLength = 0;
  uint32_t table = 0, tableLength = 0;
  std::vector<uint32_t> stringsLength;

  explicit Layout(const Bytes& b)
  {
    chunks.push_back({0, true});
    for (uint32_t pos = 8; pos + 8 <= b.size(); pos += Get32(b, pos + 4)) {
      chunks.push_back({pos, true});
      std::string id = Id(b, pos);
      uint32_t length = Get32(b, pos + 4);
      if (id == "CLNM")
        namesLength = length - 8;
      if (id == "LIST") {
        table = pos + 8;
        tableLength = length - 8;
      }
      if (id != "LCLA")
        continue;
      classListLength = length - 8;
      for (uint32_t c = pos + 8; c < pos + length; c += Get32(b, c + 4)) {
        chunks.push_back({c, false});
        Class cls;
        for (uint32_t s = c + 8; s < c + Get32(b, c + 4); s += Get32(b, s + 4)) {
          chunks.push_back({s, false});
          std::string sub = Id(b, s);
          uint32_t subLength = Get32(b, s + 4);
          if (sub == "INFO")
            cls.info = s + 8;
          if (sub == "MVRS")
            cls.members = s + 8;
          if (sub == "STRS")
            stringsLength.push_back(subLength - 8);
          if (sub == "METS") {
            for (uint32_t m = s + 8; m < s + subLength; m += Get32(b, m + 4)) {
              chunks.push_back({m, false});
              cls.methods.push_back(m + 8);
            }
          }
        }
        classes.push_back(cls);
      }
    }
  }
};

class DamagedFileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    fSound = ScannedLibrary(kText, "/src/Shape.h");
    BMallocIO stream;
    Load(stream, fSound);
    ZuLibrary library(&stream);
    ASSERT_EQ(library.InitCheck(), B_OK);
    fAnswers = Answers(library);
    for (const char* line : {"c1 class Shape", "c1 header /src/Shape.h", "c1 base Base",
           "c1 friend Canvas", "c1 m0 a1 int 0 mode = 3", "c1 v1 int 1 fY zone 4 class (null)",
           "c2 v0 Base 1 fBase zone 1 class Base"})
      ASSERT_EQ(std::count(fAnswers.begin(), fAnswers.end(), line), 1) << Joined(fAnswers);
    fKnown.insert(fAnswers.begin(), fAnswers.end());
  }

  // Opens the damaged bytes and checks that every answer is one of the
  // sound file's or names an absent part.
  void ExpectOnlySoundAnswers(const Bytes& damaged, status_t* status = nullptr)
  {
    BMallocIO stream;
    Load(stream, damaged);
    ZuLibrary library(&stream);
    if (status != nullptr)
      *status = library.InitCheck();
    for (const std::string& line : Answers(library)) {
      if (fKnown.count(line) == 0) {
        EXPECT_NE(line.find("(null)"), std::string::npos) << "unsound answer: " << line;
      }
    }
    delete library.GetClass("Shape");
    delete library.GetClass("Missing");
    ExpectMappedAsStream(damaged);
  }

  // The same bytes read through the three ways into a library: a memory
  // stream, a file opened for writing (read with one call per part), and a
  // file opened read-only (probed by the first lookups and the walks of
  // what they find, then mapped by the enumeration), give the same answers
  // in the same order.
  void ExpectMappedAsStream(const Bytes& damaged)
  {
    const std::vector<const char*> names = {"Shape", "Canvas", "Missing", "Base", "int"};
    BMallocIO stream;
    Load(stream, damaged);
    ZuLibrary fromMemory(&stream);
    std::string expected = Transcript(fromMemory, names);

    // Read-only first: the library over the writable file starts a new
    // library in a file too short to hold one.
    std::string path = fDir / "lib";
    ASSERT_TRUE(fDir.Write("lib", std::string(damaged.begin(), damaged.end())));
    // A file too short for a chunk header is not mapped: a new library is
    // started in it, which a read-only file cannot take.
    if (damaged.size() >= 8) {
      BFile file(path.c_str(), B_READ_ONLY);
      ZuLibrary library(&file);
      EXPECT_EQ(Transcript(library, names), expected);
    }
    BFile file(path.c_str(), B_READ_WRITE);
    ZuLibrary library(&file);
    EXPECT_FALSE(IsMapped(path));
    EXPECT_EQ(Transcript(library, names), expected);
  }

  TempDir fDir;
  Bytes fSound;
  std::vector<std::string> fAnswers;
  std::set<std::string> fKnown;
};

TEST_F(DamagedFileTest, EveryByteOfEveryChunkHeaderFlipped)
{
  Layout layout(fSound);
  ASSERT_EQ(layout.classes.size(), 3u);
  for (const Layout::Chunk& chunk : layout.chunks) {
    for (uint32_t i = 0; i < 8; ++i) {
      SCOPED_TRACE("chunk " + Id(fSound, chunk.pos) + " at " + std::to_string(chunk.pos) +
                   ", byte " + std::to_string(i));
      Bytes damaged = fSound;
      damaged[chunk.pos + i] ^= 0xFF;
      status_t status;
      ExpectOnlySoundAnswers(damaged, &status);
      // The file as a whole no longer passes the validity test.
      if (chunk.topLevel) {
        EXPECT_EQ(status, -1);
      }
    }
  }
}

TEST_F(DamagedFileTest, EveryChunkLengthCut)
{
  Layout layout(fSound);
  for (const Layout::Chunk& chunk : layout.chunks) {
    uint32_t length = Get32(fSound, chunk.pos + 4);
    for (uint32_t cut : {length - 1, length - 4, length / 2, 8u, 7u, 0u}) {
      if (cut >= length)
        continue;
      SCOPED_TRACE("chunk " + Id(fSound, chunk.pos) + " at " + std::to_string(chunk.pos) +
                   " cut to " + std::to_string(cut));
      Bytes damaged = fSound;
      Put32(damaged, chunk.pos + 4, cut);
      ExpectOnlySoundAnswers(damaged);
    }
  }
  // The file itself cut short anywhere.
  for (size_t size = 0; size < fSound.size(); ++size) {
    SCOPED_TRACE("file cut to " + std::to_string(size));
    ExpectOnlySoundAnswers(Bytes(fSound.begin(), fSound.begin() + size));
  }
}

TEST_F(DamagedFileTest, CountsRaised)
{
  Layout layout(fSound);
  for (const Layout::Class& cls : layout.classes) {
    std::vector<std::pair<uint32_t, uint8_t>> bytes = {
      {cls.info + 10, 255}, {cls.info + 11, 255}, {cls.info + 10, 1}, {cls.info + 11, 1},
      {cls.members, 0xFF}, {cls.members + 1, 0xFF}, {cls.members, 5}};
    for (uint32_t method : cls.methods) {
      bytes.push_back({method + 10, 255});
      bytes.push_back({method + 10, 3});
    }
    for (const auto& [at, value] : bytes) {
      if (fSound[at] >= value)
        continue;
      SCOPED_TRACE("byte at " + std::to_string(at) + " raised to " + std::to_string(value));
      Bytes damaged = fSound;
      damaged[at] = value;
      ExpectOnlySoundAnswers(damaged);
    }
  }
}

// One offset field of the class Shape, the text it indexes, and the
// answer that must then be absent.
struct OffsetField {
  const char* name;
  std::function<uint32_t(const Layout&)> position;
  bool inNames;  // the library name text, else the class string text
  std::function<bool(ZuClass*)> absent;
};

ZuMethod* FirstMethod(ZuClass* cls) { return cls->GetFirstMethod(ZU_ZONE_ALL); }

template <typename T>
bool Null(T* view, const std::function<const char*(T*)>& ask)
{
  if (view == nullptr)
    return false;
  bool result = ask(view) == nullptr;
  delete view;
  return result;
}

ZuVariable* Argument(ZuClass* cls, int index)
{
  ZuMethod* method = FirstMethod(cls);
  if (method == nullptr)
    return nullptr;
  ZuVariable* arg = method->GetFirstArgument();
  for (int i = 0; i < index && arg != nullptr; ++i) {
    delete arg;
    arg = method->GetNextArgument();
  }
  delete method;
  return arg;
}

const OffsetField kOffsetFields[] = {
  {"class name", [](const Layout& l) { return l.classes[1].info; }, true,
   [](ZuClass* c) { return c->GetName() == nullptr; }},
  {"base name", [](const Layout& l) { return l.classes[1].info + 12; }, true,
   [](ZuClass* c) {
     ZuClass* father = c->GetFirstFather();
     delete father;
     return father == nullptr;
   }},
  {"friend name", [](const Layout& l) { return l.classes[1].info + 20; }, true,
   [](ZuClass* c) { return !c->IsFriend("Canvas"); }},
  {"header file", [](const Layout& l) { return l.classes[1].info + 24; }, false,
   [](ZuClass* c) { return c->GetHeaderFile() == nullptr; }},
  {"method name", [](const Layout& l) { return l.classes[1].methods[0]; }, false,
   [](ZuClass* c) {
     ZuMethod* found = c->FindMethod("Area", 0);
     delete found;
     return found == nullptr &&
            Null<ZuMethod>(FirstMethod(c), [](ZuMethod* m) { return m->GetName(); });
   }},
  {"return type", [](const Layout& l) { return l.classes[1].methods[0] + 4; }, true,
   [](ZuClass* c) {
     return Null<ZuMethod>(FirstMethod(c), [](ZuMethod* m) { return m->GetReturnTypeName(); });
   }},
  {"argument type", [](const Layout& l) { return l.classes[1].methods[0] + 12; }, true,
   [](ZuClass* c) {
     return Null<ZuVariable>(Argument(c, 0), [](ZuVariable* v) { return v->GetTypeName(); });
   }},
  {"argument name", [](const Layout& l) { return l.classes[1].methods[0] + 16; }, false,
   [](ZuClass* c) {
     return Null<ZuVariable>(Argument(c, 0), [](ZuVariable* v) { return v->GetName(); });
   }},
  {"default value", [](const Layout& l) { return l.classes[1].methods[0] + 12 + 16 + 8; }, false,
   [](ZuClass* c) {
     return Null<ZuVariable>(Argument(c, 1), [](ZuVariable* v) { return v->GetDefaultValue(); });
   }},
  {"member type", [](const Layout& l) { return l.classes[1].members + 4; }, true,
   [](ZuClass* c) {
     return Null<ZuVariable>(c->GetFirstMember(ZU_ZONE_ALL),
       [](ZuVariable* v) { return v->GetTypeName(); });
   }},
  {"member name", [](const Layout& l) { return l.classes[1].members + 8; }, false,
   [](ZuClass* c) {
     ZuVariable* found = c->FindMember("fX");
     delete found;
     return found == nullptr && Null<ZuVariable>(c->GetFirstMember(ZU_ZONE_ALL),
                                  [](ZuVariable* v) { return v->GetName(); });
   }},
};

TEST_F(DamagedFileTest, OffsetsPastTheirTextAnswerAsAbsent)
{
  Layout layout(fSound);
  for (const OffsetField& field : kOffsetFields) {
    uint32_t textLength = field.inNames ? layout.namesLength : layout.stringsLength[1];
    for (uint32_t value : {textLength, textLength + 1, 0xFFFFFFFEu}) {
      SCOPED_TRACE(std::string(field.name) + " set to " + std::to_string(value));
      Bytes damaged = fSound;
      Put32(damaged, field.position(layout), value);
      ExpectOnlySoundAnswers(damaged);

      BMallocIO stream;
      Load(stream, damaged);
      ZuLibrary library(&stream);
      ZuClass* shape = library.GetFirstClass();
      delete shape;
      shape = library.GetNextClass();
      ASSERT_NE(shape, nullptr);
      EXPECT_TRUE(field.absent(shape));
      delete shape;
    }
  }
}

TEST_F(DamagedFileTest, TableEntriesPastTheirTargets)
{
  Layout layout(fSound);
  // The entry of Shape: found by the name its offset points at.
  const Bytes& b = fSound;
  size_t names = layout.table - 8 - (layout.namesLength + 8) + 8;
  ASSERT_EQ(Id(b, names - 8), "CLNM");
  uint32_t entry = 0;
  for (uint32_t e = layout.table; e < layout.table + layout.tableLength; e += 8) {
    if (std::string(reinterpret_cast<const char*>(&b[names + Get32(b, e)])) == "Shape")
      entry = e;
  }
  ASSERT_NE(entry, 0u);
  // A bad class position loses that class only; a bad name offset makes
  // the whole table unusable, so no class is found.
  struct Case {
    const char* name;
    uint32_t at;
    uint32_t value;
    bool othersFound;
  } cases[] = {
    {"class position at the end of the list", entry + 4, layout.classListLength, true},
    {"class position far past the list", entry + 4, 0xFFFFFFF0u, true},
    {"class position inside another record", entry + 4, 4, true},
    {"class position of another class", entry + 4, 0, true},
    {"name offset at the end of the text", entry, layout.namesLength, false},
    {"name offset far past the text", entry, 0xFFFFFFF0u, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = fSound;
    Put32(damaged, c.at, c.value);
    ExpectOnlySoundAnswers(damaged);
    BMallocIO stream;
    Load(stream, damaged);
    ZuLibrary library(&stream);
    ZuClass* found = library.GetClass("Shape");
    EXPECT_EQ(found, nullptr) << Text(found->GetName());
    delete found;
    std::unique_ptr<ZuClass> canvas(library.GetClass("Canvas"));
    EXPECT_EQ(canvas != nullptr, c.othersFound);
  }
}

// The parser loading a library whose class list claims more bytes than the
// stream holds writes no record, name text or table far behind the data,
// whether a class is scanned into it or not.
TEST(DamagedFileScan, ClassListPastTheEndOfTheStreamIsNotWrittenBehind)
{
  for (uint32_t length : {0x40000000u, 0xFFFFFFBFu}) {
    for (bool scan : {true, false}) {
      SCOPED_TRACE("class list length " + std::to_string(length) + (scan ? ", scanned" : ""));
      Bytes file;
      AddId(file, "ZuFL");
      Add32(file, 0x40000008);
      AddId(file, "LCLA");
      Add32(file, length);
      AddChunk(file, "CLNM", {});
      AddChunk(file, "LIST", {});
      BMallocIO stream;
      Load(stream, file);
      {
        ZuParser parser(&stream);
        const char text[] = "class A { int a; };";
        if (scan) {
          EXPECT_NE(parser.Parse(text, sizeof text - 1, nullptr, 0), B_OK);
        }
      }
      // Nothing was written behind the header, which may say that the file
      // is not complete.
      Bytes after = Contents(stream);
      ASSERT_EQ(after.size(), file.size());
      EXPECT_EQ(Bytes(after.begin() + 8, after.end()), Bytes(file.begin() + 8, file.end()));
    }
  }
}

}  // namespace
