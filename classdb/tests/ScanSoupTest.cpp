// Texts made of random C++ fragments: whatever they hold, a scan ends with
// one of its documented results and leaves a valid library, with the
// default rules and with the extended ones, on a fresh library and when
// scanning again over it.
#include "ZuExtendedRecognizer.h"
#include "ZuParser.h"

#include "ZuTestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <random>
#include <string>

using namespace zu_test;

namespace {

// Joins 0 to 120 pieces drawn with equal chance, so the empty text occurs too. The result depends
// just on the state of the generator, though another standard library may draw other numbers from
// the same seed.
std::string Soup(std::mt19937& random)
{
  // Many pieces open something that nothing need close, such as a raw string, a comment or an #if.
  // The last two places are fixed: new pieces go before them, because the loop below finds the
  // zero byte by its index.
  static const char* const kPieces[] = {
    "class ", "struct ", "namespace ", "template ", "typedef ", "extern \"C++\" ", "friend ",
    "public:", "private:", "protected", "virtual ", "const ", "static ", "unsigned ", "inline ",
    "operator", "enum ", "union ", "FL_EXPORT ", "BEGIN_NS\n", "MACRO(class) ", "M(x)\n", "A ",
    "B", "Name ", "int ", "char", "void ", "x", "0", "-", "*", "&", "~", "::", ":", ";", ",", "=",
    "(", ")", "{", "}", "[", "]", "<", ">", "\"", "'", "\\", "#", "#if 0\n", "#if X\n",
    "#else\n", "#elif Y\n", "#endif\n", "#define D \\\n", "//", "/*", "*/", "\n", " ", "\t",
    "R\"x(", ")x\"", "'\"'", "'}'", "\"a\\\\\"", "1'000", "u8\"", "operator==", "operator()",
    "operator new[]", "= 0", "= default", "= delete", "override ", "final ", "noexcept(", "-> ",
    "requires ", "using ", "[[nodiscard]] ", "alignas(8) ", "DECLARE_X(Y);", "wxDECLARE_E()", ":1",
    "(*", "...", "decltype(", "std::vector<int> ", "unsigned long long ", "mutable ", "#ifdef _WIN32\n",
    "#if defined(__linux__)\n", "#if __cplusplus >= 201103L\n", "\r\n", "\\\r\n",
    "" /* a zero byte */, "\xff",
  };
  constexpr size_t kCount = sizeof kPieces / sizeof kPieces[0];
  std::uniform_int_distribution<size_t> piece(0, kCount - 1);
  std::uniform_int_distribution<int> length(0, 120);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    size_t i = piece(random);
    // Appending a C string stops at its zero byte and would add nothing, so this piece is pushed
    // as a single character.
    if (i == kCount - 2)
      text.push_back('\0');
    else
      text += kPieces[i];
  }
  return text;
}

// B_IO_ERROR is left out on purpose of the test: the stream is in memory, so a scan that reports
// it fails the round.
bool Documented(status_t result)
{
  return result == B_OK || result == B_ERROR || result == ZU_UP_TO_DATE;
}

// The classes read, with their lines, methods and members, one a line.
std::string Summary(const std::vector<ZuClassModel>& models)
{
  std::string out;
  for (const ZuClassModel& m : models) {
    out += m.name + ":" + std::to_string(m.line);
    for (const ZuMethodModel& f : m.methods)
      out += " " + std::string(m.Text(f.returnType)) + " " + std::string(m.Text(f.name)) + "/" +
             std::to_string(f.line);
    for (const ZuMemberModel& v : m.members)
      out += " " + std::string(m.Text(v.type)) + " " + std::string(m.Text(v.name)) + "/" +
             std::to_string(v.line);
    out += "\n";
  }
  return out;
}

TEST(ScanSoup, AnyTextLeavesAValidLibrary)
{
  // ZU_SOUP_ROUNDS runs more rounds, for a longer search by hand.
  int rounds = 3000;
  if (const char* more = getenv("ZU_SOUP_ROUNDS"))
    rounds = atoi(more);
  std::mt19937 random(20261222);
  for (int round = 0; round < rounds; ++round) {
    std::string first = Soup(random), second = Soup(random);
    for (bool extended : {false, true}) {
      BMallocIO io;
      for (int pass = 0; pass < 3; ++pass) {
        const std::string& source = pass == 1 ? second : first;
        ZuParser parser(&io);
        ASSERT_EQ(parser.InitCheck(), B_OK) << round;
        parser.SetExtendedRecognizer(extended);
        ExactText text(source);
        status_t result = parser.Parse(text.begin(), static_cast<unsigned>(text.size()),
                                       pass == 2 ? nullptr : "h.h", 10 + pass);
        EXPECT_TRUE(Documented(result)) << round << " " << result;
      }
      ASSERT_TRUE(IsValidLibrary(Contents(io))) << round << (extended ? " extended" : "");
    }
    // Every line the recogniser records lies in the text.
    std::vector<ZuClassModel> models;
    const bool complete = zu_rec::Recognize(first.data(), first.size(), &models);
    // Recognised in place, the text gives the same classes.
    std::string writable = first;
    std::vector<ZuClassModel> inPlace;
    EXPECT_EQ(zu_rec::RecognizeInPlace(&writable[0], writable.size(), &inPlace), complete) << round;
    EXPECT_EQ(Summary(inPlace), Summary(models)) << round;
    const uint32 lines = static_cast<uint32>(std::count(first.begin(), first.end(), '\n')) + 1;
    for (const ZuClassModel& m : models) {
      EXPECT_TRUE(m.line >= 1 && m.line <= lines) << round << " " << m.name;
      for (const ZuMethodModel& f : m.methods)
        EXPECT_TRUE(f.line >= 1 && f.line <= lines) << round << " " << m.Text(f.name);
      for (const ZuMemberModel& v : m.members)
        EXPECT_TRUE(v.line >= 1 && v.line <= lines) << round << " " << m.Text(v.name);
    }
  }
}

}  // namespace
