// The class extension sub-chunk: its bytes, the views' queries on it, the
// plain queries beside it, and damaged extensions.
#include "ZuClass.h"
#include "ZuClassExtension.h"
#include "ZuLibrary.h"
#include "ZuLibraryTestFiles.h"
#include "ZuMethod.h"
#include "ZuVariable.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using namespace zu_test;

// template <typename T> struct ui::Canvas {            line 12
//   enum class Mode { ... };                            line 13, public
//   virtual void Draw(const Pen& pen, int) const = 0;   line 14
//   static Canvas& Current();                           line 15
//   static int fCount;                                  line 20
//   unsigned fFlags : 3;                                line 21
// };
ZuClassModel CanvasModel()
{
  ZuClassModel model;
  model.name = "Canvas";
  model.qualifiedName = "ui::Canvas";
  model.templateParameters = "typename T";
  model.kind = ZU_CLASSKIND_STRUCT | ZU_CLASSKIND_TEMPLATE;
  model.line = 12;
  ZuMethodModel draw;
  draw.name = model.AddText("Draw");
  draw.line = 14;
  draw.qualifiers = ZU_METHOD_CONST | ZU_METHOD_PURE;
  ZuMethodModel current;
  current.name = model.AddText("Current");
  current.line = 15;
  current.qualifiers = ZU_METHOD_STATIC;
  current.returnReference = ZU_REF_LVALUE;
  model.AddMethod(draw, 2)[0].reference = ZU_REF_LVALUE;
  model.AddMethod(current, 0);
  ZuMemberModel count;
  count.line = 20;
  count.qualifiers = ZU_MEMBER_STATIC;
  ZuMemberModel flags;
  flags.line = 21;
  flags.qualifiers = ZU_MEMBER_BITFIELD;
  flags.bitWidth = 3;
  model.members = {count, flags};
  ZuNestedTypeModel mode;
  mode.name = model.AddText("Mode");
  mode.kind = ZU_NESTED_ENUM_CLASS;
  mode.zone = ZU_ZONE_PUBLIC;
  mode.line = 13;
  model.nestedTypes = {mode};
  return model;
}

// The extension of CanvasModel, byte by byte.
Bytes CanvasExtension()
{
  return {
    0x43, 0x58, 0x75, 0x5A, 0x5E, 0x00, 0x00, 0x00,  // ZuXC, length 94
    0x0C, 0x00, 0x00, 0x00,                          // class line 12
    0x00, 0x00, 0x00, 0x00,                          // template parameters at 0
    0x02, 0x00, 0x00, 0x00,                          // 2 method entries
    0x02, 0x00, 0x00, 0x00,                          // 2 argument entries
    0x02, 0x00, 0x00, 0x00,                          // 2 member entries
    0x01, 0x00, 0x00, 0x00,                          // 1 nested type
    0x0E, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x02,  // Draw: line 14, const|pure, 2 arguments
    0x0F, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00,  // Current: line 15, static, returns &
    0x01, 0x00,                                      // pen is &, the int is not
    0x14, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // fCount: line 20, static
    0x15, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x03,  // fFlags: line 21, bit-field of 3
    0x0B, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00,  // Mode at 11, enum class, public
    0x0D, 0x00, 0x00, 0x00,                          //   line 13
    't', 'y', 'p', 'e', 'n', 'a', 'm', 'e', ' ', 'T', 0x00,
    'M', 'o', 'd', 'e', 0x00,
  };
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(ClassExtension, EncodesEveryFieldInItsPlace)
{
  std::string chunk;
  zu_ext::AppendClassExtension(CanvasModel(), chunk);
  EXPECT_EQ(ToBytes(chunk), CanvasExtension());

  // Appended to a class chunk, it is counted in the class chunk's length.
  std::string record("\x53\x41\x4C\x43\x08\x00\x00\x00", 8);
  zu_ext::AppendClassExtension(ZuClassModel(), record);
  EXPECT_EQ(ToBytes(record), (Bytes{
    0x53, 0x41, 0x4C, 0x43, 0x28, 0x00, 0x00, 0x00,  // CLAS, now 40
    0x43, 0x58, 0x75, 0x5A, 0x20, 0x00, 0x00, 0x00,  // ZuXC, 32: the header alone
    0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // no line, no template parameters
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  }));
}

TEST(ClassExtension, CountsFollowThePlainRecordLimits)
{
  // A method keeps 255 arguments and a class 65535 members, as in the
  // plain record, so that entries and records still correspond.
  ZuClassModel model;
  model.AddMethod(ZuMethodModel(), 300)[254].reference = ZU_REF_RVALUE;
  model.members.resize(70000);
  std::string chunk;
  zu_ext::AppendClassExtension(model, chunk);
  zu_ext::ClassExtension decoded;
  ASSERT_TRUE(decoded.Decode(chunk.data() + 8, chunk.size() - 8));
  EXPECT_EQ(decoded.Method(0)->argumentCount, 255);
  EXPECT_EQ(decoded.CountArguments(), 255u);
  EXPECT_EQ(decoded.CountMembers(), 65535u);
  uint8 reference = 0;
  EXPECT_TRUE(decoded.ArgumentReference(0, 254, &reference));
  EXPECT_EQ(reference, ZU_REF_RVALUE);
  EXPECT_FALSE(decoded.ArgumentReference(0, 255, &reference));
}

// The extension's text holds each string once, however many nested types
// share it: few, or more than a short list is searched for.
TEST(ClassExtension, EachStringIsStoredOnce)
{
  for (size_t count : {1u, 3u, 16u, 17u, 40u, 300u}) {
    SCOPED_TRACE(count);
    ZuClassModel model;
    model.templateParameters = "N0";
    // The text expected: each string once, in the order first met.
    std::set<std::string> seen{"N0"};
    std::string text("N0\0", 3);
    for (size_t k = 0; k < count; ++k) {
      // Names N0, N1, ... with every third one a name met before.
      ZuNestedTypeModel nested;
      const std::string name = "N" + std::to_string(k % 3 == 2 ? k / 2 : k);
      nested.name = model.AddText(name);
      if (seen.insert(name).second) {
        text += name;
        text.push_back('\0');
      }
      model.nestedTypes.push_back(nested);
    }
    std::string chunk;
    zu_ext::AppendClassExtension(model, chunk);
    const size_t entries = zu_ext::kHeaderSize + zu_ext::kNestedEntrySize * count;
    ASSERT_EQ(chunk.size(), ZU_CHUNK_HEADER_SIZE + entries + text.size());
    EXPECT_EQ(chunk.substr(ZU_CHUNK_HEADER_SIZE + entries), text);
    zu_ext::ClassExtension decoded;
    ASSERT_TRUE(decoded.Decode(chunk.data() + ZU_CHUNK_HEADER_SIZE, chunk.size() - ZU_CHUNK_HEADER_SIZE));
    ASSERT_EQ(decoded.CountNested(), count);
    for (size_t k = 0; k < count; ++k) {
      ASSERT_NE(decoded.Nested(k)->name, nullptr);
      EXPECT_EQ(std::string(decoded.Nested(k)->name), model.Text(model.nestedTypes[k].name));
    }
    EXPECT_EQ(decoded.Nested(0)->name, decoded.TemplateParameters());
  }
}

// Damaged extensions: counts cut to what the data hold, offsets outside
// the text absent, nothing read outside.
TEST(ClassExtension, DamagedDataAreCutNotOverread)
{
  Bytes good = CanvasExtension();
  Bytes data(good.begin() + 8, good.end());
  struct Case {
    const char* what;
    size_t keep;        // bytes of the data kept
    size_t poke;        // offset changed, or SIZE_MAX
    uint8_t value;
    bool decodes;
    size_t methods, arguments, members, nested;
    bool hasTemplateParameters;
  };
  const size_t kNone = SIZE_MAX;
  const Case cases[] = {
    {"whole", data.size(), kNone, 0, true, 2, 2, 2, 1, true},
    {"header cut", 23, kNone, 0, false, 0, 0, 0, 0, false},
    {"header alone", 24, kNone, 0, true, 0, 0, 0, 0, false},
    {"inside the members", 24 + 16 + 2 + 12, kNone, 0, true, 2, 2, 1, 0, false},
    {"text without its NUL", data.size() - 1, kNone, 0, true, 2, 2, 2, 1, true},
    {"method count huge", data.size(), 11, 0x7F, true, 7, 0, 0, 0, false},
    {"template parameters outside", data.size(), 4, 0x50, true, 2, 2, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes(data.begin(), data.begin() + c.keep);
    if (c.poke != kNone)
      bytes[c.poke] = c.value;
    zu_ext::ClassExtension decoded;
    EXPECT_EQ(decoded.Decode(bytes.data(), bytes.size()), c.decodes);
    EXPECT_EQ(decoded.CountMethods(), c.methods);
    EXPECT_EQ(decoded.CountArguments(), c.arguments);
    EXPECT_EQ(decoded.CountMembers(), c.members);
    EXPECT_EQ(decoded.CountNested(), c.nested);
    EXPECT_EQ(decoded.TemplateParameters() != nullptr, c.hasTemplateParameters);
    if (c.keep == data.size() - 1) {
      // The last string lost its NUL: it is absent, not shorter.
      EXPECT_EQ(decoded.Nested(0)->name, nullptr);
    }
  }
}

// One class Canvas : Surface, its two methods and two members as the plain
// record holds them, in a library file; variants add the extension, the
// reserved INFO fields and a sub-chunk no reader knows.
enum Variant { kPlain, kExtended, kUnknownChunks };

Bytes CanvasLibrary(Variant variant)
{
  LibraryImage lib;
  ClassImage canvas;
  uint32_t voidType = lib.Name("void");
  uint32_t pen = lib.Name("Pen");
  uint32_t intType = lib.Name("int");
  uint32_t canvasName = lib.Name("Canvas");
  uint32_t draw = canvas.Str("Draw");
  uint32_t penName = canvas.Str("pen");
  uint32_t unnamed = canvas.Str("");
  uint32_t current = canvas.Str("Current");
  uint32_t countName = canvas.Str("fCount");
  uint32_t flagsName = canvas.Str("fFlags");
  uint32_t header = canvas.Str("/src/Canvas.h");
  canvas.Info(canvasName, {lib.Name("Surface")}, {}, header, 77);
  canvas.Method(draw, voidType, 0, ZU_FLAG_VIRTUAL, ZU_ZONE_PUBLIC,
    {{pen, penName, kNone, 0, ZU_FLAG_CONST}, {intType, unnamed, kNone, 0, 0}});
  canvas.Method(current, canvasName, 0, 0, ZU_ZONE_PUBLIC);
  canvas.Member(intType, countName, 0, 0, ZU_ZONE_PRIVATE);
  canvas.Member(lib.Name("unsigned"), flagsName, 0, 0, ZU_ZONE_PROTECTED);
  if (variant == kExtended) {
    canvas.InfoReserved(lib.Name("ui::Canvas"), ZU_CLASSKIND_STRUCT | ZU_CLASSKIND_TEMPLATE);
    canvas.afterStrings = CanvasExtension();
  } else if (variant == kUnknownChunks) {
    AddChunk(canvas.afterInfo, "XYZW", {1, 2, 3, 4, 5});
    AddChunk(canvas.afterStrings, "ZuQQ", {});
  }
  lib.AddClass("Canvas", canvas.Chunk());
  lib.AddEmptyClass("Surface");
  return lib.Build();
}

std::string S(const char* text) { return text != nullptr ? text : "(null)"; }

// Every plain field of a class, as text.
std::string PlainFields(ZuClass* cls)
{
  std::string out = S(cls->GetName()) + " header=" + S(cls->GetHeaderFile());
  for (unsigned i = 0; i < cls->CountFathers(); ++i)
    out += " base=" + S(cls->GetFatherName(i));
  std::unique_ptr<ZuClass> father(cls->GetFirstFather());
  out += " resolved=" + S(father ? father->GetName() : nullptr);
  for (std::unique_ptr<ZuMethod> m(cls->GetFirstMethod(ZU_ZONE_ALL)); m;
       m.reset(cls->GetNextMethod())) {
    out += "\n" + std::to_string(m->GetZone()) + " " + S(m->GetReturnTypeName()) +
           std::to_string(m->GetReturnPointerLevel()) + (m->IsReturnTypeConst() ? "c" : "") +
           (m->IsVirtual() ? "v" : "") + " " + S(m->GetName()) + "(";
    for (std::unique_ptr<ZuVariable> a(m->GetFirstArgument()); a; a.reset(m->GetNextArgument()))
      out += S(a->GetTypeName()) + std::to_string(a->GetPointerLevel()) +
             (a->IsConst() ? "c " : " ") + S(a->GetName()) + "=" + S(a->GetDefaultValue()) + ",";
    out += ")";
  }
  for (std::unique_ptr<ZuVariable> v(cls->GetFirstMember(ZU_ZONE_ALL)); v;
       v.reset(cls->GetNextMember()))
    out += "\n" + std::to_string(v->GetZone()) + " " + S(v->GetTypeName()) +
           std::to_string(v->GetPointerLevel()) + (v->IsConst() ? "c " : " ") + S(v->GetName());
  return out;
}

class ExtensionLibrary : public ::testing::Test {
protected:
  std::unique_ptr<ZuClass> Open(Variant variant)
  {
    SetContents(fStream, CanvasLibrary(variant));
    fLibrary.reset(new ZuLibrary(&fStream, nullptr));
    EXPECT_EQ(fLibrary->InitCheck(), 0);
    return std::unique_ptr<ZuClass>(fLibrary->GetClass("Canvas"));
  }

  BMallocIO fStream;
  std::unique_ptr<ZuLibrary> fLibrary;
};

TEST_F(ExtensionLibrary, PlainFieldsReadTheSameWithTheExtensionOrUnknownChunks)
{
  std::unique_ptr<ZuClass> plain = Open(kPlain);
  ASSERT_NE(plain, nullptr);
  const std::string expected = PlainFields(plain.get());
  EXPECT_EQ(expected,
    "Canvas header=/src/Canvas.h base=Surface resolved=Surface\n"
    "1 void0v Draw(Pen0c pen=(null),int0 =(null),)\n"
    "1 Canvas0 Current()\n"
    "2 int0 fCount\n"
    "4 unsigned0 fFlags");
  for (Variant variant : {kExtended, kUnknownChunks}) {
    std::unique_ptr<ZuClass> cls = Open(variant);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(PlainFields(cls.get()), expected) << "variant " << variant;
  }
}

TEST_F(ExtensionLibrary, ViewsAnswerTheExtendedFields)
{
  std::unique_ptr<ZuClass> cls = Open(kExtended);
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(cls->HasExtension());
  EXPECT_EQ(cls->GetLine(), 12u);
  EXPECT_EQ(S(cls->GetQualifiedName()), "ui::Canvas");
  EXPECT_EQ(S(cls->GetRealName()), "ui::Canvas");
  EXPECT_TRUE(cls->IsStruct());
  EXPECT_TRUE(cls->IsTemplate());
  EXPECT_FALSE(cls->IsNested());
  EXPECT_FALSE(cls->IsSpecialization());
  EXPECT_EQ(S(cls->GetTemplateParameters()), "typename T");
  ASSERT_EQ(cls->CountNestedTypes(), 1u);
  ZuNestedType nested;
  ASSERT_TRUE(cls->GetNestedType(0, &nested));
  EXPECT_EQ(S(nested.name), "Mode");
  EXPECT_EQ(nested.kind, ZU_NESTED_ENUM_CLASS);
  EXPECT_EQ(nested.zone, ZU_ZONE_PUBLIC);
  EXPECT_EQ(nested.line, 13u);
  EXPECT_FALSE(cls->GetNestedType(1, &nested));

  // Methods are matched to entries by position, also when a zone filter
  // skips some and when found by name.
  std::unique_ptr<ZuMethod> current(cls->FindMethod("Current", 0));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetLine(), 15u);
  EXPECT_TRUE(current->IsStatic());
  EXPECT_FALSE(current->IsConstMethod());
  EXPECT_EQ(current->GetReturnReference(), ZU_REF_LVALUE);

  std::unique_ptr<ZuMethod> draw(cls->GetFirstMethod(ZU_ZONE_ALL));
  ASSERT_NE(draw, nullptr);
  EXPECT_TRUE(draw->HasExtension());
  EXPECT_EQ(draw->GetLine(), 14u);
  EXPECT_TRUE(draw->IsConstMethod());
  EXPECT_TRUE(draw->IsPure());
  EXPECT_FALSE(draw->IsStatic());
  EXPECT_FALSE(draw->IsOverride());
  EXPECT_EQ(draw->GetReturnReference(), ZU_REF_NONE);
  std::unique_ptr<ZuVariable> penArg(draw->GetFirstArgument());
  std::unique_ptr<ZuVariable> intArg(draw->GetNextArgument());
  ASSERT_NE(intArg, nullptr);
  EXPECT_TRUE(penArg->HasExtension());
  EXPECT_EQ(penArg->GetReference(), ZU_REF_LVALUE);
  EXPECT_EQ(intArg->GetReference(), ZU_REF_NONE);

  std::unique_ptr<ZuVariable> count(cls->GetFirstMember(ZU_ZONE_PROTECTED));
  ASSERT_NE(count, nullptr);  // the second member: its entry is the second
  EXPECT_EQ(S(count->GetName()), "fFlags");
  EXPECT_EQ(count->GetLine(), 21u);
  EXPECT_TRUE(count->IsBitField());
  EXPECT_EQ(count->GetBitWidth(), 3u);
  EXPECT_FALSE(count->IsStatic());
  std::unique_ptr<ZuVariable> found(cls->FindMember("fCount"));
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->IsStatic());
  EXPECT_EQ(found->GetLine(), 20u);
}

TEST_F(ExtensionLibrary, WithoutTheExtensionEveryExtendedQueryIsUnknown)
{
  for (Variant variant : {kPlain, kUnknownChunks}) {
    SCOPED_TRACE(variant);
    std::unique_ptr<ZuClass> cls = Open(variant);
    ASSERT_NE(cls, nullptr);
    EXPECT_FALSE(cls->HasExtension());
    EXPECT_EQ(cls->GetLine(), 0u);
    EXPECT_EQ(cls->GetRealName(), nullptr);
    EXPECT_EQ(cls->GetKind(), 0u);
    EXPECT_EQ(cls->GetTemplateParameters(), nullptr);
    EXPECT_EQ(cls->CountNestedTypes(), 0u);
    std::unique_ptr<ZuMethod> draw(cls->GetFirstMethod(ZU_ZONE_ALL));
    ASSERT_NE(draw, nullptr);
    EXPECT_FALSE(draw->HasExtension());
    EXPECT_EQ(draw->GetLine(), 0u);
    EXPECT_EQ(draw->GetQualifiers(), 0u);
    std::unique_ptr<ZuVariable> pen(draw->GetFirstArgument());
    EXPECT_FALSE(pen->HasExtension());
    EXPECT_EQ(pen->GetReference(), ZU_REF_NONE);
    std::unique_ptr<ZuVariable> member(cls->GetFirstMember(ZU_ZONE_ALL));
    EXPECT_FALSE(member->HasExtension());
    EXPECT_EQ(member->GetLine(), 0u);
    EXPECT_EQ(member->GetBitWidth(), 0u);
  }
}

}  // namespace

namespace {

// A class header whose base or friend count was raised past the names it
// holds lists no names at all, in every query, instead of reading the
// header path, the time or the bytes behind as names.
TEST(DamagedClassHeader, CountsBeyondTheRecordListNoNames)
{
  struct Case {
    uint8_t bases, friends;
  };
  for (Case c : {Case{255, 1}, Case{1, 255}, Case{255, 255}, Case{2, 1}}) {
    SCOPED_TRACE(std::to_string(c.bases) + " bases, " + std::to_string(c.friends) + " friends");
    LibraryImage lib;
    ClassImage cls;
    uint32_t header = cls.Str("/src/A.h");
    cls.Info(lib.Name("A"), {lib.Name("Base")}, {lib.Name("Pal")}, header, 5);
    Bytes chunk = cls.Chunk();
    chunk[16 + 10] = c.bases;  // CLAS and INFO headers, then the counts
    chunk[16 + 11] = c.friends;
    lib.AddClass("A", chunk);
    lib.AddEmptyClass("Base");
    BMallocIO stream;
    SetContents(stream, lib.Build());
    ZuLibrary library(&stream, nullptr);
    std::unique_ptr<ZuClass> a(library.GetClass("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->CountFathers(), 0u);
    EXPECT_EQ(a->CountFriends(), 0u);
    EXPECT_EQ(a->GetFatherName(0), nullptr);
    EXPECT_EQ(a->GetFriendName(0), nullptr);
    EXPECT_FALSE(a->IsFriend("Pal"));
    std::unique_ptr<ZuClass> father(a->GetFirstFather());
    EXPECT_EQ(father, nullptr);
    EXPECT_EQ(a->GetHeaderFile(), nullptr);
    EXPECT_STREQ(a->GetName(), "A");
  }
}

}  // namespace
