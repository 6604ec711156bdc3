#include "Protocol.h"

#include <errno.h>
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
    if (c == '%' && i + 2 < uri.size() && isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      char hex[3] = {uri[i + 1], uri[i + 2], 0};
      c = static_cast<char>(strtol(hex, nullptr, 16));
      i += 2;
    } else if (c == '?' || c == '#') {
      break;
    }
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
  std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  size_t done = 0;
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
      length = (errno == 0 && end != value && end != nullptr && *end == '\0' && parsed >= 0) ? parsed : -2;
    }
  }
  if (length < 0)
    return kBadHeader;
  size_t wanted = static_cast<size_t>(length);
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
