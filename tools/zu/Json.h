// A small streaming JSON writer for the command's --json output.
#ifndef ZU_TOOL_JSON_H
#define ZU_TOOL_JSON_H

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

  // Length of the valid UTF-8 sequence at p, or 0 when the bytes there are
  // not one.
  static int Utf8Length(const unsigned char* p)
  {
    int length;
    if (p[0] >= 0xC2 && p[0] <= 0xDF)
      length = 2;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF)
      length = 3;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4)
      length = 4;
    else
      return 0;
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        return 0;
    }
    return length;
  }

  void WriteString(const char* value)
  {
    fputc('"', fOut);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
      switch (*p) {
        case '"': fputs("\\\"", fOut); break;
        case '\\': fputs("\\\\", fOut); break;
        case '\n': fputs("\\n", fOut); break;
        case '\r': fputs("\\r", fOut); break;
        case '\t': fputs("\\t", fOut); break;
        default:
          if (*p < 0x20) {
            fprintf(fOut, "\\u%04x", *p);
          } else if (*p < 0x80) {
            fputc(*p, fOut);
          } else if (int length = Utf8Length(p)) {
            fwrite(p, 1, static_cast<size_t>(length), fOut);
            p += length - 1;
          } else {
            // A byte that is not part of valid UTF-8 stands for the code
            // point of the same value, so the output stays valid JSON.
            fprintf(fOut, "\\u%04x", *p);
          }
      }
    }
    fputc('"', fOut);
  }

  FILE* fOut;
  std::vector<bool> fFirst;
  bool fAfterKey = false;
};

#endif
