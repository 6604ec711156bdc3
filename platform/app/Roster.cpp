/*
 * Launches the program that handles a MIME type and keeps track of the processes started. A launch
 * reaps ended children, reads the handler table afresh, picks a handler, finds its file and spawns
 * it, so an edit to the table counts from the next launch. The new process id goes into sChildren,
 * guarded by sChildrenLock, and stays there until reaping or one of the wait functions takes it
 * out. An exit status can therefore be collected only once.
 */
#include <Roster.h>

#include <Message.h>
#include <String.h>

#include <errno.h>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char kDefaultHandler[] = "xdg-open";

// Bounds of the handler table: a table longer than kMaxTableSize bytes is
// not read at all, and a line longer than kMaxLineLength bytes (without its
// line end) is passed over.
const size_t kMaxTableSize = 64 * 1024;
const size_t kMaxLineLength = 4096;

std::mutex sChildrenLock;
std::vector<pid_t> sChildren;

// Reaps the programs started earlier that have ended, so that they do not
// stay behind as zombies.
void ReapChildren()
{
  std::lock_guard<std::mutex> guard(sChildrenLock);
  for (size_t i = 0; i < sChildren.size();) {
    int status;
    pid_t done = waitpid(sChildren[i], &status, WNOHANG);
    // waitpid gives 0 for a child that still runs, which keeps its entry. ECHILD means there is no
    // such child left to wait for, so the entry is dropped too. After an erase the next entry
    // moves to index i, hence no increment.
    if (done == sChildren[i] || (done < 0 && errno == ECHILD))
      sChildren.erase(sChildren.begin() + static_cast<long>(i));
    else
      i++;
  }
}

BString TablePath()
{
  const char* explicitPath = getenv("ZU_HANDLERS");
  if (explicitPath != nullptr && explicitPath[0] != '\0')
    return BString(explicitPath);
  BString path;
  const char* config = getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored in favour of HOME. With no usable HOME either, the empty
  // path makes ReadTable return no text, and the default handler is used.
  if (config != nullptr && config[0] == '/') {
    path = config;
  } else {
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
      return BString();
    path = home;
    path << "/.config";
  }
  path << "/zu/handlers";
  return path;
}

// The table's text: empty when it is missing, is no regular file (a FIFO
// or a device is never read, and opening one does not wait), cannot be
// read, or is longer than kMaxTableSize.
std::string ReadTable(const BString& path)
{
  if (path.Length() == 0)
    return std::string();
  int fd = open(path.String(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return std::string();
  std::string text;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kMaxTableSize) {
    // One byte more than the bound is asked for, so that a file that grew
    // since fstat is still found too long.
    text.resize(kMaxTableSize + 1);
    size_t filled = 0;
    while (filled < text.size()) {
      ssize_t got = read(fd, &text[filled], text.size() - filled);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0) {
        // A read error sets filled to 65537, one above the bound, so the resize below discards the
        // partial text. End of file leaves filled at the bytes read so far.
        if (got < 0)
          filled = text.size();
        break;
      }
      filled += static_cast<size_t>(got);
    }
    text.resize(filled <= kMaxTableSize ? filled : 0);
  }
  close(fd);
  return text;
}

std::vector<BString> SplitWords(const char* line, const char* end)
{
  std::vector<BString> words;
  const char* p = line;
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t'))
      p++;
    if (p == end)
      break;
    const char* start = p;
    while (p < end && *p != ' ' && *p != '\t')
      p++;
    words.push_back(BString(start, static_cast<int32>(p - start)));
  }
  return words;
}

// The handler's words (program and fixed arguments) for the type from the
// table: an exact type first, then "super/*", then "*".
std::vector<BString> HandlerFor(const char* mimeType)
{
  std::vector<BString> exact, super, any;
  const std::string table = ReadTable(TablePath());
  BString superPattern(mimeType);
  int32 slash = superPattern.FindFirst('/');
  if (slash >= 0)
    superPattern.Truncate(slash + 1).Append("*");
  const char* line = table.data();
  const char* tableEnd = table.data() + table.size();
  while (line < tableEnd) {
    const char* lineEnd = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(tableEnd - line)));
    if (lineEnd == nullptr)
      lineEnd = tableEnd;
    const char* next = lineEnd < tableEnd ? lineEnd + 1 : tableEnd;
    while (lineEnd > line && lineEnd[-1] == '\r')
      lineEnd--;
    std::vector<BString> words;
    // The length is taken after trailing carriage returns are dropped but before a NUL cuts the
    // text. A line that is too long leaves words empty and is skipped by the size check below.
    if (static_cast<size_t>(lineEnd - line) <= kMaxLineLength) {
      // A NUL byte ends the line's text.
      const char* nul = static_cast<const char*>(memchr(line, '\0', static_cast<size_t>(lineEnd - line)));
      words = SplitWords(line, nul != nullptr ? nul : lineEnd);
    }
    line = next;
    if (words.size() < 2 || words[0].ByteAt(0) == '#')
      continue;
    BString type = words[0];
    words.erase(words.begin());
    // The empty() tests make the first line of each kind win. The whole table is scanned because
    // an exact match may come after a pattern.
    if (exact.empty() && type.ICompare(mimeType) == 0)
      exact = words;
    else if (super.empty() && slash >= 0 && type.ICompare(superPattern) == 0)
      super = words;
    else if (any.empty() && type == "*")
      any = words;
  }
  if (!exact.empty())
    return exact;
  if (!super.empty())
    return super;
  if (!any.empty())
    return any;
  return std::vector<BString>{BString(kDefaultHandler)};
}

// The program's file: a path as given, a name searched in PATH.
bool FindProgram(const BString& program, BString* file)
{
  if (program.FindFirst('/') >= 0) {
    if (access(program.String(), X_OK) != 0)
      return false;
    *file = program;
    return true;
  }
  const char* searchPath = getenv("PATH");
  if (searchPath == nullptr)
    searchPath = "/usr/local/bin:/usr/bin:/bin";
  BString all(searchPath);
  int32 start = 0;
  // The bound is inclusive so that an empty last entry counts: in "/bin:" the colon is at 4, start
  // becomes 5, which equals the length, and the entry is read as the current directory.
  while (start <= all.Length()) {
    int32 end = all.FindFirst(':', start);
    if (end < 0)
      end = all.Length();
    BString dir;
    all.CopyInto(dir, start, end - start);
    if (dir.Length() == 0)
      dir = ".";
    BString candidate = dir;
    candidate << "/" << program;
    struct stat st;
    // Directories can pass the X_OK check as well, so only a regular file is accepted.
    if (stat(candidate.String(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.String(), X_OK) == 0) {
      *file = candidate;
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

BRoster::BRoster() {}
BRoster::~BRoster() {}

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args, team_id* appTeam) const
{
  if (mimeType == nullptr || mimeType[0] == '\0' || argc < 0 || (argc > 0 && args == nullptr))
    return B_BAD_VALUE;
  // A null argument would end the vector early for the started program, so each one is checked
  // before anything else happens.
  for (int i = 0; i < argc; i++) {
    if (args[i] == nullptr)
      return B_BAD_VALUE;
  }
  ReapChildren();

  std::vector<BString> handler = HandlerFor(mimeType);
  BString program;
  if (!FindProgram(handler[0], &program))
    return B_LAUNCH_FAILED_APP_NOT_FOUND;

  std::vector<BString> words = handler;
  bool optionLike = false;
  for (int i = 0; i < argc; i++)
    optionLike = optionLike || args[i][0] == '-';
  // With handler words "viewer -n" and the arguments "a" and "-b", the vector is viewer, -n, --,
  // a, -b. One such argument anywhere is enough, and the marker still goes before the first.
  if (optionLike)
    words.push_back(BString("--"));
  for (int i = 0; i < argc; i++)
    words.push_back(BString(args[i]));
  std::vector<char*> argv;
  // argv points into the strings of words, so words must be complete here and must stay unchanged
  // until posix_spawn returns. Its first entry is the name as written in the table, not the path
  // found.
  for (BString& word : words)
    argv.push_back(const_cast<char*>(word.String()));
  argv.push_back(nullptr);

  pid_t pid;
  // posix_spawn returns the error number itself. The child gets this process's environment.
  int error = posix_spawn(&pid, program.String(), nullptr, nullptr, argv.data(), environ);
  if (error != 0)
    return B_LAUNCH_FAILED;
  {
    std::lock_guard<std::mutex> guard(sChildrenLock);
    sChildren.push_back(pid);
  }
  if (appTeam != nullptr)
    *appTeam = static_cast<team_id>(pid);
  return B_OK;
}

status_t BRoster::Launch(const char* mimeType, int argc, char** args, team_id* appTeam) const
{
  // The cast selects the overload above; passing args unchanged would call this one again without
  // end.
  return Launch(mimeType, argc, const_cast<const char* const*>(args), appTeam);
}

status_t BRoster::Launch(const char* mimeType, BMessage*, team_id* appTeam) const
{
  // A bare nullptr would fit both vector overloads, so the cast settles which is meant.
  return Launch(mimeType, 0, static_cast<const char* const*>(nullptr), appTeam);
}

namespace {
BRoster sRoster;
}

const BRoster* be_roster = &sRoster;

#include <LaunchPrivate.h>

namespace be_private {

// Blocks until the program ends. The id leaves the list before the wait, so that ReapChildren
// cannot take the status first and the lock is free while waiting. An id that is unknown, already
// waited for or reaped by a later launch gives B_BAD_VALUE.
status_t WaitForLaunched(team_id team, int* exitStatus)
{
  {
    std::lock_guard<std::mutex> guard(sChildrenLock);
    bool found = false;
    for (size_t i = 0; i < sChildren.size(); i++) {
      if (sChildren[i] == static_cast<pid_t>(team)) {
        sChildren.erase(sChildren.begin() + static_cast<long>(i));
        found = true;
        break;
      }
    }
    if (!found)
      return B_BAD_VALUE;
  }
  int status = 0;
  pid_t done;
  do {
    done = waitpid(static_cast<pid_t>(team), &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done != static_cast<pid_t>(team))
    return B_ERROR;
  // A program ended by a signal has no exit code and is reported as -1.
  if (exitStatus != nullptr)
    *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return B_OK;
}

void WaitForAllLaunched()
{
  std::vector<pid_t> children;
  {
    std::lock_guard<std::mutex> guard(sChildrenLock);
    // Taking the whole list in one step leaves this function the sole owner of these ids. Programs
    // launched during the wait go into the emptied list and are not waited for here.
    children.swap(sChildren);
  }
  for (pid_t child : children) {
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace be_private
