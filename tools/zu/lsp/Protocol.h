// Protocol pieces shared by the language server and `zu complete`: the
// JSON forms of the editor services' answers, message framing and file
// URIs.
#ifndef ZU_LSP_PROTOCOL_H
#define ZU_LSP_PROTOCOL_H

#include "Analysis.h"
#include "Document.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zu_lsp {

using Json = nlohmann::json;

// A completion list as the protocol's CompletionList.
Json CompletionJson(const CompletionList& list);
// The same list as the JSON text that CompletionJson(list) dumps to,
// written directly: a toolkit class's list holds hundreds of items, and
// building and freeing them as JSON values is most of an answer's time.
std::string CompletionJsonText(const CompletionList& list);

// "file:///a%20b" to "/a b"; empty for a URI of another scheme.
std::string PathOfUri(const std::string& uri);
std::string UriOfPath(const std::string& path);

// Writes one framed message; false when the output is gone.
bool WriteMessage(int fd, const Json& message);
// The same for a message given as its JSON text.
bool WriteMessageText(int fd, const std::string& body);

// Reads framed messages from a file descriptor.
class MessageReader {
public:
  explicit MessageReader(int fd) : fFd(fd) {}

  enum Result { kMessage, kBadHeader, kEnd };
  // The body of the next message. kBadHeader: a header block without a
  // usable Content-Length, passed over; kEnd: the input ended.
  Result Next(std::string* body);

private:
  bool Fill();
  bool ReadLine(std::string* line);

  int fFd;
  std::string fBuffer;
  size_t fStart = 0;
};

}  // namespace zu_lsp

#endif
