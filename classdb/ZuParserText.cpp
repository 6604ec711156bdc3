// The text driver: finds the class declarations of a text.
#include "ZuParser.h"

#include "ZuExtendedRecognizer.h"
#include "ZuScanHelpers.h"
#include "ZuWordScanner.h"

#include <string.h>

#include <string>
#include <vector>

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
  // The plain rules: a "class" that begins a statement starts a record;
  // every other statement is passed over.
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
    if (w.Is("class")) {
      status_t result = DoClass(&cursor, end, path, time);
      if (result != B_OK)
        return result;
      continue;
    }
    zu_scan::SkipToNextInstruction(rules, &cursor, end);
  }
  return B_OK;
}
