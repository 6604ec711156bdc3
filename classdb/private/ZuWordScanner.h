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
bool NextWord(const ZuScanRules& rules, const char** cursor, const char* end,
              const char** wordStart, size_t* wordLength, bool* isSeparator);

// Character classes of the POSIX locale, for bytes taken as unsigned.
bool IsNameChar(unsigned char c);
bool IsSpace(unsigned char c);

}  // namespace zu_scan

#endif
