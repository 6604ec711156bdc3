// The extended scopes: code inside namespaces, extern blocks and class
// bodies, and the model being unchanged while the option is off.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScopeTestUtil.h"
#include "ZuPSourceFile.h"

using scope_test::Dump;
using scope_test::ParseUpTo;
using scope_test::WalkNames;

namespace {

using Names = std::vector<std::string>;

struct TwoModels {
  const char* text;
  const char* strict;
  const char* extended;
};

// Whole models under both rules; the strict ones are those of the plain
// tracker.
TEST(ScopeExtended, NamespaceAndClassBracesDoNotHideFunctions)
{
  const TwoModels cases[] = {
      {"namespace n { int g; void f(int a) { int b; } }",
       "| {13,33:int g*0@17 {22,9:int b*0@40}} | ",
       "::f@25(int a*0@6){22,9:int b*0@40} | {13,33:int g*0@17} | "},
      {"class A : public B { int m; void f(int x) { int y; } };",
       "| {20,33:int m*0@24 {22,9:int y*0@47}} | ",
       "A::f@32(int x*0@6){22,9:int y*0@47} | {20,33:int m*0@24} | "},
      // Nested scopes: the function's body is relative to the innermost.
      {"namespace { struct S { S() {} }; }",
       "| {11,22: {10,9: {6,1:}}} | ",
       "S::S@24(){6,1:} | {11,22: {10,9:}} | "},
  };
  for (const TwoModels& c : cases) {
    SCOPED_TRACE(c.text);
    ZuPSourceFile file;
    ParseUpTo(file, c.text);
    EXPECT_EQ(Dump(file), c.strict);
    file.SetExtendedScopes(true);
    ParseUpTo(file, c.text);
    EXPECT_EQ(Dump(file), c.extended);
    file.SetExtendedScopes(false);
    ParseUpTo(file, c.text);
    EXPECT_EQ(Dump(file), c.strict);
  }
}

struct PositionCase {
  const char* text;
  const char* marker;  // the position: just past it
  const char* strictFunction;
  const char* extendedFunction;
  const char* extendedClass;
};

TEST(ScopeExtended, FunctionAndClassAtAPosition)
{
  const PositionCase cases[] = {
      {"namespace a { namespace b {\nint T::Run(int n) {\n  return n;", "return", "", "Run", "T"},
      {"extern \"C\" {\nint c_api(int n) {\n  return n;", "return", "", "c_api", ""},
      {"extern \"C\" int plain(void) {\n  return 0;", "return", "plain", "plain", ""},
      // Member functions in a class body take the class name.
      {"struct Point {\n  int X() const { return x; }\n", "return", "", "X", "Point"},
      {"class Hunk {\n public:\n  void Push(char c) {\n    x;", "x;", "", "Push", "Hunk"},
      {"union U { void Set() { x; } };", "x;", "", "Set", "U"},
      {"class R { ~R() { x; } };", "x;", "", "~R", "R"},
      {"namespace n { class A::B final : public C {\n  void Go() { go(); }", "go(", "", "Go", "B"},
      // An access label does not swallow the declaration after it.
      {"class K {\npublic:\n  K(int v) : m(v) { m++; }\nprivate:\n  int m;\n};", "m++", "", "K", "K"},
      // A template prefix is passed over.
      {"template <typename T, int N = (1 > 0)> T Max(T a, T b) { return a; }", "return", "", "Max", ""},
      {"template <class T> class Box { T Get() { return v; } };", "return", "", "Get", "Box"},
      // Operators keep their full name; a reference result is read.
      {"bool Point::operator==(const Point &o) const { return x; }", "return", "", "operator==", "Point"},
      {"struct P { P &operator=(const P &o) { return *this; } };", "return", "", "operator=", "P"},
      {"struct V { int operator()(int i) { return i; } };", "return", "", "operator()", "V"},
      {"const Str& Str::Get() const { return s; }", "return", "", "Get", "Str"},
      // Qualified types and names, and template arguments.
      {"std::string Format(const char* file, int line) {\n  return s;", "return", "", "Format", ""},
      {"void A::B::Run() {\n  go();", "go", "", "Run", "B"},
      {"template <typename T> void Box<T>::Put(T v) {\n  v++;", "v++", "", "Put", "Box"},
      {"const std::vector<int>& Get() {\n  return v;", "return", "", "Get", ""},
      {"void Set(const std::vector<std::string>* list) {\n  go();", "go", "", "Set", ""},
      // A preprocessor line ends a macro call written without ";".
      {"GTEST_MACRO_()\n#if X\nclass C {\n  void Run() {\n    go();", "go", "GTEST_MACRO_", "Run", "C"},
      // A directive continued with a backslash is one line.
      {"#if A || \\\n  B\n#endif\nnamespace n {\nvoid F() {\n  x;", "x;", "", "F", ""},
      {"#if A || \\\r\n  B\r\n#endif\r\nnamespace n {\r\nvoid G() {\r\n  x;", "x;", "", "G", ""},
      // A class in a function body is an ordinary block there.
      {"void g() { struct L { void m() {} }; int z;", "int z;", "g", "g", ""},
      // An enum body is no scope: the function before it stays current.
      {"void h(); namespace q { enum E { A, B }; }", "B }", "h", "h", ""},
      // Literals as C++ reads them: an escaped backslash ends a string, a
      // brace or a quote in a character literal is no brace or quote.
      {"void a() { s = \"\\\\temp\\\\\"; }\nvoid b() {\n  x;", "x;", "a", "b", ""},
      {"void a() { if (c == '{') n++; }\nvoid b() {\n  x;", "x;", "a", "b", ""},
      {"void a() { q = '\"'; s = \"}\"; }\nvoid b() {\n  x;", "x;", "b", "b", ""},
      // A function whose parameters have no names.
      {"void a() {}\nstatic const char* Prefix(char) {\n  return x;", "return", "a", "Prefix", ""},
      {"void a() {}\nstd::string Name(Flags, int) const {\n  x;", "x;", "a", "Name", ""},
      {"void a() {}\nstatic int Count(const char* const (&array)[N]) {\n  x;", "x;", "a", "Count", ""},
      // A macro call on the line before a function is not its name.
      {"void a() {}\nGTEST_ATTRIBUTE_PRINTF_(2, 3)\nstatic void ColoredPrintf(int color, const char* fmt, ...) {\n  x;",
       "x;", "GTEST_ATTRIBUTE_PRINTF_", "ColoredPrintf", ""},
      {"DECLARE_THING(a);\nMORE(b)\nnamespace n {\nvoid F() {\n  x;", "x;", "MORE", "F", ""},
      {"ALIGNED16(class)\nVec\n{\npublic:\n  Vec() {\n    x;", "x;", "ALIGNED16", "Vec", "Vec"},
      // Parentheses in a specialisation's arguments belong to its head.
      {"template <typename R, typename... Args>\nclass Action<R(Args...)> {\n  void Run() {\n    x;", "x;", "", "Run",
       "Action"},
      // A name of its own followed by "(" in a class body is a constructor.
      {"class Foo {\n  Foo(int v) {\n    x;", "x;", "", "Foo", "Foo"},
      // Conditions the compiler decides from its predefined macros.
      {"#if 0\nvoid a() {\n#else\nvoid b() {\n#endif\n  x;", "x;", "a", "b", ""},
      {"#ifdef _WIN32\nvoid a() {\n#elif defined(__linux__)\nvoid b() {\n#endif\n  x;", "x;", "a", "b", ""},
      {"#if __cplusplus < 201103L\nvoid a() {\n#else\nvoid b() {\n#endif\n  x;", "x;", "a", "b", ""},
      // An undecided group at a statement boundary: each branch is read
      // from the state before it, and the text after follows the last.
      {"#if WINDOWS_MOBILE\nint _tmain(int argc, TCHAR** argv) {\n#else\nint main(int argc, char** argv) {\n#endif\n  x;",
       "x;", "_tmain", "main", ""},
      {"#if FOO\nvoid a() {\n#else\nvoid b() {\n  x;", "x;", "a", "b", ""},
      {"#if FOO\nvoid a() {}\n#elif 1\nvoid b() {}\n#else\nvoid c() {}\n#endif\nint x;", "int x;", "c", "b", ""},
      // An undecided group inside a statement: its first branch only.
      {"int v = 1\n#if FOO\n;\n#else\n; void c() {\n#endif\nvoid b() {\n  x;", "x;", "c", "b", ""},
      // A tab before "#" makes a preprocessor line inside a statement too.
      {"int v = 1\n\t#define OPEN {\n;\nvoid f() {\n  x;", "x;", "", "f", ""},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.text);
    ZuPSourceFile file;
    ParseUpTo(file, c.text, c.marker);
    EXPECT_STREQ(file.CurrentFunction(), c.strictFunction);
    file.SetExtendedScopes(true);
    ParseUpTo(file, c.text, c.marker);
    EXPECT_STREQ(file.CurrentFunction(), c.extendedFunction);
    EXPECT_STREQ(file.CurrentClass(), c.extendedClass);
  }
}

TEST(ScopeExtended, NamesOfTheEnclosingScopesStayVisible)
{
  const std::string text =
      "namespace n {\n"
      "int counter;\n"
      "class A {\n"
      "  int fSize;\n"
      "  void Grow(int by) {\n"
      "    int old = fSize;";
  ZuPSourceFile file;
  file.SetExtendedScopes(true);
  ParseUpTo(file, text);
  EXPECT_STREQ(file.CurrentFunction(), "Grow");
  EXPECT_STREQ(file.CurrentClass(), "A");
  // The body, the class, the namespace, then the arguments.
  EXPECT_EQ(WalkNames(file), (Names{"old", "fSize", "counter", "by"}));
  ASSERT_NE(file.currentBlock, nullptr);
  EXPECT_EQ(file.currentBlock->function, file.currentFunction);
  EXPECT_EQ(file.currentBlock->GetAbsolutePointerToBegin(), text.find("{\n    int old"));

  // After the class and the namespace close, the braces have balanced.
  const std::string closed = text + "\n  }\n};\n}\nint after;";
  ParseUpTo(file, closed);
  EXPECT_EQ(file.currentBlock, nullptr);
  EXPECT_EQ(WalkNames(file), (Names{"by", "after"}));
  EXPECT_STREQ(file.TypeOfVariable("counter", nullptr), "");
}

TEST(ScopeExtended, DeclarationsReadOnlyWithTheOption)
{
  struct {
    const char* text;
    const char* type;
    uint32 level;
  } const cases[] = {
      {"public: int x;", "int", 0},
      {"int &x = y;", "int", 0},
      {"case 1: int x;", "int", 0},
      {"std::string x;", "std::string", 0},
      {"const std::map<int, char*>::iterator *x;", "std::map::iterator", 1},
      {"void f(const std::vector<int> &x) {", "std::vector", 0},
      {"void f(std::map<int, long> **x, int y) {", "std::map", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ZuPSourceFile file;
    ParseUpTo(file, c.text);
    EXPECT_STREQ(file.TypeOfVariable("x", nullptr), "");
    file.SetExtendedScopes(true);
    ParseUpTo(file, c.text);
    uint32 level = 99;
    EXPECT_STREQ(file.TypeOfVariable("x", &level), c.type);
    EXPECT_EQ(level, c.level);
  }
}

}  // namespace
