// The zu command run as a process on fixture trees: summaries, JSON, error
// lines and exit codes.
#include "ZuBrowseFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the zu binary in a child process and checks its standard output, error output and exit code
// against expected text. RunZu does the running, and its Result is what the tests inspect. The
// ZuCommand fixture gives each test a fresh temporary directory and the paths of two libraries,
// which tests fill by scanning the example trees. ZuBrowse builds on it and writes prepared
// library bytes to the same two paths, so that its tests can compare whole outputs. Since state
// passes from one run to the next through files alone, the order of the runs within a test
// matters.
struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs zu with args; standard input reads the file inputPath (by default
// an empty one).
Result RunZu(const std::vector<std::string>& args, const std::string& inputPath = "/dev/null")
{
  // Each output stream has its own pipe, so a test can tell an error line from normal output. If a
  // pipe cannot be made, the default Result comes back with exit code -1, which no test expects.
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
    return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    // This happens in the child, so the parent's standard input is untouched. With /dev/null the
    // command reads zero bytes and meets the end at once instead of waiting on a terminal.
    int input = open(inputPath.c_str(), O_RDONLY);
    dup2(input, STDIN_FILENO);
    // The child drops its copies of the read ends, which the parent alone reads from.
    close(outPipe[0]);
    close(errPipe[0]);
    // The pointers borrow the characters of args, which live on in the child's copy of memory
    // until execv replaces it. execv needs the closing null pointer to find the end of the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ZU_BINARY));
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(ZU_BINARY, argv.data());
    // This is reached only when execv fails. _exit leaves without running the test process's exit
    // handlers or flushing its copied buffers a second time; 127 is the shell's customary code for
    // a command that could not be run.
    _exit(127);
  }
  // The parent must close its write ends, or read would never report the end of input after the
  // child exits and the loop below would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  Result run;
  // Both pipes are polled together because a pipe holds a limited amount. Reading one to its end
  // first could leave the child blocked writing to the other, with each process waiting for the
  // other.
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  // Counts the pipes not yet at their end: it starts at 2, and the loop stops once both have
  // closed.
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0)
      break;
    for (int i = 0; i < 2; ++i) {
      // Checking for any event rather than POLLIN matters: a closed pipe may report POLLHUP alone,
      // and the read that follows then returns 0 and retires it.
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
      if (n <= 0) {
        close(fds[i].fd);
        // poll ignores entries with a negative descriptor, so a finished pipe can stay in the
        // array and the indexes keep their meaning: 0 is output, 1 is errors.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
      }
    }
  }
  int status = 0;
  // Waiting comes after the pipes are drained, as a child with unread output might not be able to
  // exit. It also collects the child, so no zombie process stays behind.
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and yields -1, which keeps a crash apart from the
  // command's own codes 1, 2 and 3.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Reads in binary so that tests can compare library files byte for byte. A file that cannot be
// opened gives an empty string, not a failure.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole content of an existing file. The stream is closed on return, so a command
// started afterwards sees all the bytes.
void WriteFile(const std::string& path, const std::string& content)
{
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// Counts newline characters, so a last line without one is not counted. The scope test relies on
// this to turn the text before a position into a line number.
int CountLines(const std::string& text)
{
  int lines = 0;
  for (char c : text)
    lines += c == '\n';
  return lines;
}

class ZuCommand : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp writes the chosen name over the X characters in place, so the pattern must be a
    // writable array and not a pointer to a literal.
    char pattern[] = "/tmp/zu-command-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fDir = pattern;
    // These are only paths at this point. No library exists until a test scans or writes one, and
    // some tests depend on the file being absent.
    fSystem = fDir + "/system.zul";
    fProject = fDir + "/project.zul";
  }

  void TearDown() override
  {
    // The directory is removed with everything the commands left in it, lock files included. The
    // quotes keep the path a single word for the shell.
    std::string command = "rm -rf '" + fDir + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  // Fills both libraries: the system one with 3 classes from 2 files, the project one with 4
  // classes from 3 files. A fatal assertion here returns from this helper only, not from the test
  // that called it.
  void ScanExamples()
  {
    Result system = RunZu({"scan", fSystem, std::string(ZU_EXAMPLES) + "/system"});
    ASSERT_EQ(system.exitCode, 0) << system.err;
    Result project = RunZu({"scan", fProject, std::string(ZU_EXAMPLES) + "/project"});
    ASSERT_EQ(project.exitCode, 0) << project.err;
  }

  std::string fDir, fSystem, fProject;
};

TEST_F(ZuCommand, ScanSummaryAndUnchangedRescan)
{
  Result first = RunZu({"scan", fSystem, std::string(ZU_EXAMPLES) + "/system"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("2 files seen, 2 read, 0 up to date, 0 errors"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("classes: 3 stored, 0 up to date, 3 in the library"), std::string::npos)
      << first.out;
  // Standard error is not a terminal here: no progress lines.
  EXPECT_EQ(first.err, "");

  Result second = RunZu({"scan", fSystem, std::string(ZU_EXAMPLES) + "/system"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  // The whole output is compared, so the unchanged case must be this one line in place of the
  // two-part summary of the first scan.
  EXPECT_EQ(second.out, fSystem + ": up to date: no class changed in 2 files (3 classes)\n");

  // A tree with a file that holds no class is up to date all the same.
  Result project = RunZu({"scan", fProject, std::string(ZU_EXAMPLES) + "/project"});
  ASSERT_EQ(project.exitCode, 0) << project.err;
  Result again = RunZu({"scan", fProject, std::string(ZU_EXAMPLES) + "/project"});
  EXPECT_EQ(again.out, fProject + ": up to date: no class changed in 3 files (4 classes)\n");

  // Without headers nothing can be found unchanged: everything is read again.
  Result third = RunZu({"scan", fSystem, std::string(ZU_EXAMPLES) + "/system", "--no-headers"});
  ASSERT_EQ(third.exitCode, 0) << third.err;
  EXPECT_NE(third.out.find("2 files seen, 2 read"), std::string::npos) << third.out;
}

TEST_F(ZuCommand, ScanDepthLimitsTheWalk)
{
  // The walk starts at the examples folder itself, one level above the trees the other tests name.
  // The count of 2 is the two system headers; a deeper walk would add the project's 3 files.
  Result run = RunZu({"scan", fProject, ZU_EXAMPLES, "--depth", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // examples/system is one level down; examples/project/include is two.
  EXPECT_NE(run.out.find("2 files seen"), std::string::npos) << run.out;
}

TEST_F(ZuCommand, ScanIsExtendedUnlessStrict)
{
  std::string header = fDir + "/mixed.h";
  // One class for each rule: a plain class, a class inside a namespace and a struct. The extended
  // scan stores all 3, the strict one only Plain.
  WriteFile(header, "class Plain { int a; };\nnamespace ui { class Button { int b; }; }\nstruct Point { int x; };\n");
  Result extended = RunZu({"scan", fDir + "/extended.zul", header});
  ASSERT_EQ(extended.exitCode, 0) << extended.err;
  EXPECT_NE(extended.out.find("classes: 3 stored"), std::string::npos) << extended.out;

  Result strict = RunZu({"scan", fDir + "/strict.zul", header, "--strict"});
  ASSERT_EQ(strict.exitCode, 0) << strict.err;
  EXPECT_NE(strict.out.find("classes: 1 stored"), std::string::npos) << strict.out;
  // A strict library records no line numbers, so the path ends the row here, while an extended
  // library appends one, as in "Good  .../good.h:1" further down.
  EXPECT_EQ(RunZu({"classes", fDir + "/strict.zul"}).out, "Plain  " + header + "\n");
}

// The "see also" line lists the classes of the same plain name, which a
// scanned library finds through its namesake index; a class that shares
// its name with none has no such line. Without header paths, places are
// lines alone.
TEST_F(ZuCommand, ShowOfAScannedLibraryWithNamesakesAndNestedTypes)
{
  std::string header = fDir + "/node.h";
  WriteFile(header, "namespace a {\nclass Node {\npublic:\n  enum Kind { kLeaf };\n  int fKind;\n};\n}\n"
                    "namespace b {\nstruct Node { int fId; };\n}\n"
                    "template <typename T> class Leaf { T fValue; };\n");
  std::string library = fDir + "/node.zul";
  ASSERT_EQ(RunZu({"scan", library, header}).exitCode, 0);
  // Two classes have the plain name Node. The plain name selects a::Node, the first in the header,
  // and names the other under "see also"; the qualified names below reach either one.
  Result node = RunZu({"show", library, "Node"});
  ASSERT_EQ(node.exitCode, 0) << node.err;
  EXPECT_EQ(node.out,
    "class a::Node\n"
    "  library:  " + library + "\n"
    "  header:   " + header + ":2\n"
    "  bases:    -\n"
    "  friends:  -\n"
    "  see also: b::Node\n"
    "  methods:  -\n"
    "  members:\n"
    "    public     int fKind  " + header + ":5\n"
    "  nested types:\n"
    "    public     enum Kind  " + header + ":4\n");
  EXPECT_EQ(RunZu({"show", library, "a::Node"}).out, node.out);
  EXPECT_NE(RunZu({"show", library, "b::Node"}).out.find("\n  see also: a::Node\n"), std::string::npos);
  Result leaf = RunZu({"show", library, "Leaf"});
  // Searching backwards from position 0 can match only at the start, so this tests that the output
  // begins with the template line.
  EXPECT_EQ(leaf.out.rfind("template <typename T> class Leaf\n", 0), 0u) << leaf.out;
  EXPECT_EQ(leaf.out.find("see also"), std::string::npos) << leaf.out;

  std::string bare = fDir + "/bare.zul";
  ASSERT_EQ(RunZu({"scan", bare, header, "--no-headers"}).exitCode, 0);
  Result lines = RunZu({"show", bare, "b::Node"});
  EXPECT_NE(lines.out.find("\n  header:   line 9\n"), std::string::npos) << lines.out;
  EXPECT_NE(lines.out.find("\n    public     int fId  line 9\n"), std::string::npos) << lines.out;
}

TEST_F(ZuCommand, UnreadableAndOversizedFilesAreErrorsButTheScanGoesOn)
{
  std::string big = fDir + "/big.h";
  // truncate does not create files, so it fails on a missing path. The file therefore has to be
  // written empty before it can be stretched.
  ASSERT_EQ(truncate(big.c_str(), 0), -1);  // not there yet
  WriteFile(big, "");
  // 1 shifted left by 32 is 4294967296, the size quoted in the expected error. The cast to off_t
  // comes first because shifting a 32-bit int that far is undefined. Being sparse, the file takes
  // almost no disk space.
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(1) << 32), 0);  // sparse, 4 GiB
  std::string good = fDir + "/good.h";
  WriteFile(good, "class Good { int a; };\n");

  // The good header comes last on purpose: it is stored only if the scan carries on past both
  // failures. The exit code is still 1, and the error lines follow the order of the arguments.
  Result run = RunZu({"scan", fDir + "/lib.zul", big, fDir + "/missing.h", good});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "zu: " + big + ": too large to scan (4294967296 bytes)\nzu: " + fDir +
                         "/missing.h: no such file or directory\n");
  EXPECT_NE(run.out.find("classes: 1 stored"), std::string::npos) << run.out;
  EXPECT_EQ(RunZu({"classes", fDir + "/lib.zul"}).out, "Good  " + good + ":1\n");
}

TEST_F(ZuCommand, ClassesListsInStoredOrderAsTextAndJson)
{
  ScanExamples();
  Result text = RunZu({"classes", fProject});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(CountLines(text.out), 4) << text.out;
  EXPECT_NE(text.out.find("Scene"), std::string::npos);

  Result json = RunZu({"classes", fProject, "S*", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  // The first 17 characters run through the comma after "Shape". By alphabet Scene would precede
  // Shape, so a leading Shape shows that rows keep the stored order.
  EXPECT_EQ(json.out.compare(0, 17, "[{\"name\":\"Shape\","), 0) << json.out;
  EXPECT_NE(json.out.find("{\"name\":\"Scene\","), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find("Circle"), std::string::npos) << json.out;

  Result none = RunZu({"classes", fProject, "Nothing*"});
  // Code 3 means that the command ran properly and found nothing, as distinct from 1 for trouble
  // with a file and 2 for a wrong command line.
  EXPECT_EQ(none.exitCode, 3);
  EXPECT_EQ(none.err, "zu: classes: no class matches 'Nothing*'\n");
}

TEST_F(ZuCommand, ShowResolvesBasesThroughTheChain)
{
  ScanExamples();
  // Object lives in the system library, which is not named in this run, so the base is listed with
  // a note rather than treated as an error.
  Result alone = RunZu({"show", fProject, "Shape"});
  ASSERT_EQ(alone.exitCode, 0) << alone.err;
  EXPECT_NE(alone.out.find("bases:    Object (not in the libraries)"), std::string::npos) << alone.out;
  EXPECT_NE(alone.out.find("friends:  Scene"), std::string::npos) << alone.out;
  EXPECT_NE(alone.out.find("Shape(const char* name, float x = 0, float y = 0)"), std::string::npos)
      << alone.out;

  Result chained = RunZu({"show", fProject, "Shape", "--chain", fSystem, "--zones", "protected"});
  ASSERT_EQ(chained.exitCode, 0) << chained.err;
  // The newline right after Object is part of the check: with the note about a missing library
  // still there, this text would not match.
  EXPECT_NE(chained.out.find("bases:    Object\n"), std::string::npos) << chained.out;
  // --zones keeps only the named zones, so of the three members looked for, the protected fX stays
  // while the private fName and the public MoveTo must be gone.
  EXPECT_NE(chained.out.find("protected  float fX"), std::string::npos) << chained.out;
  EXPECT_EQ(chained.out.find("fName"), std::string::npos) << "private member shown: " << chained.out;
  EXPECT_EQ(chained.out.find("MoveTo"), std::string::npos) << "public method shown: " << chained.out;
}

TEST_F(ZuCommand, ShowJsonShape)
{
  ScanExamples();
  Result run = RunZu({"show", fSystem, "Canvas", "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string& out = run.out;
  // The 32 characters end with the key "qualifiedName", so this pins the order of the first two
  // keys as well as the class name.
  EXPECT_EQ(out.compare(0, 32, "{\"name\":\"Canvas\",\"qualifiedName\""), 0) << out;
  EXPECT_NE(out.find("\"bases\":[{\"name\":\"Object\",\"resolved\":true}]"), std::string::npos) << out;
  EXPECT_NE(out.find("\"friends\":[]"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"name\":\"DrawText\",\"zone\":\"public\",\"returns\":{\"type\":\"void\","
                     "\"pointerLevel\":0,\"const\":false,"),
            std::string::npos)
      << out;
  // A parameter written const char* is split up: type "char", pointer level 1 and const true. The
  // null default means that the parameter has none.
  EXPECT_NE(out.find("\"virtual\":false,\"arguments\":["
                     "{\"name\":\"text\",\"type\":\"char\",\"pointerLevel\":1,\"const\":true,\"default\":null,"),
            std::string::npos)
      << out;
  // A default is kept as source text, its quotes included. The value "plain" therefore appears in
  // the JSON with each of its own quotes escaped.
  EXPECT_NE(out.find("\"default\":\"\\\"plain\\\"\""), std::string::npos) << out;
  EXPECT_NE(out.find("{\"name\":\"fPixels\",\"type\":\"unsigned char\",\"pointerLevel\":1,\"const\":false,"
                     "\"zone\":\"private\","),
            std::string::npos)
      << out;
  EXPECT_EQ(out.back(), '\n');
}

TEST_F(ZuCommand, FindSearchesTheChainInOrder)
{
  ScanExamples();
  Result run = RunZu({"find", fProject, fSystem, "Canvas", "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Canvas is in the second library named, so the answer must carry that library's path and not
  // the first one's.
  EXPECT_NE(run.out.find("\"library\":\"" + fSystem + "\""), std::string::npos) << run.out;

  Result project = RunZu({"find", fProject, fSystem, "Circle"});
  ASSERT_EQ(project.exitCode, 0) << project.err;
  EXPECT_EQ(project.out.compare(0, 2 + fProject.size(), fProject + "  "), 0) << project.out;

  Result missing = RunZu({"find", fProject, fSystem, "Triangle"});
  EXPECT_EQ(missing.exitCode, 3);
  // The count in the message is the number of libraries given on the command line, here 2.
  EXPECT_EQ(missing.err, "zu: no class 'Triangle' in the 2 libraries searched\n");
}

TEST_F(ZuCommand, ScopeAtALineAndColumn)
{
  std::string source = std::string(ZU_EXAMPLES) + "/project/src/Scene.cpp";
  std::string text = ReadFile(source);
  size_t at = text.find("return shape;");
  ASSERT_NE(at, std::string::npos);
  // rfind yields the newline before the match, and one past it is the start of the line. On a
  // first line rfind gives npos, and adding 1 wraps to 0, which is again the right start.
  size_t lineStart = text.rfind('\n', at) + 1;
  int line = 1 + CountLines(text.substr(0, lineStart));
  int column = static_cast<int>(at - lineStart) + 1;

  Result run = RunZu({"scope", source, "--line", std::to_string(line), "--column", std::to_string(column)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("function:  FindShape\nclass:     Scene\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Shape * shape"), std::string::npos) << run.out;

  // The same place given as a byte offset, which is passed on unchanged because --offset counts
  // from 0.
  Result json = RunZu({"scope", source, "--offset", std::to_string(at), "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_NE(json.out.find("\"function\":\"FindShape\",\"class\":\"Scene\",\"variables\":["
                          "{\"name\":\"shape\",\"type\":\"Shape\",\"pointerLevel\":1},"
                          "{\"name\":\"i\",\"type\":\"int\",\"pointerLevel\":0},"
                          "{\"name\":\"name\",\"type\":\"char\",\"pointerLevel\":1}]"),
            std::string::npos)
      << json.out;
}

// The line and column name one byte exactly: the parse ends just before it.
// Standard input gives the text when the file is "-".
TEST_F(ZuCommand, ScopeColumnIsExactAndTextMayComeFromInput)
{
  const std::string source = fDir + "/two.cpp";
  // Line 2, column 8 is the ")" that makes g a function once it is read.
  const std::string text = "void f() {}\nvoid g() {}\n";
  WriteFile(source, text);
  const struct {
    const char* column;
    const char* function;
  } cases[] = {{"8", "f"}, {"9", "g"}};
  // Each column is tried with the named file and with "-"; standard input holds the same text in
  // both, so the answers may differ in the "file" field alone.
  for (const auto& c : cases) {
    for (const std::string& file : {source, std::string("-")}) {
      Result run = RunZu({"scope", file, "--line", "2", "--column", c.column, "--json"}, source);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_NE(run.out.find("\"file\":\"" + file + "\",\"offset\":" + std::to_string(12 + atoi(c.column) - 1) +
                             ",\"function\":\"" + c.function + "\""),
                std::string::npos)
          << file << " column " << c.column << ": " << run.out;
    }
  }
  // With no input path given, standard input is empty. Offset 0 equals the length of the text and
  // is accepted, with dashes for an empty answer; offset 3 lies beyond it and is a usage error
  // with code 2.
  Result empty = RunZu({"scope", "-", "--offset", "0"});
  EXPECT_EQ(empty.exitCode, 0) << empty.err;
  EXPECT_EQ(empty.out, "function:  -\nclass:     -\nvariables: -\n");
  Result past = RunZu({"scope", "-", "--offset", "3"});
  EXPECT_EQ(past.exitCode, 2);
  EXPECT_EQ(past.err, "zu: standard input: offset 3 is past the end of the file (0 bytes)\n");
}

TEST_F(ZuCommand, ErrorsAreOneLineWithAnExitCode)
{
  std::string text = fDir + "/notes.txt";
  WriteFile(text, "these are notes, not a library\n");
  std::string damaged = fDir + "/damaged.zul";
  // A file header whose length does not match what follows it.
  WriteFile(damaged, std::string("LFuZ\x40\x00\x00\x00", 8) + std::string(8, 'x'));

  // Code 1 stands for trouble with a file, 2 for a wrong command line. fSystem is never created in
  // this table, so the rows that pass it and expect 2 also show that arguments are checked before
  // the library is opened, as a missing library would give 1.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } cases[] = {
      {{"classes", fDir + "/missing.zul"}, 1, "zu: " + fDir + "/missing.zul: no such library file\n"},
      {{"classes", text}, 1, "zu: " + text + ": not a library file\n"},
      {{"scan", text, ZU_EXAMPLES}, 1, "zu: " + text + ": not a library file; refusing to overwrite it\n"},
      {{"classes", damaged}, 1,
       "zu: " + damaged + ": damaged library file (scan again with 'zu scan --rebuild')\n"},
      {{"classes", fDir}, 1, "zu: " + fDir + ": not a library file (not a regular file)\n"},
      {{"show", fSystem}, 2, "zu: show: needs a library file and a class name (see 'zu show --help')\n"},
      {{"scan", fSystem, ZU_EXAMPLES, "--depth", "x"}, 2, "zu: scan: --depth takes a whole number, not 'x'\n"},
      {{"classes", fSystem, "--bogus"}, 2, "zu: classes: unknown option '--bogus' (see 'zu classes --help')\n"},
      {{"frobnicate"}, 2, "zu: unknown command 'frobnicate' (see 'zu --help')\n"},
      {{"scope", text}, 2, "zu: scope: give either --offset N or both --line L and --column C\n"},
  };
  for (const Case& c : cases) {
    Result run = RunZu(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << c.args.back();
    EXPECT_EQ(run.err, c.err);
    // Errors go to standard error alone, so a program that reads the output never mistakes a
    // message for data.
    EXPECT_EQ(run.out, "");
  }
  // Neither a refused scan nor a query changed the files.
  EXPECT_EQ(ReadFile(text), "these are notes, not a library\n");
  // The explicit count of 8 keeps the zero bytes of the literal. Without it the string would end
  // at the first zero, after five bytes, and would not match what was written above.
  EXPECT_EQ(ReadFile(damaged), std::string("LFuZ\x40\x00\x00\x00", 8) + std::string(8, 'x'));

  // A damaged library is scanned again only when asked to.
  Result rebuild = RunZu({"scan", damaged, std::string(ZU_EXAMPLES) + "/system", "--rebuild"});
  EXPECT_EQ(rebuild.exitCode, 0) << rebuild.err;
  EXPECT_EQ(RunZu({"classes", damaged}).exitCode, 0);
}

TEST_F(ZuCommand, ScanAgainFromTheRememberedPathsAndRemoveDeletedHeaders)
{
  const std::string tree = fDir + "/tree";
  ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
  WriteFile(tree + "/One.h", "class One {};\nclass Two {};\n");
  WriteFile(tree + "/Three.h", "class Three {};\n");
  const std::string library = fDir + "/lib.zul";
  ASSERT_EQ(RunZu({"scan", library, tree}).exitCode, 0);
  // A second scan with other paths adds to the library instead of replacing its content, so the
  // library now remembers both the tree and the system examples.
  ASSERT_EQ(RunZu({"scan", library, std::string(ZU_EXAMPLES) + "/system"}).exitCode, 0);

  ASSERT_EQ(unlink((tree + "/One.h").c_str()), 0);
  Result again = RunZu({"scan", library});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // The remaining files are Three.h and the 2 system headers, 3 in all, holding 1 + 3 = 4 classes.
  // One.h held two classes, hence 2 removed with 1 header.
  EXPECT_EQ(again.out, library + ": 3 files seen, 0 read, 3 up to date, 0 errors\n"
                       "classes: 0 stored, 4 up to date, 2 removed with 1 deleted headers, 4 in the library\n");
  Result classes = RunZu({"classes", library});
  EXPECT_EQ(classes.out.find("One"), std::string::npos) << classes.out;
  EXPECT_NE(classes.out.find("Three"), std::string::npos) << classes.out;

  // A rebuild scans every remembered path anew.
  Result rebuild = RunZu({"scan", library, "--rebuild"});
  ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
  EXPECT_NE(rebuild.out.find("classes: 4 stored, 0 up to date, 4 in the library"), std::string::npos)
      << rebuild.out;

  Result none = RunZu({"scan", fDir + "/new.zul"});
  // Without paths, either named or remembered, there is nothing to scan. This counts as a usage
  // error, so the code is 2 although the message names a library.
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.err, "zu: " + fDir + "/new.zul: the library remembers no paths; name the paths to scan\n");
}

TEST_F(ZuCommand, ScanOfABusyOrInterruptedLibrary)
{
  ScanExamples();
  // Another scan holds the lock: --no-wait gives up at once.
  int lock = open((fSystem + ".lock").c_str(), O_RDWR);
  // The lock file is opened without O_CREAT, so this holds only because the earlier scan left the
  // file there.
  ASSERT_GE(lock, 0);
  // flock ties the lock to this opening of the file. The command opens the file for itself and so
  // meets a conflict, even though it was started by the process that holds the lock.
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  Result busy = RunZu({"scan", fSystem, std::string(ZU_EXAMPLES) + "/system", "--no-wait"});
  EXPECT_EQ(busy.exitCode, 1);
  EXPECT_EQ(busy.err, "zu: " + fSystem + ": library is busy (another scan of it is running)\n");
  // Closing the descriptor releases the lock. It must come before the scans below, which need the
  // lock themselves.
  close(lock);

  // A file that an in-place scan left unfinished.
  std::string bytes = ReadFile(fSystem);
  // Bytes 4 to 7 become zero and everything else stays, so the file keeps its length and its
  // opening mark. This is what readers take as the sign of an unfinished scan.
  bytes.replace(4, 4, std::string(4, '\0'));
  WriteFile(fSystem, bytes);
  const std::string message =
      "zu: " + fSystem + ": a scan of this library was interrupted (scan again with 'zu scan --rebuild')\n";
  EXPECT_EQ(RunZu({"classes", fSystem}).err, message);
  // An ordinary scan refuses such a file just as a query does. Only --rebuild accepts it, and it
  // needs no paths here because the ones remembered in the file are still used.
  EXPECT_EQ(RunZu({"scan", fSystem}).err, message);
  EXPECT_EQ(RunZu({"scan", fSystem, "--rebuild"}).exitCode, 0);
  EXPECT_EQ(RunZu({"classes", fSystem}).exitCode, 0);
}

// Needs a small tmpfs, which only root can mount; skipped elsewhere.
TEST_F(ZuCommand, FullDiskIsSaidSoAndKeepsTheLibrary)
{
  const std::string small = fDir + "/small";
  ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
  if (mount("zu-test", small.c_str(), "tmpfs", 0, "size=8k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  // The destructor runs when the test body ends, on an early return too, and thus before TearDown,
  // whose rm -rf could not remove a directory that is still a mount point. MNT_DETACH unmounts
  // even if something still holds the file system.
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  const std::string library = small + "/lib.zul";
  ASSERT_EQ(RunZu({"scan", library, std::string(ZU_EXAMPLES) + "/system"}).exitCode, 0);
  // The copy serves twice: it is compared after the failed scan, and its length sets the filler's,
  // which comes to 5120 minus that length. A library of 3000 bytes gives a filler of 2120. The
  // library must not exceed 5120 bytes, since the sum is unsigned and would wrap.
  const std::string before = ReadFile(library);
  // Only a few bytes are left, less than a copy of the library.
  WriteFile(small + "/filler", std::string(8192 - before.size() - 4096 + 1024, 'x'));

  Result full = RunZu({"scan", library, std::string(ZU_EXAMPLES) + "/project"});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.err, "zu: " + library + ": cannot write the library: no space left on device\n");
  // The failed write must leave the earlier library identical to the byte, and not merely
  // readable.
  EXPECT_EQ(ReadFile(library), before);
  EXPECT_EQ(RunZu({"classes", library}).exitCode, 0);
}

TEST_F(ZuCommand, HelpForEveryCommand)
{
  for (const char* command : {"scan", "classes", "show", "find", "scope"}) {
    Result run = RunZu({command, "--help"});
    EXPECT_EQ(run.exitCode, 0) << command;
    // "usage: zu " is 10 characters, so adding the length of the command compares exactly the
    // start of the line, 14 characters for scan.
    EXPECT_EQ(run.out.compare(0, 10 + strlen(command), std::string("usage: zu ") + command), 0) << run.out;
  }
  Result top = RunZu({"--help"});
  EXPECT_EQ(top.exitCode, 0);
  EXPECT_NE(top.out.find("Commands:"), std::string::npos);
}

}  // namespace

namespace {

using nlohmann::json;

// The hand-made libraries of ZuBrowseFiles.h, as files.
class ZuBrowse : public ZuCommand {
protected:
  void SetUp() override
  {
    // The base class has to run first: it creates the directory and sets the two paths that the
    // writes below use.
    ZuCommand::SetUp();
    zu_test::Bytes system = zu_test::BrowseSystemLibrary();
    zu_test::Bytes project = zu_test::BrowseProjectLibrary();
    WriteFile(fSystem, std::string(system.begin(), system.end()));
    WriteFile(fProject, std::string(project.begin(), project.end()));
  }

  // Runs a command that must succeed and returns its output parsed. Checks are non-fatal because a
  // function that returns a value cannot use the ASSERT macros. The last argument turns exceptions
  // off, so bad JSON gives a discarded value and a recorded failure, not an abort.
  json ShowJson(const std::vector<std::string>& args)
  {
    Result run = RunZu(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(json::accept(run.out)) << run.out;
    return json::parse(run.out, nullptr, false);
  }
};

TEST_F(ZuBrowse, ShowPrintsDeclarationsAsWrittenWithTheirLines)
{
  // The full text is compared, so column widths, the order of sections and the dash for an empty
  // list are all fixed here. A change to the layout must be made in this expectation too.
  Result run = RunZu({"show", fProject, "Button", "--chain", fSystem});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
    "class ui::Button\n"
    "  library:  " + fProject + "\n"
    "  header:   /src/Button.h:10\n"
    "  bases:    Control\n"
    "  friends:  -\n"
    "  see also: other::Button\n"
    "  methods:\n"
    "    public     void Draw(Canvas& canvas) const override  /src/Button.h:12\n"
    "    public     static Button& Default()  /src/Button.h:13\n"
    "    public     virtual void Click() = 0  /src/Button.h:14\n"
    "  members:\n"
    "    private    unsigned fFlags : 3  /src/Button.h:16\n"
    "    private    const Theme& fTheme  /src/Button.h:17\n");
  // The qualified name finds the same class, and the other Button by its own.
  EXPECT_EQ(RunZu({"show", fProject, "ui::Button", "--chain", fSystem}).out, run.out);
  Result other = RunZu({"show", fProject, "other::Button"});
  EXPECT_EQ(other.out.compare(0, 20, "class other::Button\n"), 0) << other.out;
}

TEST_F(ZuBrowse, ShowInheritedGroupsByDeclaringClassAlongTheChain)
{
  Result run = RunZu({"show", fProject, "ui::Button", "--chain", fSystem, "--inherited"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string& out = run.out;
  // Control has no method left to list: its Draw is already shown by Button, so its group prints a
  // dash. The group itself stays because of the member fState.
  size_t control = out.find("  inherited from Control (" + fSystem + ", /src/Control.h:2):\n"
                            "    methods:  -\n"
                            "    members:\n"
                            "      protected  int fState  /src/Control.h:6\n");
  size_t object = out.find("  inherited from Object (" + fSystem + ", /src/Object.h:3):\n"
                           "    methods:\n"
                           "      public     virtual const char* Name() const  /src/Object.h:5\n"
                           "    members:\n"
                           "      private    static int sCount  /src/Object.h:8\n");
  EXPECT_NE(control, std::string::npos) << out;
  EXPECT_NE(object, std::string::npos) << out;
  // Groups run from the nearest base outwards, so Control has to appear before Object, from which
  // it descends.
  EXPECT_LT(control, object);
  // Draw is declared three times and shown once, as Button declares it.
  size_t draws = 0;
  // Each search starts one past the last match; starting at the match itself would find it again
  // without end.
  for (size_t at = out.find("Draw("); at != std::string::npos; at = out.find("Draw(", at + 1))
    ++draws;
  EXPECT_EQ(draws, 1u) << out;

  json shown = ShowJson({"show", fProject, "Button", "--chain", fSystem, "--inherited", "--json"});
  ASSERT_TRUE(shown.contains("inherited")) << shown;
  ASSERT_EQ(shown["inherited"].size(), 2u);
  EXPECT_EQ(shown["inherited"][0]["qualifiedName"], "Control");
  EXPECT_EQ(shown["inherited"][0]["library"], fSystem);
  // The JSON agrees with the text: the overridden Draw is left out, and the group remains with an
  // empty array.
  EXPECT_EQ(shown["inherited"][0]["methods"].size(), 0u);
  EXPECT_EQ(shown["inherited"][1]["methods"][0]["name"], "Name");
  EXPECT_EQ(shown["inherited"][1]["members"][0]["static"], true);
}

TEST_F(ZuBrowse, ShowAndFindSearchTheWholeChain)
{
  Result show = RunZu({"show", fProject, "Object", "--chain", fSystem});
  ASSERT_EQ(show.exitCode, 0) << show.err;
  EXPECT_NE(show.out.find("  library:  " + fSystem + "\n"), std::string::npos) << show.out;

  Result find = RunZu({"find", fProject, fSystem, "Control"});
  ASSERT_EQ(find.exitCode, 0) << find.err;
  EXPECT_EQ(find.out, fSystem + "  /src/Control.h:2\n");
  EXPECT_EQ(RunZu({"find", fProject, fSystem, "other::Button"}).out, fProject + "  /src/Other.h:1\n");
  // A qualified name has to match in full. Control exists outside any namespace, so ui::Control
  // finds nothing and gives code 3.
  EXPECT_EQ(RunZu({"find", fProject, fSystem, "ui::Control"}).exitCode, 3);

  json found = ShowJson({"find", fProject, fSystem, "Button", "--json"});
  // Parsed values are compared, so the order of keys does not matter, but an additional or missing
  // key fails the test. headerBytes is null because the path is valid UTF-8.
  EXPECT_EQ(found, json::parse("{\"name\":\"Button\",\"qualifiedName\":\"ui::Button\",\"library\":\"" + fProject +
                               "\",\"header\":\"/src/Button.h\",\"headerBytes\":null,\"line\":10}"));
}

TEST_F(ZuBrowse, JsonCarriesTheExtendedFieldsAndNullWhereUnknown)
{
  json button = ShowJson({"show", fProject, "Button", "--chain", fSystem, "--json"});
  EXPECT_EQ(button["qualifiedName"], "ui::Button");
  EXPECT_EQ(button["line"], 10);
  EXPECT_EQ(button["kind"], "class");
  EXPECT_EQ(button["nested"], false);
  EXPECT_EQ(button["templateParameters"], nullptr);
  EXPECT_EQ(button["nestedTypes"], json::array());
  EXPECT_EQ(button["namesakes"], json::array({"other::Button"}));
  const json& draw = button["methods"][0];
  EXPECT_EQ(draw["line"], 12);
  EXPECT_EQ(draw["const"], true);
  EXPECT_EQ(draw["override"], true);
  EXPECT_EQ(draw["static"], false);
  EXPECT_EQ(draw["arguments"][0]["reference"], "&");
  EXPECT_EQ(draw["declaration"], "void Draw(Canvas& canvas) const override");
  EXPECT_EQ(button["methods"][1]["returns"]["reference"], "&");
  // Two kinds of absence are kept apart: "none" says that the return type is known not to be a
  // reference, while the strict library below gives null because it never recorded the fact.
  EXPECT_EQ(button["methods"][2]["returns"]["reference"], "none");
  EXPECT_EQ(button["methods"][2]["pure"], true);
  EXPECT_EQ(button["members"][0]["bitWidth"], 3);
  // bitWidth is null for an ordinary member even in an extended library, whereas the bit-field
  // fFlags : 3 before it gives the number 3.
  EXPECT_EQ(button["members"][1]["bitWidth"], nullptr);
  EXPECT_EQ(button["members"][1]["reference"], "&");

  // A library of the plain rules knows none of it: null, never "".
  WriteFile(fDir + "/plain.h", "class Plain { public: int Get(int a); int fValue; };\n");
  // --strict makes a library that lacks the extended facts, so the fields checked below have to be
  // null and not false or 0, which would claim knowledge.
  ASSERT_EQ(RunZu({"scan", fDir + "/plain.zul", fDir + "/plain.h", "--strict"}).exitCode, 0);
  json plain = ShowJson({"show", fDir + "/plain.zul", "Plain", "--json"});
  for (const char* key : {"qualifiedName", "line", "kind", "nested", "template", "specialization",
                          "templateParameters", "nestedTypes", "headerBytes"})
    EXPECT_EQ(plain[key], nullptr) << key;
  for (const char* key : {"line", "const", "static", "pure", "deleted", "defaulted", "override", "final",
                          "noexcept"})
    EXPECT_EQ(plain["methods"][0][key], nullptr) << key;
  EXPECT_EQ(plain["methods"][0]["returns"]["reference"], nullptr);
  EXPECT_EQ(plain["methods"][0]["arguments"][0]["reference"], nullptr);
  for (const char* key : {"line", "static", "reference", "bitWidth"})
    EXPECT_EQ(plain["members"][0][key], nullptr) << key;
}

// Every kind of byte run that is not UTF-8, in a header's file name: the
// JSON stays valid UTF-8 (U+FFFD in its place) and carries the original
// bytes; text output escapes control bytes so that no line is forged.
TEST_F(ZuBrowse, HostileFileNamesGiveValidJsonAndEscapedText)
{
  // For each case, bytes goes raw into the file name and percent is its expected form in
  // headerBytes. Bytes C0 AF give a file h, C0, AF, .h and the ending "/h%C0%AF.h"; plain ASCII
  // letters stay as they are, as in "caf%E9".
  struct Case {
    const char* what;
    std::string bytes;
    std::string percent;  // the bytes in headerBytes
  };
  const Case cases[] = {
    {"lone continuation byte", "\x80", "%80"},
    {"overlong two-byte form", "\xC0\xAF", "%C0%AF"},
    {"overlong three-byte form", "\xE0\x80\xAF", "%E0%80%AF"},
    {"surrogate", "\xED\xA0\x80", "%ED%A0%80"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", "%F4%90%80%80"},
    {"byte F5", "\xF5\x80\x80\x80", "%F5%80%80%80"},
    {"cut-off sequence", "\xE2\x82", "%E2%82"},
    {"Latin-1 letter", "caf\xE9", "caf%E9"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Adds the name of the case to any failure inside the loop, as the bytes themselves would be
    // hard to read in a report.
    SCOPED_TRACE(c.what);
    std::string header = fDir + "/h" + c.bytes + ".h";
    WriteFile(header, "class Hostile { int a; };\n");
    // Each case gets a library of its own, so row 0 is the class from that case's header.
    std::string library = fDir + "/hostile" + std::to_string(n++) + ".zul";
    ASSERT_EQ(RunZu({"scan", library, header}).exitCode, 0);
    Result run = RunZu({"classes", library, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The validity check is fatal and comes first, because the parse on the next line would throw
    // on malformed output.
    ASSERT_TRUE(json::accept(run.out)) << run.out;
    json rows = json::parse(run.out);
    std::string shown = rows[0]["header"];
    // These three bytes are U+FFFD in UTF-8. The check asks only that one is present, not how many
    // replace a run.
    EXPECT_NE(shown.find("\xEF\xBF\xBD"), std::string::npos) << shown;
    EXPECT_EQ(rows[0]["headerBytes"], fDir + "/h" + c.percent + ".h");
  }

  // Valid UTF-8 passes as it is, with no bytes field.
  std::string fine = fDir + "/caf\xC3\xA9 \xF0\x9F\x98\x80.h";
  WriteFile(fine, "class Fine { };\n");
  ASSERT_EQ(RunZu({"scan", fDir + "/fine.zul", fine}).exitCode, 0);
  json rows = json::parse(RunZu({"classes", fDir + "/fine.zul", "--json"}).out);
  EXPECT_EQ(rows[0]["header"], fine);
  EXPECT_EQ(rows[0]["headerBytes"], nullptr);

  // A newline and an escape sequence in a file name stay inside their line.
  std::string forged = fDir + "/a\nFake  passwd\x1B[2J.h";
  WriteFile(forged, "class Forged { };\n");
  ASSERT_EQ(RunZu({"scan", fDir + "/forged.zul", forged}).exitCode, 0);
  Result text = RunZu({"classes", fDir + "/forged.zul"});
  // The newline and the escape byte come out as the visible characters \n and \x1B, so the class
  // still takes one row and the terminal receives no control sequence.
  EXPECT_EQ(text.out, "Forged  " + fDir + "/a\\nFake  passwd\\x1B[2J.h:1\n");
  Result missing = RunZu({"show", fDir + "/forged.zul", "No\nSuch"});
  // A name taken from the command line is escaped in the error message in the same way, which
  // keeps every error to one line.
  EXPECT_EQ(missing.err, "zu: " + fDir + "/forged.zul: no class 'No\\nSuch'\n");
}

}  // namespace
