/*
 * Checks the handling of preprocessor conditionals from single conditions up to whole texts.
 * Conditions and names are answered with one of three values, where unknown stands for what the
 * known macros cannot settle. The directive tests measure where a logical line ends, splices and
 * block comments included. LiveLines joins the parts: EndOfDirectiveLine cuts the text into
 * pieces, the stack is fed them in order, and IsLive tells after each plain line whether it is
 * read. The expected values describe a 64-bit Linux target with GCC's macros and C++17.
 */
#include "ZuConditional.h"

#include "ZuBothSearches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zu_pp::Truth;

// The words make a failed EXPECT_STREQ readable. Whatever is neither kTrue nor kFalse reads as
// "unknown".
const char* Name(Truth t)
{
  return t == Truth::kTrue ? "true" : t == Truth::kFalse ? "false" : "unknown";
}

// The range handed on is half open and has no terminating zero, so the evaluator must stop by the
// end pointer. For an empty condition both pointers are equal, and the table below expects
// unknown.
Truth Evaluate(const std::string& condition)
{
  // A copy of exactly the condition's bytes, so that a read past its end
  // shows under the address sanitizer.
  std::vector<char> bytes(condition.begin(), condition.end());
  return zu_pp::EvaluateCondition(bytes.data(), bytes.data() + bytes.size());
}

// A macro of another platform counts as undefined and so as 0: "_MSC_VER >= 1900" becomes 0 >=
// 1900, false. A project's name could have any value, so it gives unknown, which spreads unless
// the rest settles the matter: "FOO && 0" is false whatever FOO is, and "FOO ? 2 : 2" is true by
// either arm.
TEST(Conditional, DecidesWhatThePredefinedMacrosDecide)
{
  // Some rows rest on 64-bit arithmetic. In "-1 < 0u" the left side turns unsigned and becomes the
  // largest value, hence false. The last row divides the smallest signed value by -1, a quotient
  // that does not fit; it has to wrap to a negative number and must not trap. A shift by 64, the
  // full width, stays unknown.
  const struct {
    const char* condition;
    Truth expected;
  } cases[] = {
    {"0", Truth::kFalse},
    {"1", Truth::kTrue},
    {" 0 // old code", Truth::kFalse},
    {"/* off */ 1", Truth::kTrue},
    {"defined(__linux__)", Truth::kTrue},
    {"defined __linux__", Truth::kTrue},
    {"defined ( __x86_64__ )", Truth::kTrue},
    {"!defined(_WIN32)", Truth::kTrue},
    {"defined(_WIN32) || defined(__APPLE__)", Truth::kFalse},
    {"_MSC_VER", Truth::kFalse},
    {"_MSC_VER >= 1900", Truth::kFalse},
    {"defined(__MINGW32__) || defined(__CYGWIN__) || __ANDROID__", Truth::kFalse},
    {"defined(__clang__)", Truth::kFalse},
    {"__GNUC__", Truth::kTrue},
    {"__GNUC__ >= 4 && !defined(__clang__)", Truth::kTrue},
    {"__GNUC__ < 3", Truth::kFalse},
    {"__cplusplus >= 201103L", Truth::kTrue},
    {"__cplusplus >= 201703L", Truth::kTrue},
    {"__cplusplus > 201703L", Truth::kFalse},
    {"__cplusplus < 201103L", Truth::kFalse},
    {"__SIZEOF_POINTER__ == 8", Truth::kTrue},
    {"__CHAR_BIT__ * __SIZEOF_INT__ == 32", Truth::kTrue},
    {"__INT_MAX__ == 0x7fffffff", Truth::kTrue},
    {"__LONG_MAX__ > __INT_MAX__", Truth::kTrue},
    // Project macros are not the compiler's: the condition is unknown...
    {"GTEST_OS_WINDOWS_MOBILE", Truth::kUnknown},
    {"defined(GTEST_OS_WINDOWS)", Truth::kUnknown},
    {"GTEST_HAS_STD_WSTRING && __GNUC__", Truth::kUnknown},
    {"_WIN32 || FOO", Truth::kUnknown},
    {"PROJECT_VERSION(1, 2) > 3", Truth::kUnknown},
    {"__has_include(<optional>)", Truth::kUnknown},
    // ...unless the rest decides it alone.
    {"0 && FOO", Truth::kFalse},
    {"FOO && 0", Truth::kFalse},
    {"1 || FOO(x)", Truth::kTrue},
    {"defined(_WIN32) && FOO", Truth::kFalse},
    {"FOO ? 2 : 2", Truth::kTrue},
    {"1 ? 0 : FOO", Truth::kFalse},
    // Arithmetic of the preprocessor.
    {"(2 + 3) * 4 == 20", Truth::kTrue},
    {"2 + 3 * 4 == 14", Truth::kTrue},
    {"10 / 3 == 3 && 10 % 3 == 1", Truth::kTrue},
    {"-7 / 2 == -3", Truth::kTrue},
    {"1 << 4 == 16 && 256 >> 4 == 16", Truth::kTrue},
    {"(6 & 3) == 2 && (6 | 1) == 7 && (6 ^ 2) == 4", Truth::kTrue},
    {"~0 == -1", Truth::kTrue},
    {"-1 < 0", Truth::kTrue},
    {"-1 < 0u", Truth::kFalse},
    {"0xFFFFFFFFFFFFFFFF > 0", Truth::kTrue},
    {"0x10 == 16 && 010 == 8 && 0b101 == 5 && 1'000 == 1000", Truth::kTrue},
    {"100UL == 100 && 5ll == 5", Truth::kTrue},
    {"1 ? 2 : 3", Truth::kTrue},
    {"0 ? 1 : 0", Truth::kFalse},
    {"true && !false", Truth::kTrue},
    {"1 and not 0", Truth::kTrue},
    {"0 or 0", Truth::kFalse},
    {"1 not_eq 2 and (6 bitand 3) == 2 and (4 bitor 1) == 5 and (6 xor 3) == 5", Truth::kTrue},
    {"compl 0 == -1", Truth::kTrue},
    {"andx", Truth::kUnknown},
    {"not_equal", Truth::kUnknown},
    {"__cplusplus < 201703L", Truth::kFalse},
    {"__cplusplus <= 201703L", Truth::kTrue},
    {"1 \\\n  && 0", Truth::kFalse},
    {"1 \\\r\n  && 1", Truth::kTrue},
    {"0\n#define X 1", Truth::kFalse},
    // Texts the compiler refuses are not decided.
    {"", Truth::kUnknown},
    {"1 +", Truth::kUnknown},
    {"(1", Truth::kUnknown},
    {"1)", Truth::kUnknown},
    {"1 / 0", Truth::kUnknown},
    {"1 % 0", Truth::kUnknown},
    {"1.5 > 1", Truth::kUnknown},
    {"1e3", Truth::kUnknown},
    {"08", Truth::kUnknown},
    {"0x", Truth::kUnknown},
    {"99999999999999999999999", Truth::kUnknown},
    {"'a' == 97", Truth::kUnknown},
    {"__VERSION__", Truth::kUnknown},
    {"1 = 1", Truth::kUnknown},
    {"defined", Truth::kUnknown},
    {"defined(__linux__", Truth::kUnknown},
    // "defined(NAME)" alone, with what may stand around it.
    {"defined(_WIN32)", Truth::kFalse},
    {"\tdefined\t(\t__linux__\t)\t", Truth::kTrue},
    {"defined(__linux__) // a note", Truth::kTrue},
    {"defined(__linux__) /* a note */", Truth::kTrue},
    {"defined(_WIN32)\n1", Truth::kFalse},
    {"defined(__linux__) \\\n  && 0", Truth::kFalse},
    {"defined(__linux__))", Truth::kUnknown},
    {"defined __linux__)", Truth::kUnknown},
    {"defined(__linux__) 1", Truth::kUnknown},
    {"defined(1)", Truth::kUnknown},
    {"definedX", Truth::kUnknown},
    {"defined L'x'", Truth::kUnknown},
    {"1 << 64", Truth::kUnknown},
    {"(-9223372036854775807 - 1) / -1 < 0", Truth::kTrue},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(Name(Evaluate(c.condition)), Name(c.expected)) << c.condition;
  // Asked again, in the other order: what was answered for one condition
  // is no answer for another.
  for (size_t k = sizeof cases / sizeof cases[0]; k-- > 0;)
    EXPECT_STREQ(Name(Evaluate(cases[k].condition)), Name(cases[k].expected)) << cases[k].condition;
}

// Many conditions of one length, each asked twice: more of them than a
// kept answer could tell apart by anything but all of its bytes.
TEST(Conditional, AnswersEachConditionByItsOwnBytes)
{
  // The second round asks again after 900 other conditions have been answered, so an answer kept
  // under the wrong condition would show here.
  for (int round = 0; round < 2; ++round) {
    // Three-digit numbers keep each condition at twelve bytes, so length tells none of them apart.
    // Neighbours differ in their answers: 100 % 7 is 2, false, while 101 % 7 is 3, true.
    for (int n = 100; n < 1000; ++n) {
      std::string condition = std::to_string(n) + " % 7 == 3";
      EXPECT_STREQ(Name(Evaluate(condition)), n % 7 == 3 ? "true" : "false") << condition;
    }
  }
}

// Input of extreme depth must come back with an answer and not exhaust the call stack.
TEST(Conditional, HostileConditionsEndUndecided)
{
  // The parentheses balance around a 1, so by arithmetic alone this would be true. Unknown is
  // expected because of the depth. Likewise the even number of "!" before 0 would give false.
  std::string open(100000, '(');
  EXPECT_EQ(Evaluate(open + "1" + std::string(100000, ')')), Truth::kUnknown);
  EXPECT_EQ(Evaluate(std::string(100000, '!') + "0"), Truth::kUnknown);
  // The one decided row here: an unclosed comment runs to the end of the text and leaves just the
  // 1 before it.
  EXPECT_EQ(Evaluate("1 /* unclosed"), Truth::kTrue);
  EXPECT_EQ(Evaluate("FOO(((("), Truth::kUnknown);
  std::string bytes;
  // The loop counts in int, since a char could not reach 256 and the loop would not end. The text
  // starts with a zero byte, which must not be taken for the end of the condition.
  for (int c = 0; c < 256; ++c)
    bytes += static_cast<char>(c);
  EXPECT_EQ(Evaluate(bytes), Truth::kUnknown);
}

// Whole names are looked up: "__linux" is a predefined macro in its own right, yet "__linu", a
// prefix of it, is unknown, and so is the empty name.
TEST(Conditional, IsDefinedKnowsThisPlatformAndOthers)
{
  const struct {
    const char* name;
    Truth expected;
  } cases[] = {
    {"__linux__", Truth::kTrue},
    {"__cplusplus", Truth::kTrue},
    {"__GNUC__", Truth::kTrue},
    {"_WIN32", Truth::kFalse},
    {"__APPLE__", Truth::kFalse},
    {"__FreeBSD__", Truth::kFalse},
    {"WIN32", Truth::kFalse},
    {"GTEST_OS_WINDOWS", Truth::kUnknown},
    {"__linux", Truth::kTrue},
    {"__linu", Truth::kUnknown},
    {"", Truth::kUnknown},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    EXPECT_STREQ(Name(zu_pp::IsDefined(name.data(), name.size())), Name(c.expected)) << c.name;
  }
  // The length 11 is that of "__cplusplus" without its terminator. The value comes back as text,
  // with its suffix L.
  EXPECT_STREQ(zu_pp::PredefinedValue("__cplusplus", 11), "201703L");
}

// A line feed ends the directive unless a backslash stands before it, with or without a carriage
// return between, or a block comment is open. In "#if A \\\n && B\nx" the first eight bytes reach
// past the splice and six more reach past the second line feed, giving 14. A comment opener inside
// a string opens nothing, and the lone apostrophe of "don't" does not hide the line feed.
TEST(Conditional, DirectiveLineEndsWhereTheCompilerEndsIt)
{
  const struct {
    const char* text;
    size_t length;  // of the directive line, its line feed included
  } cases[] = {
    {"#if 1\nx", 6},
    {"#if 1", 5},
    {"#if A \\\n && B\nx", 14},
    {"#if A \\\r\n && B\r\nx", 16},
    {"#if A /* one\n two */ && B\nx", 26},
    {"#if A // note \\\n still note\nx", 28},
    {"#error don't\nx", 13},
    {"#define S \"/*\"\nx", 15},
    {"#if A \\", 7},
    // Stops past the first sixteen bytes of a line.
    {"#define LONG_ENOUGH_NAME(a, b) ((a) + \\\n (b))\nx", 46},
    {"#define TEXT_AFTER_SIXTEEN \"a\\\"b\\\n c\" x\nz", 40},
    {"#define LATE_COMMENT 1 /* starts late,\n * a star, *, ends */ 2\nx", 63},
    {"#define LATE_LINE_COMMENT 1 // note \\\n still note\nx", 50},
    {"#define NO_STOP_IN_THE_FIRST_THIRTY_TWO_BYTES_AT_ALL 1\nx", 55},
  };
  zu_test::WithEachSearch([&](const char* search) {
    // Failures below then name the search they occurred under.
    SCOPED_TRACE(search);
    for (const auto& c : cases) {
      std::string text = c.text;
      std::vector<char> bytes(text.begin(), text.end());
      const char* end = zu_pp::EndOfDirectiveLine(bytes.data(), bytes.data() + bytes.size());
      EXPECT_EQ(static_cast<size_t>(end - bytes.data()), c.length) << c.text;
    }
    // The same stops at every place around the ends of the steps a line is
    // searched in, each line with a next one after it or at the text's end.
    const char* const tails[] = {
        " \\\n (b))\n", " /* one\n two */ 2\n", " \"a\\\"b\\\n c\" x\n", " // note \\\n still\n", " 'x' /\n",
    };
    for (const char* tail : tails) {
      // The prefix is nine bytes long, so the tail starts at offsets 9 to 148. That carries its
      // backslash, quote or comment opener across the multiples of 16, 32 and 64 in that range.
      for (size_t blanks = 0; blanks < 140; ++blanks) {
        const std::string line = "#define A" + std::string(blanks, ' ') + tail;
        // With "x" behind it, a search that runs on past the line feed gives too large a length.
        // With nothing behind it, the end of the line is also the end of the buffer.
        for (const std::string& next : {std::string("x\n"), std::string()}) {
          std::vector<char> bytes(line.begin(), line.end());
          bytes.insert(bytes.end(), next.begin(), next.end());
          const char* end = zu_pp::EndOfDirectiveLine(bytes.data(), bytes.data() + bytes.size());
          EXPECT_EQ(static_cast<size_t>(end - bytes.data()), line.size()) << blanks << ": " << tail;
        }
      }
    }
  });
}

// Feeds a text line by line and writes, for each line that is no
// directive, "1" when it is read and "0" when it is skipped.
std::string LiveLines(const std::string& text)
{
  // One stack serves the whole text, since a group opened on one line governs the lines after it.
  ZuConditionalStack stack;
  std::string live;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // The pieces are logical lines, so a comment or splice inside a directive does not yield a
    // digit for its later lines.
    const char* lineEnd = zu_pp::EndOfDirectiveLine(p, end);
    // Feed has to stand first: with the test for '#' before it, the && would skip Feed for
    // directives and no group would ever open. The '#' test leaves out lines such as "#iff 0" that
    // change no group but are no plain text either.
    if (stack.Feed(p, lineEnd) == zu_pp::Directive::kNone && *p != '#')
      live += stack.IsLive() ? '1' : '0';
    p = lineEnd;
  }
  return live;
}

TEST(ConditionalStack, ReadsOneBranchOfEachGroup)
{
  // An unknown condition takes its branch, and the later ones are then skipped even where they are
  // true: "#if FOO", "#elif 1", "#else" gives 100. In the nested row the inner "#if 1" stays dead
  // inside "#if 0", and its #else and #endif must not be taken for the outer ones. So a, b and c
  // are skipped, then d and e are read: 00011.
  const struct {
    const char* name;
    const char* text;
    const char* live;
  } cases[] = {
    {"decided false takes #else", "#if 0\na\n#else\nb\n#endif\nc\n", "011"},
    {"decided true skips #else", "#if 1\na\n#else\nb\n#endif\n", "10"},
    {"unknown takes the first branch", "#if FOO\na\n#elif 1\nb\n#else\nc\n#endif\n", "100"},
    {"false then unknown #elif is taken", "#if 0\na\n#elif FOO\nb\n#else\nc\n#endif\n", "010"},
    {"false then true #elif", "#if 0\na\n#elif 1\nb\n#elif 1\nc\n#endif\n", "010"},
    {"all false", "#if 0\na\n#elif 0\nb\n#endif\nc\n", "001"},
    {"ifdef and ifndef", "#ifdef _WIN32\na\n#endif\n#ifndef _WIN32\nb\n#endif\n", "01"},
    {"ifdef of a project macro", "#ifdef FOO\na\n#else\nb\n#endif\n", "10"},
    {"elifdef", "#ifdef _WIN32\na\n#elifdef __linux__\nb\n#else\nc\n#endif\n", "010"},
    {"groups nested in a skipped branch are counted",
     "#if 0\n#if 1\na\n#else\nb\n#endif\nc\n#else\nd\n#endif\ne\n", "00011"},
    {"nested live groups", "#if 1\n#if 0\na\n#else\nb\n#endif\nc\n#else\nd\n#endif\n", "0110"},
    {"#elif of the outer group after a nested one",
     "#if 0\n#if 1\na\n#endif\n#elif 1\nb\n#endif\n", "01"},
    {"stray #else and #endif are ignored", "#endif\na\n#else\nb\n", "11"},
    {"unclosed group", "#if 0\na\n", "0"},
    {"blanks around the hash", "  #  if 0\na\n \t# else\nb\n#endif\n", "01"},
    {"continued condition", "#if 1 && \\\n 0\na\n#endif\n", "0"},
    {"comment across lines", "#if 0 /* a\nb */\nc\n#endif\n", "0"},
    {"other directives change nothing", "#if 0\n#define X 1\na\n#endif\n#include <x>\nb\n", "01"},
    {"names that only begin like a directive's", "#iff 0\na\n#endifx\nb\n#elsewhere\nc\n#error e\nd\n",
     "1111"},
    {"a splice between the hash and the name", "#\\\nif 0\na\n#\\\n  endif\nb\n", "01"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LiveLines(c.text), c.live) << c.name;
}

TEST(ConditionalStack, DeepNestingIsCountedInConstantSpace)
{
  ZuConditionalStack stack;
  const std::string open = "#if 1\n";
  const std::string skip = "#if 0\n";
  // These groups are live. The "#if 0" after them ends that, and the next 100000 are counted
  // without being read, although their condition is true. The depth is then 100000 + 1 + 100000.
  for (int i = 0; i < 100000; ++i)
    stack.Feed(open.data(), open.data() + open.size());
  stack.Feed(skip.data(), skip.data() + skip.size());
  for (int i = 0; i < 100000; ++i)
    stack.Feed(open.data(), open.data() + open.size());
  EXPECT_FALSE(stack.IsLive());
  EXPECT_EQ(stack.Depth(), 200001u);
  const std::string endif = "#endif\n";
  // One more than the groups inside the skipped branch, so that the "#if 0" itself is closed too.
  // The first 100000 groups stay open and live.
  for (int i = 0; i < 100001; ++i)
    stack.Feed(endif.data(), endif.data() + endif.size());
  EXPECT_TRUE(stack.IsLive());
  EXPECT_EQ(stack.Depth(), 100000u);
  // A copy carries the whole state and goes its own way: feeding it one more "#if 0" leaves the
  // first stack as it was, and the two compare unequal.
  ZuConditionalStack copy = stack;
  EXPECT_TRUE(copy == stack);
  copy.Feed(skip.data(), skip.data() + skip.size());
  EXPECT_TRUE(copy != stack);
}

}  // namespace
