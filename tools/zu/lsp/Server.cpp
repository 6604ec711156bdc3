// zu lsp: a language server over the class database and the scope tracker,
// speaking the Language Server Protocol over standard input and output.
//
// One thread reads and parses the messages, a second scans header trees into
// the cache's libraries, and the main thread answers in the order the
// messages came, with the editor's texts and the libraries it has open.
// Nothing is written on standard output but protocol messages; the log goes
// to standard error.
#include "../ZuTool.h"
#include "Analysis.h"
#include "Protocol.h"
#include "Scanner.h"

#include <ZuLibrary.h>
#include <ZuPSourceFile.h>

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zu_lsp {

namespace {

const char kLspHelp[] =
    "usage: zu lsp\n"
    "\n"
    "Runs a language server on standard input and output (the Language Server\n"
    "Protocol). Editors start it once per workspace. It scans the workspace's\n"
    "folders into a library in the cache folder ($XDG_CACHE_HOME/zu, or\n"
    "~/.cache/zu) and the include directories named in the workspace's zu.json\n"
    "or .zu file into a system library, and answers completion, hover,\n"
    "definition, symbol and signature requests from them.\n";

// JSON-RPC and protocol error codes.
const int kParseError = -32700;
const int kInvalidRequest = -32600;
const int kMethodNotFound = -32601;
const int kInvalidParams = -32602;
const int kInternalError = -32603;
const int kServerNotInitialized = -32002;
const int kRequestCancelled = -32800;

// Symbol kinds of the protocol.
const int kSymbolClass = 5;
const int kSymbolMethod = 6;
const int kSymbolField = 8;
const int kSymbolFunction = 12;

// Applied after ranking, so that the best matches are the ones kept, and before lines are looked
// up, so that a short query does not have source lines located for thousands of symbols.
const size_t kMaxSymbols = 200;
// How long questions about classes wait for the first scans.
const long long kFirstScanWaitMs = 5000;
// How long a workspace symbol search reads methods and members.
const long long kSymbolBudgetMs = 300;

// Deadlines and budgets are measured on the monotonic clock, so setting the wall clock neither
// cuts them short nor stretches them.
long long NowMs()
{
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Declared apart from its definition because the attribute, which lets the compiler check the
// arguments against the format, belongs on a declaration.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  fputs("zu lsp: ", stderr);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
}

// The result becomes part of library file names in the cache, so it has to stay the same between
// runs: with other constants, existing libraries would no longer be found and would be scanned
// again. The multiplication wraps at 64 bits, which is defined for unsigned values.
uint64_t Hash(const std::string& text)
{
  uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

// A relative XDG_CACHE_HOME is ignored, since it would depend on where the editor started the
// server. The folder is then taken from HOME, and from /tmp when that is not set either.
std::string CacheFolder()
{
  const char* cache = getenv("XDG_CACHE_HOME");
  std::string folder;
  if (cache != nullptr && cache[0] == '/')
    folder = cache;
  else if (const char* home = getenv("HOME"))
    folder = std::string(home) + "/.cache";
  else
    folder = "/tmp";
  folder += "/zu";
  return folder;
}

// Makes each parent in turn: for "/a/b" it tries "/", "/a" and then "/a/b". Errors of mkdir are
// not looked at, since a folder that exists already is one of them; the stat at the end decides
// whether the folder is there.
bool MakeFolders(const std::string& path)
{
  for (size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (!part.empty())
      mkdir(part.c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "project-myapp-ab12...": the last folder name of path, for a reader of
// the cache, and the hash of the whole key.
std::string LibraryName(const std::string& kind, const std::string& path, const std::string& key)
{
  // The folder "/src/my app" gives the readable part "my_app". Two folders of the same name still
  // get different files, because the hash covers the whole key and not just this part.
  std::string base = path.substr(path.find_last_of('/') + 1);
  std::string clean;
  for (char c : base)
    clean += isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  char hash[24];
  snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hash(key)));
  return kind + "-" + (clean.empty() ? "" : clean + "-") + hash + ".zulib";
}

// Roots and system paths pass through here so that two spellings of a folder compare equal and
// lead to the same library. A path that cannot be resolved, such as one that does not exist, is
// returned as given.
std::string Canonical(const std::string& path)
{
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr)
    return path;
  std::string result = real;
  free(real);
  return result;
}


// Case-insensitive match of query against name: 0 a prefix, 1 a part, 2
// the letters in order; -1 no match.
int MatchScore(const std::string& name, const std::string& query)
{
  auto lower = [](char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); };
  std::string a, b;
  for (char c : name)
    a += lower(c);
  for (char c : query)
    b += lower(c);
  // For the name "BView", "bv" gives 0, "view" gives 1, and "bw" gives 2, since w follows b
  // further on. "wb" gives -1, because no b comes after the w. An empty query is a prefix of
  // everything and gives 0.
  if (a.compare(0, b.size(), b) == 0)
    return 0;
  if (a.find(b) != std::string::npos)
    return 1;
  size_t at = 0;
  for (char c : b) {
    at = a.find(c, at);
    if (at == std::string::npos)
      return -1;
    ++at;
  }
  return 2;
}

// The end stands just after the last character, so equal positions make an empty range.
Json RangeJson(Position from, Position to)
{
  return Json{{"start", {{"line", from.line}, {"character", from.character}}},
              {"end", {{"line", to.line}, {"character", to.character}}}};
}

// The start of a line of a file.
Json LineLocation(const std::string& path, int line)
{
  // Lines count from 0 here. An unknown line, given as a negative number, becomes the top of the
  // file, so that the editor can still open it.
  Position at{line >= 0 ? static_cast<size_t>(line) : 0, 0};
  return Json{{"uri", UriOfPath(path)}, {"range", RangeJson(at, at)}};
}

// Messages for the main thread: from the reader, and from the scanner.
struct Event {
  // The kind says which of the other fields is filled: message for kMessage, error for kBadMessage
  // and scan for kScan; kEnd has none.
  enum Kind { kMessage, kBadMessage, kEnd, kScan } kind;
  Json message;
  std::string error;
  ScanEvent scan;
};

// Hands events from the reader and scanner threads to the main thread, in the order they were
// pushed. Cancelled ids go beside the queue and not through it, since a cancellation lined up
// behind its own request would come too late.
class EventQueue {
public:
  void Push(Event event)
  {
    {
      std::lock_guard<std::mutex> hold(fLock);
      fEvents.push_back(std::move(event));
    }
    fWake.notify_one();
  }
  // The next event; false when none came within timeoutMs (negative:
  // wait for one).
  bool Pop(Event* event, long long timeoutMs)
  {
    std::unique_lock<std::mutex> hold(fLock);
    auto ready = [this] { return !fEvents.empty(); };
    if (timeoutMs < 0)
      fWake.wait(hold, ready);
    else if (!fWake.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready))
      return false;
    *event = std::move(fEvents.front());
    fEvents.pop_front();
    return true;
  }
  // Called on the reader thread. The id is stored as JSON text, so the number 1 and the string "1"
  // remain different ids.
  void Cancel(const Json& id)
  {
    std::lock_guard<std::mutex> hold(fLock);
    fCancelled.insert(id.dump());
  }
  // Removes the id as it reports it, so one cancellation refuses one request.
  bool TakeCancelled(const Json& id)
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fCancelled.erase(id.dump()) != 0;
  }

private:
  std::mutex fLock;
  std::condition_variable fWake;
  std::deque<Event> fEvents;
  std::set<std::string> fCancelled;
};

// Thrown when a message lacks a field or has one of the wrong type. It does not derive from
// std::exception, so a caller of the Need functions must catch it by its own type; HandleMessage
// turns it into an error reply or, for a notification, a log line.
struct ParamsError {
  std::string message;
};

struct UnknownMethod {};

// Reads a field that must be there with the right type.
const Json& Need(const Json& object, const char* key)
{
  // Both tests come before the access, because the constant operator[] of the JSON library has no
  // defined result for a missing key. The reference returned points into object and lives no
  // longer than it does.
  if (!object.is_object() || !object.contains(key))
    throw ParamsError{std::string("missing '") + key + "'"};
  return object[key];
}

std::string NeedString(const Json& object, const char* key)
{
  const Json& value = Need(object, key);
  if (!value.is_string())
    throw ParamsError{std::string("'") + key + "' is not a string"};
  return value.get<std::string>();
}

size_t NeedIndex(const Json& object, const char* key)
{
  const Json& value = Need(object, key);
  // Fractions are refused along with negative numbers, before the value is turned into an unsigned
  // one where -1 would become a huge index.
  if (!value.is_number_integer() || value.get<long long>() < 0)
    throw ParamsError{std::string("'") + key + "' is not a non-negative integer"};
  return static_cast<size_t>(value.get<unsigned long long>());
}

Position NeedPosition(const Json& object, const char* key)
{
  const Json& value = Need(object, key);
  return Position{NeedIndex(value, "line"), NeedIndex(value, "character")};
}

class Server {
public:
  // The callback runs on the scanner's thread and does nothing but push onto the queue. Documents,
  // libraries and the index therefore stay with the main thread and need no lock; a callback that
  // touched them directly would break that.
  Server()
    : fScanner(std::make_unique<Scanner>(
          [this](const ScanEvent& event) { fQueue.Push(Event{Event::kScan, {}, {}, event}); }))
  {
  }

  int Run();
  // Ends the scan in progress at its next file.
  void StopScans() { fScanner.reset(); }

private:
  // A library file and its opened form. open is null while the file is missing, too short or
  // refused by OpenForQuery, and a later OpenLibraries may fill it.
  struct Library {
    std::string path;
    std::unique_ptr<OpenLibrary> open;
  };

  void Reader();
  void HandleMessage(const Json& message);
  void HandleScan(const ScanEvent& event);
  Json Request(const std::string& method, const Json& params);
  void Notification(const std::string& method, const Json& params);
  void Send(const Json& message);
  void Reply(const Json& id, Json result);
  // A result given as JSON text, written as it stands.
  void ReplyText(const Json& id, const std::string& result);
  void ReplyError(const Json& id, int code, const std::string& message);

  Json Initialize(const Json& params);
  void Configure(const Json& options);
  void StartScans();
  // Answers the questions held back for the first scans.
  void FlushDeferred();
  void OpenLibraries();
  void RescanPaths(const std::vector<std::string>& paths);
  Document* Find(const Json& params);
  // The open document of a request and the offset of its position; null
  // for a document that is not open.
  Document* DocumentAt(const Json& params, size_t* offset);
  Analysis MakeAnalysis(Document* document);

  Json Completion(const Json& params);
  Json Hover(const Json& params);
  Json Definition(const Json& params);
  Json WorkspaceSymbol(const Json& params);
  Json DocumentSymbol(const Json& params);
  Json SignatureHelpAt(const Json& params);
  Json LocationOf(const Symbol& symbol, const Document& document);

  EventQueue fQueue;
  bool fInitialized = false;
  bool fShutdown = false;
  // Set by a request whose answer is written as text (a completion list);
  // the answer then replaces the request's JSON result.
  std::string fResultText;
  bool fExit = false;
  // Settled in Initialize and used for positions in documents from then on, so it must not change
  // while documents are open.
  Encoding fEncoding = Encoding::kUtf16;
  bool fProgressSupported = false;
  bool fWatchRegistration = false;
  std::vector<std::string> fRoots;
  std::vector<std::string> fSystemPaths;
  std::string fCacheFolder;
  std::vector<Library> fProjects;  // one per root, in the order of fRoots
  Library fSystem;
  // Built over plain pointers to the libraries that fProjects and fSystem own, so it has to be
  // dropped before one of those is closed.
  std::unique_ptr<ClassIndex> fIndex;
  // Keyed by the URI exactly as the client wrote it, since the client uses the same spelling in
  // later messages.
  std::map<std::string, std::unique_ptr<Document>> fDocuments;
  int fNextJob = 1;
  // Numbers the requests sent to the client as "zu-1", "zu-2" and so on. Both kinds of request
  // draw from it, so their ids do not collide.
  int fNextRequest = 1;
  // Progress tokens the client has accepted, and reports held back until
  // it does.
  std::set<std::string> fTokensReady;
  std::map<std::string, std::vector<Json>> fTokensWaiting;
  std::map<std::string, std::string> fCreateRequests;  // request id to token
  // Jobs that scan a library for the first time, and the questions about
  // classes held back until they end or the deadline passes.
  std::set<int> fFirstScans;
  long long fFirstScanDeadline = 0;
  std::deque<Json> fDeferred;
  bool fFlushing = false;
  // Declared last, so that the queue its callback pushes onto is built before the scanner's thread
  // starts and is still there while that thread is joined.
  std::unique_ptr<Scanner> fScanner;
};

// Runs on its own thread until the input ends. It parses messages and passes them on, and leaves
// replies to the main thread, so that two threads do not write to the output at once.
void Server::Reader()
{
  MessageReader reader(STDIN_FILENO);
  std::string body;
  for (;;) {
    MessageReader::Result result = reader.Next(&body);
    if (result == MessageReader::kEnd) {
      fQueue.Push(Event{Event::kEnd, {}, {}, {}});
      return;
    }
    if (result == MessageReader::kBadHeader) {
      // There is no id to answer to, so the message is just logged.
      Log("a message without a valid Content-Length header was passed over");
      continue;
    }
    // The false turns exceptions off: broken JSON comes back as a discarded value and is reported
    // through the queue.
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      fQueue.Push(Event{Event::kBadMessage, {}, "the message is not valid JSON", {}});
      continue;
    }
    // Recorded at once, ahead of the queue: when requests 7 and 8 are waiting and a cancellation
    // of 8 arrives, it is noted before the main thread gets to 8. The message is queued as well,
    // but Notification has no branch for it.
    if (message.is_object() && message.value("method", Json()) == "$/cancelRequest" &&
        message.contains("params") && message["params"].is_object() && message["params"].contains("id"))
      fQueue.Cancel(message["params"]["id"]);
    fQueue.Push(Event{Event::kMessage, std::move(message), {}, {}});
  }
}

// A failed write means that the client is gone, so the main loop is told to end instead of going
// on with answers nobody reads.
void Server::Send(const Json& message)
{
  if (!WriteMessage(STDOUT_FILENO, message))
    fExit = true;
}

void Server::Reply(const Json& id, Json result)
{
  // Moved in, not copied as an initializer list would: a completion list
  // of a toolkit class holds hundreds of items.
  Json message = Json::object();
  message["jsonrpc"] = "2.0";
  message["id"] = id;
  message["result"] = std::move(result);
  Send(message);
}

// The result is inserted unchecked, so it must be complete JSON already. This spares parsing a
// long completion list just to write it out again.
void Server::ReplyText(const Json& id, const std::string& result)
{
  // The keys in the order the JSON library writes them.
  std::string body = "{\"id\":" + id.dump(-1, ' ', false, Json::error_handler_t::replace) +
                     ",\"jsonrpc\":\"2.0\",\"result\":" + result + "}";
  if (!WriteMessageText(STDOUT_FILENO, body))
    fExit = true;
}

void Server::ReplyError(const Json& id, int code, const std::string& message)
{
  Send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

int Server::Run()
{
  std::thread reader([this] { Reader(); });
  reader.detach();  // it ends with the input, or with the process
  int status = 1;
  while (!fExit) {
    Event event;
    // With nothing held back, the loop waits without limit. Otherwise it waits until the deadline,
    // and a deadline 300 ms past has to give 0, since Pop would take -300 as a wish to wait
    // forever.
    long long wait = fDeferred.empty() ? -1 : std::max(0LL, fFirstScanDeadline - NowMs());
    if (!fQueue.Pop(&event, wait)) {
      // The first scans take too long: answer from what there is.
      fFirstScans.clear();
      FlushDeferred();
      continue;
    }
    switch (event.kind) {
      case Event::kEnd:
        Log("the input ended%s", fShutdown ? "" : " before an exit notification");
        // As the protocol asks, the exit status is 0 just when a shutdown request came first; the
        // exit notification below follows the same rule.
        return fShutdown ? 0 : 1;
      case Event::kBadMessage:
        ReplyError(nullptr, kParseError, event.error);
        break;
      case Event::kScan:
        HandleScan(event.scan);
        break;
      case Event::kMessage:
        HandleMessage(event.message);
        if (fExit)
          status = fShutdown ? 0 : 1;
        break;
    }
  }
  return status;
}

void Server::HandleMessage(const Json& message)
{
  if (!message.is_object()) {
    ReplyError(nullptr, kInvalidRequest, "a message is a JSON object");
    return;
  }
  Json id = message.contains("id") ? message["id"] : Json();
  // Kept apart from id, because an id of null and a missing id both read as null, yet the first
  // marks a request and the second a notification.
  bool hasId = message.contains("id");
  if (hasId && !id.is_string() && !id.is_number_integer() && !id.is_null()) {
    ReplyError(nullptr, kInvalidRequest, "a request id is a number or a string");
    return;
  }
  if (!message.contains("method")) {
    // The client's answer to one of our requests.
    if (hasId && id.is_string()) {
      // Requests for a progress token are entered here by their id. The registration of file
      // watchers is not, so an answer to it finds nothing and is dropped.
      auto found = fCreateRequests.find(id.get<std::string>());
      if (found != fCreateRequests.end()) {
        std::string token = found->second;
        fCreateRequests.erase(found);
        // Reports gathered while the client had not answered yet. When it accepted the token they
        // go out in their order, and later ones are sent directly. When it refused, they are
        // dropped, and since the token is then neither waiting nor ready, HandleScan drops the
        // rest too.
        std::vector<Json> waiting = std::move(fTokensWaiting[token]);
        fTokensWaiting.erase(token);
        if (!message.contains("error")) {
          fTokensReady.insert(token);
          for (const Json& report : waiting)
            Send(report);
        }
      }
      return;
    }
    // A response is never answered, not even one to no request of ours.
    if (hasId && (message.contains("result") || message.contains("error")))
      return;
    if (hasId)
      ReplyError(id, kInvalidRequest, "a request needs a method");
    else
      ReplyError(nullptr, kInvalidRequest, "a message needs a method or an id");
    return;
  }
  if (!message["method"].is_string()) {
    if (hasId)
      ReplyError(id, kInvalidRequest, "the method is not a string");
    return;
  }
  std::string method = message["method"].get<std::string>();
  Json params = message.contains("params") ? message["params"] : Json::object();

  if (!hasId) {
    // A question held back is answered on the text it was asked about.
    if (!fDeferred.empty() && method.compare(0, 13, "textDocument/") == 0)
      FlushDeferred();
    try {
      Notification(method, params);
    } catch (const ParamsError& error) {
      Log("%s: %s", method.c_str(), error.message.c_str());
    } catch (const std::exception& error) {
      Log("%s: %s", method.c_str(), error.what());
    }
    return;
  }
  // Looked up again for a question that was held back, as FlushDeferred sends it through here once
  // more. Such a question can thus still be cancelled while it waits for a scan.
  if (fQueue.TakeCancelled(id)) {
    ReplyError(id, kRequestCancelled, "cancelled");
    return;
  }
  if (!fInitialized && method != "initialize") {
    ReplyError(id, kServerNotInitialized, "the server is not initialized");
    return;
  }
  if (fShutdown) {
    ReplyError(id, kInvalidRequest, "the server is shutting down");
    return;
  }
  // Until the first scan of a library that did not exist has ended, the
  // questions about classes wait for it (a few seconds at most); the
  // others are answered at once.
  bool aboutClasses = method == "textDocument/completion" || method == "textDocument/hover" ||
                      method == "textDocument/definition" || method == "textDocument/declaration" ||
                      method == "textDocument/signatureHelp" || method == "workspace/symbol";
  // fFlushing lets the held questions through while scans are still running; without it they would
  // go straight back to fDeferred. Past the deadline nothing more is held, and answers come from
  // the libraries that are open.
  if (aboutClasses && !fFlushing && !fFirstScans.empty() && NowMs() < fFirstScanDeadline) {
    fDeferred.push_back(message);
    return;
  }
  try {
    // Emptied before the request, so that text left by an earlier one cannot be taken for this
    // answer. Completion fills it and returns null; the other requests leave it empty and reply
    // with their JSON value.
    fResultText.clear();
    Json result = Request(method, params);
    if (!fExit && !fResultText.empty())
      ReplyText(id, fResultText);
    else if (!fExit)
      Reply(id, std::move(result));
    fResultText.clear();
    // The scans report only after the answer to initialize.
    if (method == "initialize")
      StartScans();
  } catch (const ParamsError& error) {
    ReplyError(id, kInvalidParams, error.message);
  } catch (const Json::exception& error) {
    // The JSON library's exceptions derive from std::exception, so they are caught first. They
    // arise when a field has an unexpected type, which is the client's error and not an internal
    // one.
    ReplyError(id, kInvalidParams, error.what());
  } catch (const UnknownMethod&) {
    ReplyError(id, kMethodNotFound, "unknown method " + method);
  } catch (const std::exception& error) {
    ReplyError(id, kInternalError, error.what());
  }
}

Json Server::Request(const std::string& method, const Json& params)
{
  if (method == "initialize") {
    if (fInitialized)
      throw ParamsError{"the server is initialized already"};
    return Initialize(params);
  }
  if (method == "shutdown") {
    // Just the flag is set: the answer is null, later requests are refused by HandleMessage, and
    // the loop goes on until the exit notification or the end of the input.
    fShutdown = true;
    return nullptr;
  }
  if (method == "textDocument/completion")
    return Completion(params);
  if (method == "textDocument/hover")
    return Hover(params);
  if (method == "textDocument/definition" || method == "textDocument/declaration")
    return Definition(params);
  if (method == "workspace/symbol")
    return WorkspaceSymbol(params);
  if (method == "textDocument/documentSymbol")
    return DocumentSymbol(params);
  if (method == "textDocument/signatureHelp")
    return SignatureHelpAt(params);
  throw UnknownMethod{};
}

void Server::Notification(const std::string& method, const Json& params)
{
  // Looked at before the test of fInitialized, so that a client can end the server even when it
  // never initialized it.
  if (method == "exit") {
    fExit = true;
    return;
  }
  if (!fInitialized)
    return;
  if (method == "initialized") {
    // Sent when the client said it can register watchers at run time. The reports that follow
    // arrive as workspace/didChangeWatchedFiles and lead to RescanPaths.
    if (fWatchRegistration) {
      Json watchers = Json::array();
      watchers.push_back({{"globPattern", "**/*.{h,hh,hpp,hxx,h++,c,cc,cpp,cxx,c++}"}});
      Send(Json{{"jsonrpc", "2.0"}, {"id", "zu-" + std::to_string(fNextRequest++)},
                {"method", "client/registerCapability"},
                {"params", {{"registrations", Json::array({{{"id", "zu-watch"},
                                                            {"method", "workspace/didChangeWatchedFiles"},
                                                            {"registerOptions", {{"watchers", watchers}}}}})}}}});
    }
  } else if (method == "textDocument/didOpen") {
    const Json& item = Need(params, "textDocument");
    std::string uri = NeedString(item, "uri");
    std::string text = NeedString(item, "text");
    long version = item.contains("version") && item["version"].is_number_integer() ? item["version"].get<long>() : 0;
    // A second didOpen for the same URI replaces the document, along with the state of its
    // tracker.
    fDocuments[uri] = std::make_unique<Document>(uri, std::move(text), version);
  } else if (method == "textDocument/didChange") {
    std::string uri = NeedString(Need(params, "textDocument"), "uri");
    auto found = fDocuments.find(uri);
    if (found == fDocuments.end()) {
      Log("didChange for a document that is not open: %s", uri.c_str());
      return;
    }
    const Json& document = params["textDocument"];
    long version = document.contains("version") && document["version"].is_number_integer()
                       ? document["version"].get<long>() : found->second->Version();
    const Json& changes = Need(params, "contentChanges");
    if (!changes.is_array())
      throw ParamsError{"'contentChanges' is not an array"};
    // The changes apply one after the other, each range counted in the text the previous one left.
    // On "abc", inserting "x" at character 0 gives "xabc", and a change at character 1 then falls
    // between x and a. A malformed change throws here and leaves the earlier ones applied.
    for (const Json& change : changes) {
      std::string text = NeedString(change, "text");
      // A change without a range carries the whole new text.
      if (change.contains("range"))
        found->second->Edit(NeedPosition(change["range"], "start"), NeedPosition(change["range"], "end"), text,
                            fEncoding, version);
      else
        found->second->Replace(std::move(text), version);
    }
  } else if (method == "textDocument/didClose") {
    fDocuments.erase(NeedString(Need(params, "textDocument"), "uri"));
  } else if (method == "textDocument/didSave") {
    // Scans read the file from disk and not the editor's text, so saving is the moment when the
    // library can learn of an edit. A URI that is not a local file gives an empty path and is
    // passed over.
    std::string path = PathOfUri(NeedString(Need(params, "textDocument"), "uri"));
    if (!path.empty())
      RescanPaths({path});
  } else if (method == "workspace/didChangeWatchedFiles") {
    const Json& changes = Need(params, "changes");
    std::vector<std::string> paths;
    if (changes.is_array()) {
      for (const Json& change : changes) {
        std::string path = PathOfUri(NeedString(change, "uri"));
        if (!path.empty())
          paths.push_back(path);
      }
    }
    RescanPaths(paths);
  } else if (method == "workspace/didChangeWorkspaceFolders") {
    const Json& event = Need(params, "event");
    if (event.contains("added") && event["added"].is_array()) {
      for (const Json& folder : event["added"]) {
        std::string path = PathOfUri(NeedString(folder, "uri"));
        if (!path.empty() && std::find(fRoots.begin(), fRoots.end(), Canonical(path)) == fRoots.end())
          fRoots.push_back(Canonical(path));
      }
      StartScans();
    }
  }
}

// The steps build on each other: roots first, since relative settings are resolved against them;
// then settings, which name the system paths; then the library names, which are made from both;
// and last the opening. The scans wait until HandleMessage has sent the answer.
Json Server::Initialize(const Json& params)
{
  if (!params.is_object())
    throw ParamsError{"the parameters are not an object"};
  const Json capabilities = params.value("capabilities", Json::object());
  if (capabilities.is_object()) {
    Json general = capabilities.value("general", Json::object());
    if (general.is_object() && general.contains("positionEncodings") && general["positionEncodings"].is_array()) {
      // UTF-8 is taken wherever the client lists it, since offsets into the text are bytes
      // already. Without it the protocol's default, UTF-16, stays.
      for (const Json& encoding : general["positionEncodings"]) {
        if (encoding == "utf-8")
          fEncoding = Encoding::kUtf8;
      }
    }
    Json window = capabilities.value("window", Json::object());
    fProgressSupported = window.is_object() && window.value("workDoneProgress", false) == true;
    Json workspace = capabilities.value("workspace", Json::object());
    if (workspace.is_object() && workspace.contains("didChangeWatchedFiles") &&
        workspace["didChangeWatchedFiles"].is_object())
      fWatchRegistration = workspace["didChangeWatchedFiles"].value("dynamicRegistration", false) == true;
  }
  if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array()) {
    for (const Json& folder : params["workspaceFolders"]) {
      std::string path = PathOfUri(NeedString(folder, "uri"));
      if (!path.empty())
        fRoots.push_back(Canonical(path));
    }
  }
  // The older fields are read just when the newer one gave no root: workspaceFolders first, then
  // rootUri, then rootPath, which is a plain path and needs no decoding.
  if (fRoots.empty() && params.contains("rootUri") && params["rootUri"].is_string()) {
    std::string path = PathOfUri(params["rootUri"].get<std::string>());
    if (!path.empty())
      fRoots.push_back(Canonical(path));
  }
  if (fRoots.empty() && params.contains("rootPath") && params["rootPath"].is_string())
    fRoots.push_back(Canonical(params["rootPath"].get<std::string>()));
  fRoots.erase(std::unique(fRoots.begin(), fRoots.end()), fRoots.end());

  // Settings: the workspace's file first, then the editor's options.
  for (const std::string& root : fRoots) {
    for (const char* name : {"zu.json", ".zu"}) {
      std::string text;
      // The first of the two files that can be read settles it for this root, even when its
      // contents are passed over, so a .zu file beside a readable zu.json is not looked at.
      if (!ReadText(root + "/" + name, &text))
        continue;
      Json options = Json::parse(text, nullptr, false);
      if (options.is_discarded() || !options.is_object())
        Log("%s/%s: not a JSON object; passed over", root.c_str(), name);
      else
        Configure(options);
      break;
    }
  }
  if (params.contains("initializationOptions"))
    Configure(params["initializationOptions"]);

  fCacheFolder = CacheFolder();
  if (!MakeFolders(fCacheFolder))
    Log("cannot make the cache folder %s", fCacheFolder.c_str());
  // One entry per root in the same order, because StartScans and RescanPaths use an index into
  // fRoots to pick the library.
  for (const std::string& root : fRoots)
    fProjects.push_back({fCacheFolder + "/" + LibraryName("project", root, root), nullptr});
  if (!fSystemPaths.empty()) {
    // The paths are joined in their order with a line end after each, so another set or another
    // order of system folders gets a library of its own.
    std::string key;
    for (const std::string& path : fSystemPaths)
      key += path + "\n";
    fSystem.path = fCacheFolder + "/" + LibraryName("system", fSystemPaths.front(), key);
  }
  fInitialized = true;
  // Libraries left in the cache by an earlier session are opened right away, so questions can be
  // answered from them while the new scans check for changes.
  OpenLibraries();

  // The change mode 2 asks for edits by range, which didChange applies. The trigger characters ">"
  // and ":" are the second halves of "->" and "::"; clients can name single characters only, so
  // Completion sorts out the lone ones.
  Json result = {
      {"capabilities",
       {{"positionEncoding", fEncoding == Encoding::kUtf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
        {"completionProvider", {{"triggerCharacters", {".", ">", ":"}}, {"resolveProvider", false}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"declarationProvider", true},
        {"workspaceSymbolProvider", true},
        {"documentSymbolProvider", true},
        {"signatureHelpProvider", {{"triggerCharacters", {"(", ","}}}},
        {"workspace", {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}}}}}},
      {"serverInfo", {{"name", "zu"}, {"version", ZU_VERSION}}}};
  return result;
}

// Adds to what is there and replaces nothing, so the paths of the workspace files and of the
// editor's options are joined, and a path named twice is kept once. Values of another type are
// ignored.
void Server::Configure(const Json& options)
{
  if (!options.is_object())
    return;
  if (options.contains("system") && options["system"].is_array()) {
    for (const Json& path : options["system"]) {
      if (path.is_string() && !path.get<std::string>().empty()) {
        std::string full = path.get<std::string>();
        // A relative path counts from the first root, even when the settings file that names it
        // lies in another one.
        if (full[0] != '/' && !fRoots.empty())
          full = fRoots.front() + "/" + full;
        full = Canonical(full);
        if (std::find(fSystemPaths.begin(), fSystemPaths.end(), full) == fSystemPaths.end())
          fSystemPaths.push_back(full);
      }
    }
  }
}


// Closes and reopens the libraries and builds a new index over them. It runs at the start and
// after a scan that changed something, since the files on disk have been replaced by then. The
// index goes first because it points into the libraries about to be closed.
void Server::OpenLibraries()
{
  fIndex.reset();
  std::vector<ZuLibrary*> libraries;
  std::vector<Library*> opened;
  auto open = [&libraries, &opened](Library& library) {
    library.open.reset();
    struct stat st;
    // A file that is missing or too short is left out, and StartScans uses the same limit to
    // decide that a library is new.
    if (library.path.empty() || stat(library.path.c_str(), &st) != 0 || st.st_size < 8)
      return;
    auto file = std::make_unique<OpenLibrary>();
    if (!file->OpenForQuery(library.path.c_str()))
      return;
    library.open = std::move(file);
    libraries.push_back(library.open->Library());
    opened.push_back(&library);
  };
  // Projects come before the system library in the list handed to the index. The pointers in
  // opened lead into fProjects, which must not grow before the aliases have been read.
  for (Library& project : fProjects)
    open(project);
  open(fSystem);
  // Each project reaches the system library's classes through its chain.
  if (fSystem.open) {
    for (Library& project : fProjects) {
      if (project.open)
        project.open->Library()->AddLibrary(fSystem.open->Library());
    }
  }
  fIndex = std::make_unique<ClassIndex>(libraries);
  for (Library* library : opened)
    fIndex->ReadAliases(library->path);
}

void Server::StartScans()
{
  auto add = [this](const std::string& library, std::vector<std::string> paths, std::string title) {
    struct stat st;
    // Without a usable library there is nothing to answer from, so this job joins the ones that
    // questions wait for. A library from an earlier session is scanned as well, but nobody waits
    // for it. The number noted here is the one the job gets just below.
    if (stat(library.c_str(), &st) != 0 || st.st_size < 8) {
      fFirstScans.insert(fNextJob);
      fFirstScanDeadline = NowMs() + kFirstScanWaitMs;
    }
    fScanner->Add(ScanJob{fNextJob++, library, std::move(paths), std::move(title)});
  };
  for (size_t i = 0; i < fRoots.size() && i < fProjects.size(); ++i)
    add(fProjects[i].path, {fRoots[i]}, "Scanning " + fRoots[i]);
  if (!fSystem.path.empty())
    add(fSystem.path, fSystemPaths, "Scanning the system headers");
}

void Server::FlushDeferred()
{
  std::deque<Json> waiting;
  // Taken out before the loop, so that fDeferred is empty while the questions are handled and the
  // main loop goes back to waiting without a deadline.
  waiting.swap(fDeferred);
  fFlushing = true;
  for (const Json& message : waiting)
    HandleMessage(message);
  fFlushing = false;
}

void Server::RescanPaths(const std::vector<std::string>& paths)
{
  // Each changed source goes to the library of the folder that holds it.
  std::map<size_t, std::vector<std::string>> byRoot;
  for (const std::string& path : paths) {
    if (!IsSourcePath(path))
      continue;
    for (size_t i = 0; i < fRoots.size(); ++i) {
      const std::string& root = fRoots[i];
      // The slash after the root keeps neighbours apart: for the root "/w/app", "/w/app/a.h"
      // belongs to it and "/w/app2/a.h" does not. With nested roots the first in the list takes
      // the file, and a file outside the roots is passed over.
      if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/') {
        byRoot[i].push_back(path);
        break;
      }
    }
  }
  // One job per root, so that many changes reported together reopen a library at most once.
  for (auto& [root, files] : byRoot) {
    std::string title = files.size() == 1 ? "Scanning " + files.front() : "Scanning changed files";
    fScanner->Add(ScanJob{fNextJob++, fProjects[root].path, files, title});
  }
}

// Takes a report of the scanner on the main thread, logs it and passes it to the client as
// progress. The token is made from the job's number, so the begin, progress and end reports of one
// job meet under the same name without being stored in the event.
void Server::HandleScan(const ScanEvent& event)
{
  std::string token = "zu-scan-" + std::to_string(event.job);
  Json value;
  if (event.kind == ScanEvent::kBegin) {
    Log("%s", event.title.c_str());
    value = {{"kind", "begin"}, {"title", event.title}, {"cancellable", false}, {"percentage", 0}};
    if (fProgressSupported) {
      std::string id = "zu-" + std::to_string(fNextRequest++);
      fCreateRequests[id] = token;
      // Makes an empty entry, which marks the token as asked for but not yet accepted. The begin
      // report below already finds it and waits there.
      fTokensWaiting[token];
      Send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "window/workDoneProgress/create"},
                {"params", {{"token", token}}}});
    }
  } else if (event.kind == ScanEvent::kProgress) {
    value = {{"kind", "report"}, {"message", event.message}, {"percentage", event.percent}};
  } else {
    if (event.ok) {
      Log("%s: done (%s%s)", event.title.c_str(), event.message.c_str(), event.changed ? "" : ", unchanged");
      // Reopened before the held questions are answered further down, so that they see the classes
      // just scanned.
      if (event.changed)
        OpenLibraries();
    } else {
      Log("%s: failed: %s", event.title.c_str(), event.message.c_str());
    }
    // Holds for a failed scan too, so a library that cannot be written does not keep questions
    // waiting. With two first scans, the questions wait for the second to end.
    if (fFirstScans.erase(event.job) != 0 && fFirstScans.empty())
      FlushDeferred();
    value = {{"kind", "end"}, {"message", event.ok ? event.message : "failed: " + event.message}};
  }
  if (!fProgressSupported)
    return;
  Json report = {{"jsonrpc", "2.0"}, {"method", "$/progress"}, {"params", {{"token", token}, {"value", value}}}};
  // While the client has not answered, reports queue up in order; once it has accepted, they go
  // straight out. A token in neither table was refused, and its reports are dropped.
  auto waiting = fTokensWaiting.find(token);
  if (waiting != fTokensWaiting.end())
    waiting->second.push_back(std::move(report));
  else if (fTokensReady.count(token) != 0)
    Send(report);
  if (event.kind == ScanEvent::kDone)
    fTokensReady.erase(token);
}

// Null means that the document is not open, which callers answer with an empty result. A request
// without a URI throws instead and becomes an error reply.
Document* Server::Find(const Json& params)
{
  std::string uri = NeedString(Need(params, "textDocument"), "uri");
  auto found = fDocuments.find(uri);
  return found != fDocuments.end() ? found->second.get() : nullptr;
}

Analysis Server::MakeAnalysis(Document* document)
{
  // An index without libraries still lets an analysis run on the document alone.
  if (!fIndex)
    fIndex = std::make_unique<ClassIndex>(std::vector<ZuLibrary*>());
  return Analysis(*fIndex, document->Tracker());
}

Document* Server::DocumentAt(const Json& params, size_t* offset)
{
  Document* document = Find(params);
  if (document != nullptr)
    *offset = OffsetOf(document->Text(), NeedPosition(params, "position"), fEncoding);
  return document;
}

// Leaves its answer as text in fResultText, and the null it returns is then not sent. For a
// document that is not open, it returns an ordinary empty list instead.
Json Server::Completion(const Json& params)
{
  size_t offset = 0;
  Document* document = DocumentAt(params, &offset);
  if (document == nullptr)
    return Json{{"isIncomplete", false}, {"items", Json::array()}};
  CompletionList list = MakeAnalysis(document).Complete(document->Text(), offset);
  // A single ">" or ":" typed alone asks for nothing.
  if (params.contains("context") && params["context"].is_object()) {
    const Json& context = params["context"];
    std::string trigger = context.value("triggerCharacter", std::string());
    // After "a >" the two bytes before the offset are " >", so the list is emptied; after "p->"
    // they are "->" and it is kept. Asking by hand sends no trigger character and skips this test.
    if ((trigger == ">" || trigger == ":") && offset >= 2) {
      std::string before = document->Text().substr(offset - 2, 2);
      if (before != "->" && before != "::")
        list.items.clear();
    }
  }
  fResultText = CompletionJsonText(list);
  return nullptr;
}

// A variable lies in the open document, so its range is measured in the editor's text and covers
// the name. Anything else leads to the start of its line in a header. Null stands for a place that
// is not known.
Json Server::LocationOf(const Symbol& symbol, const Document& document)
{
  if (symbol.kind == Symbol::kVariable) {
    if (!symbol.localKnown)
      return nullptr;
    Position start = PositionOf(document.Text(), symbol.localOffset, fEncoding);
    Position end = PositionOf(document.Text(), symbol.localOffset + symbol.name.size(), fEncoding);
    return Json{{"uri", document.Uri()}, {"range", RangeJson(start, end)}};
  }
  if (symbol.header.empty())
    return nullptr;
  return LineLocation(symbol.header, symbol.line);
}

Json Server::Hover(const Json& params)
{
  size_t offset = 0;
  Document* document = DocumentAt(params, &offset);
  if (document == nullptr)
    return nullptr;
  Symbol symbol = MakeAnalysis(document).SymbolAt(document->Text(), offset);
  if (symbol.kind == Symbol::kNone)
    return nullptr;
  std::string value = "```cpp\n" + symbol.declaration + "\n```";
  if (symbol.kind == Symbol::kVariable) {
    // Lines are stored from 0 and shown from 1, here and for the header below.
    if (symbol.localKnown)
      value += "\n\nline " + std::to_string(PositionOf(document->Text(), symbol.localOffset, fEncoding).line + 1);
  } else if (!symbol.header.empty()) {
    value += "\n\n" + symbol.header;
    if (symbol.line >= 0)
      value += ":" + std::to_string(symbol.line + 1);
  }
  return Json{{"contents", {{"kind", "markdown"}, {"value", value}}}};
}

Json Server::Definition(const Json& params)
{
  size_t offset = 0;
  Document* document = DocumentAt(params, &offset);
  if (document == nullptr)
    return nullptr;
  Symbol symbol = MakeAnalysis(document).SymbolAt(document->Text(), offset);
  return LocationOf(symbol, *document);
}

Json Server::SignatureHelpAt(const Json& params)
{
  size_t offset = 0;
  Document* document = DocumentAt(params, &offset);
  if (document == nullptr)
    return nullptr;
  SignatureHelp help = MakeAnalysis(document).SignatureAt(document->Text(), offset);
  if (help.signatures.empty())
    return nullptr;
  Json signatures = Json::array();
  unsigned active = 0;
  for (size_t i = 0; i < help.signatures.size(); ++i) {
    const Signature& signature = help.signatures[i];
    Json parameters = Json::array();
    // For the label "é(int a)" the parameter runs from byte 3 to 8, since the é takes two bytes,
    // and is sent as 2 to 7. The encoding agreed for documents plays no part here.
    for (const auto& [from, to] : signature.parameters) {
      // Offsets into the label, in the label's own UTF-16 units.
      Position a = PositionOf(signature.label, from, Encoding::kUtf16);
      Position b = PositionOf(signature.label, to, Encoding::kUtf16);
      parameters.push_back({{"label", {a.character, b.character}}});
    }
    if (active == 0 && signature.parameters.size() > help.activeParameter)
      active = static_cast<unsigned>(i);
    signatures.push_back({{"label", signature.label}, {"parameters", std::move(parameters)}});
  }
  return Json{{"signatures", std::move(signatures)}, {"activeSignature", active},
              {"activeParameter", help.activeParameter}};
}

Json Server::WorkspaceSymbol(const Json& params)
{
  // No query asks for everything; one of another type is an error.
  bool given = params.is_object() && params.contains("query") && !params["query"].is_null();
  if (given && !params["query"].is_string())
    throw ParamsError{"'query' is not a string"};
  std::string query = given ? params["query"].get<std::string>() : "";
  Json result = Json::array();
  if (!fIndex)
    return result;
  struct Match {
    int score;
    std::string name;
    int kind;
    std::string className;
    int memberIndex;  // -1 the class; else the method's or member's index
    bool method;
  };
  std::vector<Match> matches;
  for (const std::string& name : fIndex->ClassNames()) {
    size_t colon = name.rfind("::");
    std::string plain = colon == std::string::npos ? name : name.substr(colon + 2);
    // The better of two scores counts, with 99 for no match and one added when the qualified name
    // was needed. For "Foo::Bar", "bar" gives min(0, 2) = 0, and "foo" gives min(99, 1) = 1, so a
    // hit in the class's own name comes first.
    int score = query.empty() ? 0 : std::min(MatchScore(plain, query) == -1 ? 99 : MatchScore(plain, query),
                                             MatchScore(name, query) == -1 ? 99 : MatchScore(name, query) + 1);
    if (score < 99)
      matches.push_back({score, name, kSymbolClass, name, -1, false});
  }
  // Methods and members straight from the libraries, within a time budget,
  // so that a very large library answers with its classes at least, and
  // without keeping what was read.
  if (!query.empty()) {
    long long started = NowMs();
    size_t examined = 0;
    // One is added to the score here as well, so a class ranks above a member that matches equally
    // well. Just the index is kept, and the details are fetched later for the matches that survive
    // the cut.
    fIndex->VisitMemberNames([&](const char* className, const char* name, bool method, int index) {
      int score = MatchScore(name, query);
      if (score >= 0)
        matches.push_back({score + 1, name, method ? kSymbolMethod : kSymbolField, className, index, method});
      // False ends the visit. The clock is read once per 256 names, since reading it for each
      // would use up part of the budget.
      return ++examined % 256 != 0 || NowMs() - started <= kSymbolBudgetMs;
    });
  }
  // Better scores first, then shorter names, which are closer to what was typed. Ties keep their
  // order, which puts classes before members because they were added first.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    return a.score != b.score ? a.score < b.score : a.name.size() < b.name.size();
  });
  if (matches.size() > kMaxSymbols)
    matches.resize(kMaxSymbols);
  for (Match& match : matches) {
    const ClassInfo* cls = fIndex->Find(match.className);
    // Without a header there is no place to send the editor to, so the match is left out and the
    // answer may hold fewer than the limit.
    if (cls == nullptr || cls->header.empty())
      continue;
    // Comes before the line of the class or of its members is read.
    fIndex->LocateLines(cls);
    int line = cls->line;
    std::string container;
    if (match.memberIndex >= 0) {
      container = cls->name;
      size_t index = static_cast<size_t>(match.memberIndex);
      // The index counts in methods or in members, depending on the match. One beyond the list, or
      // a member whose line is unknown, falls back to the line of the class.
      int memberLine = match.method ? (index < cls->methods.size() ? cls->methods[index].line : -1)
                                    : (index < cls->members.size() ? cls->members[index].line : -1);
      if (memberLine >= 0)
        line = memberLine;
    }
    Json symbol = {{"name", match.name}, {"kind", match.kind}, {"location", LineLocation(cls->header, line)}};
    if (!container.empty())
      symbol["containerName"] = container;
    result.push_back(std::move(symbol));
  }
  return result;
}

// Parses the current text and lists the functions found in it. A class appears just through its
// methods: its entry is put together from them, so one without methods in this text is not listed.
// Functions outside classes come first, then the classes in the order of their names.
Json Server::DocumentSymbol(const Json& params)
{
  Document* document = Find(params);
  if (document == nullptr)
    return nullptr;
  const std::string& text = document->Text();
  ZuPSourceFile& tracker = document->Tracker();
  tracker.SetExtendedScopes(true);
  tracker.Parse(text.c_str(), text.c_str() + text.size());
  auto range = [&](size_t from, size_t to) {
    return RangeJson(PositionOf(text, from, fEncoding), PositionOf(text, to, fEncoding));
  };
  // Functions, grouped under the class they belong to.
  std::map<std::string, Json> classes;
  std::map<std::string, std::pair<size_t, size_t>> classSpans;
  Json result = Json::array();
  for (int32 i = 0; i < tracker.functions.CountItems(); ++i) {
    auto* function = static_cast<ZuPFunction*>(tracker.functions.ItemAt(i));
    std::string name = function->name.String();
    std::string className = function->className.String();
    size_t begin = std::min<size_t>(function->begin, text.size());
    // The declaration's first word ends at begin; the name follows it.
    size_t nameAt = text.find(name, begin);
    // Goes back to the start of the line. In "int x;\nvoid F() {}" the word void ends at 11, the
    // line end before it is at 6, so start is 7; F is found at 12 and end is at least 13. Without
    // an earlier line end, start is 0.
    size_t start = text.rfind('\n', begin == 0 ? 0 : begin - 1);
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = nameAt != std::string::npos ? nameAt + name.size() : begin;
    if (function->blocks.CountItems() > 0) {
      auto* body = static_cast<ZuPBlock*>(function->blocks.ItemAt(0));
      // A body with a negative length adds nothing, and the symbol then ends after its name.
      if (body->length >= 0)
        end = std::max(end, static_cast<size_t>(body->GetAbsolutePointerToBegin()) + static_cast<size_t>(body->length) + 1);
    }
    end = std::min(end, text.size());
    // The protocol wants the selection inside the range, so both ends are held to it. A name that
    // is not found, or lies past the end, is replaced by the start of the line.
    size_t selectFrom = nameAt != std::string::npos && nameAt < end ? nameAt : start;
    size_t selectTo = std::min(selectFrom + name.size(), end);
    Json symbol = {{"name", name}, {"kind", className.empty() ? kSymbolFunction : kSymbolMethod},
                   {"range", range(start, end)}, {"selectionRange", range(selectFrom, selectTo)}};
    if (className.empty()) {
      result.push_back(std::move(symbol));
      continue;
    }
    classes[className].push_back(std::move(symbol));
    // The span of a class grows to cover its methods: with methods at 10 to 40 and 90 to 120 it
    // becomes 10 to 120, so that the children lie inside their parent's range.
    auto span = classSpans.find(className);
    if (span == classSpans.end())
      classSpans[className] = {start, end};
    else
      span->second = {std::min(span->second.first, start), std::max(span->second.second, end)};
  }
  for (auto& [name, children] : classes) {
    auto [from, to] = classSpans[name];
    result.push_back({{"name", name}, {"kind", kSymbolClass}, {"range", range(from, to)},
                      {"selectionRange", range(from, from)}, {"children", std::move(children)}});
  }
  return result;
}

}  // namespace
}  // namespace zu_lsp

int CommandLsp(Arguments& args)
{
  args.Flag("--help");
  args.Flag("--stdio");  // what editors pass; standard input and output are the only transport
  if (!args.Parse("lsp"))
    return kExitUsage;
  if (args.Has("--help")) {
    fputs(zu_lsp::kLspHelp, stdout);
    return kExitOk;
  }
  try {
    // Not deleted on purpose: the detached reader thread uses the queue inside it and may be
    // blocked on the input when Run returns.
    auto* server = new zu_lsp::Server();
    int status = server->Run();
    // Joins the scanner's thread first, so that the process does not end in the middle of writing
    // a library.
    server->StopScans();
    fflush(stderr);
    // The reader thread may still wait on the input: the process ends here
    // without unwinding what it may touch.
    _exit(status);
  } catch (const std::exception& error) {
    fprintf(stderr, "zu lsp: %s\n", error.what());
    return kExitError;
  }
}
