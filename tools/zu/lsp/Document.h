// An open document of the language server: the editor's text, edited in
// place, and conversions between protocol positions and byte offsets.
#ifndef ZU_LSP_DOCUMENT_H
#define ZU_LSP_DOCUMENT_H

#include <stddef.h>

#include <memory>
#include <string>

class ZuPSourceFile;

namespace zu_lsp {

// How a position's character counts: UTF-16 code units (the protocol's
// default) or bytes of UTF-8.
enum class Encoding { kUtf16, kUtf8 };

struct Position {
  size_t line = 0;
  size_t character = 0;
};

// The byte offset of a position. A line past the end stands at the end of
// the text, a character past the end of its line at the line's end, and in
// UTF-16 a position between the two units of a character outside the basic
// plane at the character's start. Bytes that are no well-formed UTF-8
// count as one character each.
size_t OffsetOf(const std::string& text, Position position, Encoding encoding);
// The position of a byte offset (clamped to the text).
Position PositionOf(const std::string& text, size_t offset, Encoding encoding);

class Document {
public:
  Document(std::string uri, std::string text, long version);
  ~Document();

  const std::string& Uri() const { return fUri; }
  const std::string& Text() const { return fText; }
  long Version() const { return fVersion; }
  ZuPSourceFile& Tracker() { return *fTracker; }

  void Replace(std::string text, long version);
  // Replaces the text between two positions.
  void Edit(Position from, Position to, const std::string& with, Encoding encoding, long version);

private:
  std::string fUri;
  std::string fText;
  long fVersion;
  std::unique_ptr<ZuPSourceFile> fTracker;
};

}  // namespace zu_lsp

#endif
