// The text driver: finds the class declarations of a text.
#include "ZuParser.h"

#include "ZuScanHelpers.h"
#include "ZuWordScanner.h"

#include <string.h>

#include <string>
#include <vector>

void ZuParser::SkipStatement(const char** cursor, const char* end, const ZuScanRules& rules)
{
  // As the default statement skip, except that a block right after a
  // closing parenthesis (and the words that may follow one, such as const)
  // ends the statement: a function body swallows nothing behind it.
  bool afterParen = false;
  zu_scan::Word w;
  while (zu_scan::Next(rules, cursor, end, &w)) {
    if (!w.isSeparator)
      continue;
    switch (*w.start) {
      case ';':
        return;
      case '#':
        zu_scan::SkipToEndOfLine(rules, cursor, end);
        continue;
      case '{':
        zu_scan::SkipToClosingBracket(rules, cursor, end);
        if (afterParen)
          return;
        break;
      case '"':
        zu_scan::SkipToEndOfString(rules, &w.start, end);
        *cursor = w.start;
        break;
      case ')':
        afterParen = true;
        continue;
      default:
        break;
    }
    afterParen = false;
  }
}

bool ZuParser::IsClassHead(const ZuScanRules& rules, const char* cursor, const char* end)
{
  // The cursor stands after "class" or "struct". A declaration or
  // definition follows when the name (after any decorations and template
  // arguments) is followed by "{", ":", ";" or "final"; anything else is a
  // use of the name as a type ("struct tm* now;").
  zu_scan::Word w;
  if (!zu_scan::Next(rules, &cursor, end, &w))
    return false;
  if (w.isSeparator)
    return w.IsSeparator('{');
  for (;;) {
    zu_scan::Word next;
    if (!zu_scan::Next(rules, &cursor, end, &next))
      return false;
    if (next.IsSeparator('(')) {
      zu_scan::Word inside;
      if (!zu_scan::SkipParens(rules, &cursor, end, &inside) || !zu_scan::Next(rules, &cursor, end, &w))
        return false;
      if (w.isSeparator)
        return w.IsSeparator('{');
      continue;
    }
    if (zu_scan::IsMacroName(w) && !next.isSeparator && !next.Is("final")) {
      w = next;
      continue;
    }
    if (next.IsSeparator('<')) {
      if (!zu_scan::SkipAngles(rules, &cursor, end) || !zu_scan::Next(rules, &cursor, end, &next))
        return false;
    }
    return next.IsSeparator('{') || next.IsSeparator(':') || next.IsSeparator(';') ||
           next.Is("final");
  }
}

namespace {

// Braces opened minus braces closed on one line; those in string and
// character literals and after "//" do not count.
int BraceBalance(const char* p, const char* end)
{
  int balance = 0;
  char quote = 0;
  for (; p < end; ++p) {
    char c = *p;
    if (quote != 0) {
      if (c == '\\')
        ++p;
      else if (c == quote)
        quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '/' && p + 1 < end && p[1] == '/') {
      break;
    } else if (c == '{') {
      ++balance;
    } else if (c == '}') {
      --balance;
    }
  }
  return balance;
}

// The text as the extended recogniser reads it: the lines of "#if 0"
// blocks are dropped, and so are the "#else" and "#elif" branches of a
// conditional whose first branch leaves braces open (a head or block
// written once per branch), so that braces balance. Other branches are all
// read. Directive lines stay.
// Whether any directive could make FirstBranches drop a line: "#else",
// "#elif", "#if 0" or a directive continued on the next line. A quick
// look at the "#" bytes only.
bool MayDropLines(const char* text, size_t length)
{
  const char* end = text + length;
  for (const char* p = text; p < end;) {
    const char* hash = static_cast<const char*>(memchr(p, '#', static_cast<size_t>(end - p)));
    if (hash == nullptr)
      return false;
    p = hash + 1;
    const char* q = p;
    while (q < end && (*q == ' ' || *q == '\t'))
      ++q;
    size_t rest = static_cast<size_t>(end - q);
    if (rest >= 4 && (memcmp(q, "else", 4) == 0 || memcmp(q, "elif", 4) == 0))
      return true;
    if (rest >= 3 && memcmp(q, "if", 2) == 0 && (q[2] == ' ' || q[2] == '\t')) {
      const char* c = q + 2;
      while (c < end && (*c == ' ' || *c == '\t'))
        ++c;
      if (c < end && *c == '0' &&
          (c + 1 == end || !zu_scan::IsNameChar(static_cast<unsigned char>(c[1]))))
        return true;
    }
    const char* lineEnd = static_cast<const char*>(memchr(q, '\n', rest));
    if (lineEnd == nullptr)
      return false;
    const char* last = lineEnd;
    while (last > q && last[-1] == '\r')
      --last;
    if (last > q && last[-1] == '\\')
      return true;
    p = lineEnd;
  }
  return false;
}

// Returns false, with out untouched, when no line needs to be dropped.
bool FirstBranches(const char* text, size_t length, std::string& out)
{
  if (!MayDropLines(text, length))
    return false;
  struct Level {
    bool outerSkip;    // lines were dropped before this level began
    bool ifZero;       // the branch being read follows "#if 0"
    long startBalance; // the running balance where the level began
    bool first;        // in the first branch
  };
  long balance = 0;  // braces opened minus closed on the lines kept so far
  std::vector<Level> levels;
  bool skip = false;
  bool copying = false;  // out holds the text up to p
  auto drop = [&](const char* from) {
    if (!copying) {
      out.reserve(length);
      out.assign(text, static_cast<size_t>(from - text));
      copying = true;
    }
    out.push_back('\n');
  };
  auto keep = [&](const char* from, const char* to) {
    if (copying)
      out.append(from, static_cast<size_t>(to - from));
  };
  const char* p = text;
  const char* end = text + length;
  while (p < end) {
    const char* lineEnd = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    lineEnd = lineEnd != nullptr ? lineEnd + 1 : end;
    const char* q = p;
    while (q < lineEnd && (*q == ' ' || *q == '\t'))
      ++q;
    bool directive = q < lineEnd && *q == '#';
    if (directive) {
      ++q;
      while (q < lineEnd && (*q == ' ' || *q == '\t'))
        ++q;
      const char* word = q;
      while (q < lineEnd && zu_scan::IsNameChar(static_cast<unsigned char>(*q)))
        ++q;
      std::string name(word, static_cast<size_t>(q - word));
      if (name == "if" || name == "ifdef" || name == "ifndef") {
        while (q < lineEnd && (*q == ' ' || *q == '\t'))
          ++q;
        bool zero = name == "if" && q < lineEnd && *q == '0' &&
                    (q + 1 == lineEnd || !zu_scan::IsNameChar(static_cast<unsigned char>(q[1])));
        levels.push_back({skip, zero, balance, true});
        skip = skip || zero;
      } else if ((name == "else" || name == "elif") && !levels.empty()) {
        Level& level = levels.back();
        bool unbalanced = level.first && !level.ifZero && balance != level.startBalance;
        if (level.ifZero)
          skip = level.outerSkip;  // the branch after "#if 0" is read
        else if (unbalanced || (skip && !level.outerSkip))
          skip = true;
        else
          skip = level.outerSkip;
        level.ifZero = false;
        level.first = false;
      } else if (name == "endif" && !levels.empty()) {
        skip = levels.back().outerSkip;
        levels.pop_back();
      }
    }
    if (directive) {
      // Lines that continue a directive belong to it: they are dropped,
      // so that a multi-line macro body is not read as declarations.
      keep(p, lineEnd);
      const char* last = lineEnd;
      while (last > p && (last[-1] == '\n' || last[-1] == '\r'))
        --last;
      while (last > p && last[-1] == '\\' && lineEnd < end) {
        p = lineEnd;
        lineEnd = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
        lineEnd = lineEnd != nullptr ? lineEnd + 1 : end;
        drop(p);
        last = lineEnd;
        while (last > p && (last[-1] == '\n' || last[-1] == '\r'))
          --last;
      }
    } else if (!skip) {
      keep(p, lineEnd);
      if (!levels.empty())
        balance += BraceBalance(p, lineEnd);
    } else {
      drop(p);
    }
    p = lineEnd;
  }
  return copying;
}

}  // namespace

status_t ZuParser::Parse(const char* text, unsigned int length, const char* path, int32 time)
{
  if (text == nullptr)
    return length == 0 ? B_OK : B_BAD_VALUE;
  if (!fExtended)
    return ScanText(text, length, path, time);
  std::string first;
  if (!FirstBranches(text, length, first))
    return ScanText(text, length, path, time);
  return ScanText(first.data(), static_cast<unsigned int>(first.size()), path, time);
}

status_t ZuParser::ScanText(const char* text, unsigned int length, const char* path, int32 time)
{
  ZuScanRules rules;
  rules.textStart = text;
  const char* cursor = text;
  const char* end = text + length;
  zu_scan::Word w;
  while (zu_scan::Next(rules, &cursor, end, &w)) {
    if (w.isSeparator) {
      if (*w.start == '#')
        zu_scan::SkipToEndOfLine(rules, &cursor, end);
      continue;
    }
    if (w.Is("class") && (!fExtended || IsClassHead(rules, cursor, end))) {
      status_t result = DoClass(&cursor, end, path, time);
      if (result != B_OK)
        return result;
      continue;
    }
    if (!fExtended) {
      zu_scan::SkipToNextInstruction(rules, &cursor, end);
      continue;
    }

    // The extended rules.
    zu_scan::Word next;
    bool hasNext = zu_scan::Peek(rules, cursor, end, &next);
    bool isStruct = w.Is("struct");
    if (isStruct || ((w.Is("template") || w.Is("typedef")) && hasNext)) {
      if (w.Is("template")) {
        if (!next.IsSeparator('<')) {
          SkipStatement(&cursor, end, rules);
          continue;
        }
        cursor = next.start + 1;
        zu_scan::SkipAngles(rules, &cursor, end);
        hasNext = zu_scan::Peek(rules, cursor, end, &next);
      }
      if (!isStruct) {
        if (!hasNext || !(next.Is("class") || next.Is("struct"))) {
          SkipStatement(&cursor, end, rules);
          continue;
        }
        isStruct = next.Is("struct");
        cursor = next.start + next.length;
      }
      if (!IsClassHead(rules, cursor, end)) {
        SkipStatement(&cursor, end, rules);
        continue;
      }
      bool semicolon;
      status_t result = ReadClass(&cursor, end, path, time, isStruct, 0, &semicolon);
      if (result != B_OK)
        return result;
      // What follows a definition ("} name;") belongs to its statement.
      if (!semicolon)
        zu_scan::SkipToNextInstruction(rules, &cursor, end);
      continue;
    }
    if (w.Is("extern") && hasNext && !next.isSeparator && *next.start != '"') {
      // "extern EXPORT struct Name {...} *table;": the structure is
      // recorded; the rest of the statement is passed over.
      const char* probe = cursor;
      zu_scan::Word v;
      while (zu_scan::Next(rules, &probe, end, &v) && zu_scan::IsMacroName(v)) {
      }
      if ((v.Is("struct") || v.Is("class")) && IsClassHead(rules, probe, end)) {
        cursor = probe;
        bool semicolon;
        status_t result = ReadClass(&cursor, end, path, time, v.Is("struct"), 0, &semicolon);
        if (result != B_OK)
          return result;
        if (!semicolon)
          zu_scan::SkipToNextInstruction(rules, &cursor, end);
        continue;
      }
    }
    if (w.Is("inline") && hasNext && next.Is("namespace")) {
      cursor = next.start + next.length;
      w = next;
    }
    if (w.Is("namespace") || w.Is("extern")) {
      // "namespace N {", "namespace {", "namespace A::B {" and
      // 'extern "C++" {' are entered: their statements are read as if they
      // stood at the top level, and their closing brace is passed over.
      const char* probe = cursor;
      zu_scan::Word v;
      bool entered = false;
      while (zu_scan::Next(rules, &probe, end, &v)) {
        if (v.IsSeparator('{')) {
          entered = true;
          break;
        }
        if (v.IsSeparator('(')) {  // an attribute or visibility macro
          zu_scan::Word inside;
          if (!zu_scan::SkipParens(rules, &probe, end, &inside))
            break;
          continue;
        }
        bool partOfName = w.Is("namespace") ? (!v.isSeparator || v.IsSeparator(':'))
                                            : (!v.isSeparator && *v.start == '"');
        if (!partOfName)
          break;
      }
      if (entered) {
        cursor = probe;
        continue;
      }
      SkipStatement(&cursor, end, rules);
      continue;
    }
    if (zu_scan::IsMacroName(w)) {
      // A marker macro alone on its line, or a macro call that wraps the
      // keyword or stands before a class, starts no statement of its own.
      if (hasNext && next.IsSeparator('(')) {
        const char* after = next.start + 1;
        zu_scan::Word inside;
        if (zu_scan::SkipParens(rules, &after, end, &inside)) {
          if (inside.length > 0 && (inside.Is("class") || inside.Is("struct"))) {
            cursor = after;
            bool semicolon;
            status_t result = ReadClass(&cursor, end, path, time, inside.Is("struct"), 0, &semicolon);
            if (result != B_OK)
              return result;
            if (!semicolon)
              zu_scan::SkipToNextInstruction(rules, &cursor, end);
            continue;
          }
          zu_scan::Word following;
          if (zu_scan::AtEndOfLine(after, end) ||
              (zu_scan::Peek(rules, after, end, &following) &&
               (following.Is("class") || following.Is("struct")))) {
            cursor = after;
            continue;
          }
        }
      } else if (zu_scan::AtEndOfLine(cursor, end) ||
                 (hasNext && (next.Is("class") || next.Is("struct")))) {
        continue;
      }
    }
    SkipStatement(&cursor, end, rules);
  }
  return B_OK;
}
