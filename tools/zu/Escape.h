// Output safety: strict UTF-8 decoding, and the escaping of names and paths
// for text output, so that no byte of a file name or class name can forge
// an output line or reach the terminal as a control sequence.
#ifndef ZU_TOOL_ESCAPE_H
#define ZU_TOOL_ESCAPE_H

#include <stdint.h>
#include <stdio.h>

#include <string>

namespace zu_escape {

// The code point of the well-formed UTF-8 sequence at p, with *length its
// bytes; false when the bytes there are not one (a stray continuation byte,
// an overlong form, a surrogate, a code point above U+10FFFF, or a sequence
// cut off by the NUL that ends the text).
inline bool DecodeUtf8(const unsigned char* p, uint32_t* codePoint, int* length)
{
  unsigned char b = p[0];
  if (b < 0x80) {
    *codePoint = b;
    *length = 1;
    return true;
  }
  int n;
  uint32_t value;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    value = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    value = b & 0x0F;
    if (b == 0xE0)
      low = 0xA0;  // overlong below U+0800
    else if (b == 0xED)
      high = 0x9F;  // U+D800..U+DFFF are surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    value = b & 0x07;
    if (b == 0xF0)
      low = 0x90;  // overlong below U+10000
    else if (b == 0xF4)
      high = 0x8F;  // above U+10FFFF
  } else {
    return false;
  }
  for (int i = 1; i < n; ++i) {
    unsigned char c = p[i];
    unsigned char min = i == 1 ? low : 0x80;
    unsigned char max = i == 1 ? high : 0xBF;
    if (c < min || c > max)
      return false;
    value = (value << 6) | (c & 0x3F);
  }
  *codePoint = value;
  *length = n;
  return true;
}

inline bool IsUtf8(const char* text)
{
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    uint32_t codePoint;
    int length;
    if (!DecodeUtf8(p, &codePoint, &length))
      return false;
    p += length;
  }
  return true;
}

// Text output: control bytes (C0, DEL and the C1 code points) and bytes
// that are not UTF-8 are written as escapes (\n, \t, \r, \xHH, \u0085), a
// backslash as \\; everything else as it is. AppendForText appends the
// escaped text to out; ForText returns it.
inline void AppendForText(std::string& out, const char* text)
{
  if (text == nullptr)
    return;
  char escape[8];
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    // A run of printable ASCII other than the backslash stays as it is and
    // is copied in one step.
    const unsigned char* plain = p;
    while (*plain >= 0x20 && *plain < 0x7F && *plain != '\\')
      plain++;
    if (plain != p) {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(plain - p));
      p = plain;
      continue;
    }
    uint32_t codePoint;
    int length;
    if (!DecodeUtf8(p, &codePoint, &length)) {
      snprintf(escape, sizeof escape, "\\x%02X", *p);
      out += escape;
      ++p;
      continue;
    }
    if (codePoint == '\\') {
      out += "\\\\";
    } else if (codePoint == '\n') {
      out += "\\n";
    } else if (codePoint == '\t') {
      out += "\\t";
    } else if (codePoint == '\r') {
      out += "\\r";
    } else if (codePoint < 0x20 || codePoint == 0x7F) {
      snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(codePoint));
      out += escape;
    } else if (codePoint >= 0x80 && codePoint <= 0x9F) {
      snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(codePoint));
      out += escape;
    } else {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
    }
    p += length;
  }
}

inline std::string ForText(const char* text)
{
  std::string out;
  AppendForText(out, text);
  return out;
}

inline std::string ForText(const std::string& text)
{
  return ForText(text.c_str());
}

// The bytes of text with every byte outside printable ASCII, and '%'
// itself, written as %HH: the original bytes of a path that is not valid
// UTF-8, for a consumer that must open the file.
inline std::string PercentEncoded(const char* text)
{
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p > 0x20 && *p < 0x7F && *p != '%') {
      out.push_back(static_cast<char>(*p));
    } else {
      out.push_back('%');
      out.push_back(kHex[*p >> 4]);
      out.push_back(kHex[*p & 0x0F]);
    }
  }
  return out;
}

}  // namespace zu_escape

#endif
