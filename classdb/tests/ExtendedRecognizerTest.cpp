// The extended recogniser: each rule on a small text, and the default
// rules left exactly as they are when it is off.
#include "ZuExtendedRecognizer.h"
#include "ZuParser.h"

#include "ZuBothSearches.h"
#include "ZuTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace zu_test;

namespace {

// Puts four bytes together with the lowest first: 01 02 00 00 gives 0x201. Each byte is widened
// before its shift, because a byte of 0x80 or more shifted by 24 as a signed int would run into
// the sign bit. Reading through at() makes a cut-off file throw where it would otherwise be read
// past its end.
uint32_t Get32(const Bytes& b, size_t at)
{
  return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
         uint32_t(b.at(at + 3)) << 24;
}

// What a record says, decoded from the file by hand.
struct Summary {
  // Plain names in the order written, without access words, qualifiers or template arguments:
  // "public std::Base" and "Base<T>" both give "Base".
  std::vector<std::string> bases;
  std::vector<std::string> methods;
  // In the expected tables zone 1 goes with public and zone 2 with private. An unnamed member
  // shows as "-", as the bit-field "uint32_t : 3" does in "2:-".
  std::vector<std::string> members;  // "zone:name"
};

// Works in two passes. The first picks the class list and the name table out of the file's blocks,
// the second walks the class records. The records refer to names by offset, so both blocks must be
// at hand before the first record is read, whichever comes first in the file. Working from raw
// bytes keeps the check apart from the code that wrote them.
std::map<std::string, Summary> Decode(const Bytes& file)
{
  Bytes list, names;
  // Blocks begin after eight bytes of file header. A block's length counts its own eight bytes of
  // id and length, hence data from pos + 8 and the next block at pos + length. Blocks with other
  // ids are stepped over.
  for (size_t pos = 8; pos + 8 <= file.size();) {
    uint32_t id = Get32(file, pos), length = Get32(file, pos + 4);
    Bytes data(file.begin() + pos + 8, file.begin() + pos + length);
    if (id == 0x4C434C41)
      list = data;
    else if (id == 0x434C4E4D)
      names = data;
    pos += length;
  }
  // Class and base names lie in the shared table as zero-terminated texts, and offsets count from
  // the table's data, not from its header.
  auto name = [&](uint32_t off) { return std::string(reinterpret_cast<const char*>(&names.at(off))); };
  std::map<std::string, Summary> classes;
  for (size_t pos = 0; pos + 8 <= list.size(); pos += Get32(list, pos + 4)) {
    // Four chunks follow each other in a record: info, methods, members, strings. Each starts with
    // eight bytes of id and length, and the length includes them. With a record at 0 whose info
    // chunk has length 24, the info data starts at 16 and is 16 bytes long, so the methods start
    // at 32. An empty method chunk of length 8 puts the members at 40.
    size_t info = pos + 16, infoLength = Get32(list, pos + 12) - 8;
    size_t mets = info + infoLength, metsEnd = mets + Get32(list, mets + 4);
    size_t mvrs = metsEnd, strs = mvrs + Get32(list, mvrs + 4);
    // Method and member names come from the record's own string chunk, unlike the class names
    // above. Its offsets start after the chunk's header, and kNone marks a name that is absent.
    auto str = [&](uint32_t off) {
      return off == kNone ? std::string("-")
                          : std::string(reinterpret_cast<const char*>(&list.at(strs + 8 + off)));
    };
    // Classes of one name share one entry, and a second record adds to the lists of the first.
    // Tests that compare by name should therefore keep their class names distinct.
    Summary& s = classes[name(Get32(list, info))];
    // The number of bases is a single byte at 10, and the offsets of their names are four-byte
    // words from 12 on. The third base's name is thus found at info + 20.
    for (unsigned i = 0; i < list.at(info + 10); ++i)
      s.bases.push_back(name(Get32(list, info + 12 + 4 * i)));
    // Method records vary in size, so the step is the length each one carries.
    for (size_t m = mets + 8; m < metsEnd; m += Get32(list, m + 4))
      s.methods.push_back(str(Get32(list, m + 8)));
    // Members, in contrast, have a fixed size of 12 bytes and a count in the low 16 bits of the
    // word ahead of them, the rest of which is masked off. The first starts at mvrs + 12 and the
    // second at mvrs + 24. Within a member the name is at 4 and the zone byte at 10.
    for (unsigned i = 0; i < (Get32(list, mvrs + 8) & 0xFFFF); ++i) {
      size_t r = mvrs + 12 + 12 * i;
      s.members.push_back(std::to_string(list.at(r + 10)) + ":" + str(Get32(list, r + 4)));
    }
  }
  return classes;
}

// Runs one parse over a text in memory and returns the bytes of the library it wrote. The status
// is handed out where the caller passes a place for it; without one, a failed parse shows only in
// the bytes.
Bytes ScanText(const std::string& source, bool extended, status_t* result = nullptr)
{
  // The stream is declared outside the inner block and the parser inside it. The parser is
  // therefore gone before Contents reads the stream, and whatever it writes up to its destruction
  // is included.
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
  // Keyed by class name, so the order in which classes are recorded is not tested here. The order
  // of bases, methods and members within a class is.
  std::map<std::string, Summary> expected;
};

// Most rows end with or contain a class whose only part is to be found: if the construct before it
// were read too far, that class would be missing. Words that are no part of the name are dropped
// on either side of it: "class FL_EXPORT Fl_Widget" gives Fl_Widget, and "class scheduler_op
// INHERIT_TRACKED" gives scheduler_op. "class RGB" keeps its capitals, since there is no other
// word to be the name.
TEST(ExtendedRecognizer, RecordsWhatTodaysHeadersDeclare)
{
  // Conditionals follow the three-valued rules: _WIN32 is false and MAC is unknown, so of the
  // classes W, M and X just M is read. In the row with a head in both branches X is unknown and
  // the first head is taken. Reading both would open two braces against one closing brace and lose
  // class C.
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
    {"a slash in a directive line opens no comment",
     "#include <a/b.h>\n#define HALF(x) ((x) / 2)\nclass A {};\n", {{"A", {}}}},
    {"a comment opened after a slash in a directive line spans lines",
     "#define HALF(x) ((x) / 2) /* for\nclass Fake {};\n*/\nclass A {};\n", {{"A", {}}}},
    {"a carriage return before the line feed still continues a directive",
     "#define BODY(x) \\\r\n  void x() {\r\nclass A {};\r\n", {{"A", {}}}},
    {"directive lines inside and around a skipped branch",
     "class A {\n#ifdef _WIN32\n#define OPEN {\n  int dead;\n#else\n#define CLOSE(x) \\\n  }; class Fake {\n"
     "  int live;\n#endif\n  # define SPACED \\\n  };\n  int last;\n};\n",
     {{"A", {{}, {}, {"2:live", "2:last"}}}}},
    {"elaborated type names are no class heads",
     "struct tm* now(void);\nclass A { struct tm* when; struct Node { int v; }; };\n",
     {{"A", {{}, {}, {"2:when"}}}, {"Node", {{}, {}, {"1:v"}}}}},
    {"a name of any shape between the keyword and the name is a macro",
     "class Foundation_API Path : public Base {};\nclass Net_API Socket\n  // one end\n{ int fd; };\n"
     "class ITKCommon_EXPORT Obj final {};\nstruct timespec ts{};\nclass A { struct tm when{}; };\n"
     "class error_impl BOOST_FINAL : public Base {};\nclass scheduler_op INHERIT_TRACKED {};\n"
     "class Foundation_API URI : public Base {};\nclass Net_API DNS\n{};\n",
     {{"Path", {{"Base"}, {}, {}}}, {"Socket", {{}, {}, {"2:fd"}}}, {"Obj", {}}, {"A", {{}, {}, {"2:when"}}},
      {"error_impl", {{"Base"}, {}, {}}}, {"scheduler_op", {}}, {"URI", {{"Base"}, {}, {}}}, {"DNS", {}}}},
    {"a macro call on the line before a method's name is its type",
     "class Sock {\n public:\n  RESULT_TYPE(Handler,\n      void (int))\n  async_send(int n)\n  { return 0; }\n"
     "  template <class H>\n  RESULT_TYPE(H, void())\n  async_wait(H h);\n  NO_COPY(Sock)\n  Sock();\n"
     "  DECLARE_EVENTS()\n  void OnPaint(int e);\n  DECLARE_EVENTS()\n  OTHER_MACRO(x)\n  int count;\n};\n",
     {{"Sock", {{}, {"async_send", "async_wait", "Sock", "OnPaint"}, {"1:count"}}}}},
    {"a decoration macro between the type and the name",
     "class H { bool Q_DECL_DEPRECATED isNull() const; int UNUSED_ATTR x; unsigned MAX_SIZE = 3;\n"
     "  inline bool QT_DEPRECATED_VERSION_5_15 findPrevious(const T& t) { return false; } };\n",
     {{"H", {{}, {"isNull", "findPrevious"}, {"2:x", "2:MAX_SIZE"}}}}},
    {"a name alone before a colon is a label, a type before one a bit-field",
     "class Q { public: Q_SIGNALS: void changed(); signals: ~Q(); slots:\n}; class R { uint32_t : 3;"
     " uint32_t : kBits; unsigned flag : 1; int after; };\n",
     {{"Q", {{}, {"changed", "~Q"}, {}}}, {"R", {{}, {}, {"2:-", "2:-", "2:flag", "2:after"}}}}},
    {"member templates and brace initialisers",
     "class A { template <class U> void put(U u); int n{3}; int m = {4}; int last; };\n",
     {{"A", {{}, {"put"}, {"2:n", "2:m", "2:last"}}}}},
  };
  // The file is checked as a whole before it is decoded, so that a malformed record is reported as
  // such and not as a wrong name.
  for (const ExtendedCase& c : cases) {
    status_t result;
    Bytes file = ScanText(c.text, true, &result);
    EXPECT_EQ(result, B_OK) << c.name;
    EXPECT_TRUE(IsValidLibrary(file)) << c.name;
    auto got = Decode(file);
    // The equal count rules out extra classes, and the loop below then looks for the expected
    // ones.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (const auto& e : c.expected) {
      // This has to come before the comparisons: operator[] on a missing name would insert an
      // empty Summary, and a class expected to be empty, as many here are, would seem to be
      // present.
      ASSERT_TRUE(got.count(e.first)) << c.name << ": " << e.first;
      EXPECT_EQ(got[e.first].bases, e.second.bases) << c.name << ": " << e.first;
      EXPECT_EQ(got[e.first].methods, e.second.methods) << c.name << ": " << e.first;
      EXPECT_EQ(got[e.first].members, e.second.members) << c.name << ": " << e.first;
    }
  }
}

// One line per method, member and nested type of a model, in a form the
// table below can spell out.
// The model of the class of that name (the last one, where several are),
// or null.
const ZuClassModel* ModelNamed(const std::vector<ZuClassModel>& models, const std::string& name)
{
  // The result points into the caller's vector and holds as long as that vector is neither changed
  // nor destroyed. The loop runs to the end on purpose, so that a later model of the same name
  // replaces an earlier one.
  const ZuClassModel* model = nullptr;
  for (const ZuClassModel& m : models) {
    if (m.name == name)
      model = &m;
  }
  return model;
}

std::string Render(const ZuClassModel& c)
{
  auto ref = [](uint8 r) { return r == ZU_REF_LVALUE ? "&" : r == ZU_REF_RVALUE ? "&&" : ""; };
  // A ZuText stands for a piece of text that its class model resolves, so pieces of one model must
  // not be looked up through another.
  auto text = [&c](ZuText piece) { return std::string(c.Text(piece)); };
  std::string out;
  for (const ZuMethodModel& m : c.methods) {
    out += "M" + std::to_string(m.line) + " " + (m.isVirtual ? "virtual " : "");
    out += (m.returnConst ? "const " : "") + text(m.returnType) + std::string(m.returnPointerLevel, '*') + ref(m.returnReference);
    out += "|" + text(m.name) + "(";
    // The method holds a count, and the arguments themselves are reached through the class model.
    for (size_t k = 0; k < m.argumentCount; ++k) {
      const ZuArgumentModel& a = c.ArgumentsOf(m)[k];
      // The blank before the name is written even where there is no name. That is why an unnamed
      // parameter appears as "(const C& )" in the tables.
      out += (k ? ", " : "") + std::string(a.isConst ? "const " : "") + text(a.type) +
             std::string(a.pointerLevel, '*') + ref(a.reference) + " " + text(a.name);
      if (a.hasDefault)
        out += " = " + text(a.defaultValue);
    }
    // Hexadecimal shows one bit per property. Read off the tables, 1 is const, 2 static, 4 pure, 8
    // deleted, 10 defaulted, 20 override, 40 final, 80 noexcept, 100 inline, 200 explicit, 400
    // constexpr and 1000 an operator. "override final" gives q60, and "operator new" gives q1002
    // as it is static without saying so. Being virtual is not in this number and is spelled out in
    // front.
    char q[8];
    snprintf(q, sizeof q, "%x", m.qualifiers);
    out += ") q" + std::string(q) + "\n";
  }
  // Array bounds show as pointer levels: "float f4[4]" reads "float*|f4", and "const char* const
  // names[2]" reads "const char**|names".
  for (const ZuMemberModel& v : c.members) {
    out += "V" + std::to_string(v.line) + " " + (v.isConst ? "const " : "") + text(v.type) +
           std::string(v.pointerLevel, '*') + ref(v.reference) + "|" + text(v.name);
    // The width is written for bit-fields alone, so that an unnamed one of width 0 still shows, as
    // "unsigned|:0".
    if (v.qualifiers & ZU_MEMBER_BITFIELD)
      out += ":" + std::to_string(v.bitWidth);
    if (v.qualifiers & ZU_MEMBER_STATIC)
      out += " static";
    out += "\n";
  }
  // The kind is printed as its number. In the tables an enum gives 1, an enum class 2, a typedef
  // 3, a using alias 4 and a struct 5. An unnamed union inside the class gives no line at all.
  for (const ZuNestedTypeModel& n : c.nestedTypes)
    out += "T" + std::to_string(n.line) + " " + text(n.name) + " " + std::to_string(n.kind) + "\n";
  return out;
}

struct ModelCase {
  const char* rule;
  const char* body;      // the body of "class C {" ... "};", lines from 2 on
  const char* expected;  // Render of the model of C
};

// Each rule of the class-body reader on a few lines, with the model it
// must give (lines count from the class head on line 1).
// The model of "struct S { WORD int f(); };", the text ending there or a
// long comment after it; what went wrong where there is not one model.
std::string RenderWordBeforeMethod(const std::string& word, bool longText)
{
  // Everything stands on one line, hence the 1 in the expected "M1" and "V1". Behind the word come
  // just twelve bytes, " int f(); };", which puts the word close to the end of the text.
  std::string text = "struct S { " + word + " int f(); };";
  // Adds 45 bytes, so that the word can also be read in a wide step without reaching the end.
  if (longText)
    text += "\n// " + std::string(40, 'x') + "\n";
  std::vector<ZuClassModel> models;
  // The messages returned here and below cannot equal an expected model, since the lines of Render
  // begin with M, V or T. A failed reading therefore shows its reason in the comparison.
  if (!zu_rec::Recognize(text.data(), text.size(), &models))
    return "incomplete";
  if (models.size() != 1)
    return std::to_string(models.size()) + " models";
  return Render(models[0]);
}

TEST(ExtendedRecognizer, ReadsClassBodiesAsTheyAreWritten)
{
  // Types are rebuilt from their words, not copied: "int const a" and "const int a" read alike,
  // and "wxSize( -1, -1 )" becomes "wxSize(-1,-1)", while literals such as "a, b" keep their
  // blanks. A parameter "const T (&a)[N]" comes out as "const T*& a", one level for the array and
  // then the reference. In "int b = x < y, int c = 2" the "<" opens no template list; taken as a
  // bracket, it would swallow the parameter c.
  const ModelCase cases[] = {
    {"macro statements are no methods and swallow nothing",
     "DECLARE_NODE_HEADER(Normal);\nFOO_HEADER(X)\npublic:\n static void initClass(void);\n"
     "wxDECLARE_EVENT_TABLE();\n",
     "M5 void|initClass() q2\n"},
    {"a macro call before a parameter's name stands for its type",
     "void a(SCOPED_ENUM(options) opts, int UNUSED(x), MOVE_ARG(const T*) t = nullptr);\n",
     "M2 void|a(options opts, int , const T* t = nullptr) q0\n"},
    {"typedef and using are nested types",
     "typedef Node inherited;\ntypedef void (*Callback)(int);\nusing Size = unsigned;\nusing Base::f;\n",
     "T2 inherited 3\nT3 Callback 3\nT4 Size 4\n"},
    {"operators with their whole names",
     "C& operator=(const C& o);\nbool operator==(const C&) const;\nint& operator[](int i);\n"
     "void operator()();\noperator double*() const;\nvoid* operator new(size_t n);\n"
     "C& operator*=(int k) { return *this; }\nint after;\n",
     "M2 C&|operator=(const C& o) q1000\nM3 bool|operator==(const C& ) q1001\n"
     "M4 int&|operator[](int i) q1000\nM5 void|operator()() q1000\n"
     "M6 |operator double*() q1001\nM7 void*|operator new(size_t n) q1002\n"
     "M8 C&|operator*=(int k) q1000\nV9 int|after\n"},
    {"references to arrays and pointers to functions as parameters",
     "static void Print(const T (&a)[N], int (&&r)[2][3], int (*cb)(int));\n"
     "C& operator<<(std::ostream& (*manipulator)(std::ostream& stream));\n",
     "M2 void|Print(const T*& a, int**&& r, int* cb) q2\n"
     "M3 C&|operator<<(std::ostream* manipulator) q1000\n"},
    {"macros named after override, final and noexcept stand for them",
     "bool AcceptsFocus() const wxOVERRIDE { return false; }\nvoid Run(State& st) BENCHMARK_OVERRIDE;\n"
     "void f() FOO_NOEXCEPT;\nvoid g() MY_FINAL;\nvoid h() OVERRIDE_ALL;\n",
     "M2 bool|AcceptsFocus() q21\nM3 void|Run(State& st) q20\nM4 void|f() q80\nM5 void|g() q40\n"
     "M6 void|h() q0\n"},
    {"conversions to references return them; allocation functions are static",
     "operator const double&() const;\noperator T&&();\nvoid operator delete[](void* p);\n"
     "operator new_handler();\n",
     "M2 &|operator const double&() q1001\nM3 &&|operator T&&() q1000\n"
     "M4 void|operator delete[](void* p) q1002\nM5 |operator new_handler() q1000\n"},
    {"types are one unit; decorations are dropped",
     "std::unique_ptr<Target> target;\nunsigned long long m_start;\nunsigned x;\nmutable volatile int m;\n"
     "SIMD_FORCE_INLINE void setMax(const btVector3& v);\n[[nodiscard]] LLVM_NODISCARD bool empty() const;\n"
     "alignas(16) float f4[4];\nstatic const char* const names[2];\n",
     "M6 void|setMax(const btVector3& v) q0\nM7 bool|empty() q1\nV2 std::unique_ptr<Target>|target\n"
     "V3 unsigned long long|m_start\nV4 unsigned|x\nV5 int|m\nV8 float*|f4\n"
     "V9 const char**|names static\n"},
    {"a built-in type word before cv words and other built-in words",
     "int const a;\nshort volatile int b;\nlong double c;\nbool d, *e;\n"
     "void g(char const* p, unsigned, signed char s, int volatile v);\nunsigned const& h() const;\n",
     "M6 void|g(const char* p, unsigned , signed char s, int v) q0\nM7 const unsigned&|h() q1\n"
     "V2 const int|a\nV3 short int|b\nV4 long double|c\nV5 bool|d\nV5 bool*|e\n"},
    {"defaults as written",
     "void f(Body b = Body(), const wxString& s = wxASCII_STR(x), int n = -1,\n"
     "       wxSize sz = wxSize( -1, -1 ), const char* t = \"a, b\", int m = (1 > 2));\n",
     "M2 void|f(Body b = Body(), const wxString& s = wxASCII_STR(x), int n = -1, wxSize sz = "
     "wxSize(-1,-1), const char* t = \"a, b\", int m = (1>2)) q0\n"},
    {"defaults after decorations, brackets and comparisons",
     "void h([[maybe_unused]] int a = 1, std::map<int, int> m = {}, int (*cb)(int) = nullptr,\n"
     "       int b = x < y, int c = 2, ALIGN(a[) int d = 3);\n",
     "M2 void|h(int a = 1, std::map<int,int> m = {}, int* cb = nullptr, int b = x<y, int c = 2, "
     "int d = 3) q0\n"},
    {"literals do not lose the class",
     "char q() { return '\"'; }\nconst char* p() { return \"a\\\\\"; }\nchar b() { return '}'; }\n"
     "int after;\n",
     "M2 char|q() q0\nM3 const char*|p() q0\nM4 char|b() q0\nV5 int|after\n"},
    {"friend functions, function pointers, bit-fields, stray semicolons",
     "friend bool operator==(const C&, const C&);\nint (*cb)(void*);\nunsigned m_flag:1, :0;\n"
     "void g() {};\n;\nint last;\n",
     "M5 void|g() q0\nV3 int*|cb\nV4 unsigned|m_flag:1\nV4 unsigned|:0\nV7 int|last\n"},
    {"method tails are passed over and recorded",
     "C(const C&) = delete;\nC() = default;\nvirtual void Draw(Canvas*) const = 0;\n"
     "void h() override final;\nvoid n() noexcept(true);\nauto t() -> int;\n"
     "template <class T> void r(T) requires Small<T>;\nint&& m() &&;\n",
     "M2 |C(const C& ) q8\nM3 |C() q10\nM4 virtual void|Draw(Canvas* ) q5\nM5 void|h() q60\n"
     "M6 void|n() q80\nM7 auto|t() q0\nM8 void|r(T ) q0\nM9 int&&|m() q0\n"},
    {"constructors, initialiser lists and nested types",
     "explicit C(int a) : m_a(a), m_b{a} {}\n~C();\nenum Kind { One, Two };\nenum class Mode : int { A };\n"
     "struct Pod { int v; } pod;\nunion { int i; float f; };\nint m_a, *m_b;\n",
     "M2 |C(int a) q200\nM3 |~C() q0\nV6 Pod|pod\nV8 int|m_a\nV8 int*|m_b\n"
     "T4 Kind 1\nT5 Mode 2\nT6 Pod 5\n"},
    {"class words inside parameter lists and after types; \"::\" beside the list's \":\"",
     "void f(struct stat* s, enum Mode m, class Q* q);\nstruct Node* next;\nPtr<class Item> item;\n"
     "C(int a) : Base::Inner(a), m{a} {}\nvoid g(int a = Outer::k) const;\nint t;\n",
     "M2 void|f(stat* s, Mode m, Q* q) q0\nM5 |C(int a) q0\nM6 void|g(int a = Outer::k) q1\n"
     "V3 Node*|next\nV4 Ptr<class Item>|item\nV7 int|t\n"},
    {"one branch of a conditional",
     "#ifdef _WIN32\n  HWND m_hwnd;\n#else\n  int m_fd;\n#endif\n#if UNKNOWN_FLAG\n  int a;\n#else\n"
     "  int b;\n#endif\n",
     "V5 int|m_fd\nV8 int|a\n"},
  };
  for (const ModelCase& c : cases) {
    std::string text = "class C { public:\n" + std::string(c.body) + "};\n";
    std::vector<ZuClassModel> models;
    EXPECT_TRUE(zu_rec::Recognize(text.data(), text.size(), &models)) << c.rule;
    // Looked up by name because nested types such as Pod have models of their own beside that of
    // C.
    const ZuClassModel* model = ModelNamed(models, "C");
    // Must end the test when it fails, as the next line reads through the pointer.
    ASSERT_NE(model, nullptr) << c.rule;
    EXPECT_EQ(Render(*model), c.expected) << c.rule;
  }
}

// Lines are counted across whatever lies between two declarations: short
// steps, comments of thousands of lines and bytes, a line longer than any
// step the counter takes at once.
TEST(ExtendedRecognizer, CountsLinesAcrossLongStretches)
{
  std::string text = "class C {\n int a;\n";            // a on line 2
  text += " /*";
  for (int k = 0; k < 5000; ++k)
    text += " a comment line\n";                      // 5000 line feeds
  text += " */ int b;\n";                             // b on line 5003
  // The long run of blanks holds no line feed, so c is one line below b however many steps are
  // needed to cross it.
  text += std::string(9000, ' ') + "int c;\n";        // c on line 5004
  // The comment lines grow from 4 to 40 bytes, line feed included, which shifts each line feed to
  // another place within a counting step.
  for (int k = 0; k < 37; ++k)
    text += "// " + std::string(static_cast<size_t>(k), 'x') + "\n";
  // A carriage return with its line feed counts as one line: two pairs lead from 5042 to 5044.
  // Counting both characters would give 5046.
  text += "int d; int e;\r\n\r\n int f;\n};\n";       // d, e on 5042, f on 5044
  zu_test::WithEachSearch([&](const char* search) {
    SCOPED_TRACE(search);
    std::vector<ZuClassModel> models;
    // Inside the lambda a failed ASSERT leaves the lambda and not the whole test.
    ASSERT_TRUE(zu_rec::Recognize(text.data(), text.size(), &models));
    ASSERT_EQ(models.size(), 1u);
    std::vector<std::string> lines;
    for (const ZuMemberModel& m : models[0].members)
      lines.push_back(std::string(models[0].Text(m.name)) + std::to_string(m.line));
    EXPECT_EQ(lines, (std::vector<std::string>{"a2", "b5003", "c5004", "d5042", "e5042", "f5044"}));
  });
}

// Members at every distance from each other and from the start of the text
// up to a few hundred bytes, with none to a few line feeds between them and
// some just after one.
TEST(ExtendedRecognizer, CountsLinesAtEveryDistance)
{
  std::string text = "class C {";
  std::vector<std::string> expected;
  size_t lines = 1;
  for (size_t k = 0; k < 150; ++k) {
    for (size_t n = 0; n < k % 4; ++n) {
      text += "\n";
      ++lines;
    }
    // Every fifth name begins a line of its own.
    text += std::string(k * 3 % 257, ' ') + (k % 5 == 0 ? "int\nm" : "int m") + std::to_string(k) + ";";
    // A member's line is that of its name, not of its type, so the line feed inside "int\nm"
    // counts before the entry is recorded.
    lines += k % 5 == 0;
    expected.push_back("m" + std::to_string(k) + " " + std::to_string(lines));
  }
  text += "};\n";
  zu_test::WithEachSearch([&](const char* search) {
    SCOPED_TRACE(search);
    std::vector<ZuClassModel> models;
    ASSERT_TRUE(zu_rec::Recognize(text.data(), text.size(), &models));
    ASSERT_EQ(models.size(), 1u);
    std::vector<std::string> found;
    for (const ZuMemberModel& m : models[0].members)
      found.push_back(std::string(models[0].Text(m.name)) + " " + std::to_string(m.line));
    EXPECT_EQ(found, expected);
  });
}

// A statement of more words than a statement keeps is read to its end all
// the same: what follows it in the class is read as usual, also where the
// statement's end, a body or a nested class comes only after the words kept.
TEST(ExtendedRecognizer, ReadsOnPastStatementsOfManyWords)
{
  std::string parameters;
  std::string sum;
  // Builds 3000 parameters and 3000 summands. Both texts end in the middle of a list, so the rows
  // below must close them with "int z" or "1".
  for (int k = 0; k < 3000; ++k) {
    parameters += "int a" + std::to_string(k) + ", ";
    sum += "1 + ";
  }
  const struct {
    const char* rule;
    std::string body;
    Strings expected;  // name and line of each method and member
  } cases[] = {
    {"a long parameter list", "void f(" + parameters + "int z);\nint after;\nvoid g();\n",
     {"f2", "g4", "after3"}},
    {"a long array bound", "int big[" + sum + "1];\nint after;\n", {"big2", "after3"}},
    {"a long default value, then a body", "int v = " + sum + "1;\nvoid g() { int x; }\nint after;\n",
     {"g3", "v2", "after4"}},
    {"a long method with a body", "void f(" + parameters + "int z) { return; }\nint after;\n",
     {"f2", "after3"}},
    {"a long statement, then a nested class",
     "int v = " + sum + "1;\nstruct In { int i; } in;\nint after;\n", {"v2", "in3", "after4"}},
  };
  for (const auto& c : cases) {
    std::string text = "class C {\n" + c.body + "};\n";
    std::vector<ZuClassModel> models;
    ASSERT_TRUE(zu_rec::Recognize(text.data(), text.size(), &models)) << c.rule;
    const ZuClassModel* model = ModelNamed(models, "C");
    ASSERT_NE(model, nullptr) << c.rule;
    // The right lines for the names after the long statement show two things at once: that its end
    // was found, and that the line count went on through the words not kept.
    Strings found;
    for (const ZuMethodModel& m : model->methods)
      found.push_back(std::string(model->Text(m.name)) + std::to_string(m.line));
    for (const ZuMemberModel& m : model->members)
      found.push_back(std::string(model->Text(m.name)) + std::to_string(m.line));
    EXPECT_EQ(found, c.expected) << c.rule;
  }
}

TEST(ExtendedRecognizer, FillsTheHeadOfEachClass)
{
  // The namespaces, a nested class, a partial specialisation, a function template and a union give
  // one head each except the function template, which must leave no model.
  const std::string text =
    "namespace testing {\nnamespace internal { struct Pod {}; }\n"
    "class TestInfo {\n  class Inner {};\n};\n}\n"
    "namespace llvm {\ntemplate <typename T> struct DenseMapInfo<T*> {};\n"
    "template <typename T, unsigned N = 2> class SmallVector : public SmallVectorImpl<T> {};\n"
    "template <class F> void Call(F f);\n"
    "template <typename /* kind */ K, int = sizeof(K)> struct Key {};\n}\n"
    "union U { int a; };\n";
  std::vector<ZuClassModel> models;
  ASSERT_TRUE(zu_rec::Recognize(text.data(), text.size(), &models));
  std::vector<std::string> heads;
  for (const ZuClassModel& m : models) {
    // The kind is written in hexadecimal because it is a set of bits. By the heads below, 0 is a
    // class, 1 a struct, 2 a union, 4 nested in a class, 8 a template and 10 a specialisation. Key
    // is a template struct, so 8 + 1 gives k9; DenseMapInfo<T*> is a specialised struct, so k11.
    char kind[8];
    snprintf(kind, sizeof kind, "%x", m.kind);
    heads.push_back(m.qualifiedName + " [" + m.scope + "] <" + m.templateParameters + "> k" + kind +
                    " L" + std::to_string(m.line) + " z" + std::to_string(m.initialZone));
  }
  // Inner is listed before TestInfo although its head comes later in the text: the nested class
  // precedes the one around it. Pod lies in a namespace alone and so lacks the nested bit. The
  // zone at the start of the body is 1 for structs and unions and 2 for classes. Comments inside
  // template parameters are dropped and the blanks tightened, as in "typename K,int=sizeof(K)".
  EXPECT_EQ(heads, (std::vector<std::string>{
                     "testing::internal::Pod [testing::internal] <> k1 L2 z1",
                     "testing::TestInfo::Inner [testing::TestInfo] <> k4 L4 z2",
                     "testing::TestInfo [testing] <> k0 L3 z2",
                     "llvm::DenseMapInfo<T*> [llvm] <typename T> k11 L8 z1",
                     "llvm::SmallVector [llvm] <typename T,unsigned N=2> k8 L9 z2",
                     "llvm::Key [llvm] <typename K,int=sizeof(K)> k9 L11 z1",
                     "U [] <> k2 L13 z1",
                   }));
}

// Statements the top level passes over end where their words end them:
// no ";", brace or class head inside a literal, comment or directive line
// counts, and a function body ends its statement.
TEST(ExtendedRecognizer, PassesOverTopLevelStatementsWordByWord)
{
  struct SkipCase {
    const char* rule;
    const char* text;  // followed by "class After { int a; };"
    const char* expected;  // the classes read, in order
  };
  // The names read tell which way a row went wrong: "Fake" means that hidden text was taken for
  // code, and a missing "Next" or "After" means that a statement ran on too far. In the raw string
  // R"x(a"; ... )x" the first quote inside closes nothing, since the end is the full )x". In the
  // row that a ";" cuts short, the open template list is given up there and Cut is read as usual.
  const SkipCase cases[] = {
    {"a digit separator is no character literal", "int x = 1'000'000; int y = '{';\n", "After"},
    {"a prefixed literal", "const char* s = u8\"; class Fake { int z; };\";\n", "After"},
    {"a raw string", "const char* r = R\"x(a\"; class Fake { int z; }; \")x\";\n", "After"},
    {"a raw string that looks closed early", "auto r = R\"(a)\" \")\"; class First {};\n",
     "First After"},
    {"a wide literal and a character prefix", "wchar_t w = L'}', v[] = L\"{\";\n", "After"},
    {"a comment inside the statement", "int g() /* ; class Fake {}; */ { }\n", "After"},
    {"a line comment inside the statement", "int a = 1 // ; class Fake {};\n ;\n", "After"},
    {"a directive inside the statement", "extern int v\n#define X ; class Fake {};\n;\n", "After"},
    {"a body after the words a parameter list may take",
     "int f() const noexcept { return 0; } class Next {};\n", "Next After"},
    {"a comment between a parameter list and its body",
     "int f(int) /* body: */ { return 0; } class Next {};\n", "Next After"},
    {"a directive between a parameter list and its body",
     "int f(int)\n#define BODY {\n{ return 0; } class Next {};\n", "Next After"},
    {"a separator between a parenthesis and a brace",
     "int z = (1) + 1, q[] = { 2 }, r = (3) * 4; class Next {};\n", "Next After"},
    {"a brace initialiser does not end the statement",
     "int arr[] = { 1, 2 } , b = 3; class Next {};\n", "Next After"},
    {"a use of a class name as a type", "struct tm* now; class Next {};\n", "Next After"},
    {"a parenthesis in template parameters hides a \">\"",
     "template <typename T = decltype(f(1 > 2))> void g(); class Next {};\n", "Next After"},
    {"a character literal in template parameters", "template <char C = '>'> void g();\n", "After"},
    {"a digit separator in template parameters", "template <int N = 1'000> void g();\n", "After"},
    {"a prefixed literal in template parameters",
     "template <typename T = decltype(u8\">\")> void g(); class Next {};\n", "Next After"},
    {"comments in template parameters",
     "template <typename T /* > */, typename U // >\n> void g(); class Next {};\n", "Next After"},
    {"a directive in template parameters",
     "template <typename T\n#define CLOSE >\n> void g(); class Next {};\n", "Next After"},
    {"template parameters that a \";\" cuts short", "template <typename T; class Cut {};\n",
     "Cut After"},
    {"a macro call that wraps the class keyword", "DECLARE_TYPE(class) Wrapped { int b; };\n",
     "Wrapped After"},
    {"a macro call of several words alone on its line",
     "REGISTER_ALL(a_rather_long_first_argument, \")\", (b), c /* ) */)\nclass Next {};\n",
     "Next After"},
    {"a macro call of one word before a class", "EXPORT_API(visible) class Next {};\n", "Next After"},
    {"a name that ends the text", "int ", ""},
    {"an unclosed block comment", "int k = 2 /* ; class Fake {};", ""},
  };
  zu_test::WithEachSearch([&](const char* search) {
    SCOPED_TRACE(search);
    for (const SkipCase& c : cases) {
      std::string text = c.text;
      // Rows that expect nothing test the end of the text itself. Adding the class there would
      // complete the "int " or put After inside the open comment.
      if (*c.expected != '\0')
        text += "class After { int a; };\n";
      std::vector<ZuClassModel> models;
      // The answer is not looked at, because some rows stop in the middle of a construct. What
      // counts is the classes found.
      zu_rec::Recognize(text.data(), text.size(), &models);
      std::string names;
      for (const ZuClassModel& m : models)
        names += (names.empty() ? "" : " ") + m.name;
      EXPECT_EQ(names, c.expected) << c.rule;
      // The body of After must be whole too. A literal or bracket still open from the statement
      // before could leave the name right and the member wrong.
      if (!models.empty() && models.back().name == "After") {
        ASSERT_EQ(models.back().members.size(), 1u) << c.rule;
        EXPECT_EQ(models.back().Text(models.back().members[0].name), "a") << c.rule;
      }
    }
  });
}

TEST(ExtendedRecognizer, TellsMacroShapedWordsOfEveryLength)
{
  // A macro-shaped word before a declaration decorates it and is dropped;
  // any other word is the declaration's type, and "int" its member. Each
  // word is read once with a long text behind it and once near the end.
  const struct {
    const char* word;
    bool macro;
  } cases[] = {
      {"AB", true},
      {"A1_", true},
      {"_FOO_1", true},
      {"9LIVES", true},
      {"ABCDEFGHIJKLM_4", true},    // 15 bytes
      {"ABCDEFGHIJKLM_45", true},   // 16
      {"ABCDEFGHIJKLM_456", true},  // 17
      {"A", false},
      {"Ab", false},
      {"_1", false},
      {"_Foo", false},
      {"9Lives", false},
      {"ABCDEFGHIJKLMNo", false},
      {"ABCDEFGHIJKLMNOp", false},
  };
  // In the table a word looks like a macro when it has at least two characters, a capital and no
  // small letter: "A" is too short, "_1" has no capital, and "_Foo" has small letters. A leading
  // digit does not matter. The lengths 15, 16 and 17 lie around a sixteen-byte step, and the last
  // two words hide their one small letter in the final byte.
  for (const auto& c : cases) {
    // When the word is dropped, "int f()" stays a method. When it is kept it becomes the type,
    // "int" is taken as the name of a member, and the line starts with V.
    const std::string expected = c.macro ? "M1 int|f() q0\n" : "V1 " + std::string(c.word) + "|int\n";
    for (bool longText : {true, false})
      EXPECT_EQ(RenderWordBeforeMethod(c.word, longText), expected)
          << c.word << (longText ? " long" : " short");
  }
}

// A specifier before a method is taken as the keyword it is; a word that
// only resembles one (a letter more or less, a capital, a byte changed) is
// the declaration's type, and "int" its member. Each word is read once with
// a long text behind it and once near the end.
TEST(ExtendedRecognizer, TellsKeywordsOfEveryLength)
{
  // "virtual" gives q0 because Render writes that property as a word of its own, whereas the
  // others appear as bits. "inline", "__inline__" and "__forceinline" share one bit.
  const struct {
    const char* word;
    const char* expected;  // Render of the model
  } cases[] = {
      {"static", "M1 int|f() q2\n"},
      {"inline", "M1 int|f() q100\n"},
      {"virtual", "M1 virtual int|f() q0\n"},
      {"explicit", "M1 int|f() q200\n"},
      {"constexpr", "M1 int|f() q400\n"},
      {"__inline__", "M1 int|f() q100\n"},
      {"__forceinline", "M1 int|f() q100\n"},
      {"stati", "V1 stati|int\n"},
      {"statics", "V1 statics|int\n"},
      {"statik", "V1 statik|int\n"},
      {"statxc", "V1 statxc|int\n"},  // the bytes a keyword's slot is found by, one other changed
      {"virtuaL", "V1 virtuaL|int\n"},
      {"virtuel", "V1 virtuel|int\n"},
      {"__forxeinline", "V1 __forxeinline|int\n"},
      {"__forceinlin", "V1 __forceinlin|int\n"},
      {"__forceinline_", "V1 __forceinline_|int\n"},
      {"__forceinlinex_", "V1 __forceinlinex_|int\n"},
  };
  for (const auto& c : cases) {
    for (bool longText : {true, false})
      EXPECT_EQ(RenderWordBeforeMethod(c.word, longText), c.expected)
          << c.word << (longText ? " long" : " short");
  }
}

TEST(ExtendedRecognizer, OffByDefaultWithTheDefaultRules)
{
  const std::string text = "class FL_EXPORT Fl_Widget : public Fl_Group {};\nstruct S {};\n";
  // The plain rules take the first word after "class" as the name, macro or not. The extended
  // rules give Fl_Widget for the same head.
  EXPECT_EQ(Decode(ScanText(text, false)).count("FL_EXPORT"), 1u);
  // "friend struct" names no friend under the plain rules.
  Bytes plain = ScanText("class A { friend struct B; friend class C; };\n", false);
  // The offset skips four headers of eight bytes, those of the file, the list block, the record
  // and the info chunk, and then ten bytes of info. The word read there has the number of bases in
  // its lowest byte and the number of friends in the next, which the mask picks out. 0x0100 is one
  // friend: C is counted and B is not. It holds as long as the class list is the first block.
  EXPECT_EQ(Get32(plain, 8 + 8 + 8 + 8 + 10) & 0xFF00, 0x0100u);
  // A parser that was told nothing must have the extended rules off.
  BMallocIO io;
  ZuParser parser(&io);
  EXPECT_FALSE(parser.ExtendedRecognizer());
}

// Binary mode keeps carriage returns as they are in the file. A file that cannot be opened gives
// an empty text, which the caller has to check for.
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
  // The examples are found from the path of this source file, so the source tree must still be in
  // place when the test runs, and a relative path holds only from the directory it was compiled
  // in.
  std::string dir = __FILE__;
  dir = dir.substr(0, dir.rfind('/')) + "/../../examples/";
  std::vector<std::string> texts;
  // (Canvas.h declares a struct, which the extended rules record.)
  for (const char* f : {"system/Object.h", "project/include/Shape.h", "project/include/Scene.h"}) {
    texts.push_back(ReadFile(dir + f));
    // Stops at a missing example and names it, before an empty text could be compared with itself.
    ASSERT_FALSE(texts.back().empty()) << f;
  }
  // Makes 20 headers of five classes. The names run from K0_0 to K19_4 and differ within a header,
  // since Decode would merge classes of one name. The guard's macro, such as H0, is unknown to the
  // conditional rules, so "#ifndef" takes its branch and the classes inside are read.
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
    // Two empty results would agree as well; at least one class must be there for the comparison
    // to mean something.
    EXPECT_GT(Decode(strict).size(), 0u);
    auto plain = Decode(strict);
    auto extended = Decode(ScanText(t, true));
    // With equal counts, a name that the extended rules miss shows below as empty lists against
    // the plain ones. The message is cut to 80 characters to keep a whole header out of it.
    ASSERT_EQ(extended.size(), plain.size()) << t.substr(0, 80);
    for (const auto& c : plain) {
      EXPECT_EQ(extended[c.first].bases, c.second.bases) << c.first;
      EXPECT_EQ(extended[c.first].methods, c.second.methods) << c.first;
      EXPECT_EQ(extended[c.first].members, c.second.members) << c.first;
    }
  }
}

// Brackets inside a class body are passed over word by word too: in a
// member template's parameters and in a macro statement's call, no
// bracket inside a literal, comment or directive line counts.
TEST(ExtendedRecognizer, PassesOverBracketsInClassBodiesWordByWord)
{
  struct BodyCase {
    const char* rule;
    const char* body;      // followed by "int after; };"
    const char* expected;  // the members and methods read, in order
  };
  // A bracket taken from a literal, comment or directive would end the skipping too early or too
  // late, and then "g", "b" or "after" would be missing or joined by a false name. In
  // DECLARE_THING(x")" 1'0u8")") the words before the quotes are no literal prefixes, yet the
  // quoted brackets still do not count. Where a ";" comes before the closing parenthesis, the
  // statement ends at the ";" and b is read.
  const BodyCase cases[] = {
    {"a member template", "template <typename T = decltype(f(1 > 2))> void g(T); ", "g after"},
    {"a character literal in a member template", "template <char C = '>'> void g(); ", "g after"},
    {"a comment and a directive in a member template",
     "template <typename T /* > */,\n#define X >\n int N = 1'0> void g(); ", "g after"},
    {"a macro statement holding brackets in literals",
     "DECLARE_THING(a, \")\", '(', u8\"{\") int b; ", "b after"},
    {"names that run into literals without being their prefixes",
     "DECLARE_THING(x\")\" 1'0u8\")\") int b; ", "b after"},
    {"a macro statement holding a comment and a block",
     "DECLARE_THING(a /* ) */, { int fake; }) int b; ", "b after"},
    {"a macro statement a \";\" cuts short", "DECLARE_THING(a; int b; ", "b after"},
  };
  zu_test::WithEachSearch([&](const char* search) {
    SCOPED_TRACE(search);
    for (const BodyCase& c : cases) {
      // The added "int after;" completes rows that stop after a macro statement and shows that the
      // class body was taken up again.
      std::string text = std::string("class Holder {\npublic:\n") + c.body + "int after; };\n";
      std::vector<ZuClassModel> models;
      ASSERT_TRUE(zu_rec::Recognize(text.data(), text.size(), &models)) << c.rule;
      ASSERT_EQ(models.size(), 1u) << c.rule;
      const ZuClassModel& m = models[0];
      std::string names;
      // Methods are gathered before members, so the expected names are in that order and not in
      // the order of the text.
      for (const ZuMethodModel& method : m.methods)
        names += std::string(names.empty() ? "" : " ") + std::string(m.Text(method.name));
      for (const ZuMemberModel& member : m.members)
        names += std::string(names.empty() ? "" : " ") + std::string(m.Text(member.name));
      EXPECT_EQ(names, c.expected) << c.rule;
    }
  });
}

// The branches not read are blanked byte for byte, line feeds kept, so
// that every offset and line of the text stays where it was.
TEST(ExtendedRecognizer, BlanksTheLinesOfBranchesNotRead)
{
  struct BlankCase {
    const char* rule;
    const char* text;
    // Directive lines carry 0, as they stay in the text even where their branch is skipped. The
    // string needs one digit for each line, the last one included when it has no line feed.
    const char* blanked;  // per line of the text, 1 where it is blanked
  };
  const BlankCase cases[] = {
    {"one short line", "#if 0\nint a;\n#endif\nint b;\n", "0100"},
    {"long and short lines, a carriage return, a tab and an empty line",
     "#ifdef _WIN32\nstruct WindowsOnlyName { int first, second, third; };\r\n\tx\ny\n\nz\n"
     "#else\nint c;\n#endif\n",
     "011111000"},
    {"lines that end the text without a line feed",
     "#if 0\nint a_name_longer_than_sixteen_bytes;\nint tail_without_line_feed_0123456789;", "011"},
    {"a branch taken after one not read",
     "int before;\n#if 0\naaaaaaaaaaaaaaa\nbbbbbbbbbbbbbbbb\nccccccccccccccccc\n#elif 1\nlive;\n#endif\n",
     "00111000"},
  };
  for (const BlankCase& c : cases) {
    const std::string text = c.text;
    std::string expected;
    size_t line = 0;
    // Builds the expected text from the digits. Only the line feed survives on a blanked line; a
    // carriage return or tab there becomes a blank like the rest, so the length stays the same.
    for (char ch : text) {
      bool blank = c.blanked[line] == '1';
      expected += ch == '\n' ? '\n' : blank ? ' ' : ch;
      // Moves on after the line feed has been handled, which therefore still belongs to the line
      // it ends. After a final line feed the index may pass the last digit, but no character is
      // left to look it up.
      line += ch == '\n';
    }
    std::string out;
    ASSERT_TRUE(zu_rec::BlankSkippedBranches(text.data(), text.size(), &out)) << c.rule;
    EXPECT_EQ(out, expected) << c.rule;
    // Recognised in place, the text itself is blanked the same way.
    std::string writable = text;
    std::vector<ZuClassModel> models;
    // This form writes into the buffer it is given, so it gets a copy of its own and not the
    // table's constant text.
    zu_rec::RecognizeInPlace(&writable[0], writable.size(), &models);
    EXPECT_EQ(writable, expected) << c.rule;
  }
  // Every branch read: nothing is written.
  std::string out = "untouched";
  const std::string live = "#if 1\nint a;\n#endif\n";
  // False means that there was nothing to blank, not that something failed. The output is then
  // left alone, so a caller has to go on with the text it passed in.
  EXPECT_FALSE(zu_rec::BlankSkippedBranches(live.data(), live.size(), &out));
  EXPECT_EQ(out, "untouched");
}

}  // namespace
