#include "ZuClass.h"
#include "ZuContainer.h"
#include "ZuLibrary.h"
#include "ZuLibraryTestFiles.h"
#include "ZuMethod.h"
#include "ZuVariable.h"
#include "RobustnessSupport.h"

#include <File.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

using namespace zu_test;

std::string NameOf(ZuClass* c)
{
  std::unique_ptr<ZuClass> owned(c);
  if (c == nullptr)
    return "(none)";
  const char* name = c->GetName();
  return name != nullptr ? name : "(no name)";
}

// The library that holds the class found, or null; deletes the view.
ZuLibrary* LibraryOf(ZuClass* c)
{
  std::unique_ptr<ZuClass> owned(c);
  return c != nullptr ? c->GetLibrary() : nullptr;
}

Bytes LibraryWith(std::initializer_list<const char*> classes,
  std::initializer_list<const char*> typeNames = {})
{
  LibraryImage image;
  for (const char* name : classes)
    image.AddEmptyClass(name);
  for (const char* name : typeNames)
    image.Name(name);
  return image.Build();
}

// A library over its own memory stream.
struct MemoryLibrary {
  explicit MemoryLibrary(const Bytes& bytes)
  {
    SetContents(io, bytes);
    lib.reset(new ZuLibrary(&io, nullptr));
  }
  BMallocIO io;
  std::unique_ptr<ZuLibrary> lib;
};

TEST(ZuLibraryOpen, StreamShorterThanAHeaderReceivesANewLibrary)
{
  for (size_t size = 0; size < 8; size++) {
    SCOPED_TRACE(size);
    BMallocIO io;
    SetContents(io, Bytes(size, 0x4C));
    {
      ZuLibrary library(&io, nullptr);
      EXPECT_EQ(library.InitCheck(), 0);
      EXPECT_EQ(library.GetFirstClass(), nullptr);
      EXPECT_EQ(library.GetClass("Anything"), nullptr);
      EXPECT_EQ(Contents(io), EmptyLibraryBytes());
    }
    EXPECT_EQ(Contents(io), EmptyLibraryBytes());
  }
}

TEST(ZuLibraryOpen, DestructionCompletesANewLibrary)
{
  BMallocIO io;
  { ZuLibrary library(&io, nullptr); }
  EXPECT_EQ(Contents(io), EmptyLibraryBytes());
}

TEST(ZuLibraryOpen, StatusFollowsTheValidityOfTheFile)
{
  const Bytes valid = LibraryWith({"Shape"}, {"int"});

  Bytes trailingHeader = valid;
  AddChunk(trailingHeader, "JUNK", {});
  Bytes trailingBytes = valid;
  for (int i = 0; i < 7; i++)
    Add8(trailingBytes, 0xEE);
  Bytes trailingBadHeader = valid;  // a length below 8 is no chunk
  AddId(trailingBadHeader, "JUNK");
  Add32(trailingBadHeader, 7);
  Bytes wrongIdentifier = valid;
  wrongIdentifier[3] = 'z';
  Bytes longHeader = valid;
  longHeader[4] += 8;
  Bytes badHeaderLength = valid;
  badHeaderLength[4] = 7;
  badHeaderLength[5] = badHeaderLength[6] = badHeaderLength[7] = 0;

  Bytes withoutTable;  // LCLA and CLNM only
  {
    Bytes body;
    AddChunk(body, "LCLA", {});
    AddChunk(body, "CLNM", {});
    AddChunk(withoutTable, "ZuFL", body);
  }
  Bytes otherOrderAndExtra;  // readers take any order and pass over others
  {
    Bytes body;
    AddChunk(body, "LIST", {});
    AddChunk(body, "NOTE", {'h', 'i'});
    AddChunk(body, "CLNM", {});
    AddChunk(body, "LCLA", {});
    AddChunk(otherOrderAndExtra, "ZuFL", body);
  }

  const struct {
    const char* what;
    Bytes bytes;
    status_t status;
  } cases[] = {
    {"valid", valid, 0},
    {"fewer than 8 trailing bytes", trailingBytes, 0},
    {"trailing invalid header", trailingBadHeader, 0},
    {"trailing chunk", trailingHeader, -1},
    {"wrong identifier", wrongIdentifier, -1},
    {"header longer than the chunks", longHeader, -1},
    {"header length below 8", badHeaderLength, -1},
    {"no name table", withoutTable, -1},
    {"other order and an unknown chunk", otherOrderAndExtra, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BMallocIO io;
    SetContents(io, c.bytes);
    ZuLibrary library(&io, nullptr);
    EXPECT_EQ(library.InitCheck(), c.status);
    EXPECT_EQ(Contents(io), c.bytes) << "opening must not write";
  }
}

TEST(ZuLibraryOpen, StreamThatIsNoLibraryIsNotScannedIntoUntilEmpty)
{
  const std::string text = "These are somebody's notes, not a library file.";
  const Bytes notes(text.begin(), text.end());
  BMallocIO io;
  SetContents(io, notes);
  {
    ZuLibrary library(&io, nullptr);
    EXPECT_EQ(library.InitCheck(), -1);
    EXPECT_EQ(library.BeginParse(), -1);
    EXPECT_EQ(library.Parse("class A { };", 12), -1);
    EXPECT_EQ(library.Parse("/nonexistent", false, 0, false), -1);
    EXPECT_EQ(library.EndParse(), -1);
    EXPECT_EQ(library.GetFirstClass(), nullptr);
    EXPECT_EQ(library.GetClass("A"), nullptr);
  }
  EXPECT_EQ(Contents(io), notes);

  ZuLibrary library(&io, nullptr);
  EXPECT_TRUE(library.Empty());
  EXPECT_EQ(library.BeginParse(), 0);
  EXPECT_EQ(library.EndParse(), 0);
  EXPECT_EQ(Contents(io), EmptyLibraryBytes());
  EXPECT_EQ(library.InitCheck(), -1) << "the status is that of the opening";
}

TEST(ZuLibraryOpen, DamagedLibraryStillBeginsAScan)
{
  // The file begins as a library does: a scan may repair it.
  Bytes damaged = LibraryWith({"Shape"});
  AddChunk(damaged, "JUNK", {});
  BMallocIO io;
  SetContents(io, damaged);
  ZuLibrary library(&io, nullptr);
  EXPECT_EQ(library.InitCheck(), -1);
  EXPECT_EQ(library.BeginParse(), 0);
  EXPECT_EQ(library.EndParse(), 0);
  EXPECT_EQ(NameOf(library.GetClass("Shape")), "Shape");
}

TEST(ZuLibraryScan, BeginParseTwiceKeepsTheScanInProgress)
{
  const Bytes bytes = LibraryWith({"Shape", "Point"}, {"int"});
  MemoryLibrary m(bytes);
  EXPECT_EQ(m.lib->BeginParse(), 0);
  EXPECT_EQ(m.lib->BeginParse(), 0);
  // A query ends the scan; a scan that added nothing leaves the file as
  // it was.
  EXPECT_EQ(NameOf(m.lib->GetFirstClass()), "Shape");
  EXPECT_EQ(Contents(m.io), bytes);
}

TEST(ZuLibraryScan, EmptyDiscardsEveryClass)
{
  MemoryLibrary m(LibraryWith({"Shape", "Point"}));
  EXPECT_EQ(NameOf(m.lib->GetClass("Point")), "Point");
  EXPECT_TRUE(m.lib->Empty());
  EXPECT_EQ(m.lib->GetFirstClass(), nullptr);
  EXPECT_EQ(m.lib->GetClass("Point"), nullptr);
  EXPECT_EQ(Contents(m.io), EmptyLibraryBytes());
}

TEST(ZuLibraryScan, EmptyFailsWhenTheStreamCannotBeTruncated)
{
  // Reporting success would leave the classes in place.
  const Bytes bytes = LibraryWith({"Shape"});
  BMemoryIO io(static_cast<const void*>(bytes.data()), bytes.size());
  ZuLibrary library(&io, nullptr);
  EXPECT_FALSE(library.Empty());
  EXPECT_EQ(NameOf(library.GetClass("Shape")), "Shape");
}

TEST(ZuLibraryQuery, EnumerationFollowsFileOrder)
{
  MemoryLibrary m(LibraryWith({"Zeta", "Alpha", "Mid"}, {"int", "Beta"}));
  std::string order;
  for (ZuClass* c = m.lib->GetFirstClass(); c != nullptr; c = m.lib->GetNextClass()) {
    EXPECT_EQ(c->GetLibrary(), m.lib.get());
    order += NameOf(c) + " ";
  }
  EXPECT_EQ(order, "Zeta Alpha Mid ");
  EXPECT_EQ(m.lib->GetNextClass(), nullptr);
  // A new enumeration starts again at the first class.
  EXPECT_EQ(NameOf(m.lib->GetFirstClass()), "Zeta");
}

TEST(ZuLibraryQuery, EnumerationEndsWhenAScanBegins)
{
  // The file may change under the cursor once a scan has begun.
  MemoryLibrary m(LibraryWith({"Zeta", "Alpha"}));
  EXPECT_EQ(NameOf(m.lib->GetFirstClass()), "Zeta");
  EXPECT_EQ(m.lib->BeginParse(), 0);
  EXPECT_EQ(m.lib->GetNextClass(), nullptr);
  EXPECT_EQ(NameOf(m.lib->GetFirstClass()), "Zeta");
  EXPECT_EQ(NameOf(m.lib->GetNextClass()), "Alpha");
}

TEST(ZuLibraryQuery, GetClassFindsOnlyStoredClasses)
{
  MemoryLibrary m(LibraryWith({"Shape", "Point", "Abc", "Abcd"}, {"int", "Ab"}));
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
    {"Shape", "Shape"}, {"Point", "Point"}, {"Abc", "Abc"}, {"Abcd", "Abcd"},
    {"Ab", "(none)"},  // only a type name
    {"int", "(none)"}, {"shape", "(none)"}, {"Shapes", "(none)"}, {"", "(none)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NameOf(m.lib->GetClass(c.name)), c.found) << c.name;
  EXPECT_EQ(m.lib->GetClass(nullptr), nullptr);
}

TEST(ZuLibraryChain, LookupGoesAlongTheChainInOrder)
{
  MemoryLibrary first(LibraryWith({"First"}, {"Shared", "Last"}));
  MemoryLibrary second(LibraryWith({"Second"}));
  MemoryLibrary third(LibraryWith({"Shared", "Third"}));
  MemoryLibrary last(LibraryWith({"Shared", "Last"}));
  first.lib->AddLibrary(second.lib.get());
  first.lib->AddLibrary(third.lib.get());
  first.lib->AddLibrary(last.lib.get());

  EXPECT_EQ(LibraryOf(first.lib->GetClass("First")), first.lib.get());
  EXPECT_EQ(LibraryOf(first.lib->GetClass("Second")), second.lib.get());
  // A name that the first library knows only as a type is found further on.
  EXPECT_EQ(LibraryOf(first.lib->GetClass("Shared")), third.lib.get());
  EXPECT_EQ(LibraryOf(first.lib->GetClass("Last")), last.lib.get());
  EXPECT_EQ(first.lib->GetClass("Nowhere"), nullptr);
  // Libraries further on do not see the ones before them.
  EXPECT_EQ(LibraryOf(third.lib->GetClass("Shared")), third.lib.get());
  EXPECT_EQ(third.lib->GetClass("Second"), nullptr);
}

TEST(ZuLibraryChain, ALibraryThatCannotBeLoadedEndsTheLookup)
{
  Bytes noNames;
  {
    Bytes body;
    AddChunk(body, "LCLA", {});
    AddChunk(body, "LIST", {});
    AddChunk(noNames, "ZuFL", body);
  }
  MemoryLibrary first(LibraryWith({"First"}));
  MemoryLibrary broken(noNames);
  MemoryLibrary last(LibraryWith({"Last"}));
  first.lib->AddLibrary(broken.lib.get());
  first.lib->AddLibrary(last.lib.get());
  EXPECT_EQ(broken.lib->EndParse(), -1);
  EXPECT_EQ(NameOf(first.lib->GetClass("First")), "First");
  EXPECT_EQ(first.lib->GetClass("Last"), nullptr);
}

TEST(ZuLibraryChain, ChainNeverLoops)
{
  MemoryLibrary a(LibraryWith({"A"}));
  MemoryLibrary b(LibraryWith({"B"}));
  MemoryLibrary c(LibraryWith({"C"}));
  a.lib->AddLibrary(b.lib.get());
  b.lib->AddLibrary(c.lib.get());
  // Each of these would close a loop and is refused.
  c.lib->AddLibrary(a.lib.get());
  a.lib->AddLibrary(a.lib.get());
  a.lib->AddLibrary(c.lib.get());
  EXPECT_EQ(c.lib->GetClass("A"), nullptr);
  EXPECT_EQ(a.lib->GetClass("Nowhere"), nullptr);
  EXPECT_EQ(NameOf(a.lib->GetClass("C")), "C");

  // A loop made through the container (a system library added as a
  // project of itself) still ends every lookup.
  ZuContainer container;
  container.AddSystemLib(a.lib.get());
  container.AddProject(c.lib.get());
  container.AddProject(a.lib.get());
  EXPECT_EQ(a.lib->GetClass("Nowhere"), nullptr);
  EXPECT_EQ(container.GetClass("Nowhere", true, nullptr), nullptr);
  EXPECT_EQ(NameOf(container.GetClass("C", true, nullptr)), "C");
}

TEST(ZuLibraryLoad, DamagedNameTableIsNotUsed)
{
  // The table's entry for "Shape" points past the end of the name text.
  // The entries are checked as they are read: by the lookup whose search
  // meets it, or by an enumeration, which checks them all. From then on the
  // library answers nothing, whichever query found the damage.
  Bytes bytes = LibraryWith({"Shape", "Zebra"});
  const size_t table = bytes.size() - 16;  // the first entry of LIST
  bytes[table] = 0x40;
  {
    MemoryLibrary m(bytes);
    EXPECT_EQ(m.lib->InitCheck(), 0);
    EXPECT_EQ(m.lib->GetClass("Shape"), nullptr);
    EXPECT_EQ(m.lib->EndParse(), -1);
    EXPECT_EQ(m.lib->GetClass("Zebra"), nullptr);
    EXPECT_EQ(m.lib->GetFirstClass(), nullptr);
  }
  {
    MemoryLibrary m(bytes);
    EXPECT_EQ(m.lib->GetFirstClass(), nullptr);
    EXPECT_EQ(m.lib->EndParse(), -1);
    EXPECT_EQ(m.lib->GetClass("Zebra"), nullptr);
  }
  {
    // A lookup whose search never reads the damaged entry answers.
    MemoryLibrary m(bytes);
    EXPECT_EQ(NameOf(m.lib->GetClass("Zebra")), "Zebra");
    EXPECT_EQ(m.lib->GetClass("Shape"), nullptr);
    EXPECT_EQ(m.lib->GetClass("Zebra"), nullptr);
  }
  // A name text that does not end with a NUL is refused as it is loaded.
  Bytes unended = LibraryWith({"Shape"});
  const size_t lastName = unended.size() - 16 - 1;  // the NUL of "Shape"
  ASSERT_EQ(unended[lastName], 0);
  unended[lastName] = 'x';
  MemoryLibrary m(unended);
  EXPECT_EQ(m.lib->EndParse(), -1);
  EXPECT_EQ(m.lib->GetClass("Shape"), nullptr);
}

TEST(ZuLibraryLoad, TableEntryThatLeadsToNoClassFindsNothing)
{
  LibraryImage image;
  image.AddEmptyClass("Shape");
  Bytes bytes = image.Build();
  const size_t value = bytes.size() - 4;  // value of the one entry
  for (uint8_t wrong : {0x08, 0x40, 0xF0}) {
    SCOPED_TRACE(wrong);
    bytes[value] = wrong;
    MemoryLibrary m(bytes);
    EXPECT_EQ(m.lib->GetClass("Shape"), nullptr);
    EXPECT_EQ(NameOf(m.lib->GetFirstClass()), "Shape");
  }
}

class ZuLibraryFileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zulibXXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    fDir = pattern;
  }
  void TearDown() override
  {
    unlink(Path("lib").c_str());
    rmdir(fDir.c_str());
  }
  std::string Path(const char* name) const { return fDir + "/" + name; }

  Bytes ReadFile(const std::string& path)
  {
    BFile file(path.c_str(), B_READ_ONLY);
    off_t size = 0;
    file.GetSize(&size);
    Bytes bytes(static_cast<size_t>(size));
    if (size > 0)
      file.ReadAt(0, bytes.data(), bytes.size());
    return bytes;
  }

  std::string fDir;
};

TEST_F(ZuLibraryFileTest, NewLibraryInAnEmptyFile)
{
  {
    BFile file(Path("lib").c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK);
    ZuLibrary library(&file, nullptr);
    EXPECT_EQ(library.InitCheck(), 0);
  }
  EXPECT_EQ(ReadFile(Path("lib")), EmptyLibraryBytes());
}

TEST_F(ZuLibraryFileTest, QueriesOverAFile)
{
  const Bytes bytes = LibraryWith({"Window", "View"}, {"int"});
  {
    BFile file(Path("lib").c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.WriteAt(0, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  BFile file(Path("lib").c_str(), B_READ_ONLY);
  ZuLibrary library(&file, nullptr);
  EXPECT_EQ(library.InitCheck(), 0);
  EXPECT_EQ(NameOf(library.GetClass("View")), "View");
  EXPECT_EQ(NameOf(library.GetFirstClass()), "Window");
  EXPECT_EQ(NameOf(library.GetNextClass()), "View");
  EXPECT_EQ(library.GetNextClass(), nullptr);
}

// A library over a file opened read-only reads its first lookups, and the
// names of what they find, in small pieces; it maps the file once it is
// asked for more: lookups enough to pay for the mapping, or an
// enumeration. What it handed out before the mapping stays valid.
TEST_F(ZuLibraryFileTest, FirstLookupsReadTheFileWithoutMappingIt)
{
  std::string text;
  for (int i = 0; i < 300; i++)
    text += "class Old" + std::to_string(i) + " { public: Old" + std::to_string(i) +
            "* Get(int index, char* name); };\n";
  {
    BFile file(Path("lib").c_str(), B_READ_WRITE | B_CREATE_FILE);
    ZuLibrary library(&file, nullptr);
    ASSERT_EQ(library.Parse(text.data(), unsigned(text.size())), 0);
    ASSERT_EQ(library.EndParse(), 0);
  }
  {
    BFile file(Path("lib").c_str(), B_READ_ONLY);
    ZuLibrary library(&file, nullptr);
    std::unique_ptr<ZuClass> first(library.GetClass("Old150"));
    ASSERT_NE(first, nullptr);
    std::unique_ptr<ZuMethod> get(first->GetFirstMethod(ZU_ZONE_ALL));
    ASSERT_NE(get, nullptr);
    EXPECT_STREQ(get->GetName(), "Get");
    EXPECT_STREQ(get->GetReturnTypeName(), "Old150");
    std::unique_ptr<ZuVariable> index(get->GetFirstArgument());
    ASSERT_NE(index, nullptr);
    EXPECT_STREQ(index->GetTypeName(), "int");
    std::unique_ptr<ZuVariable> name(get->GetNextArgument());
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetTypeName(), "char");
    EXPECT_EQ(library.GetClass("Old"), nullptr);
    EXPECT_EQ(library.GetClass("Old1500"), nullptr);
    EXPECT_FALSE(IsMapped(Path("lib")));

    for (int i = 0; i < 300; i++) {
      std::string wanted = "Old" + std::to_string(i);
      ASSERT_EQ(NameOf(library.GetClass(wanted.c_str())), wanted);
    }
    EXPECT_TRUE(IsMapped(Path("lib")));
    EXPECT_STREQ(first->GetName(), "Old150");
    EXPECT_STREQ(index->GetTypeName(), "int");
    EXPECT_STREQ(get->GetReturnTypeName(), "Old150");
  }
  EXPECT_FALSE(IsMapped(Path("lib")));

  BFile file(Path("lib").c_str(), B_READ_ONLY);
  ZuLibrary library(&file, nullptr);
  EXPECT_EQ(NameOf(library.GetFirstClass()), "Old0");
  EXPECT_TRUE(IsMapped(Path("lib")));
}

// A library over a file opened read-only reads it in pieces, then from a
// mapping. When this process empties and scans the same file in place, the
// mapped pages behind the new, shorter end would be gone, and the pieces
// read next would come from another file; each reader keeps the file as it
// was when it opened it instead, views and lookups alike, whether it had
// mapped it or not.
TEST_F(ZuLibraryFileTest, MappedFileScannedInPlaceKeepsItsReaders)
{
  std::string text;
  for (int i = 0; i < 300; i++)
    text += "class Old" + std::to_string(i) + " { public: int Get(int index, char* name); };\n";
  {
    BFile file(Path("lib").c_str(), B_READ_WRITE | B_CREATE_FILE);
    ZuLibrary library(&file, nullptr);
    ASSERT_EQ(library.Parse(text.data(), unsigned(text.size())), 0);
    ASSERT_EQ(library.EndParse(), 0);
  }
  BFile probing(Path("lib").c_str(), B_READ_ONLY);
  ZuLibrary prober(&probing, nullptr);
  BFile mapping(Path("lib").c_str(), B_READ_ONLY);
  ZuLibrary mapper(&mapping, nullptr);
  delete mapper.GetFirstClass();
  ASSERT_TRUE(IsMapped(Path("lib")));
  // The last record lies pages behind the end of the file scanned below.
  std::unique_ptr<ZuClass> last(prober.GetClass("Old299"));
  ASSERT_NE(last, nullptr);

  for (bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "emptied, then scanned" : "scanned over");
    BFile writing(Path("lib").c_str(), B_READ_WRITE);
    ZuLibrary writer(&writing, nullptr);
    if (empty) {
      ASSERT_TRUE(writer.Empty());
    }
    const char fresh[] = "class Old299 { };";
    ASSERT_EQ(writer.Parse(fresh, sizeof fresh - 1), 0);
    ASSERT_EQ(writer.EndParse(), 0);
  }
  struct stat st;
  ASSERT_EQ(stat(Path("lib").c_str(), &st), 0);
  ASSERT_LT(st.st_size, 4096);

  for (ZuLibrary* reader : {&prober, &mapper}) {
    SCOPED_TRACE(reader == &prober ? "probing reader" : "mapped reader");
    EXPECT_EQ(NameOf(reader->GetClass("Old150")), "Old150");
    std::unique_ptr<ZuClass> again(reader->GetClass("Old299"));
    ASSERT_NE(again, nullptr);
    std::unique_ptr<ZuMethod> get(again->GetFirstMethod(ZU_ZONE_ALL));
    ASSERT_NE(get, nullptr);
    EXPECT_STREQ(get->GetReturnTypeName(), "int");
  }
  std::unique_ptr<ZuMethod> get(last->GetFirstMethod(ZU_ZONE_ALL));
  ASSERT_NE(get, nullptr);
  EXPECT_STREQ(get->GetName(), "Get");
  std::unique_ptr<ZuVariable> argument(get->GetFirstArgument());
  ASSERT_NE(argument, nullptr);
  EXPECT_STREQ(argument->GetName(), "index");

  // Opened again, the file is the new library.
  BFile again(Path("lib").c_str(), B_READ_ONLY);
  ZuLibrary library(&again, nullptr);
  EXPECT_EQ(library.GetClass("Old150"), nullptr);
  std::unique_ptr<ZuClass> fresh(library.GetClass("Old299"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetFirstMethod(ZU_ZONE_ALL), nullptr);
}

}  // namespace
