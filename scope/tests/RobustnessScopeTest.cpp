// The scope tracker over hostile text: huge texts without a newline, deep
// and unbalanced brace nesting, endless parameter lists and ranges that end
// anywhere. Each parse ends, never reads past the zero byte that ends the
// text, and leaves a model that the queries can walk.
#include "ZuPSourceFile.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

// The text in a heap block of exactly its size plus the zero byte, so that
// the sanitizer sees any read beyond it.
class ZeroEnded {
public:
  explicit ZeroEnded(const std::string& text) : fSize(text.size()), fData(new char[text.size() + 1])
  {
    memcpy(fData.get(), text.c_str(), text.size() + 1);
  }
  const char* begin() const { return fData.get(); }
  const char* at(size_t offset) const { return fData.get() + offset; }
  const char* end() const { return fData.get() + fSize; }

private:
  size_t fSize;
  std::unique_ptr<char[]> fData;
};

std::vector<std::string> Visible(ZuPSourceFile& file)
{
  std::vector<std::string> names;
  for (const char* name = file.GetFirstVariableName(); name != nullptr;
       name = file.GetNextVariableName())
    names.push_back(name);
  return names;
}

constexpr size_t kHugeText = 100 * 1024 * 1024;

TEST(ScopeLimits, HundredMegabytesWithoutANewline)
{
  struct Case {
    const char* name;
    std::string before;
    char filler;
    std::string after;
  } cases[] = {
    {"one name word", "int a; void f(int b) { ", 'w', " ; int c; "},
    {"a preprocessor line", "int a; void f(int b) { #", 'p', " int c; "},
    {"a line comment", "int a; void f(int b) { //", 'c', " int c; "},
    {"an open block comment", "int a; void f(int b) { /*", 'm', " int c; "},
    {"an open string", "int a; void f(int b) { x = \"", 's', " int c; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.before;
    text.append(kHugeText, c.filler);
    text += c.after;
    ZeroEnded zero(text);
    ZuPSourceFile file;
    // The range ends inside the filler, and then at the end of the text.
    for (const char* end : {zero.at(c.before.size() + kHugeText / 2), zero.end()}) {
      file.Parse(zero.begin(), end);
      EXPECT_EQ(Text(file.CurrentFunction()), "f");
      uint32 level = 9;
      EXPECT_EQ(Text(file.TypeOfVariable("b", &level)), "int");
      EXPECT_EQ(level, 0u);
      EXPECT_EQ(Text(file.TypeOfVariable("a", &level)), "int");
    }
  }
}

TEST(ScopeLimits, HundredThousandNestedBraces)
{
  const size_t depth = 100000;
  std::string text = "int g; void f(char** p) " + std::string(depth, '{') + " int inner; ";
  size_t innerEnd = text.size();
  text += std::string(depth, '}') + " int after; ";
  ZeroEnded zero(text);
  ZuPSourceFile file;

  // Ending inside the innermost block: every scope is open.
  file.Parse(zero.begin(), zero.at(innerEnd));
  uint32 level = 0;
  EXPECT_EQ(Text(file.TypeOfVariable("inner", &level)), "int");
  EXPECT_EQ(Text(file.TypeOfVariable("p", &level)), "char");
  EXPECT_EQ(level, 2u);
  EXPECT_EQ(Visible(file), (std::vector<std::string>{"inner", "p", "g"}));

  // Read to the end: every block is closed again.
  file.Parse(zero.begin(), zero.end());
  EXPECT_EQ(Text(file.TypeOfVariable("inner", &level)), "");
  EXPECT_EQ(Text(file.TypeOfVariable("after", &level)), "int");
  file.Empty();

  // More closing than opening braces, and braces never closed.
  for (const std::string& odd : {std::string(depth, '}') + " int z; ",
                                 "void h() " + std::string(depth, '{') + " int z; "}) {
    ZeroEnded oddZero(odd);
    file.Parse(oddZero.begin(), oddZero.end());
    EXPECT_EQ(Text(file.TypeOfVariable("z", &level)), "int");
  }
}

TEST(ScopeLimits, EndlessParameterList)
{
  std::string text = "void f(";
  for (int i = 0; i < 100000; ++i)
    text += "int a" + std::to_string(i) + ", ";
  size_t open = text.size();
  text += "int last) { int x; ";
  ZeroEnded zero(text);
  ZuPSourceFile file;
  file.Parse(zero.begin(), zero.at(open));  // the list is still open
  EXPECT_EQ(file.functions.CountItems(), 0);
  file.Parse(zero.begin(), zero.end());
  uint32 level = 0;
  EXPECT_EQ(Text(file.TypeOfVariable("a99999", &level)), "int");
  EXPECT_EQ(Text(file.TypeOfVariable("last", &level)), "int");
  EXPECT_EQ(Text(file.TypeOfVariable("x", &level)), "int");
}

TEST(ScopeLimits, EveryEndOfAHostileText)
{
  const std::string text =
    "/* */ #define X { \n int a, *b; } } void C::f(int x, char** y = \"{\" ) "
    "{ { int z[3] = { 1, { 2 } }; for (;;) { char c = '}'; /* { */ } } ";
  ZeroEnded zero(text);
  ZuPSourceFile file;
  for (size_t end = 0; end <= text.size() + 1; ++end) {
    SCOPED_TRACE("end at " + std::to_string(end));
    file.Parse(zero.begin(), zero.at(end));
    std::vector<std::string> names = Visible(file);
    for (const std::string& name : names) {
      uint32 level = 0;
      EXPECT_NE(Text(file.TypeOfVariable(name.c_str(), &level)), "");
    }
  }
}

}  // namespace
