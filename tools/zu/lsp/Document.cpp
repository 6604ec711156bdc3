#include "Document.h"

#include <ZuPSourceFile.h>

#include <string.h>

#include <algorithm>

namespace zu_lsp {

namespace {

// Length of the UTF-8 sequence that starts with byte c; 1 for a byte that
// starts none, so that damaged text still advances.
size_t SequenceLength(unsigned char c)
{
  if (c >= 0xF0 && c <= 0xF4)
    return 4;
  if (c >= 0xE0)
    return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2)
    return 2;
  return 1;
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
  if (end > at && text[end - 1] == '\r')
    --end;
  if (encoding == Encoding::kUtf8) {
    size_t offset = at + std::min(position.character, end - at);
    while (offset > at && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
      --offset;
    return offset;
  }
  size_t units = 0;
  while (at < end && units < position.character) {
    size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[at])), end - at);
    size_t width = length == 4 ? 2 : 1;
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
  for (const char* p = text.data(); (p = static_cast<const char*>(memchr(p, '\n', offset - static_cast<size_t>(p - text.data())))) != nullptr; ++p) {
    position.line++;
    lineStart = static_cast<size_t>(p - text.data()) + 1;
  }
  if (encoding == Encoding::kUtf8) {
    position.character = offset - lineStart;
    return position;
  }
  for (size_t at = lineStart; at < offset;) {
    size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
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
  if (end < begin)
    std::swap(begin, end);
  fText.replace(begin, end - begin, with);
  fVersion = version;
}

}  // namespace zu_lsp
