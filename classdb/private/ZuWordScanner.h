// The word scanner shared by the header scanner and the source-file scope
// tracker.
//
// A text is a byte range [cursor, end): the cursor is advanced in place and
// end points one past the last byte. No operation reads at or beyond end,
// except where a rule below says so for a text that ends with a zero byte.
//
// Words come in three kinds: a name word (a run of ASCII letters, digits and
// underscores), a string word (a double-quoted literal with both quotes) and
// a separator word (exactly one byte that is neither a name character nor
// white space). White space and comments between words are skipped. There is
// no preprocessor, no character literal and no multi-byte operator.
//
// The two users differ in three small points, selected by ZuScanRules; the
// default rules are those of the header scanner.
#ifndef ZU_WORD_SCANNER_H
#define ZU_WORD_SCANNER_H

#include <stddef.h>

#include <String.h>

struct ZuScanRules {
  // A name word that begins before end is delivered whole; only the zero
  // byte ending the text stops the run. REQUIRES: the text ends with a zero
  // byte at or after end.
  bool nameRunsPastEnd = false;
  // SkipToNextInstruction steps back onto a "{" and returns instead of
  // skipping the block.
  bool stopAtOpeningBrace = false;
  // SkipToClosingBracket skips a block comment to its close regardless of
  // end (it stops at the zero byte). REQUIRES: as for nameRunsPastEnd.
  bool commentIgnoresEnd = false;
  // First byte of the text. A double quote preceded by a backslash or an
  // apostrophe is no string opener; this tells whether a byte precedes the
  // cursor at all. When null, the text is taken to begin at the cursor that
  // ExtractWord is given, so nothing before it is ever read.
  const char* textStart = nullptr;
  // The literal rule of the extended readers: string and character literals
  // are read as C++ reads them (see zu_scan::AfterLiteral). A character
  // literal is then a string word too ('"' and '{' are one word each), a
  // raw string R"x(...)x" is one string word with its prefix, and a digit
  // separator stays inside its number (1'000). Every skip (brace blocks,
  // statements) follows the same rule. Off, a double quote after a
  // backslash or an apostrophe opens nothing and a string ends at the first
  // double quote not directly after a backslash.
  bool cxxLiterals = false;
};

namespace zu_scan {

// Delivers the next word into word and its kind into *isSeparator (true for
// a separator word). Returns false when no word is left; word and
// *isSeparator then keep their values. With the default rules a name word
// that runs up to end is not delivered.
bool ExtractWord(const ZuScanRules& rules, BString& word, const char** cursor, const char* end,
                 bool* isSeparator);

// Leaves the cursor just after the next line feed (the one at the cursor
// included), or at end.
void SkipToEndOfLine(const ZuScanRules& rules, const char** cursor, const char* end);

// The cursor stands on an opening double quote; leaves it just after the
// next double quote not directly preceded by a backslash, or at end.
void SkipToEndOfString(const ZuScanRules& rules, const char** cursor, const char* end);

// The cursor stands just after an opening brace; leaves it just after the
// matching closing brace, at end, or on a zero byte met on the way. Nested
// blocks, comments and string literals are passed over.
void SkipToClosingBracket(const ZuScanRules& rules, const char** cursor, const char* end);

// Leaves the cursor just after the next ";" of the same brace level, or at
// end. Brace blocks are skipped whole (see stopAtOpeningBrace).
void SkipToNextInstruction(const ZuScanRules& rules, const char** cursor, const char* end);

// The word scan without the copy: on success *wordStart and *wordLength
// locate the word in the text. Same rules and results as ExtractWord.
// Defined below, inline, because every word of every scan passes through it.
inline bool NextWord(const ZuScanRules& rules, const char** cursor, const char* end,
                     const char** wordStart, size_t* wordLength, bool* isSeparator);

// The literal rule of cxxLiterals. p stands on the opening quote (" or ')
// of a literal: the position just after its closing quote. A backslash
// escapes the byte after it, so "a\\" ends at its third quote and '\''
// at its third apostrophe; a backslash before a line feed continues the
// line. A literal that does not close before a line feed that no backslash
// escapes ends at that line feed (which is not part of it), or at end.
const char* AfterLiteral(const char* p, const char* end);

// A raw string literal: p stands on the double quote after the R of its
// prefix. The position just after its closing delimiter and quote, or end
// when it never closes; null when no valid delimiter and "(" follow, which
// leaves an ordinary string.
const char* AfterRawString(const char* p, const char* end);

// Character classes of the POSIX locale, for bytes taken as unsigned.
inline bool IsNameChar(unsigned char c);
inline bool IsSpace(unsigned char c);

namespace detail {

enum : unsigned char {
  kOther = 0,  // a separator character
  kName = 1,   // ASCII letter, digit, underscore
  kSpace = 2,  // space, \t, \n, \v, \f, \r
  kSlash = 3,  // "/", which may open a comment
  kQuote = 4,  // a double quote, which may open a string
};

struct CharTable {
  unsigned char classes[256];
  constexpr CharTable() : classes()
  {
    for (int c = '0'; c <= '9'; ++c)
      classes[c] = kName;
    for (int c = 'a'; c <= 'z'; ++c)
      classes[c] = kName;
    for (int c = 'A'; c <= 'Z'; ++c)
      classes[c] = kName;
    classes[static_cast<unsigned char>('_')] = kName;
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
      classes[static_cast<unsigned char>(c)] = kSpace;
    classes[static_cast<unsigned char>('/')] = kSlash;
    classes[static_cast<unsigned char>('"')] = kQuote;
  }
};

inline constexpr CharTable kChars;

inline unsigned char ClassOf(char c)
{
  return kChars.classes[static_cast<unsigned char>(c)];
}

// p stands on the "/" of "//" or "/*", with end - p >= 2: the position just
// after the comment, or null when a block comment does not close before end.
const char* AfterComment(const char* p, const char* end);

// Just after the double quote that closes the literal opened at p, or end.
const char* AfterString(const char* p, const char* end);

// With cxxLiterals, a name word [p, q) is followed by a quote at q: a digit
// separator inside a number, a literal's prefix (u8"", L'x', R"(...)") or
// neither. Delivers the word as NextWord does and returns true.
bool LiteralAfterName(const ZuScanRules& rules, const char* p, const char* q, const char** cursor,
                      const char* end, const char** wordStart, size_t* wordLength, bool* isSeparator);

}  // namespace detail

inline bool IsNameChar(unsigned char c)
{
  return detail::kChars.classes[c] == detail::kName;
}

inline bool IsSpace(unsigned char c)
{
  return detail::kChars.classes[c] == detail::kSpace;
}

inline bool NextWord(const ZuScanRules& rules, const char** cursor, const char* end,
                     const char** wordStart, size_t* wordLength, bool* isSeparator)
{
  using detail::ClassOf;
  const char* const first = *cursor;
  const char* p = first;

  // White space and comments, as often as they follow each other.
  unsigned char kind;
  for (;;) {
    if (p >= end) {
      *cursor = p;
      return false;
    }
    kind = ClassOf(*p);
    if (kind == detail::kSpace) {
      ++p;
      continue;
    }
    if (kind != detail::kSlash || end - p < 2 || (p[1] != '/' && p[1] != '*'))
      break;
    p = detail::AfterComment(p, end);
    if (p == nullptr) {
      *cursor = end;
      return false;
    }
  }

  if (kind == detail::kName) {
    const char* q = p + 1;
    if (rules.nameRunsPastEnd) {
      // The text ends with a zero byte, which is no name character, so
      // the byte after a name character can always be read.
      while (ClassOf(*q) == detail::kName) {
        if (ClassOf(q[1]) != detail::kName) {
          ++q;
          break;
        }
        q += 2;
      }
      if (*q == '\0' && q + 1 >= end) {
        *cursor = q < end ? end : q;
        return false;
      }
    } else {
      // Four bytes a step where the text has them: names run long in
      // generated headers.
      while (end - q >= 4 && ClassOf(q[0]) == detail::kName && ClassOf(q[1]) == detail::kName &&
             ClassOf(q[2]) == detail::kName && ClassOf(q[3]) == detail::kName)
        q += 4;
      while (q < end && ClassOf(*q) == detail::kName)
        ++q;
      if (q >= end) {
        *cursor = end;
        return false;
      }
    }
    if (rules.cxxLiterals && (*q == '\'' || *q == '"'))
      return detail::LiteralAfterName(rules, p, q, cursor, end, wordStart, wordLength, isSeparator);
    *wordStart = p;
    *wordLength = static_cast<size_t>(q - p);
    *isSeparator = false;
    *cursor = q;
    return true;
  }

  if (rules.cxxLiterals && (kind == detail::kQuote || *p == '\'')) {
    const char* q = AfterLiteral(p, end);
    *wordStart = p;
    *wordLength = static_cast<size_t>(q - p);
    *isSeparator = false;
    *cursor = q;
    return true;
  }

  if (kind == detail::kQuote) {
    // Look behind only at a byte that belongs to the text.
    bool hasPrevious = p > first || (rules.textStart != nullptr && p > rules.textStart);
    if (!hasPrevious || (p[-1] != '\\' && p[-1] != '\'')) {
      const char* q = detail::AfterString(p, end);
      *wordStart = p;
      *wordLength = static_cast<size_t>(q - p);
      *isSeparator = false;
      *cursor = q;
      return true;
    }
  }

  *wordStart = p;
  *wordLength = 1;
  *isSeparator = true;
  *cursor = p + 1;
  return true;
}

}  // namespace zu_scan

#endif
