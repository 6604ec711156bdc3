#include <Roster.h>

#include <Message.h>
#include <String.h>

#include <errno.h>
#include <mutex>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char kDefaultHandler[] = "xdg-open";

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

std::vector<BString> SplitWords(const char* line)
{
  std::vector<BString> words;
  const char* p = line;
  while (*p != '\0') {
    while (*p == ' ' || *p == '\t')
      p++;
    if (*p == '\0')
      break;
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != '\t')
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
  BString path = TablePath();
  FILE* file = path.Length() > 0 ? fopen(path.String(), "r") : nullptr;
  if (file != nullptr) {
    BString superPattern(mimeType);
    int32 slash = superPattern.FindFirst('/');
    if (slash >= 0)
      superPattern.Truncate(slash + 1).Append("*");
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, file)) >= 0) {
      while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = '\0';
      std::vector<BString> words = SplitWords(line);
      if (words.size() < 2 || words[0].ByteAt(0) == '#')
        continue;
      BString type = words[0];
      words.erase(words.begin());
      if (exact.empty() && type.ICompare(mimeType) == 0)
        exact = words;
      else if (super.empty() && slash >= 0 && type.ICompare(superPattern) == 0)
        super = words;
      else if (any.empty() && type == "*")
        any = words;
    }
    free(line);
    fclose(file);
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
  if (optionLike)
    words.push_back(BString("--"));
  for (int i = 0; i < argc; i++)
    words.push_back(BString(args[i]));
  std::vector<char*> argv;
  for (BString& word : words)
    argv.push_back(const_cast<char*>(word.String()));
  argv.push_back(nullptr);

  pid_t pid;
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
  return Launch(mimeType, argc, const_cast<const char* const*>(args), appTeam);
}

status_t BRoster::Launch(const char* mimeType, BMessage*, team_id* appTeam) const
{
  return Launch(mimeType, 0, static_cast<const char* const*>(nullptr), appTeam);
}

namespace {
BRoster sRoster;
}

const BRoster* be_roster = &sRoster;

#include <LaunchPrivate.h>

namespace be_private {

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
  if (exitStatus != nullptr)
    *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return B_OK;
}

void WaitForAllLaunched()
{
  std::vector<pid_t> children;
  {
    std::lock_guard<std::mutex> guard(sChildrenLock);
    children.swap(sChildren);
  }
  for (pid_t child : children) {
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace be_private
