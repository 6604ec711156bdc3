// A small streaming JSON writer for the command's --json output.
#ifndef ZU_TOOL_JSON_H
#define ZU_TOOL_JSON_H

#include "Escape.h"

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

class JsonWriter {
public:
  explicit JsonWriter(FILE* out) : fOut(out) {}

  void BeginObject() { Value(); fputc('{', fOut); fFirst.push_back(true); }
  void EndObject() { fFirst.pop_back(); fputc('}', fOut); }
  void BeginArray() { Value(); fputc('[', fOut); fFirst.push_back(true); }
  void EndArray() { fFirst.pop_back(); fputc(']', fOut); }

  // Inside an object: the next value's key.
  void Key(const char* key)
  {
    Separate();
    WriteString(key);
    fputc(':', fOut);
    fAfterKey = true;
  }

  void String(const char* value)
  {
    Value();
    if (value == nullptr)
      fputs("null", fOut);
    else
      WriteString(value);
  }
  void Number(int64_t value) { Value(); fprintf(fOut, "%lld", static_cast<long long>(value)); }
  void Bool(bool value) { Value(); fputs(value ? "true" : "false", fOut); }
  void Null() { Value(); fputs("null", fOut); }

  void Field(const char* key, const char* value) { Key(key); String(value); }
  void Field(const char* key, int64_t value) { Key(key); Number(value); }
  void Field(const char* key, bool value) { Key(key); Bool(value); }

  void Finish() { fputc('\n', fOut); }

private:
  void Separate()
  {
    if (fFirst.empty())
      return;
    if (!fFirst.back())
      fputc(',', fOut);
    fFirst.back() = false;
  }

  // A value either follows its key or is an element of an array.
  void Value()
  {
    if (fAfterKey) {
      fAfterKey = false;
      return;
    }
    Separate();
  }

  // Strings are always valid UTF-8: a byte that does not begin a
  // well-formed sequence (see zu_escape::DecodeUtf8) is written as U+FFFD,
  // and the decoding goes on at the next byte.
  void WriteString(const char* value)
  {
    fputc('"', fOut);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p;) {
      uint32_t codePoint;
      int length;
      if (!zu_escape::DecodeUtf8(p, &codePoint, &length)) {
        fputs("\xEF\xBF\xBD", fOut);
        ++p;
        continue;
      }
      switch (codePoint) {
        case '"': fputs("\\\"", fOut); break;
        case '\\': fputs("\\\\", fOut); break;
        case '\n': fputs("\\n", fOut); break;
        case '\r': fputs("\\r", fOut); break;
        case '\t': fputs("\\t", fOut); break;
        default:
          if (codePoint < 0x20)
            fprintf(fOut, "\\u%04x", static_cast<unsigned>(codePoint));
          else
            fwrite(p, 1, static_cast<size_t>(length), fOut);
      }
      p += length;
    }
    fputc('"', fOut);
  }

  FILE* fOut;
  std::vector<bool> fFirst;
  bool fAfterKey = false;
};

#endif
