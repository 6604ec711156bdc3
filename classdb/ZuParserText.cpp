// The text driver: finds the class declarations of a text.
#include "ZuParser.h"

#include "ZuWordScanner.h"

#include <string.h>

status_t ZuParser::Parse(const char* text, unsigned int length, const char* path, int32 time)
{
  if (text == nullptr)
    return length == 0 ? B_OK : B_BAD_VALUE;
  ZuScanRules rules;
  rules.textStart = text;
  const char* cursor = text;
  const char* end = text + length;
  const char* word;
  size_t wordLength;
  bool isSeparator;
  while (zu_scan::NextWord(rules, &cursor, end, &word, &wordLength, &isSeparator)) {
    if (isSeparator) {
      if (*word == '#')
        zu_scan::SkipToEndOfLine(rules, &cursor, end);
      continue;
    }
    if (wordLength == 5 && memcmp(word, "class", 5) == 0) {
      status_t result = DoClass(&cursor, end, path, time);
      if (result != B_OK)
        return result;
      continue;
    }
    zu_scan::SkipToNextInstruction(rules, &cursor, end);
  }
  return B_OK;
}
