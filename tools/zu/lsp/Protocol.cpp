/*
 * Turns completion lists into protocol JSON, converts between file URIs and paths, and moves
 * framed messages over file descriptors. A completion list is either built as a JSON value or
 * written straight as text, and both routes must keep the same keys, order and choices. On input,
 * bytes gather in fBuffer, and fStart marks the first one not yet consumed. Next takes header
 * lines through ReadLine and then the body from that same buffer, and both ask Fill for more when
 * it runs short.
 */
#include "Protocol.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

namespace zu_lsp {

namespace {

// Larger messages are passed over unread.
const size_t kMaxMessage = 64 * 1024 * 1024;

}  // namespace

Json CompletionJson(const CompletionList& list)
{
  // Items carry no edit range: what they replace is the word before the
  // position, which is what clients replace by default.
  Json items = Json::array();
  for (const CompletionItem& item : list.items) {
    Json entry = {{"label", item.label}, {"kind", item.kind}, {"detail", item.detail}, {"sortText", item.sortText}};
    Json details = Json::object();
    if (!item.parameters.empty())
      details["detail"] = item.parameters;
    // The owner wins over the type, so an item that has both shows just its owner.
    // CompletionJsonText makes the same choice and has to change together with this.
    if (!item.owner.empty())
      details["description"] = item.owner;
    else if (!item.type.empty())
      details["description"] = item.type;
    if (!details.empty())
      entry["labelDetails"] = std::move(details);
    items.push_back(std::move(entry));
  }
  return Json{{"isIncomplete", list.incomplete}, {"items", std::move(items)}};
}

namespace {

// Whether text is valid UTF-8 as the JSON writer reads it: no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& text)
{
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    // n is the length of the sequence and min the smallest code that needs that many bytes. E2 82
    // AC gives n = 3 and code 0x02, then 0x82, then 0x20AC, which is at least 0x800 and passes. C0
    // 80 gives code 0, below 0x80, and is refused as overlong.
    size_t n;
    uint32_t min;
    uint32_t code;
    if ((c & 0xE0) == 0xC0) {
      n = 2; min = 0x80; code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3; min = 0x800; code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4; min = 0x10000; code = c & 0x07;
    } else {
      return false;
    }
    // Checked before the loop, so that a sequence cut off by the end of the text is refused
    // without reading past it.
    if (size_t(end - p) < n)
      return false;
    for (size_t i = 1; i < n; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    p += n;
  }
  return true;
}

// Appends text as a JSON string, escaped as the JSON library escapes it;
// a text that is not valid UTF-8 goes through the library itself, which
// replaces what it cannot take.
void AppendJsonString(std::string& out, const std::string& text)
{
  if (!IsValidUtf8(text)) {
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  // run is the first byte not yet copied. Plain stretches are appended whole when a byte to escape
  // turns up, so for a"b the a is copied at the quote, then the escape, and the b after the loop.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\')
      continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(text, run, std::string::npos);
  out += '"';
}

}  // namespace

std::string CompletionJsonText(const CompletionList& list)
{
  // Keys in the order the JSON library writes them (sorted).
  std::string out;
  out.reserve(64 + list.items.size() * 160);
  out += list.incomplete ? "{\"isIncomplete\":true,\"items\":[" : "{\"isIncomplete\":false,\"items\":[";
  bool first = true;
  for (const CompletionItem& item : list.items) {
    out += first ? "{\"detail\":" : ",{\"detail\":";
    first = false;
    AppendJsonString(out, item.detail);
    out += ",\"kind\":";
    out += std::to_string(item.kind);
    out += ",\"label\":";
    AppendJsonString(out, item.label);
    const std::string* description = !item.owner.empty() ? &item.owner
                                     : !item.type.empty() ? &item.type : nullptr;
    if (description != nullptr || !item.parameters.empty()) {
      out += ",\"labelDetails\":{";
      if (description != nullptr) {
        out += "\"description\":";
        AppendJsonString(out, *description);
      }
      if (!item.parameters.empty()) {
        // The comma depends on whether a description was written before it inside the same object.
        out += description != nullptr ? ",\"detail\":" : "\"detail\":";
        AppendJsonString(out, item.parameters);
      }
      out += '}';
    }
    out += ",\"sortText\":";
    AppendJsonString(out, item.sortText);
    out += '}';
  }
  out += "]}";
  return out;
}

std::string PathOfUri(const std::string& uri)
{
  const char kScheme[] = "file://";
  if (uri.compare(0, sizeof kScheme - 1, kScheme) != 0)
    return "";
  std::string path;
  size_t i = sizeof kScheme - 1;
  // "file://host/path": only the local host is read.
  if (i < uri.size() && uri[i] != '/') {
    size_t slash = uri.find('/', i);
    if (slash == std::string::npos || uri.compare(i, slash - i, "localhost") != 0)
      return "";
    i = slash;
  }
  for (; i < uri.size(); ++i) {
    char c = uri[i];
    // An escape needs two hex digits after it, so "%41" becomes "A" while "%zz" or a "%" at the
    // end stays as typed. A decoded "?" or "#" skips the branch below and stays in the path; a
    // bare one ends it.
    if (c == '%' && i + 2 < uri.size() && isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      char hex[3] = {uri[i + 1], uri[i + 2], 0};
      c = static_cast<char>(strtol(hex, nullptr, 16));
      i += 2;
    } else if (c == '?' || c == '#') {
      break;
    }
    // An encoded zero byte refuses the whole URI, since the C file calls would end the path there.
    if (c == '\0')
      return "";
    path += c;
  }
  return path;
}

std::string UriOfPath(const std::string& path)
{
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (isalnum(c) || strchr("/-._~", c) != nullptr) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

bool WriteMessage(int fd, const Json& message)
{
  return WriteMessageText(fd, message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool WriteMessageText(int fd, const std::string& body)
{
  // The length counts bytes of the body, not characters, as the framing demands.
  std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  size_t done = 0;
  // A pipe may take just a part of the frame, so the rest is offered again from done on.
  while (done < frame.size()) {
    ssize_t n = write(fd, frame.data() + done, frame.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Appends one read to fBuffer and answers false at the end of input and on an error alike.
// Consumed bytes are dropped when they are the whole buffer or exceed 1 MiB, which spares moving
// the rest for each message. This may reset fStart, so callers must not keep offsets across a
// call.
bool MessageReader::Fill()
{
  if (fStart > 0 && fStart == fBuffer.size()) {
    fBuffer.clear();
    fStart = 0;
  } else if (fStart > (1 << 20)) {
    fBuffer.erase(0, fStart);
    fStart = 0;
  }
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = read(fFd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    fBuffer.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

bool MessageReader::ReadLine(std::string* line)
{
  for (;;) {
    size_t newline = fBuffer.find('\n', fStart);
    if (newline != std::string::npos) {
      line->assign(fBuffer, fStart, newline - fStart);
      if (!line->empty() && line->back() == '\r')
        line->pop_back();
      fStart = newline + 1;
      return true;
    }
    // A header line has no business being this long.
    if (fBuffer.size() - fStart > 8192) {
      fBuffer.erase(0, fBuffer.size());
      fStart = 0;
      line->assign("\x01");
      return true;
    }
    if (!Fill())
      return false;
  }
}

MessageReader::Result MessageReader::Next(std::string* body)
{
  std::string line;
  long long length = -1;
  bool sawHeader = false;
  for (;;) {
    if (!ReadLine(&line))
      return kEnd;
    if (line.empty()) {
      if (!sawHeader)
        continue;  // blank lines between messages
      break;
    }
    sawHeader = true;
    const char kLength[] = "content-length:";
    if (line.size() > sizeof kLength - 1 && strncasecmp(line.c_str(), kLength, sizeof kLength - 1) == 0) {
      const char* value = line.c_str() + sizeof kLength - 1;
      while (*value == ' ' || *value == '\t')
        ++value;
      char* end = nullptr;
      errno = 0;
      long long parsed = strtoll(value, &end, 10);
      while (end != nullptr && (*end == ' ' || *end == '\t'))
        ++end;
      // A value such as "12x" or "-5" yields -2, which is refused below like a missing header.
      // When the header is repeated, the last one counts.
      length = (errno == 0 && end != value && end != nullptr && *end == '\0' && parsed >= 0) ? parsed : -2;
    }
  }
  if (length < 0)
    return kBadHeader;
  size_t wanted = static_cast<size_t>(length);
  // A body over the limit is still read to its end, without being stored, so that the next call
  // starts at the following header. It is then reported as kBadHeader.
  bool keep = wanted <= kMaxMessage;
  body->clear();
  while (wanted > 0) {
    if (fStart == fBuffer.size() && !Fill())
      return kEnd;
    size_t take = std::min(wanted, fBuffer.size() - fStart);
    if (keep)
      body->append(fBuffer, fStart, take);
    fStart += take;
    wanted -= take;
  }
  return keep ? kMessage : kBadHeader;
}

}  // namespace zu_lsp
