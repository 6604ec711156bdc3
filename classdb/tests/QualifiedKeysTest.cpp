// Records keyed by qualified name under the extended rules: every class
// definition is reachable by its qualified name, and its plain name finds
// the preferred class of that name.
#include "ZuClass.h"
#include "ZuClassExtension.h"
#include "ZuClassModel.h"
#include "ZuLibrary.h"
#include "ZuLittleEndian.h"
#include "ZuNamesakes.h"
#include "ZuParser.h"

#include <DataIO.h>

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Definition {
  const char* qualified;
  const char* plain;
  uint16 kind;
};

// The smallest record the store takes: an INFO header (the store fills its
// name fields), empty methods, members and strings, and the extension.
std::string Record(const ZuClassModel& model, const std::string& header = "")
{
  const unsigned char bytes[] = {
    0x53, 0x41, 0x4C, 0x43, 0x40, 0x00, 0x00, 0x00,  // CLAS
    0x4F, 0x46, 0x4E, 0x49, 0x1C, 0x00, 0x00, 0x00,  // INFO
    0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
    0x53, 0x54, 0x45, 0x4D, 0x08, 0x00, 0x00, 0x00,  // METS
    0x53, 0x52, 0x56, 0x4D, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // MVRS
    0x53, 0x52, 0x54, 0x53, 0x08, 0x00, 0x00, 0x00,  // STRS
  };
  std::string record(reinterpret_cast<const char*>(bytes), sizeof bytes);
  if (!header.empty()) {
    // The header path, the only string, at offset 0 of STRS.
    record.append(header).push_back('\0');
    zu_le::Encode32(&record[28], 0);
    zu_le::Encode32(&record[60], static_cast<uint32>(8 + header.size() + 1));
    zu_le::Encode32(&record[4], static_cast<uint32>(record.size()));
  }
  zu_ext::AppendClassExtension(model, record);
  return record;
}

ZuClassModel Model(const Definition& d, uint32 line)
{
  ZuClassModel model;
  model.name = d.plain;
  model.qualifiedName = d.qualified;
  model.kind = d.kind;
  model.line = line;
  return model;
}

// Stores the definitions in order; a new parser (a new scan) begins at
// each index in scanBreaks. Parsers of the extended rules complete the file
// with its namesake index.
void Store(BMallocIO& stream, const std::vector<Definition>& definitions,
  const std::vector<size_t>& scanBreaks = {}, bool extended = false)
{
  std::unique_ptr<ZuParser> parser(new ZuParser(&stream));
  parser->SetExtendedRecognizer(extended);
  for (size_t i = 0; i < definitions.size(); ++i) {
    for (size_t at : scanBreaks) {
      if (at == i) {
        parser.reset();  // completes the file
        parser.reset(new ZuParser(&stream));
        parser->SetExtendedRecognizer(extended);
      }
    }
    ASSERT_EQ(parser->InitCheck(), B_OK);
    ZuClassModel model = Model(definitions[i], static_cast<uint32>(i + 1));
    std::string record = Record(model);
    ASSERT_EQ(parser->StoreClass(model, record), B_OK) << definitions[i].qualified;
  }
}

// The real names of the namesakes of plain, in the order they come.
std::vector<std::string> Namesakes(ZuLibrary& library, const char* plain)
{
  std::vector<std::string> names;
  unsigned int cursor = 0;
  for (std::unique_ptr<ZuClass> cls(library.GetNextNamesake(plain, &cursor)); cls;
       cls.reset(library.GetNextNamesake(plain, &cursor)))
    names.push_back(cls->GetRealName() != nullptr ? cls->GetRealName() : "(no real name)");
  return names;
}

std::string Found(ZuLibrary& library, const char* name)
{
  std::unique_ptr<ZuClass> cls(library.GetClass(name));
  if (!cls)
    return "(none)";
  return cls->GetRealName() != nullptr ? cls->GetRealName() : "(no real name)";
}

const uint16 kNested = ZU_CLASSKIND_NESTED;
const uint16 kTemplate = ZU_CLASSKIND_TEMPLATE;
const uint16 kSpecial = ZU_CLASSKIND_SPECIALIZATION;

struct Case {
  const char* what;
  std::vector<Definition> definitions;
  const char* plain;
  const char* preferred;
};

const Case kCases[] = {
  {"namespace scope over nested, nested first",
   {{"testing::internal::Suite::TestInfo", "TestInfo", kNested}, {"testing::TestInfo", "TestInfo", 0},
    {"testing::TestInfoList", "TestInfoList", 0}, {"testing::internal::MyTestInfo", "MyTestInfo", 0}},
   "TestInfo", "testing::TestInfo"},
  {"namespace scope over nested, nested last",
   {{"testing::TestInfo", "TestInfo", 0}, {"testing::internal::Suite::TestInfo", "TestInfo", kNested}},
   "TestInfo", "testing::TestInfo"},
  {"primary template over specialisations",
   {{"llvm::DenseMapInfo<T*>", "DenseMapInfo", kSpecial},
    {"llvm::DenseMapInfo<char>", "DenseMapInfo", kSpecial},
    {"llvm::DenseMapInfo", "DenseMapInfo", kTemplate}},
   "DenseMapInfo", "llvm::DenseMapInfo"},
  {"nested specialisation below a nested primary",
   {{"a::Outer::Box<int>", "Box", kNested | kSpecial}, {"a::Outer::Box", "Box", kNested | kTemplate}},
   "Box", "a::Outer::Box"},
  {"two namespaces: the first stored stays",
   {{"alpha::Node", "Node", 0}, {"beta::Node", "Node", 0}}, "Node", "alpha::Node"},
  {"a class at file scope takes its name from a namespace's",
   {{"ns::Point", "Point", 0}, {"Point", "Point", 0}}, "Point", "Point"},
};

TEST(QualifiedKeys, EveryClassByQualifiedNameAndThePreferredByPlainName)
{
  for (const Case& c : kCases) {
    // Stored in one scan, and in one scan per class (the store then reads
    // the holder of a plain name back from the file); by parsers of the
    // plain rules, which write no namesake index, and of the extended
    // rules, which do: the namesakes are the same, in the same order.
    for (bool scanEach : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (scanEach ? ", one scan each" : ", one scan"));
      std::vector<size_t> breaks;
      for (size_t i = 1; scanEach && i < c.definitions.size(); ++i)
        breaks.push_back(i);
      std::vector<std::string> namesakesByPass;
      for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "with the index" : "without the index");
        BMallocIO stream;
        Store(stream, c.definitions, breaks, extended);
        ZuLibrary library(&stream, nullptr);
        ASSERT_EQ(library.InitCheck(), B_OK);
        std::string index;
        EXPECT_EQ(library.GetExtraChunk(ZU_CHUNK_QUALIFIED, &index), extended ? B_OK : B_ENTRY_NOT_FOUND);
        EXPECT_EQ(Found(library, c.plain), c.preferred);
        for (const Definition& d : c.definitions)
          EXPECT_EQ(Found(library, d.qualified), d.qualified);
        // The namesakes of the plain name are the definitions of that plain
        // name, whatever their keys, and no class whose name only holds it.
        std::multiset<std::string> expected;
        for (const Definition& d : c.definitions)
          if (strcmp(d.plain, c.plain) == 0)
            expected.insert(d.qualified);
        std::vector<std::string> namesakes = Namesakes(library, c.plain);
        EXPECT_EQ(std::multiset<std::string>(namesakes.begin(), namesakes.end()), expected);
        if (extended)
          EXPECT_EQ(namesakes, namesakesByPass);
        else
          namesakesByPass = namesakes;
        // A plain name held by no class, and one held by one class only.
        EXPECT_TRUE(Namesakes(library, "Absent").empty());
        for (const Definition& d : c.definitions) {
          if (std::count_if(c.definitions.begin(), c.definitions.end(),
                            [&](const Definition& o) { return strcmp(o.plain, d.plain) == 0; }) == 1) {
            EXPECT_EQ(Namesakes(library, d.plain), std::vector<std::string>{d.qualified});
          }
        }
        // One record per definition.
        size_t count = 0;
        for (std::unique_ptr<ZuClass> cls(library.GetFirstClass()); cls; cls.reset(library.GetNextClass()))
          ++count;
        EXPECT_EQ(count, c.definitions.size());
      }
    }
  }
}

TEST(QualifiedKeys, StoringAClassAgainReplacesItsRecord)
{
  BMallocIO stream;
  Store(stream, {{"a::Foo", "Foo", 0}, {"b::Foo", "Foo", 0}, {"b::Foo", "Foo", 0},
                 {"a::Foo", "Foo", 0}}, {2});
  ZuLibrary library(&stream, nullptr);
  size_t count = 0;
  for (std::unique_ptr<ZuClass> cls(library.GetFirstClass()); cls; cls.reset(library.GetNextClass()))
    ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Found(library, "Foo"), "a::Foo");
  std::unique_ptr<ZuClass> b(library.GetClass("b::Foo"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetLine(), 3u);  // the later definition
  EXPECT_STREQ(b->GetName(), "Foo");
}

TEST(QualifiedKeys, NamesThatAreNoStoredClassFindNothing)
{
  BMallocIO stream;
  Store(stream, {{"a::Foo", "Foo", 0}, {"a::Outer::Foo", "Foo", kNested}});
  ZuLibrary library(&stream, nullptr);
  for (const char* name : {"b::Foo", "Foo<int>", "a::Foo<int>", "::Foo", "a::", "Outer::Foo", ""})
    EXPECT_EQ(Found(library, name), "(none)") << name;
}

}  // namespace

namespace {

TEST(QualifiedKeys, TheStoredKeyOfAClass)
{
  BMallocIO stream;
  Store(stream, {{"ns::Point", "Point", 0}, {"ns::Outer::Point", "Point", kNested}});
  ZuParser parser(&stream);
  ASSERT_EQ(parser.InitCheck(), B_OK);
  struct Case {
    Definition definition;
    const char* key;
  };
  for (const Case& c : {Case{{"ns::Point", "Point", 0}, "Point"},
         Case{{"ns::Outer::Point", "Point", kNested}, "ns::Outer::Point"},
         Case{{"Point", "Point", 0}, ""},  // the holder of "Point" is another class
         Case{{"other::Point", "Point", 0}, ""}}) {
    EXPECT_EQ(parser.StoredKeyOf(Model(c.definition, 1)), c.key) << c.definition.qualified;
  }
}

}  // namespace

namespace {

// A name with a NUL in it is stored up to the NUL; storing it again finds
// the record under that name instead of making a second one.
TEST(QualifiedKeys, ANameWithANulIsKeyedAsTheTextKeepsIt)
{
  BMallocIO stream;
  {
    ZuParser parser(&stream);
    for (int i = 0; i < 2; ++i) {
      ZuClassModel model;
      model.name = std::string("Box\0x", 5);
      model.qualifiedName = std::string("Box<int\0>", 9);
      model.kind = ZU_CLASSKIND_SPECIALIZATION;
      std::string record = Record(model);
      ASSERT_EQ(parser.StoreClass(model, record), B_OK);
      EXPECT_EQ(parser.StoredKeyOf(model), "Box");
    }
  }
  ZuLibrary library(&stream, nullptr);
  size_t count = 0;
  for (std::unique_ptr<ZuClass> cls(library.GetFirstClass()); cls; cls.reset(library.GetNextClass()))
    ++count;
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Found(library, "Box<int"), "Box<int");
  EXPECT_EQ(Found(library, "Box"), "Box<int");
}

}  // namespace

namespace {

// When the header of the class that holds a plain name goes, the best of
// the classes left with that plain name takes it.
TEST(QualifiedKeys, APlainNameGoesToTheBestClassLeftWhenItsHolderIsRemoved)
{
  const Definition nested{"testing::internal::Suite::TestInfo", "TestInfo", kNested};
  const Definition special{"testing::TestInfo<int>", "TestInfo", kSpecial};
  const Definition primary{"testing::TestInfo", "TestInfo", 0};
  BMallocIO stream;
  {
    ZuParser parser(&stream);
    const std::pair<Definition, const char*> stored[] = {
      {nested, "/h/param.h"}, {special, "/h/special.h"}, {primary, "/h/gtest.h"}};
    for (const auto& [definition, header] : stored) {
      ZuClassModel model = Model(definition, 1);
      std::string record = Record(model, header);
      ASSERT_EQ(parser.StoreClass(model, record), B_OK);
    }
  }
  for (const char* header : {"/h/gtest.h", "/h/special.h"}) {
    SCOPED_TRACE(header);
    {
      ZuParser parser(&stream);
      uint32 removed = 0;
      ASSERT_EQ(parser.RemoveClassesOfHeaders({header}, &removed), B_OK);
      EXPECT_EQ(removed, 1u);
    }
    ZuLibrary library(&stream, nullptr);
    ASSERT_EQ(library.InitCheck(), B_OK);
    EXPECT_EQ(Found(library, "TestInfo"),
              std::string(header) == "/h/gtest.h" ? special.qualified : nested.qualified);
    EXPECT_EQ(Found(library, nested.qualified), nested.qualified);
  }
}

}  // namespace

namespace {

// A namesake index laid out by hand: the version, the table it was written
// for, the position of each plain name's record, then the records.
struct Listed {
  std::string plain;
  std::vector<uint32> entries;
};

std::string IndexData(uint32 tableCount, uint32 textLength, const std::vector<Listed>& names,
  uint32 version = 1)
{
  std::string data;
  zu_le::Append32(data, version);
  zu_le::Append32(data, static_cast<uint32>(names.size()));
  zu_le::Append32(data, tableCount);
  zu_le::Append32(data, textLength);
  std::string records;
  for (const Listed& name : names) {
    zu_le::Append32(data, static_cast<uint32>(16 + 4 * names.size() + records.size()));
    zu_le::Append32(records, static_cast<uint32>(name.entries.size()));
    zu_le::Append32(records, static_cast<uint32>(name.plain.size()));
    records += name.plain;
    for (uint32 entry : name.entries)
      zu_le::Append32(records, entry);
  }
  return data + records;
}

// The library of the first case holds seven table entries in name order:
// MyTestInfo, TestInfo (testing::TestInfo), TestInfoList, the real names
// testing::TestInfo, testing::TestInfoList and testing::internal::MyTestInfo
// (no class keyed by them), and testing::internal::Suite::TestInfo; its name
// text is those seven names with their NULs, 138 bytes. TestInfo is the one
// plain name a qualified key holds: entries 1 and 6.
const std::vector<std::string> kBothTestInfos = {"testing::TestInfo",
                                                 "testing::internal::Suite::TestInfo"};

TEST(QualifiedKeys, TheNamesakeIndexAsWrittenAndAsRead)
{
  const std::string written = IndexData(7, 138, {{"TestInfo", {1, 6}}});
  BMallocIO stream;
  Store(stream, kCases[0].definitions, {}, true);
  {
    ZuLibrary library(&stream, nullptr);
    std::string data;
    ASSERT_EQ(library.GetExtraChunk(ZU_CHUNK_QUALIFIED, &data), B_OK);
    EXPECT_EQ(data, written);
  }
  std::string pastTheEnd = IndexData(7, 138, {});
  zu_le::Encode32(&pastTheEnd[4], 1);
  zu_le::Append32(pastTheEnd, 0xFF);
  std::string tooManyEntries = written;
  zu_le::Encode32(&tooManyEntries[20], 0x10000000);
  const std::vector<std::string> nestedOnly = {"testing::internal::Suite::TestInfo"};
  const std::vector<std::string> plainKeyOnly = {"testing::TestInfo"};
  const struct {
    const char* what;
    std::string data;
    std::vector<std::string> namesakes;
  } cases[] = {
    {"as written", written, kBothTestInfos},
    // Whatever entries the index lists are the ones read: it is not
    // checked against a pass over the table.
    {"lists the nested class only", IndexData(7, 138, {{"TestInfo", {6}}}), nestedOnly},
    {"lists another plain name only", IndexData(7, 138, {{"Other", {6}}}), plainKeyOnly},
    {"lists entries of other names and past the table",
     IndexData(7, 138, {{"TestInfo", {0, 1, 2, 3, 99}}}), plainKeyOnly},
    {"lists no plain name", IndexData(7, 138, {}), plainKeyOnly},
    // An index written for another table, or damaged, is done without.
    {"for a table of more entries", IndexData(8, 138, {{"TestInfo", {6}}}), kBothTestInfos},
    {"for a longer name text", IndexData(7, 139, {{"TestInfo", {6}}}), kBothTestInfos},
    {"of another version", IndexData(7, 138, {{"TestInfo", {6}}}, 2), kBothTestInfos},
    {"cut inside its header", written.substr(0, 15), kBothTestInfos},
    {"cut inside its positions", written.substr(0, 19), kBothTestInfos},
    {"cut inside the record's name", written.substr(0, 30), kBothTestInfos},
    {"cut inside the record's entries", written.substr(0, written.size() - 1), kBothTestInfos},
    {"a position past the end", pastTheEnd, kBothTestInfos},
    {"more entries than it holds", tooManyEntries, kBothTestInfos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BMallocIO copy;
    copy.WriteAt(0, stream.Buffer(), stream.BufferLength());
    {
      // A library of the plain rules keeps the chunk it is given.
      ZuLibrary library(&copy, nullptr);
      ASSERT_EQ(library.SetExtraChunk(ZU_CHUNK_QUALIFIED, c.data.data(), c.data.size()), B_OK);
      ASSERT_EQ(library.EndParse(), B_OK);
    }
    ZuLibrary library(&copy, nullptr);
    EXPECT_EQ(Namesakes(library, "TestInfo"), c.namesakes);
    EXPECT_EQ(Namesakes(library, "MyTestInfo"), std::vector<std::string>{"testing::internal::MyTestInfo"});
  }
}

// The plain name that the namesake index files a table key under: the
// last part outside brackets, without template arguments; none for a key
// that is no qualified name.
TEST(QualifiedKeys, PlainNameOfAKey)
{
  struct Case {
    const char* key;
    const char* plain;
  };
  const Case cases[] = {
    {"Plain", ""},
    {"", ""},
    {"f(a::b)", ""},
    {"a:b", ""},
    {"ns::Name", "Name"},
    {"a::b::Name", "Name"},
    {"Name<int>", "Name"},
    {"Name<a::b>", "Name"},
    {"ns::Name<T*, std::pair<A, B>>", "Name"},
    {"Outer<int>::Inner", "Inner"},
    {"::Global", "Global"},
    {"ns::Name<", "Name"},
    {"x[a::b]", ""},
    {"f[2]<T>", "f[2]"},
    {"a)::b", "b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(zu_names::PlainNameOf(c.key)), c.plain) << c.key;
}

}  // namespace
