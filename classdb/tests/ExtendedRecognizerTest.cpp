// The extended recogniser: each rule on a small text, and the default
// rules left exactly as they are when it is off.
#include "ZuParser.h"

#include "ZuTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace zu_test;

namespace {

uint32_t Get32(const Bytes& b, size_t at)
{
  return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
         uint32_t(b.at(at + 3)) << 24;
}

// What a record says, decoded from the file by hand.
struct Summary {
  std::vector<std::string> bases;
  std::vector<std::string> methods;
  std::vector<std::string> members;  // "zone:name"
};

std::map<std::string, Summary> Decode(const Bytes& file)
{
  Bytes list, names;
  for (size_t pos = 8; pos + 8 <= file.size();) {
    uint32_t id = Get32(file, pos), length = Get32(file, pos + 4);
    Bytes data(file.begin() + pos + 8, file.begin() + pos + length);
    if (id == 0x4C434C41)
      list = data;
    else if (id == 0x434C4E4D)
      names = data;
    pos += length;
  }
  auto name = [&](uint32_t off) { return std::string(reinterpret_cast<const char*>(&names.at(off))); };
  std::map<std::string, Summary> classes;
  for (size_t pos = 0; pos + 8 <= list.size(); pos += Get32(list, pos + 4)) {
    size_t info = pos + 16, infoLength = Get32(list, pos + 12) - 8;
    size_t mets = info + infoLength, metsEnd = mets + Get32(list, mets + 4);
    size_t mvrs = metsEnd, strs = mvrs + Get32(list, mvrs + 4);
    auto str = [&](uint32_t off) {
      return off == kNone ? std::string("-")
                          : std::string(reinterpret_cast<const char*>(&list.at(strs + 8 + off)));
    };
    Summary& s = classes[name(Get32(list, info))];
    for (unsigned i = 0; i < list.at(info + 10); ++i)
      s.bases.push_back(name(Get32(list, info + 12 + 4 * i)));
    for (size_t m = mets + 8; m < metsEnd; m += Get32(list, m + 4))
      s.methods.push_back(str(Get32(list, m + 8)));
    for (unsigned i = 0; i < (Get32(list, mvrs + 8) & 0xFFFF); ++i) {
      size_t r = mvrs + 12 + 12 * i;
      s.members.push_back(std::to_string(list.at(r + 10)) + ":" + str(Get32(list, r + 4)));
    }
  }
  return classes;
}

Bytes ScanText(const std::string& source, bool extended, status_t* result = nullptr)
{
  BMallocIO io;
  {
    ZuParser parser(&io);
    parser.SetExtendedRecognizer(extended);
    ExactText text(source);
    status_t r = parser.Parse(text.begin(), static_cast<unsigned>(text.size()), nullptr, 0);
    if (result != nullptr)
      *result = r;
  }
  return Contents(io);
}

using Strings = std::vector<std::string>;

struct ExtendedCase {
  const char* name;
  std::string text;
  std::map<std::string, Summary> expected;
};

TEST(ExtendedRecognizer, RecordsWhatTodaysHeadersDeclare)
{
  const ExtendedCase cases[] = {
    {"export macro before the name",
     "class FL_EXPORT Fl_Widget : public Fl_Group { public: void draw(); };\n",
     {{"Fl_Widget", {{"Fl_Group"}, {"draw"}, {}}}}},
    {"attribute call before the name", "class __declspec(dllexport) W {};\n", {{"W", {}}}},
    {"all-capital class name is kept", "class RGB { int r; };\n", {{"RGB", {{}, {}, {"2:r"}}}}},
    {"named, unnamed and nested namespaces",
     "namespace ns { class A {}; }\nnamespace { class B {}; }\nnamespace a::b { class C {}; }\n"
     "namespace alias = ns;\nclass D {};\n",
     {{"A", {}}, {"B", {}}, {"C", {}}, {"D", {}}}},
    {"linkage block", "extern \"C++\" { class A {}; }\nextern \"C\" int f(void);\nclass B {};\n",
     {{"A", {}}, {"B", {}}}},
    {"exported structure behind extern",
     "extern FL_EXPORT struct Fl_XMap { int n; } *fl_xmap;\nextern int count;\nclass A {};\n",
     {{"Fl_XMap", {{}, {}, {"1:n"}}}, {"A", {}}}},
    {"struct starts public", "struct S { int a; private: int b; };\n",
     {{"S", {{}, {}, {"1:a", "2:b"}}}}},
    {"template class under its plain name",
     "template <class T, int N = (3 > 2)> class Vec : public Base<T> { T data[N]; };\n",
     {{"Vec", {{"Base"}, {}, {"2:data"}}}}},
    {"specialisation and qualified base",
     "template <> class hash<int> : public std::Base, private virtual Other {};\n",
     {{"hash", {{"Base", "Other"}, {}, {}}}}},
    {"function template is passed over", "template <class T> T max(T a, T b);\nclass A {};\n",
     {{"A", {}}}},
    {"macro wrapping the keyword",
     "ATTRIBUTE_ALIGNED16(class) btVector3 { public: float x() const; };\n",
     {{"btVector3", {{}, {"x"}, {}}}}},
    {"marker macros on their own lines",
     "BEGIN_NAMESPACE\nclass A {};\nDECLARE_THING(A, 2)\nclass B {};\nEND_NAMESPACE\n",
     {{"A", {}}, {"B", {}}}},
    {"function body ends its statement", "inline int f() const { return 1; }\nclass A {};\n",
     {{"A", {}}}},
    {"enumeration and union inside the body",
     "class A { enum E { x, y }; union { int i; float f; }; int after; };\n",
     {{"A", {{}, {}, {"2:after"}}}}},
    {"nested classes are classes of their own",
     "class Outer { public: class Inner { int i; }; struct Pod { int p; } pod; class Fwd; int o; };\n",
     {{"Outer", {{}, {}, {"1:pod", "1:o"}}}, {"Inner", {{}, {}, {"2:i"}}}, {"Pod", {{}, {}, {"1:p"}}}}},
    {"final and access words are no bases", "class X final : public virtual B {};\n",
     {{"X", {{"B"}, {}, {}}}}},
    {"typedef of a named struct", "typedef struct tagP { int x; } P;\nclass A {};\n",
     {{"tagP", {{}, {}, {"1:x"}}}, {"A", {}}}},
    {"unnamed struct", "struct { int a; } anon;\nclass A {};\n", {{"A", {}}}},
    {"a head written once per branch is read once",
     "#if X\nclass A : public B {\n#else\nclass A {\n#endif\n  int a; };\nclass C {};\n",
     {{"A", {{"B"}, {}, {"2:a"}}}, {"C", {}}}},
    {"one branch of a conditional is read",
     "#ifdef _WIN32\nclass W {};\n#elif defined(MAC)\nclass M {};\n#else\nclass X {};\n#endif\n",
     {{"M", {}}}},
    {"#if 0 blocks are dropped", "#if 0\nclass Dead {};\n#else\nclass Live {};\n#endif\n",
     {{"Live", {}}}},
    {"continued directive lines belong to the directive",
     "#define BODY(x) \\\n  void x() {\nclass A {};\n", {{"A", {}}}},
    {"elaborated type names are no class heads",
     "struct tm* now(void);\nclass A { struct tm* when; struct Node { int v; }; };\n",
     {{"A", {{}, {}, {"2:when"}}}, {"Node", {{}, {}, {"1:v"}}}}},
    {"member templates and brace initialisers",
     "class A { template <class U> void put(U u); int n{3}; int m = {4}; int last; };\n",
     {{"A", {{}, {"put"}, {"2:n", "2:m", "2:last"}}}}},
  };
  for (const ExtendedCase& c : cases) {
    status_t result;
    Bytes file = ScanText(c.text, true, &result);
    EXPECT_EQ(result, B_OK) << c.name;
    EXPECT_TRUE(IsValidLibrary(file)) << c.name;
    auto got = Decode(file);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (const auto& e : c.expected) {
      ASSERT_TRUE(got.count(e.first)) << c.name << ": " << e.first;
      EXPECT_EQ(got[e.first].bases, e.second.bases) << c.name << ": " << e.first;
      EXPECT_EQ(got[e.first].methods, e.second.methods) << c.name << ": " << e.first;
      EXPECT_EQ(got[e.first].members, e.second.members) << c.name << ": " << e.first;
    }
  }
}

TEST(ExtendedRecognizer, OffByDefaultWithTheDefaultRules)
{
  const std::string text = "class FL_EXPORT Fl_Widget : public Fl_Group {};\nstruct S {};\n";
  EXPECT_EQ(Decode(ScanText(text, false)).count("FL_EXPORT"), 1u);
  BMallocIO io;
  ZuParser parser(&io);
  EXPECT_FALSE(parser.ExtendedRecognizer());
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Classic headers (top-level classes with plain public bases) give the same
// plain fields with the extended rules as with the default ones.
TEST(ExtendedRecognizer, ClassicHeadersGiveTheSamePlainFields)
{
  std::string dir = __FILE__;
  dir = dir.substr(0, dir.rfind('/')) + "/../../examples/";
  std::vector<std::string> texts;
  // (Canvas.h declares a struct, which the extended rules record.)
  for (const char* f : {"system/Object.h", "project/include/Shape.h", "project/include/Scene.h"}) {
    texts.push_back(ReadFile(dir + f));
    ASSERT_FALSE(texts.back().empty()) << f;
  }
  for (int n = 0; n < 20; ++n) {
    std::string t = "#ifndef H" + std::to_string(n) + "\n#define H\n#include <x.h>\n";
    for (int c = 0; c < 5; ++c) {
      std::string name = "K" + std::to_string(n) + "_" + std::to_string(c);
      t += "// " + name + "\nclass " + name + " : public Base" + std::to_string(c) + " {\n";
      t += "public:\n  " + name + "(int a = " + std::to_string(c) + ", const char* s = NULL);\n";
      t += "  virtual ~" + name + "();\n  virtual status_t Run(BMessage* m, int32 i) const;\n";
      t += "  int Get() const { return fValue; }\n  friend class Helper;\n";
      t += "protected:\n  int32 fValue, *fPointer, fArray[4];\n  unsigned long fFlags;\n};\n\n";
    }
    texts.push_back(t + "#endif\n");
  }
  for (const std::string& t : texts) {
    Bytes strict = ScanText(t, false);
    EXPECT_TRUE(IsValidLibrary(strict));
    EXPECT_GT(Decode(strict).size(), 0u);
    auto plain = Decode(strict);
    auto extended = Decode(ScanText(t, true));
    ASSERT_EQ(extended.size(), plain.size()) << t.substr(0, 80);
    for (const auto& c : plain) {
      EXPECT_EQ(extended[c.first].bases, c.second.bases) << c.first;
      EXPECT_EQ(extended[c.first].methods, c.second.methods) << c.first;
      EXPECT_EQ(extended[c.first].members, c.second.members) << c.first;
    }
  }
}

}  // namespace
