// The text driver: finds the class declarations of a text.
#include "ZuParser.h"

#include "ZuExtendedRecognizer.h"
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

status_t ZuParser::Parse(const char* text, unsigned int length, const char* path, int32 time)
{
  if (text == nullptr)
    return length == 0 ? B_OK : B_BAD_VALUE;
  if (!fExtended)
    return ScanText(text, length, path, time);
  if (fStatus != B_OK)
    return fStatus;
  std::vector<ZuClassModel> models;
  bool complete = zu_rec::Recognize(text, length, &models);
  status_t stored = StoreClasses(models, path, time);
  if (stored != B_OK)
    return stored;
  return complete ? B_OK : B_ERROR;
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
