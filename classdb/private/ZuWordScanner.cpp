#include "ZuWordScanner.h"

#include <string.h>

namespace {

using zu_scan::detail::AfterString;

// The position just after the first "*/" that begins at or after from and
// ends before end, or null when the comment is not closed there.
const char* FindCommentClose(const char* from, const char* end)
{
  const char* q = from;
  while (end - q >= 2) {
    q = static_cast<const char*>(memchr(q, '*', static_cast<size_t>(end - q - 1)));
    if (q == nullptr)
      return nullptr;
    if (q[1] == '/')
      return q + 2;
    ++q;
  }
  return nullptr;
}

// As FindCommentClose, but bounded by the zero byte that ends the text
// instead of end. Returns the position after "*/", or the zero byte (with
// *closed false) when the comment never closes.
const char* FindCommentCloseBeforeZero(const char* from, bool* closed)
{
  const char* q = from;
  while (*q != '\0') {
    if (q[0] == '*' && q[1] == '/') {
      *closed = true;
      return q + 2;
    }
    ++q;
  }
  *closed = false;
  return q;
}

// Just after the next line feed at or after p, or end.
inline const char* AfterLineFeed(const char* p, const char* end)
{
  if (p >= end)
    return p;
  const void* lf = memchr(p, '\n', static_cast<size_t>(end - p));
  return lf != nullptr ? static_cast<const char*>(lf) + 1 : end;
}

}  // namespace

namespace zu_scan {

namespace detail {

const char* AfterComment(const char* p, const char* end)
{
  if (p[1] == '/')
    return AfterLineFeed(p, end);
  return FindCommentClose(p + 2, end);
}

const char* AfterString(const char* p, const char* end)
{
  if (p >= end)
    return p;
  const char* q = p + 1;
  while (q < end) {
    q = static_cast<const char*>(memchr(q, '"', static_cast<size_t>(end - q)));
    if (q == nullptr)
      return end;
    if (q[-1] != '\\')
      return q + 1;
    ++q;
  }
  return end;
}

}  // namespace detail

bool ExtractWord(const ZuScanRules& rules, BString& word, const char** cursor, const char* end,
                 bool* isSeparator)
{
  const char* start;
  size_t length;
  bool separator;
  if (!NextWord(rules, cursor, end, &start, &length, &separator))
    return false;
  if (separator)
    word.SetTo(*start, 1);  // keeps a zero byte as a one-byte word
  else
    word.SetTo(start, static_cast<int32>(length));
  *isSeparator = separator;
  return true;
}

void SkipToEndOfLine(const ZuScanRules&, const char** cursor, const char* end)
{
  *cursor = AfterLineFeed(*cursor, end);
}

void SkipToEndOfString(const ZuScanRules&, const char** cursor, const char* end)
{
  *cursor = AfterString(*cursor, end);
}

void SkipToClosingBracket(const ZuScanRules& rules, const char** cursor, const char* end)
{
  // Nested blocks are counted rather than recursed into, so that no text
  // can exhaust the stack.
  const char* p = *cursor;
  size_t depth = 1;
  for (;;) {
    if (p >= end)
      break;
    const char c = *p;
    if (c == '}') {
      ++p;
      if (--depth == 0)
        break;
      continue;
    }
    ++p;
    switch (c) {
      case '/':
        if (p < end && *p == '/') {
          p = AfterLineFeed(p + 1, end);
        } else if (p < end && *p == '*') {
          if (rules.commentIgnoresEnd) {
            bool closed;
            p = FindCommentCloseBeforeZero(p + 1, &closed);
            if (!closed) {
              *cursor = p;
              return;
            }
          } else {
            const char* close = FindCommentClose(p + 1, end);
            if (close == nullptr) {
              *cursor = end;
              return;
            }
            p = close;
          }
        }
        break;
      case '\0':
        *cursor = p - 1;
        return;
      case '"':
        p = AfterString(p - 1, end);
        break;
      case '{':
        ++depth;
        break;
      default:
        break;
    }
  }
  *cursor = p;
}

void SkipToNextInstruction(const ZuScanRules& givenRules, const char** cursor, const char* end)
{
  // Bytes passed over by this call belong to the text, so a quote met
  // later may look at the byte before it.
  ZuScanRules rules = givenRules;
  if (rules.textStart == nullptr)
    rules.textStart = *cursor;
  const char* start;
  size_t length;
  bool separator;
  while (NextWord(rules, cursor, end, &start, &length, &separator)) {
    if (!separator)
      continue;
    switch (*start) {
      case ';':
        return;
      case '{':
        if (rules.stopAtOpeningBrace) {
          *cursor = start;
          return;
        }
        SkipToClosingBracket(rules, cursor, end);
        break;
      case '"':
        *cursor = AfterString(start, end);
        break;
      default:
        break;
    }
  }
}

}  // namespace zu_scan
