/*
 * Checks how zu_scan cuts C++ source text into words and how its skips move a cursor, by running
 * tables of small texts and comparing the outcome. One helper collects the words of a text until
 * extraction fails; another runs a single skip and hands back the unread remainder. The tests pass
 * through the default rules first, then C++ literals, then the flags that let a scan work on past
 * the given end. Tests of the byte searches repeat their cases for each available search width,
 * since the result must not depend on it.
 */
#include "ZuWordScanner.h"

#include "ZuBothSearches.h"
#include "ZuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zu_test::ExactText;

namespace {

// Every word of a text, each as "N:" name, "Q:" string or "S:" separator.
std::vector<std::string> Words(const std::string& source, const ZuScanRules& rules = ZuScanRules())
{
  ExactText text(source);
  std::vector<std::string> words;
  const char* cursor = text.begin();
  BString word;
  bool isSeparator = false;
  // Copied because textStart has to point into this text, while the caller's rules may serve a
  // whole table of texts.
  ZuScanRules r = rules;
  r.textStart = text.begin();
  while (zu_scan::ExtractWord(r, word, &cursor, text.end(), &isSeparator)) {
    // Built with an explicit length, so a word that is a single zero byte keeps it instead of
    // becoming empty.
    std::string w(word.String(), static_cast<size_t>(word.Length()));
    // A literal, with or without a prefix; a number may hold a digit
    // separator.
    bool literal = w.find_first_of("\"'") != std::string::npos && !(w[0] >= '0' && w[0] <= '9');
    // The separator flag is tested before the literal guess: under the default rules an apostrophe
    // arrives as a separator and must read S:' although it contains a quote character. The
    // first-digit test keeps 1'000 an N: word.
    words.push_back((isSeparator ? "S:" : (literal ? "Q:" : "N:")) + w);
    // Each word should use up at least one byte, so n bytes give at most n words. For "a;" the
    // loop gives up at the fourth word, and the comparison in the test then fails instead of the
    // test hanging.
    if (words.size() > source.size() + 1)
      break;  // a scanner that stands still
  }
  // The failing call that ends the loop must still have used up the text, even when it drops a
  // last name, as in "a b".
  EXPECT_EQ(cursor, text.end()) << source;
  return words;
}

using W = std::vector<std::string>;

// The text is a std::string rather than a C string so that a case can hold a zero byte; such cases
// pass their length explicitly.
struct WordCase {
  const char* name;
  std::string text;
  W words;
};

TEST(WordScanner, DeliversWordsAsTheRulesDefine)
{
  // Under these rules a name counts only if another byte follows it, hence the blank or semicolon
  // closing many texts. A backslash before a quote keeps the string open even if that backslash is
  // itself escaped: the first string in the "runs on" case closes only at the quote before y, and
  // the quote after y opens a new, unterminated one.
  const WordCase cases[] = {
    {"name at the very end is lost", "a b", {"N:a"}},
    {"separator at the end is kept", "a;", {"N:a", "S:;"}},
    {"only blanks and comments", " \t// x\n /* y */\r\n", {}},
    {"scope operator", "A::B ", {"N:A", "S::", "S::", "N:B"}},
    {"minus before a number", "-12 ", {"S:-", "N:12"}},
    {"decimal point splits a number", "3.14 ", {"N:3", "S:.", "N:14"}},
    {"hex number is one word", "0x1F;", {"N:0x1F", "S:;"}},
    {"comment of four bytes", "/**/x ", {"N:x"}},
    {"slash after the opener does not close", "/*/ y */z ", {"N:z"}},
    {"unterminated comment", "a /* b ", {"N:a"}},
    {"line comment to the end", "a // b", {"N:a"}},
    {"lone slash at the end", "a/", {"N:a", "S:/"}},
    {"slash and another byte", "a/b ", {"N:a", "S:/", "N:b"}},
    {"escaped quote inside a string", "\"a\\\"b\" ", {"Q:\"a\\\"b\""}},
    {"escaped backslash runs on", "\"a\\\\\" x \"y\" ", {"Q:\"a\\\\\" x \"", "N:y", "Q:\" "}},
    {"quote on the first byte", "\"x\";", {"Q:\"x\"", "S:;"}},
    {"unterminated string", "x \"abc", {"N:x", "Q:\"abc"}},
    {"character literal", "'a' ", {"S:'", "N:a", "S:'"}},
    {"quote between apostrophes", "'\"' ", {"S:'", "S:\"", "S:'"}},
    {"quote after a backslash", "\\\" ", {"S:\\", "S:\""}},
    {"zero byte is a separator", std::string("a\0b;", 4), {"N:a", std::string("S:\0", 3), "N:b", "S:;"}},
    {"high bytes are separators", "\xc3\xa9x;", {"S:\xc3", "S:\xa9", "N:x", "S:;"}},
  };
  for (const WordCase& c : cases)
    EXPECT_EQ(Words(c.text), c.words) << c.name;
}

TEST(WordScanner, FailedCallKeepsWordAndFlag)
{
  ExactText text("x; y");
  const char* cursor = text.begin();
  BString word("keep");
  bool isSeparator = true;
  ZuScanRules rules;
  ASSERT_TRUE(zu_scan::ExtractWord(rules, word, &cursor, text.end(), &isSeparator));
  ASSERT_TRUE(zu_scan::ExtractWord(rules, word, &cursor, text.end(), &isSeparator));
  EXPECT_STREQ(word.String(), ";");
  // The y touches the end, so no word is delivered. The cursor moves on all the same, while word
  // and flag still describe the semicolon; a caller must test the result before using them.
  EXPECT_FALSE(zu_scan::ExtractWord(rules, word, &cursor, text.end(), &isSeparator));
  EXPECT_STREQ(word.String(), ";");
  EXPECT_TRUE(isSeparator);
  EXPECT_EQ(cursor, text.end());
}

// Runs one skip over a text and returns what is left after the cursor.
enum class Skip { Line, String, Bracket, Instruction };

// A cursor outside the text is recorded as a failure of its own, apart from the comparison made by
// the caller. An empty result means that the skip reached the end.
std::string Rest(Skip skip, const std::string& source, const ZuScanRules& rules = ZuScanRules())
{
  ExactText text(source);
  const char* cursor = text.begin();
  switch (skip) {
    case Skip::Line: zu_scan::SkipToEndOfLine(rules, &cursor, text.end()); break;
    case Skip::String: zu_scan::SkipToEndOfString(rules, &cursor, text.end()); break;
    case Skip::Bracket: zu_scan::SkipToClosingBracket(rules, &cursor, text.end()); break;
    case Skip::Instruction: zu_scan::SkipToNextInstruction(rules, &cursor, text.end()); break;
  }
  EXPECT_GE(cursor, text.begin());
  EXPECT_LE(cursor, text.end());
  return std::string(cursor, text.end());
}

struct SkipCase {
  const char* name;
  Skip skip;
  std::string text;
  std::string rest;
};

TEST(WordScanner, SkipsStopWhereTheRulesSay)
{
  // A bracket skip starts inside a block that is already open, so the texts hold one closing brace
  // more than opening ones. In "a{b{c}}d}e" the depth goes 1, 2, 3, 2, 1, 0 and "e" is left. An
  // instruction skip passes over a whole block and stops after the first semicolon outside it, so
  // the one in "return 1;" does not count.
  const SkipCase cases[] = {
    {"line feed at the cursor", Skip::Line, "\nab\n", "ab\n"},
    {"rest of a line", Skip::Line, "ab\r\\\ncd", "cd"},
    {"line without feed", Skip::Line, "abc", ""},
    {"plain string", Skip::String, "\"ab\"cd", "cd"},
    {"escaped quote", Skip::String, "\"a\\\"b\"c", "c"},
    {"empty string", Skip::String, "\"\"c", "c"},
    {"unterminated string", Skip::String, "\"abc", ""},
    {"nested blocks", Skip::Bracket, "a{b{c}}d}e", "e"},
    {"brace in a line comment", Skip::Bracket, "// }\n}x", "x"},
    {"brace in a block comment", Skip::Bracket, "/* } */}x", "x"},
    {"four-byte comment", Skip::Bracket, "/**/}x", "x"},
    {"brace in a string", Skip::Bracket, "\"}\"}x", "x"},
    {"empty string in a block", Skip::Bracket, "\"\" a }x", "x"},
    {"brace in a character literal ends it", Skip::Bracket, "'}' }x", "' }x"},
    {"zero byte stops on itself", Skip::Bracket, std::string("a\0}x", 4), std::string("\0}x", 3)},
    {"unterminated block", Skip::Bracket, "{ a { b", ""},
    {"unterminated comment in a block", Skip::Bracket, "a /* }", ""},
    {"unterminated string in a block", Skip::Bracket, "\" }", ""},
    {"block ends at the last byte", Skip::Bracket, "ab}", ""},
    {"long runs between braces", Skip::Bracket, "abcdefghij { klmnopqrstu } vwxyz012}x", "x"},
    {"brace at each place of a run", Skip::Bracket, "abcd{efg}hijk{l}mn{}opqr}x", "x"},
    {"long run up to the end", Skip::Bracket, "abcdefghijklmnop", ""},
    {"body then declaration", Skip::Instruction, "inline int f() { return 1; } int x; y", " y"},
    {"semicolon in a string", Skip::Instruction, "a \";\" b; c", " c"},
    {"separator quote skips a literal", Skip::Instruction, "'\"' ; \" x; y", " y"},
    {"no semicolon", Skip::Instruction, "a b c", ""},
  };
  zu_test::WithEachSearch([&](const char* search) {
    // Both passes run the same cases; the trace tells which search a failure belongs to.
    SCOPED_TRACE(search);
    for (const SkipCase& c : cases)
      EXPECT_EQ(Rest(c.skip, c.text), c.rest) << c.name;
  });
}

// A block skip finds its stops in steps of many bytes: each kind of stop,
// and the block's end, at every place of a step and across the end of one,
// and the text's end at every place too.
TEST(WordScanner, BlockSkipsFindStopsAtEveryPlace)
{
  ZuScanRules cxx;
  cxx.cxxLiterals = true;
  const struct {
    const char* name;
    // The line comment carries its own line feed, as it would otherwise swallow the brace that
    // closes the block.
    std::string body;
    // Null selects the default rules. Only the two bodies with apostrophes need the literal rule,
    // without which the brace in '}' would count.
    const ZuScanRules* rules;
  } bodies[] = {
    {"nested block", "{ a { } b }", nullptr},
    {"line comment", "// } {\n", nullptr},
    {"block comment", "/* } { */", nullptr},
    {"string", "\"} {\" ", nullptr},
    {"character literal", "'}' '{' ", &cxx},
    {"digit separator", "1'000 ", &cxx},
    {"slash alone", "a / b ", nullptr},
  };
  zu_test::WithEachSearch([&](const char* search) {
    SCOPED_TRACE(search);
    for (const auto& b : bodies) {
      const ZuScanRules rules = b.rules != nullptr ? *b.rules : ZuScanRules();
      for (size_t before = 0; before < 140; ++before) {
        const std::string head = std::string(before, ' ') + b.body;
        // Zero puts the closing brace right behind the body; 63, 64 and 65 move it to either side
        // of a 64-byte distance. With no blanks before the 11-byte nested block and 64 bytes after
        // it, the brace stands at offset 75.
        for (size_t after : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65)}) {
          const std::string block = head + std::string(after, 'b') + "}";
          EXPECT_EQ(Rest(Skip::Bracket, block + "x;", rules), "x;")
              << b.name << " " << before << " " << after;
          // A second closing brace follows at a varying distance, and the skip must take the
          // first. With before at 0 the two are adjacent and exactly one "}" is left.
          EXPECT_EQ(Rest(Skip::Bracket, block + std::string(before, 'c') + "}", rules),
                    std::string(before, 'c') + "}")
              << b.name << " " << before << " " << after;
          // Unclosed, the skip runs to the end of the text.
          EXPECT_EQ(Rest(Skip::Bracket, head + std::string(after, 'b'), rules), "")
              << b.name << " " << before << " " << after;
        }
      }
    }
  });
}

// A comment's end found at every place of the steps it is searched in, with
// stars and slashes that close nothing on the way, and comments that do
// not close.
TEST(WordScanner, CommentsEndAtEveryPlace)
{
  zu_test::WithEachSearch([&](const char* search) {
    SCOPED_TRACE(search);
    for (size_t n = 0; n < 140; ++n) {
      std::string inside;
      for (size_t k = 0; k < n; ++k)
        inside += "a*c/"[k % 4];
      for (const std::string& rest : {std::string(), std::string(" x"), std::string(40, 'y')}) {
        ExactText block("/*" + inside + "*/" + rest);
        // The result is the byte after the closer, so with an empty rest it equals the end, which
        // is distinct from the null of an unclosed comment.
        EXPECT_EQ(zu_scan::detail::AfterComment(block.begin(), block.end()), block.end() - rest.size())
            << n << " " << rest.size();
        ExactText line("//" + inside + "\n" + rest);
        EXPECT_EQ(zu_scan::detail::AfterComment(line.begin(), line.end()), line.end() - rest.size())
            << n << " " << rest.size();
      }
      ExactText open("/*" + inside);
      // A block comment without a closer yields null, whereas a line comment may end with the text
      // and yields its end.
      EXPECT_EQ(zu_scan::detail::AfterComment(open.begin(), open.end()), nullptr) << n;
      ExactText lastLine("//" + inside);
      EXPECT_EQ(zu_scan::detail::AfterComment(lastLine.begin(), lastLine.end()), lastLine.end()) << n;
    }
  });
}

TEST(WordScanner, LiteralRuleReadsLiteralsAsCxxDoes)
{
  ZuScanRules cxx;
  cxx.cxxLiterals = true;
  // Here an escaped backslash no longer hides the quote after it, and a raw string closes only at
  // its own delimiter, )x" in the first raw case. L, u8 and U stay joined to their literal, but x
  // in x'a' is a name of its own. An unterminated literal stops before the line feed, so the
  // damage of "don't" stays on one line.
  const WordCase cases[] = {
    {"character literal is one word", "'a' ", {"Q:'a'"}},
    {"quote inside a character literal", "'\"' x;", {"Q:'\"'", "N:x", "S:;"}},
    {"brace inside a character literal", "'{' }", {"Q:'{'", "S:}"}},
    {"escaped apostrophe", "'\\'' x;", {"Q:'\\''", "N:x", "S:;"}},
    {"string ending in an escaped backslash", "\"\\\\temp\\\\\" x \"y\";",
     {"Q:\"\\\\temp\\\\\"", "N:x", "Q:\"y\"", "S:;"}},
    {"escaped quote", "\"a\\\"b\" ;", {"Q:\"a\\\"b\"", "S:;"}},
    {"prefixed literals", "L'x' u8\"y\" U'z';", {"Q:L'x'", "Q:u8\"y\"", "Q:U'z'", "S:;"}},
    {"raw string", "R\"x(a \" ) \\ )x\" ;", {"Q:R\"x(a \" ) \\ )x\"", "S:;"}},
    {"raw string with a prefix", "u8R\"(\")\" ;", {"Q:u8R\"(\")\"", "S:;"}},
    {"digit separators", "1'000'000 ;", {"N:1'000'000", "S:;"}},
    {"name before a literal", "x'a' ;", {"N:x", "Q:'a'", "S:;"}},
    {"unterminated literal ends at the line", "don't\nx;", {"N:don", "Q:'t", "N:x", "S:;"}},
    {"continued literal", "\"a\\\nb\" ;", {"Q:\"a\\\nb\"", "S:;"}},
    {"long literal with an escape late in it", "\"abcdefghijklm\\\"nopq'rs\" ;",
     {"Q:\"abcdefghijklm\\\"nopq'rs\"", "S:;"}},
    {"literal closing at the fourth byte of a run", "\"abcdefg\" x;", {"Q:\"abcdefg\"", "N:x", "S:;"}},
    {"long unterminated literal ends at the line", "'abcdefghijkl\nx;", {"Q:'abcdefghijkl", "N:x", "S:;"}},
    {"one-byte string", "\"x\" y;", {"Q:\"x\"", "N:y", "S:;"}},
    {"empty character literal", "'' y;", {"Q:''", "N:y", "S:;"}},
    {"escaped line feed in a character literal", "'\\\n' y;", {"Q:'\\\n'", "N:y", "S:;"}},
    {"escaped carriage return and line feed", "'\\\r\n' y;", {"Q:'\\\r\n'", "N:y", "S:;"}},
    {"character literal ending the text", "x 'a'", {"N:x", "Q:'a'"}},
  };
  for (const WordCase& c : cases)
    EXPECT_EQ(Words(c.text, cxx), c.words) << c.name;

  // The first text leaves "' }x" under the default rules, where the quoted brace ends the block.
  // In "1'0 }x" the apostrophe must not open a literal, which would hide the brace.
  const SkipCase skips[] = {
    {"brace in a character literal", Skip::Bracket, "'}' }x", "x"},
    {"quote in a character literal", Skip::Bracket, "'\"' }x", "x"},
    {"escaped backslash in a block", Skip::Bracket, "\"\\\\\" }x", "x"},
    {"digit separator in a block", Skip::Bracket, "1'0 }x", "x"},
    {"apostrophe in a statement", Skip::Instruction, "c = '\"'; y", " y"},
    {"escaped backslash in a statement", Skip::Instruction, "s = \"\\\\\"; y", " y"},
  };
  for (const SkipCase& c : skips)
    EXPECT_EQ(Rest(c.skip, c.text, cxx), c.rest) << c.name;
}

TEST(WordScanner, DeepNestingNeitherRecursesNorOverruns)
{
  std::string deep(1 << 20, '{');
  EXPECT_EQ(Rest(Skip::Bracket, deep), "");
  // One closing brace more than the 1,048,576 opening ones, because the block being skipped is
  // itself open at the start.
  std::string closed = deep + std::string(deep.size() + 1, '}') + "x";
  EXPECT_EQ(Rest(Skip::Bracket, closed), "x");
}

// The scope tracker's rules: the text ends with a zero byte, and end may
// stand before it.
struct ScopeText {
  // The zero byte is stored as part of data, so data.size() - 1 is its offset and at() can point
  // to it.
  explicit ScopeText(const std::string& s) : data(s + std::string(1, '\0')) {}
  const char* at(size_t i) const { return data.data() + i; }
  std::string data;
};

TEST(WordScanner, ScopeRulesDifferInThreePoints)
{
  BString word;
  bool isSeparator = false;

  ZuScanRules runs;
  runs.nameRunsPastEnd = true;
  ScopeText words("abc def;");
  const char* cursor = words.at(0);
  const char* end = words.at(5);  // inside "def"
  ASSERT_TRUE(zu_scan::ExtractWord(runs, word, &cursor, end, &isSeparator));
  EXPECT_STREQ(word.String(), "abc");
  ASSERT_TRUE(zu_scan::ExtractWord(runs, word, &cursor, end, &isSeparator));
  EXPECT_STREQ(word.String(), "def");
  // The name began before end, at offset 4, and was read whole up to offset 7. The next call
  // therefore starts from beyond end and has to report no word.
  EXPECT_FALSE(zu_scan::ExtractWord(runs, word, &cursor, end, &isSeparator));

  ScopeText last("abc");
  cursor = last.at(0);
  // The flag does not rescue a name that stops at the closing zero byte: it is lost, as under the
  // default rules.
  EXPECT_FALSE(zu_scan::ExtractWord(runs, word, &cursor, last.at(3), &isSeparator));

  ZuScanRules stops;
  stops.stopAtOpeningBrace = true;
  ScopeText body("int f() { x; } y;");
  cursor = body.at(0);
  zu_scan::SkipToNextInstruction(stops, &cursor, body.at(body.data.size() - 1));
  // Offset 8 is the opening brace itself: the skip stops on it, leaving the block for the caller
  // to enter.
  EXPECT_EQ(cursor, body.at(8));

  ZuScanRules comments;
  comments.commentIgnoresEnd = true;
  ScopeText comment("/* } */}x");
  cursor = comment.at(0);
  zu_scan::SkipToClosingBracket(comments, &cursor, comment.at(3));
  // End lies inside the comment, at offset 3, yet the comment is read to its closer. The skip then
  // stops at offset 7, on the brace and not behind it, since that is already past end.
  EXPECT_EQ(cursor, comment.at(7));
  ScopeText open("a /* b");
  cursor = open.at(0);
  zu_scan::SkipToClosingBracket(comments, &cursor, open.at(4));
  // With no closer the comment runs on to the zero byte at offset 6, which is why these rules need
  // the text to end with one.
  EXPECT_EQ(cursor, open.at(6));
}

}  // namespace
