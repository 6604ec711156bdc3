// Small look-ahead helpers of the extended recogniser, built on the word
// scanner. Each reads forward from the cursor and never past end.
#ifndef ZU_SCAN_HELPERS_H
#define ZU_SCAN_HELPERS_H

#include "ZuWordScanner.h"

#include <string.h>

namespace zu_scan {

struct Word {
  const char* start = nullptr;
  size_t length = 0;
  bool isSeparator = false;

  bool Is(const char* literal) const
  {
    size_t n = strlen(literal);
    return !isSeparator && n == length && memcmp(start, literal, n) == 0;
  }
  bool IsSeparator(char c) const { return isSeparator && *start == c; }
};

inline bool Next(const ZuScanRules& rules, const char** cursor, const char* end, Word* word)
{
  return NextWord(rules, cursor, end, &word->start, &word->length, &word->isSeparator);
}

// The next word without moving the cursor.
inline bool Peek(const ZuScanRules& rules, const char* cursor, const char* end, Word* word)
{
  return Next(rules, &cursor, end, word);
}

// A word of capitals, digits and underscores with at least two bytes and
// one capital: the shape of a decoration or marker macro.
inline bool IsMacroName(const Word& word)
{
  if (word.isSeparator || word.length < 2)
    return false;
  bool capital = false;
  for (size_t i = 0; i < word.length; ++i) {
    char c = word.start[i];
    if (c >= 'A' && c <= 'Z')
      capital = true;
    else if (!(c >= '0' && c <= '9') && c != '_')
      return false;
  }
  return capital;
}

// True when only blanks (and perhaps a line comment) stand between the
// cursor and the next line feed or the end of the text.
inline bool AtEndOfLine(const char* cursor, const char* end)
{
  for (const char* p = cursor; p < end; ++p) {
    if (*p == '\n')
      return true;
    if (*p == '/' && p + 1 < end && p[1] == '/')
      return true;
    if (*p != ' ' && *p != '\t' && *p != '\r')
      return false;
  }
  return true;
}

// The cursor stands just after "<": steps over the balanced angle brackets
// (parentheses inside are balanced too, so "(a > b)" closes nothing).
// Stops before a ";", "{" or "}" that no bracket can contain and returns
// false then, or at the end of the text.
inline bool SkipAngles(const ZuScanRules& rules, const char** cursor, const char* end)
{
  size_t angles = 1;
  size_t parens = 0;
  Word w;
  while (Next(rules, cursor, end, &w)) {
    if (!w.isSeparator)
      continue;
    switch (*w.start) {
      case '(': ++parens; break;
      case ')': if (parens > 0) --parens; break;
      case '<': if (parens == 0) ++angles; break;
      case '>':
        if (parens == 0 && --angles == 0)
          return true;
        break;
      case ';':
      case '{':
      case '}':
        *cursor = w.start;
        return false;
      default: break;
    }
  }
  return false;
}

// The cursor stands just after "(": steps over the balanced parentheses.
// *onlyWord receives the single word they hold, if that is all they hold.
inline bool SkipParens(const ZuScanRules& rules, const char** cursor, const char* end,
                       Word* onlyWord)
{
  size_t depth = 1;
  size_t words = 0;
  Word w;
  while (Next(rules, cursor, end, &w)) {
    if (w.IsSeparator('(')) {
      ++depth;
    } else if (w.IsSeparator(')')) {
      if (--depth == 0) {
        if (words != 1)
          onlyWord->length = 0;
        return true;
      }
    } else if (w.IsSeparator(';') || w.IsSeparator('{') || w.IsSeparator('}')) {
      *cursor = w.start;
      return false;
    }
    if (++words == 1)
      *onlyWord = w;
  }
  return false;
}

}  // namespace zu_scan

#endif
