/*
 * Converts between line-and-character positions and byte offsets, and keeps the text of an open
 * document up to date with them. Both directions share the same measure of a character, so they
 * agree on damaged UTF-8 too. Edit turns its two positions into offsets in the current text and
 * then replaces the bytes between them; Replace swaps the whole text. Either one stores the
 * version passed with the change.
 */
#include "Document.h"

#include <ZuPSourceFile.h>

#include <string.h>

#include <algorithm>

namespace zu_lsp {

namespace {

// Length of the character that starts at text[at], before end: a whole,
// well-formed UTF-8 sequence, or else a single byte, so that damaged text
// still advances and both directions of the conversion count alike.
size_t UnitLength(const std::string& text, size_t at, size_t end)
{
  unsigned char c = static_cast<unsigned char>(text[at]);
  // The first byte gives the length: 0xE4 announces three bytes. Continuation bytes and lead bytes
  // UTF-8 never uses, such as 0xC0 or 0xF5, count as one.
  size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
  if (at + length > end)
    return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
      return 1;
  }
  return length;
}

size_t LineStart(const std::string& text, size_t line, bool* past)
{
  size_t at = 0;
  *past = false;
  for (size_t current = 0; current < line; ++current) {
    const void* newline = memchr(text.data() + at, '\n', text.size() - at);
    if (newline == nullptr) {
      *past = true;
      return text.size();
    }
    at = static_cast<size_t>(static_cast<const char*>(newline) - text.data()) + 1;
  }
  return at;
}

}  // namespace

size_t OffsetOf(const std::string& text, Position position, Encoding encoding)
{
  bool past = false;
  size_t at = LineStart(text, position.line, &past);
  if (past)
    return text.size();
  size_t end = text.find('\n', at);
  if (end == std::string::npos)
    end = text.size();
  if (encoding == Encoding::kUtf8)
    return at + std::min(position.character, end - at);
  size_t units = 0;
  while (at < end && units < position.character) {
    size_t length = UnitLength(text, at, end);
    size_t width = length == 4 ? 2 : 1;
    // A four-byte character takes two UTF-16 units; a position between them falls back to the
    // character's start.
    if (units + width > position.character)
      break;
    units += width;
    at += length;
  }
  return at;
}

Position PositionOf(const std::string& text, size_t offset, Encoding encoding)
{
  offset = std::min(offset, text.size());
  Position position;
  size_t lineStart = 0;
  // Only newlines before offset count, so an offset on a newline still belongs to the line it
  // ends.
  for (const char* p = text.data(); (p = static_cast<const char*>(memchr(p, '\n', offset - static_cast<size_t>(p - text.data())))) != nullptr; ++p) {
    position.line++;
    lineStart = static_cast<size_t>(p - text.data()) + 1;
  }
  if (encoding == Encoding::kUtf8) {
    position.character = offset - lineStart;
    return position;
  }
  // Measured to the line's end, not to offset, so a character that offset cuts through counts
  // whole.
  size_t end = text.find('\n', lineStart);
  if (end == std::string::npos)
    end = text.size();
  for (size_t at = lineStart; at < offset;) {
    size_t length = UnitLength(text, at, end);
    position.character += length == 4 ? 2 : 1;
    at += length;
  }
  return position;
}

Document::Document(std::string uri, std::string text, long version)
  : fUri(std::move(uri)), fText(std::move(text)), fVersion(version), fTracker(std::make_unique<ZuPSourceFile>())
{
}

Document::~Document() = default;

void Document::Replace(std::string text, long version)
{
  fText = std::move(text);
  fVersion = version;
}

void Document::Edit(Position from, Position to, const std::string& with, Encoding encoding, long version)
{
  size_t begin = OffsetOf(fText, from, encoding);
  size_t end = OffsetOf(fText, to, encoding);
  // Positions given in reverse order are accepted. In "ab\ncd", replacing {0, 1} to {1, 1} with
  // nothing removes bytes 1 to 3 and leaves "ad".
  if (end < begin)
    std::swap(begin, end);
  fText.replace(begin, end - begin, with);
  fVersion = version;
}

}  // namespace zu_lsp
