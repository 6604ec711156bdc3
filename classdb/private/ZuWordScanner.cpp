#include "ZuWordScanner.h"

#include "ZuByteSearch.h"

#include <string.h>

namespace {

using zu_scan::detail::AfterString;

using zu_bytes::FindCommentClose;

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

// Whether the apostrophe at quote, met while skipping from start, stands
// inside a number ("1'000"), looking back over the name bytes before it.
bool IsDigitSeparator(const char* start, const char* quote)
{
  const char* p = quote;
  while (p > start && zu_scan::IsNameChar(static_cast<unsigned char>(p[-1])))
    --p;
  return p < quote && *p >= '0' && *p <= '9';
}

// Just after the next line feed at or after p, or end.
inline const char* AfterLineFeed(const char* p, const char* end)
{
  // Most lines are short: searched inline rather than by a call.
  const char* lf = zu_bytes::FindFirstOf<'\n'>(p, end);
  return lf < end ? lf + 1 : end;
}

// The first byte at or after p at which a literal may end or escape, or
// end.
inline const char* NextLiteralStop(const char* p, const char* end)
{
  return zu_bytes::FindFirstOf<'"', '\'', '\\', '\n'>(p, end);
}

}  // namespace

namespace zu_scan {

namespace detail {

namespace {

#if defined(ZU_BYTES_WIDE)
ZU_BYTES_WIDE_CODE const char* AfterCommentWide(const char* p, const char* end)
{
  if (p[1] == '/') {
    const char* lf = zu_bytes::FindFirstOfWide<'\n'>(p, end);
    return lf < end ? lf + 1 : end;
  }
  return zu_bytes::FindCommentCloseWide(p + 2, end);
}
#endif

}  // namespace

const char* AfterComment(const char* p, const char* end)
{
#if defined(ZU_BYTES_WIDE)
  if (zu_bytes::gWideCompares)
    return AfterCommentWide(p, end);
#endif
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

// Whether [p, q) is the prefix of a string or character literal.
bool IsLiteralPrefix(const char* p, const char* q, bool* raw)
{
  size_t n = static_cast<size_t>(q - p);
  *raw = n > 0 && q[-1] == 'R';
  if (*raw)
    --n;
  switch (n) {
    case 0:
      return *raw;
    case 1:
      return *p == 'L' || *p == 'u' || *p == 'U';
    case 2:
      return p[0] == 'u' && p[1] == '8';
    default:
      return false;
  }
}

bool LiteralAfterName(const ZuScanRules&, const char* p, const char* q, const char** cursor,
                      const char* end, const char** wordStart, size_t* wordLength, bool* isSeparator)
{
  // A digit separator: "1'000'000" is one number.
  if (*p >= '0' && *p <= '9') {
    while (q < end && *q == '\'' && end - q >= 2 && ClassOf(q[1]) == kName) {
      q += 2;
      while (q < end && ClassOf(*q) == kName)
        ++q;
    }
  } else if (q < end) {
    bool raw = false;
    if (IsLiteralPrefix(p, q, &raw) && (*q == '"' || !raw)) {
      const char* after = raw ? AfterRawString(q, end) : nullptr;
      if (after == nullptr)
        after = AfterLiteral(q, end);
      q = after;
    }
  }
  *wordStart = p;
  *wordLength = static_cast<size_t>(q - p);
  *isSeparator = false;
  *cursor = q;
  return true;
}

}  // namespace detail

const char* AfterLiteral(const char* p, const char* end)
{
  if (p >= end)
    return p;
  const char quote = *p;
  // One plain byte between the quotes ('x'), as most character literals
  // are, or an escaped one ('\n').
  if (end - p >= 4) {
    const char c = p[1];
    if (c != '"' && c != '\'' && c != '\\' && c != '\n' && p[2] == quote)
      return p + 3;
    if (c == '\\' && p[2] != '\r' && p[3] == quote)
      return p + 4;
  }
  const char* q = p + 1;
  while (q < end) {
    q = NextLiteralStop(q, end);
    if (q >= end)
      break;
    const char c = *q;
    if (c == quote)
      return q + 1;
    if (c == '\\') {
      // The escaped byte, a line feed after a backslash included.
      if (end - q >= 3 && q[1] == '\r' && q[2] == '\n')
        q += 3;
      else
        q += end - q >= 2 ? 2 : 1;
      continue;
    }
    if (c == '\n')
      return q;
    ++q;
  }
  return end;
}

const char* AfterRawString(const char* p, const char* end)
{
  // R"delimiter( ... )delimiter": at most 16 bytes of delimiter, none of
  // them a blank, parenthesis or backslash.
  const char* open = p + 1;
  const char* q = open;
  while (q < end && q - open <= 16 && *q != '(') {
    const char c = *q;
    if (c == ')' || c == '\\' || c == '"' || IsSpace(static_cast<unsigned char>(c)))
      return nullptr;
    ++q;
  }
  if (q >= end || *q != '(' || q - open > 16)
    return nullptr;
  const size_t delimiter = static_cast<size_t>(q - open);
  for (const char* r = q + 1; r < end; ++r) {
    r = static_cast<const char*>(memchr(r, ')', static_cast<size_t>(end - r)));
    if (r == nullptr)
      break;
    if (static_cast<size_t>(end - r) >= delimiter + 2 && memcmp(r + 1, open, delimiter) == 0 &&
        r[1 + delimiter] == '"')
      return r + 2 + delimiter;
  }
  return end;
}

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

namespace {

template <template <char...> class Stops>
ZU_BYTES_INLINE void SkipBlock(const ZuScanRules& rules, const char** cursor, const char* end)
{
  // Nested blocks are counted rather than recursed into, so that no text
  // can exhaust the stack.
  const char* p = *cursor;
  size_t depth = 1;
  // The bytes at which a skipped block may change its depth or open a
  // comment or literal.
  Stops<'{', '}', '/', '"', '\'', '\0'> stops(p, end);
  for (;;) {
    p = stops.Next(p);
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
        p = rules.cxxLiterals ? AfterLiteral(p - 1, end) : AfterString(p - 1, end);
        break;
      case '\'':
        if (rules.cxxLiterals && !IsDigitSeparator(*cursor, p - 1))
          p = AfterLiteral(p - 1, end);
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

// Each kind of skip is a call of its own, so that the choice between them
// costs a test and a jump.
__attribute__((noinline)) void SkipBlockNarrow(const ZuScanRules& rules, const char** cursor,
                                               const char* end)
{
  SkipBlock<zu_bytes::NarrowStops>(rules, cursor, end);
}

#if defined(ZU_BYTES_WIDE)
ZU_BYTES_WIDE_CODE void SkipBlockWide(const ZuScanRules& rules, const char** cursor, const char* end)
{
  SkipBlock<zu_bytes::WideStops>(rules, cursor, end);
}
#endif

}  // namespace

void SkipToClosingBracket(const ZuScanRules& rules, const char** cursor, const char* end)
{
#if defined(ZU_BYTES_WIDE)
  if (zu_bytes::gWideCompares) {
    SkipBlockWide(rules, cursor, end);
    return;
  }
#endif
  SkipBlockNarrow(rules, cursor, end);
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
        *cursor = rules.cxxLiterals ? AfterLiteral(start, end) : AfterString(start, end);
        break;
      default:
        break;
    }
  }
}

}  // namespace zu_scan
