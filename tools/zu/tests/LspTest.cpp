// zu lsp run as a process and driven with framed JSON-RPC, on a fixture
// project whose classes derive from those of a system library.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

const std::string kFixture = ZU_LSP_FIXTURE;
const std::string kProject = kFixture + "/project";
const std::string kMain = kProject + "/src/main.cpp";
const std::string kMainUri = "file://" + kMain;
// The limit is for a single wait, not a whole test: Read starts a new deadline at each call, so a
// test that reads many messages may run far longer than 20 seconds.
const int kTimeoutMs = 20000;

long long NowMs()
{
  // The monotonic clock does not jump when the system time is set, so the deadlines made from it
  // hold.
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Reads in binary so that the bytes match what the server and the command line see on disk. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The 0-based line of the first line of path that contains what.
int LineOf(const std::string& path, const std::string& what)
{
  // Counting from 0 matches protocol positions; tests add 1 where hover text or the command line
  // counts from 1. When nothing matches, the result is -1, which the server would see as a
  // negative line, so the searched text has to stay in the fixture.
  std::istringstream lines(ReadFile(path));
  std::string line;
  for (int number = 0; std::getline(lines, line); ++number) {
    if (line.find(what) != std::string::npos)
      return number;
  }
  return -1;
}

std::string Frame(const std::string& body)
{
  // The length counts the bytes of the body, not its characters, so non-ASCII text is framed
  // correctly. The empty line ends the header.
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A client: the server's standard input and output through pipes, its log
// in a file of the cache folder.
class Client {
public:
  // Starts the server with one pipe for its input and one for its output. If a pipe cannot be
  // made, fPid, fIn and fOut stay -1, and the destructor then has nothing to close or kill.
  explicit Client(const std::string& cache)
  {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
      return;
    fPid = fork();
    if (fPid == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      // Append mode lets several clients of one test share a log without erasing each other's
      // lines. The file lies beside the cache folder, which need not exist yet, and TearDown
      // removes both.
      int log = open((cache + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(log, STDERR_FILENO);
      // The server must not hold the writing end of its own input: with that copy open it would
      // never see the end of input after CloseInput.
      close(in[1]);
      close(out[0]);
      // Each server keeps its libraries under the test's own folder, so neither the user's cache
      // nor another test's can change the result.
      setenv("XDG_CACHE_HOME", cache.c_str(), 1);
      execl(ZU_BINARY, ZU_BINARY, "lsp", static_cast<char*>(nullptr));
      // Reached when the binary could not be started. _exit leaves without running the exit
      // handlers and stream flushes copied from the test process.
      _exit(127);
    }
    // The parent drops the child's ends. If it kept out[1] open, Read would not see the end of
    // output when the server dies and would wait until its time-out.
    close(in[0]);
    close(out[1]);
    fIn = in[1];
    fOut = out[0];
    // Writing to a server that has already ended would otherwise kill the test process; with the
    // signal ignored, write fails and SendRaw returns.
    signal(SIGPIPE, SIG_IGN);
  }

  ~Client()
  {
    // The server gets no time for an orderly end: its input is closed and it is killed at once.
    // waitpid then collects it so that no zombie stays. fReaped keeps this from signalling a
    // process number that WaitExit has already released and the system may have given away again.
    if (fIn >= 0)
      close(fIn);
    if (fPid > 0 && !fReaped) {
      kill(fPid, SIGKILL);
      waitpid(fPid, nullptr, 0);
    }
    if (fOut >= 0)
      close(fOut);
  }

  void SendRaw(const std::string& bytes)
  {
    // A pipe may take just part of the bytes, so the loop goes on from where the last write
    // stopped. An error ends it silently; the test notices later, when an expected answer does not
    // come.
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fIn, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
        return;
      done += static_cast<size_t>(n);
    }
  }
  void Send(const Json& message) { SendRaw(Frame(message.dump())); }
  void Notify(const std::string& method, const Json& params)
  {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }

  // The next message, or null when none came in time or the server's
  // output ended.
  bool Read(Json* message, int timeoutMs = kTimeoutMs)
  {
    // The deadline covers the whole message, however many chunks it arrives in. fBuffer may hold a
    // partial message or several, so it is looked at before the pipe is; a message already
    // complete there is returned without waiting.
    long long deadline = NowMs() + timeoutMs;
    for (;;) {
      size_t headerEnd = fBuffer.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        // Takes the text after the first colon, and stoul skips the space and stops at the line
        // end. For "Content-Length: 52" the colon is at 14 and headerEnd is 18, so the message is
        // complete at 18 + 4 + 52 = 74 bytes. This relies on the length being the first header.
        size_t length = std::stoul(fBuffer.substr(fBuffer.find(':') + 1, headerEnd));
        if (fBuffer.size() >= headerEnd + 4 + length) {
          *message = Json::parse(fBuffer.substr(headerEnd + 4, length));
          // Removes just this message; bytes of the next one stay for the next call.
          fBuffer.erase(0, headerEnd + 4 + length);
          // Done here rather than in the callers, so that the server's requests are answered and
          // scans are counted whichever method is reading.
          Observe(*message);
          return true;
        }
      }
      // Computed anew on each turn, since a chunk that does not complete the message has used up
      // part of the time.
      long long left = deadline - NowMs();
      struct pollfd fd = {fOut, POLLIN, 0};
      if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0)
        return false;
      char chunk[65536];
      ssize_t n = read(fOut, chunk, sizeof chunk);
      if (n <= 0)
        return false;
      fBuffer.append(chunk, static_cast<size_t>(n));
    }
  }

  // Sends a request and returns its answer; the messages before it are
  // kept in Others().
  Json Request(const std::string& method, const Json& params)
  {
    // Numbers count up from 1 per client. Tests that choose their own ids for messages sent by
    // hand use ones this counter does not reach while they wait.
    Json id = fNextId++;
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    return AnswerTo(id);
  }

  // Returns null when Read fails. Messages passed over go to fOthers and are not searched again,
  // so an answer that was read while waiting for another id can no longer be found by this method.
  Json AnswerTo(const Json& id)
  {
    Json message;
    while (Read(&message)) {
      // The server numbers its own requests too, and such an id may equal ours; the absence of a
      // method tells an answer from a request.
      if (message.contains("id") && message["id"] == id && !message.contains("method"))
        return message;
      fOthers.push_back(message);
    }
    return Json();
  }

  // Reads until done() holds; false on a time-out.
  bool WaitFor(const std::function<bool()>& done)
  {
    // The condition is tested before the first read, so one that already holds returns at once.
    // Each message that arrives renews the time limit.
    Json message;
    while (!done()) {
      if (!Read(&message))
        return false;
      fOthers.push_back(message);
    }
    return true;
  }

  Json Initialize(const Json& extra = Json::object())
  {
    // The progress capability matters to the tests: WaitForScans counts the progress messages that
    // report an end.
    Json params = {{"processId", nullptr},
                   {"rootUri", "file://" + kProject},
                   {"capabilities", {{"window", {{"workDoneProgress", true}}}}}};
    // Replaces whole top-level entries and does not merge below them. A caller that passes its own
    // "capabilities" has to repeat the window part, or progress is no longer asked for.
    params.update(extra);
    Json answer = Request("initialize", params);
    Notify("initialized", Json::object());
    return answer;
  }

  // Waits until every scan that began has ended.
  bool WaitForScans(int count)
  {
    // The count is the total since the client started, not the number still to come: after waiting
    // for 2, one further scan is awaited with 3.
    return WaitFor([&] { return fScansEnded >= count; });
  }

  void Open(const std::string& uri, const std::string& text)
  {
    // The text is sent as given and need not equal a file on disk. Version 1 is the start; the
    // tests' later changes carry 2 and 3.
    Notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", "cpp"}, {"version", 1}, {"text", text}}}});
  }

  Json At(int line, int character) const
  {
    // Both numbers count from 0, and the document is the fixture's main.cpp; tests on another file
    // build their own parameters.
    return {{"textDocument", {{"uri", kMainUri}}}, {"position", {{"line", line}, {"character", character}}}};
  }

  // The exit code, or -1 when the server did not end in time.
  int WaitExit(int timeoutMs = kTimeoutMs)
  {
    // Asks every 10 ms without blocking, so a server that hangs costs the time limit and not the
    // whole run. Death by a signal gives -1 as well. Once the process is collected, fReaped tells
    // the destructor to leave it alone.
    long long deadline = NowMs() + timeoutMs;
    while (NowMs() < deadline) {
      int status = 0;
      if (waitpid(fPid, &status, WNOHANG) == fPid) {
        fReaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      struct timespec pause = {0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    return -1;
  }

  void CloseInput()
  {
    close(fIn);
    // Marks the descriptor as closed, so that the destructor does not close the same number again
    // after it may have been reused.
    fIn = -1;
  }

  // Holds what AnswerTo and WaitFor passed over, in order of arrival. Messages taken by calling
  // Read directly are not in it.
  const std::vector<Json>& Others() const { return fOthers; }

private:
  // Answers the server's own requests and counts finished scans.
  void Observe(const Json& message)
  {
    // A message with both a method and an id is a request from the server, which expects a reply;
    // the null result keeps it from waiting on the client.
    if (message.contains("method") && message.contains("id"))
      Send({{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", nullptr}});
    // The begin and report kinds are ignored, so a scan counts once, when it ends. The default in
    // value() covers answers, which have no method.
    if (message.value("method", "") == "$/progress" && message["params"]["value"]["kind"] == "end")
      ++fScansEnded;
  }

  pid_t fPid = -1;
  bool fReaped = false;
  int fIn = -1;
  int fOut = -1;
  // Bytes received but not yet returned as messages; it begins at a header whenever Read returns a
  // message.
  std::string fBuffer;
  int fNextId = 1;
  int fScansEnded = 0;
  std::vector<Json> fOthers;
};

// Gives each test a cache folder of its own that does not exist when the test begins. The clients
// are locals of the test bodies, so their servers are gone before TearDown deletes the folder.
class LspTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* base = getenv("ZU_TEST_TMP");
    std::string root = base != nullptr ? base : "/tmp";
    // The result is not checked because the folder usually exists already.
    mkdir(root.c_str(), 0755);
    // The process number and the test name together keep parallel runs apart.
    fCache = root + "/lsp-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string command = "rm -rf '" + fCache + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  void TearDown() override
  {
    std::string command = "rm -rf '" + fCache + "' '" + fCache + ".log'";
    if (system(command.c_str()) != 0)
      ADD_FAILURE() << "cannot remove " << fCache;
  }

  // A server with the fixture scanned and main.cpp open.
  void StartReady(Client& client)
  {
    Json answer = client.Initialize();
    ASSERT_TRUE(answer.contains("result")) << answer.dump();
    // Two scans are expected: the project's own and that of the system library its classes derive
    // from. Opening the file afterwards means later questions find both.
    ASSERT_TRUE(client.WaitForScans(2)) << "the scans did not end";
    client.Open(kMainUri, ReadFile(kMain));
  }

  std::string fCache;
};

// Keeps the order of the server's list, which the tests comparing whole lists or the first label
// depend on.
std::vector<std::string> Labels(const Json& answer)
{
  std::vector<std::string> labels;
  for (const Json& item : answer["result"]["items"])
    labels.push_back(item["label"]);
  return labels;
}

// The pointer leads into answer, so answer must outlive it; a temporary would leave it dangling.
// If a label occurs twice, the first item is returned.
const Json* ItemNamed(const Json& answer, const std::string& label)
{
  for (const Json& item : answer["result"]["items"]) {
    if (item["label"] == label)
      return &item;
  }
  return nullptr;
}

bool Has(const std::vector<std::string>& labels, const std::string& label)
{
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

TEST_F(LspTest, CompletionAfterArrowListsInheritedMembersAcrossLibraries)
{
  Client client(fCache);
  StartReady(client);
  // Column 9 is just behind the arrow: two spaces, five letters and two signs in "  panel->". The
  // word that follows the cursor does not narrow the list.
  int line = LineOf(kMain, "panel->Resize");
  Json answer = client.Request("textDocument/completion", client.At(line, 9));
  std::vector<std::string> labels = Labels(answer);

  // Own members, and the system library's Widget members along the chain;
  // an override comes once, from the class that overrides it.
  for (const char* expected : {"Paint", "Title", "AddChild", "fPainter", "Resize", "Width"})
    EXPECT_TRUE(Has(labels, expected)) << expected << " in " << answer.dump();
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Paint"), 1);
  // Outside the class: no protected or private members, no constructors.
  for (const char* hidden : {"fWidth", "fSecret", "Panel", "Widget", "~Widget"})
    EXPECT_FALSE(Has(labels, hidden)) << hidden;

  const Json* resize = ItemNamed(answer, "Resize");
  ASSERT_NE(resize, nullptr);
  // In the protocol's completion kinds 2 is a method and 5, checked below for fPainter, a field.
  EXPECT_EQ((*resize)["kind"], 2);
  EXPECT_EQ((*resize)["detail"], "void Widget::Resize(int width, int height = 0)");
  EXPECT_EQ((*resize)["labelDetails"]["description"], "Widget");
  EXPECT_EQ(ItemNamed(answer, "Paint")->at("labelDetails")["description"], "Panel");
  EXPECT_EQ(ItemNamed(answer, "fPainter")->at("kind"), 5);
}

TEST_F(LspTest, CompletionAfterArrowListsEveryMemberOfALongChain)
{
  // A toolkit's classes have hundreds of members along their chain; the
  // bases' ones come last and must not be cut off.
  std::string root = fCache + "-chain";
  // This project lies beside the cache folder, where TearDown does not reach it, so the test
  // deletes it itself.
  std::string command = "rm -rf '" + root + "' && mkdir -p '" + root + "/include'";
  ASSERT_EQ(system(command.c_str()), 0);
  const int kBaseMethods = 150;
  std::string header = "class Base {\npublic:\n";
  for (int i = 0; i < kBaseMethods; ++i)
    header += "  void Step" + std::to_string(i) + "(int);\n";
  header += "};\nclass Derived : public Base {\npublic:\n  void Own();\n};\n";
  // The temporary stream is flushed and closed at the end of this statement, so the header is
  // complete before the server starts scanning.
  std::ofstream(root + "/include/Chain.h") << header;
  {
    // The inner block ends the server before its project folder is deleted.
    Client client(fCache);
    client.Initialize({{"rootUri", "file://" + root}});
    // One scan here, not two: this project has no system library.
    ASSERT_TRUE(client.WaitForScans(1));
    std::string uri = "file://" + root + "/main.cpp";
    client.Open(uri, "#include \"Chain.h\"\nvoid Use(Derived* d) {\n  d->\n}\n");
    Json answer = client.Request("textDocument/completion",
                                 {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 2}, {"character", 5}}}});
    std::vector<std::string> labels = Labels(answer);
    EXPECT_EQ(answer["result"]["isIncomplete"], false);
    // 150 inherited methods and Own make 151. Step0 and Step149 below check both ends of the
    // base's list.
    EXPECT_EQ(labels.size(), kBaseMethods + 1u) << answer.dump();
    for (const char* expected : {"Own", "Step0", "Step149"})
      EXPECT_TRUE(Has(labels, expected)) << expected;
  }
  command = "rm -rf '" + root + "'";
  EXPECT_EQ(system(command.c_str()), 0);
}

// Returns the command's standard output; errors go to the test's own unless the command redirects
// them. A command ended by a signal gives status -1.
std::string RunShell(const std::string& command, int* status)
{
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // Status is left as it was in this case, so callers set it before the call.
  if (pipe == nullptr)
    return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  int raw = pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// The cache's name of the system library of the fixture: the last folder
// of the first include directory and the FNV-1a hash of the directories.
std::string SystemLibraryName()
{
  // The path is resolved first because the name depends on its exact bytes, and a link in it would
  // give another hash. The result has to equal the server's own name for the library: with any
  // other, the test below would lock a file the server does not wait on.
  char* real = realpath((kFixture + "/system/include").c_str(), nullptr);
  std::string key = std::string(real != nullptr ? real : "") + "\n";
  free(real);
  uint64_t hash = 1469598103934665603ULL;
  // The bytes are taken as unsigned, since a negative char would be widened with set high bits and
  // change the hash for non-ASCII paths. The multiplication wraps at 64 bits, which is defined for
  // unsigned numbers.
  for (unsigned char c : key) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char name[64];
  // Sixteen digits with leading zeros keep the name at a fixed 37 characters, well inside the
  // buffer.
  snprintf(name, sizeof name, "system-include-%016llx.zulib", static_cast<unsigned long long>(hash));
  return name;
}

TEST_F(LspTest, QuestionsAskedBeforeTheFirstScansEndAreAnsweredWhenTheyEnd)
{
  // A cache that holds no library yet, and a scan of the system library
  // kept waiting on its lock: the completion asked meanwhile waits for the
  // scan, while a question that needs no class is answered at once.
  std::string folder = fCache + "/zu";
  ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  // Close-on-exec, so that the server does not inherit the lock.
  int lock = open((folder + "/" + SystemLibraryName() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  // Taken before the server starts, so the scan cannot get ahead of the test.
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  Client client(fCache);
  client.Initialize();
  client.Open(kMainUri, ReadFile(kMain));
  int line = LineOf(kMain, "panel->Resize");
  // An id chosen by hand, far from the numbers Request gives out, as the outline request below
  // takes the next of those.
  Json completionId = 500;
  // Sent without waiting: Request would block here until its time-out, because the scan cannot end
  // while this test holds the lock.
  client.Send({{"jsonrpc", "2.0"}, {"id", completionId}, {"method", "textDocument/completion"},
               {"params", client.At(line, 9)}});
  Json outline = client.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kMainUri}}}});
  EXPECT_TRUE(outline["result"].is_array());
  // Messages read before the outline's answer are in Others(), so an early completion would show
  // up here.
  for (const Json& message : client.Others())
    EXPECT_FALSE(message.contains("id") && message["id"] == completionId) << "answered before the scan";

  // Closing the one descriptor that holds the lock releases it, and the scan can go on.
  close(lock);
  Json completion = client.AnswerTo(completionId);
  std::vector<std::string> labels;
  for (const Json& item : completion["result"]["items"])
    labels.push_back(item["label"]);
  EXPECT_TRUE(Has(labels, "Resize")) << completion.dump();
}

TEST_F(LspTest, ZuCompleteListsWhatTheServerOffers)
{
  Client client(fCache);
  StartReady(client);
  int line = LineOf(kMain, "panel->Resize");
  Json served = client.Request("textDocument/completion", client.At(line, 9));

  // The libraries the server made: the project's chained to the system's.
  std::string project, system;
  // The pattern ends in .zulib, which leaves out the .lock files beside the libraries. The
  // pipeline's status is grep's, so a missing library fails the assertion. Of several matches the
  // first is taken.
  for (const char* kind : {"project", "system"}) {
    int status = 0;
    std::string found = RunShell("ls '" + fCache + "/zu/' | grep '^" + kind + "-.*\\.zulib$'", &status);
    ASSERT_EQ(status, 0) << kind;
    (std::string(kind) == "project" ? project : system) = fCache + "/zu/" + found.substr(0, found.find('\n'));
  }
  // The command counts lines and columns from 1, so the server's column 9 is 10 here. The
  // project's library is given before the system's.
  std::string base = std::string(ZU_BINARY) + " complete '" + kMain + "' --line " + std::to_string(line + 1) +
                     " --column 10 '" + project + "' '" + system + "'";
  int status = -1;
  Json printed = Json::parse(RunShell(base + " --json", &status));
  EXPECT_EQ(status, 0);
  // Compares the whole result, not just the labels: the order, details and sort texts of both
  // programs have to agree.
  EXPECT_EQ(printed, served["result"]);

  // The text from standard input, as an editor passes a buffer not saved.
  std::string fromInput = RunShell(std::string(ZU_BINARY) + " complete - --line " + std::to_string(line + 1) +
                                       " --column 10 '" + project + "' '" + system + "' --json < '" + kMain + "'",
                                   &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Json::parse(fromInput), served["result"]);

  std::string text = RunShell(base, &status);
  EXPECT_EQ(status, 0);
  // The padding between the columns is part of the expected text, so a change of their widths
  // fails here.
  EXPECT_NE(text.find("method   Resize                   void Widget::Resize(int width, int height = 0)\n"),
            std::string::npos) << text;
  RunShell(std::string(ZU_BINARY) + " complete '" + kMain + "' --offset 999999 '" + project + "' 2>/dev/null", &status);
  // An offset past the end of the file is an error with status 2, not an empty list.
  EXPECT_EQ(status, 2);
}

TEST_F(LspTest, CompletionInsideAMethodSeesProtectedMembersArgumentsAndScopes)
{
  Client client(fCache);
  StartReady(client);
  // Column 2 is behind the indentation, so there is no prefix and everything visible in the method
  // is offered.
  int line = LineOf(kMain, "fWidth = ");
  // Before the body's statement: the argument, the class's own members and
  // the inherited protected one, but not the base's private one.
  Json members = client.Request("textDocument/completion", client.At(line, 2));
  std::vector<std::string> labels = Labels(members);
  for (const char* expected : {"painter", "fWidth", "fPainter", "Title", "Resize"})
    EXPECT_TRUE(Has(labels, expected)) << expected;
  EXPECT_FALSE(Has(labels, "fSecret"));
  EXPECT_EQ(labels.front(), "painter") << "variables first";
  // A prefix narrows the list to its words.
  members = client.Request("textDocument/completion", client.At(line, 4));
  // Column 4 stands behind "fW". The rest of the word, after the cursor, plays no part.
  EXPECT_EQ(Labels(members), std::vector<std::string>{"fWidth"}) << members.dump();

  // A call chain: painter->Target() is a Widget *.
  std::string text = ReadFile(kMain);
  // Gives 30, the place right behind the second arrow, where the members of what Target() returns
  // are wanted.
  int column = static_cast<int>(std::string("  fWidth = painter->Target()->").size());
  Json chained = client.Request("textDocument/completion", client.At(line, column));
  labels = Labels(chained);
  EXPECT_TRUE(Has(labels, "Width")) << chained.dump();
  EXPECT_FALSE(Has(labels, "Title")) << "a Widget is no Panel";

  // After "Widget::" the class's members.
  client.Notify("textDocument/didChange",
                {{"textDocument", {{"uri", kMainUri}, {"version", 2}}},
                 {"contentChanges", {{{"range", {{"start", {{"line", line}, {"character", 2}}},
                                                 {"end", {{"line", line}, {"character", 2}}}}},
                                      {"text", "Widget::Re"}}}}});
  // The ten characters inserted at column 2 put the cursor at 12. The line now reads
  // "Widget::RefWidth", yet the prefix is just the "Re" before the cursor.
  Json scoped = client.Request("textDocument/completion", client.At(line, 12));
  EXPECT_EQ(Labels(scoped), std::vector<std::string>{"Resize"}) << scoped.dump();
}

TEST_F(LspTest, EditsInUtf16AndUtf8PositionsReachTheEditorsText)
{
  // Both turns use the same cache folder, so the second server starts with the libraries of the
  // first; two scans are reported all the same.
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "utf-8" : "utf-16");
    Client client(fCache);
    Json extra = Json::object();
    if (utf8)
      extra["capabilities"] = {{"window", {{"workDoneProgress", true}}},
                               {"general", {{"positionEncodings", {"utf-16", "utf-8"}}}}};
    Json answer = client.Initialize(extra);
    // UTF-8 is chosen when the client offers it, even though it is listed second; without an offer
    // the answer is UTF-16.
    EXPECT_EQ(answer["result"]["capabilities"]["positionEncoding"], utf8 ? "utf-8" : "utf-16");
    ASSERT_TRUE(client.WaitForScans(2));
    client.Open(kMainUri, ReadFile(kMain));
    int line = LineOf(kMain, "return 0;");
    // A line with a character outside the basic plane before the cursor:
    // two UTF-16 units, four UTF-8 bytes.
    std::string inserted = "  /* \xF0\x9F\x98\x80 */ panel->Ti";
    // Inserted at the start of the "return 0;" line with a newline, so that line moves down and
    // the number now names the new text.
    client.Notify("textDocument/didChange",
                  {{"textDocument", {{"uri", kMainUri}, {"version", 2}}},
                   {"contentChanges", {{{"range", {{"start", {{"line", line}, {"character", 0}}},
                                                   {"end", {{"line", line}, {"character", 0}}}}},
                                        {"text", inserted + "\n"}}}}});
    // The text has 22 bytes, 5 + 4 + 4 + 9, and so ends at column 22 in UTF-8 and 20 in UTF-16.
    // Taking 20 for bytes would put the cursor right behind the arrow, with no prefix, and more
    // than Title would be listed.
    int column = utf8 ? static_cast<int>(inserted.size()) : static_cast<int>(inserted.size()) - 2;
    Json completion = client.Request("textDocument/completion", client.At(line, column));
    EXPECT_EQ(Labels(completion), std::vector<std::string>{"Title"}) << completion.dump();

    // A full replacement of the text.
    client.Notify("textDocument/didChange",
                  {{"textDocument", {{"uri", kMainUri}, {"version", 3}}},
                   {"contentChanges", {{{"text", "void f(Widget* w)\n{\n  w->Wi\n}\n"}}}}});
    completion = client.Request("textDocument/completion", client.At(2, 7));
    EXPECT_EQ(Labels(completion), std::vector<std::string>{"Width"}) << completion.dump();
  }
}

TEST_F(LspTest, NamesThatStandForClassesReachTheirMembers)
{
  Client client(fCache);
  StartReady(client);
  client.Notify("textDocument/didChange",
                {{"textDocument", {{"uri", kMainUri}, {"version", 2}}},
                 {"contentChanges", {{{"text", "void f(Window* window, Pen* pen)\n{\n  window->Raise();\n  pen->\n}\n"}}}}});
  std::vector<std::string> window = Labels(client.Request("textDocument/completion", client.At(2, 10)));
  // The cursor is behind "window->" although "Raise" follows it, so the full list is expected,
  // Widget's members included.
  EXPECT_TRUE(Has(window, "Raise"));
  EXPECT_TRUE(Has(window, "Resize")) << "inherited through the macro's class";
  EXPECT_EQ(Labels(client.Request("textDocument/completion", client.At(3, 7))),
            (std::vector<std::string>{"Line", "Target"}));
}

TEST_F(LspTest, VariablesOfAutoSmartPointerAndRangeForTypes)
{
  Client client(fCache);
  StartReady(client);
  client.Notify("textDocument/didChange",
                {{"textDocument", {{"uri", kMainUri}, {"version", 2}}},
                 {"contentChanges", {{{"text",
                                       "void f()\n{\n"
                                       "  std::unique_ptr<Panel> owned;\n"
                                       "  auto* made = new Panel(\"t\");\n"
                                       "  auto target = made->fPainter->Target();\n"
                                       "  owned->Ti;\n"
                                       "  made->Ti;\n"
                                       "  target->Wi;\n"
                                       "  for (const Panel* child : children)\n"
                                       "    child->Ti;\n"
                                       "}\n"}}}}});
  // Lines count from 0 within the replaced text, and each column is right behind the two typed
  // letters: "  owned->Ti" is 2 + 5 + 2 + 2 = 11. The third case needs the type of made first,
  // then that of its member fPainter, then the result of Target().
  struct Case {
    int line;
    int character;
    const char* expected;
  } cases[] = {{5, 11, "Title"}, {6, 10, "Title"}, {7, 12, "Width"}, {9, 13, "Title"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Json answer = client.Request("textDocument/completion", client.At(c.line, c.character));
    EXPECT_EQ(Labels(answer), std::vector<std::string>{c.expected}) << answer.dump();
  }
  // Hover tells the class an auto variable has.
  Json hover = client.Request("textDocument/hover", client.At(6, 4));
  EXPECT_EQ(hover["result"]["contents"]["value"], "```cpp\nauto * made  // Panel\n```\n\nline 4") << hover.dump();
}

TEST_F(LspTest, HoverAndDefinitionGiveTheDeclaringHeaderAndLine)
{
  Client client(fCache);
  StartReady(client);
  std::string widget = kFixture + "/system/include/Widget.h";
  std::string panel = kProject + "/include/Panel.h";
  int call = LineOf(kMain, "panel->Resize");

  Json hover = client.Request("textDocument/hover", client.At(call, 11));
  std::string text = hover["result"]["contents"]["value"];
  EXPECT_NE(text.find("void Widget::Resize(int width, int height = 0)"), std::string::npos) << text;
  // The header's line is shown counting from 1, hence the added 1; the definition answers below
  // count from 0 and are compared without it.
  EXPECT_NE(text.find("Widget.h:" + std::to_string(LineOf(widget, "void Resize") + 1)), std::string::npos) << text;

  // Each column lies inside the name asked about, not at its start: Resize begins at 9 and is
  // asked for at 11, and Width, behind the call chain, begins at 30 and is asked for at 32.
  struct Case {
    const char* what;
    int line;
    int character;
    std::string header;
    int expectedLine;
  } cases[] = {
      {"an inherited method", call, 11, widget, LineOf(widget, "void Resize")},
      {"a class", LineOf(kMain, "new Panel"), 3, panel, LineOf(panel, "class Panel")},
      {"a member", LineOf(kMain, "fWidth ="), 3, widget, LineOf(widget, "int fWidth")},
      {"a method through a chain", LineOf(kMain, "fWidth ="), 32, widget, LineOf(widget, "int Width")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json definition = client.Request("textDocument/definition", client.At(c.line, c.character));
    ASSERT_TRUE(definition["result"].is_object()) << definition.dump();
    EXPECT_EQ(definition["result"]["uri"], "file://" + c.header);
    EXPECT_EQ(definition["result"]["range"]["start"]["line"], c.expectedLine);
  }

  // A variable's definition is its declaration in the open text.
  Json local = client.Request("textDocument/definition", client.At(call, 3));
  EXPECT_EQ(local["result"]["uri"], kMainUri);
  // The name begins at column 9, behind "  Panel* ". The start has to be the variable's name, not
  // the beginning of the statement.
  EXPECT_EQ(local["result"]["range"]["start"], Json({{"line", LineOf(kMain, "Panel* panel")}, {"character", 9}}));
}

TEST_F(LspTest, SymbolsAndSignatureHelp)
{
  Client client(fCache);
  StartReady(client);

  // Lower-case letters have to find capitalised names, and a part of the name is enough.
  Json symbols = client.Request("workspace/symbol", {{"query", "pain"}});
  bool painterClass = false, paintMethod = false;
  for (const Json& symbol : symbols["result"]) {
    // Symbol kinds are numbered apart from completion kinds: here 5 is a class and 6 a method.
    // Paint is looked for under Widget, so the base's declaration must be listed even though Panel
    // overrides it.
    painterClass = painterClass || (symbol["name"] == "Painter" && symbol["kind"] == 5);
    paintMethod = paintMethod || (symbol["name"] == "Paint" && symbol["kind"] == 6 &&
                                  symbol.value("containerName", "") == "Widget");
  }
  EXPECT_TRUE(painterClass) << symbols.dump();
  EXPECT_TRUE(paintMethod) << symbols.dump();
  Json fuzzy = client.Request("workspace/symbol", {{"query", "adch"}});
  ASSERT_FALSE(fuzzy["result"].empty());
  // The letters of the query occur in AddChild in this order but not side by side; the best match
  // has to come first.
  EXPECT_EQ(fuzzy["result"][0]["name"], "AddChild");

  Json outline = client.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", kMainUri}}}});
  // A method defined outside its class is shown beneath the class's name, so Panel::Paint adds an
  // entry Panel with a child rather than a third function.
  ASSERT_EQ(outline["result"].size(), 2u) << outline.dump();
  EXPECT_EQ(outline["result"][0]["name"], "main");
  EXPECT_EQ(outline["result"][1]["name"], "Panel");
  EXPECT_EQ(outline["result"][1]["children"][0]["name"], "Paint");
  EXPECT_EQ(outline["result"][1]["children"][0]["range"]["start"]["line"], LineOf(kMain, "Panel::Paint"));

  int call = LineOf(kMain, "panel->Resize");
  // The arguments begin at column 16, behind "  panel->Resize(", and column 20 is in the second
  // one. Parameters count from 0, so the active one is 1.
  Json help = client.Request("textDocument/signatureHelp", client.At(call, 20));
  ASSERT_TRUE(help["result"].is_object()) << help.dump();
  EXPECT_EQ(help["result"]["signatures"][0]["label"], "void Widget::Resize(int width, int height = 0)");
  EXPECT_EQ(help["result"]["activeParameter"], 1);
  Json none = client.Request("textDocument/signatureHelp", client.At(call, 2));
  EXPECT_TRUE(none["result"].is_null());
}

TEST_F(LspTest, MalformedInputGetsAnErrorOrNothingAndTheServerGoesOn)
{
  Client client(fCache);
  StartReady(client);
  const int kNoAnswer = 0;
  // One number holds three outcomes; 0 and 1 cannot be confused with the error codes, which are
  // negative. In JSON-RPC -32700 is text that cannot be parsed, -32600 an invalid request, -32601
  // an unknown method and -32602 wrong parameters. The cases run in turn on one server, so each
  // also tests the state the earlier ones left.
  struct Case {
    const char* what;
    std::string bytes;
    int errorCode;  // kNoAnswer: no answer at all; 1: a result
  } cases[] = {
      {"not JSON", Frame("{\"jsonrpc\": \"2.0\", \"id\": 1, "), -32700},
      {"not an object", Frame("[1, 2]"), -32600},
      {"an id of the wrong type", Frame(R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})"), -32600},
      {"no method", Frame(R"({"jsonrpc":"2.0","id":7})"), -32600},
      {"a response to no request of ours", Frame(R"({"jsonrpc":"2.0","id":77,"result":null})"), kNoAnswer},
      {"an error response", Frame(R"({"jsonrpc":"2.0","id":78,"error":{"code":-1,"message":"no"}})"), kNoAnswer},
      {"unknown method", Frame(R"({"jsonrpc":"2.0","id":8,"method":"no/such"})"), -32601},
      {"unknown notification", Frame(R"({"jsonrpc":"2.0","method":"no/such"})"), kNoAnswer},
      {"parameters of the wrong shape",
       Frame(R"({"jsonrpc":"2.0","id":9,"method":"textDocument/completion","params":[1]})"), -32602},
      {"a query that is no string", Frame(R"({"jsonrpc":"2.0","id":15,"method":"workspace/symbol","params":{"query":5}})"),
       -32602},
      {"a position without its line",
       Frame(R"({"jsonrpc":"2.0","id":10,"method":"textDocument/hover","params":{"textDocument":{"uri":")" +
             kMainUri + R"("},"position":{"character":1}}})"),
       -32602},
      {"a negative position",
       Frame(R"({"jsonrpc":"2.0","id":11,"method":"textDocument/completion","params":{"textDocument":{"uri":")" +
             kMainUri + R"("},"position":{"line":-1,"character":0}}})"),
       -32602},
      {"a position outside the text",
       Frame(R"({"jsonrpc":"2.0","id":12,"method":"textDocument/completion","params":{"textDocument":{"uri":")" +
             kMainUri + R"("},"position":{"line":99999,"character":99999}}})"),
       1},
      {"an unknown document",
       Frame(R"({"jsonrpc":"2.0","id":13,"method":"textDocument/definition","params":{"textDocument":{"uri":"file:///nowhere.cpp"},"position":{"line":0,"character":0}}})"),
       1},
      {"a change to a document not open",
       Frame(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///nowhere.cpp"},"contentChanges":[{"text":"x"}]}})"),
       kNoAnswer},
      {"a change with a range past the text",
       Frame(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" + kMainUri +
             R"("},"contentChanges":[{"range":{"start":{"line":500,"character":3},"end":{"line":2,"character":0}},"text":"x"}]}})"),
       kNoAnswer},
      {"a cancel of no request", Frame(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":4242}})"),
       kNoAnswer},
      {"a header without a length", "Content-Type: text/plain\r\n\r\n", kNoAnswer},
      {"a length that is no number", "Content-Length: twelve\r\n\r\n", kNoAnswer},
      {"a second initialize", Frame(R"({"jsonrpc":"2.0","id":14,"method":"initialize","params":{}})"), -32602},
  };
  // Markers start at 1001, clear of the ids written in the cases.
  int marker = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    client.SendRaw(c.bytes);
    // A request after each case shows the server still answers, and that
    // whatever the case drew came before it.
    Json markerId = ++marker;
    client.Send({{"jsonrpc", "2.0"}, {"id", markerId}, {"method", "workspace/symbol"}, {"params", {{"query", "x"}}}});
    std::vector<Json> before;
    Json message;
    bool answered = false;
    // Reads directly instead of through AnswerTo, which would put the case's own answer among the
    // other messages. Messages with a method, such as progress or log notes, are passed over
    // because they answer nothing.
    while (client.Read(&message)) {
      if (message.contains("id") && message["id"] == markerId) {
        answered = true;
        break;
      }
      if (!message.contains("method"))
        before.push_back(message);
    }
    ASSERT_TRUE(answered) << "the server stopped answering";
    if (c.errorCode == kNoAnswer) {
      // The text after the check is evaluated on failure alone, when before has a first element.
      EXPECT_TRUE(before.empty()) << before.front().dump();
    } else {
      // Exactly one answer: a second reply to the same bad message is a failure too.
      ASSERT_EQ(before.size(), 1u);
      if (c.errorCode == 1)
        EXPECT_TRUE(before[0].contains("result")) << before[0].dump();
      else
        EXPECT_EQ(before[0]["error"]["code"], c.errorCode) << before[0].dump();
    }
  }
}

TEST_F(LspTest, LifecycleBeforeInitializeAfterShutdownAndAtTheEndOfInput)
{
  {
    Client client(fCache);
    Json early = client.Request("textDocument/hover", {{"textDocument", {{"uri", kMainUri}}}});
    // The protocol's code for a server not yet initialized. The refusal must not spoil the
    // session, as the normal initialize that follows shows.
    EXPECT_EQ(early["error"]["code"], -32002);
    client.Initialize();
    EXPECT_TRUE(client.Request("shutdown", nullptr)["result"].is_null());
    // After shutdown the process still runs and refuses requests until exit comes; the exit code
    // is 0 because shutdown came first.
    EXPECT_EQ(client.Request("workspace/symbol", {{"query", ""}})["error"]["code"], -32600);
    client.Notify("exit", nullptr);
    EXPECT_EQ(client.WaitExit(), 0);
  }
  {
    // exit without shutdown, and a client that goes away without either.
    Client client(fCache);
    client.Initialize();
    client.Notify("exit", nullptr);
    EXPECT_EQ(client.WaitExit(), 1);
  }
  {
    Client client(fCache);
    client.Initialize();
    // The header promises 100 bytes but 10 follow, so the input ends inside a message. The server
    // has to leave with 1 rather than wait for the rest.
    client.SendRaw("Content-Length: 100\r\n\r\n{\"jsonrpc\"");
    client.CloseInput();
    EXPECT_EQ(client.WaitExit(), 1);
  }
}

TEST_F(LspTest, ASavedHeaderIsScannedAgainAndAnsweredAtOnce)
{
  // A copy of the project, whose header the test changes.
  std::string copy = fCache + "-tree";
  // The "/." copies what is in the fixture folder, not the folder itself, and takes the system
  // library along with the project.
  std::string command = "rm -rf '" + copy + "' && mkdir -p '" + copy + "' && cp -r '" + kFixture + "/.' '" + copy + "'";
  ASSERT_EQ(system(command.c_str()), 0);
  std::string header = copy + "/project/include/Panel.h";
  {
    Client client(fCache);
    Json answer = client.Initialize({{"rootUri", "file://" + copy + "/project"}});
    ASSERT_TRUE(client.WaitForScans(2));
    std::string uri = "file://" + copy + "/project/src/main.cpp";
    client.Open(uri, ReadFile(copy + "/project/src/main.cpp"));
    // The line is looked up in the original, which the copied main.cpp equals; the test changes
    // the header alone.
    int line = LineOf(kMain, "panel->Resize");
    Json at = {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", 9}}}};
    // Shows that the name is absent at first, so finding it later can come from the new scan
    // alone.
    EXPECT_FALSE(Has(Labels(client.Request("textDocument/completion", at)), "Collapse"));

    std::string text = ReadFile(header);
    // Replaces zero characters, which inserts the declaration in front of the fPainter line. If
    // that line were missing from the header, replace would throw.
    text.replace(text.find("  Painter* fPainter;"), 0, "  void Collapse(bool all);\n");
    std::ofstream(header) << text;
    client.Notify("textDocument/didSave", {{"textDocument", {{"uri", "file://" + header}}}});
    // The third end since the start: two from the first scans and one for the saved header. The
    // document itself is not opened or changed again.
    ASSERT_TRUE(client.WaitForScans(3));
    EXPECT_TRUE(Has(Labels(client.Request("textDocument/completion", at)), "Collapse"));
    client.Request("shutdown", nullptr);
    client.Notify("exit", nullptr);
    EXPECT_EQ(client.WaitExit(), 0);
  }
  command = "rm -rf '" + copy + "'";
  EXPECT_EQ(system(command.c_str()), 0);
}

}  // namespace
