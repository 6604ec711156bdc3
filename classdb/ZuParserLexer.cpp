// The parser's word scanning: the shared scanner with the header scanner's
// rules.
#include "ZuParser.h"

#include "ZuWordScanner.h"

namespace {
// One constant rule set, left at its defaults, serves the parser's word extraction and skipping:
// each method forwards the caller's cursor and end pointer to the shared scanner with it and keeps
// no state, so scanning behaviour changes there or in these rules.
const ZuScanRules kHeaderRules;
}

bool ZuParser::ExtractWord(BString& word, const char** cursor, const char* end, bool* isSeparator)
{
  return zu_scan::ExtractWord(kHeaderRules, word, cursor, end, isSeparator);
}

void ZuParser::SkipToEndOfLine(const char** cursor, const char* end)
{
  zu_scan::SkipToEndOfLine(kHeaderRules, cursor, end);
}

void ZuParser::SkipToEndOfString(const char** cursor, const char* end)
{
  zu_scan::SkipToEndOfString(kHeaderRules, cursor, end);
}

void ZuParser::SkipToClosingBracket(const char** cursor, const char* end)
{
  zu_scan::SkipToClosingBracket(kHeaderRules, cursor, end);
}

void ZuParser::SkipToNextInstruction(const char** cursor, const char* end)
{
  zu_scan::SkipToNextInstruction(kHeaderRules, cursor, end);
}
