/*
 * Collects C and C++ sources, brings a class library and the alias file beside it up to date with
 * them, and runs such updates as jobs on a background thread. Add queues a job and wakes the
 * thread; Run takes one at a time, counts its files, calls ScanIntoLibrary and reports begin,
 * progress and done through the callback. The queue and the stop flag are shared under fLock,
 * which is not held while a scan or a report runs. The alias file is updated after the library has
 * been committed.
 */
#include "Scanner.h"

#include "ClassIndex.h"

#include <File.h>
#include <NodeInfo.h>
#include <ZuFile.h>
#include <ZuLibraryUpdate.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace zu_lsp {

namespace {

// How deep the walks of directories go.
const uint32 kDepth = 64;

// Turns a status into an errno value so that strerror can word the reason; a status not listed
// reads as an input/output error.
int StatusErrno(status_t status)
{
  switch (status) {
    case B_BUSY: return EBUSY;
    case B_PERMISSION_DENIED: return EACCES;
    case B_ENTRY_NOT_FOUND: return ENOENT;
    case B_NO_MEMORY: return ENOMEM;
    case B_DEVICE_FULL: return ENOSPC;
    case B_BAD_TYPE: return EINVAL;
    default: return EIO;
  }
}

// The monotonic clock keeps the progress interval right when the wall clock is set.
long long NowMs()
{
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

void Walk(const std::string& path, unsigned depth, std::set<std::pair<dev_t, ino_t>>* active,
          std::vector<std::string>* files)
{
  struct stat st;
  // The device and inode pair names a directory whatever path leads to it, so one that was entered
  // before is passed over and a loop of mounts ends.
  if (stat(path.c_str(), &st) != 0 || !active->insert({st.st_dev, st.st_ino}).second)
    return;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr)
    return;
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.')
      names.push_back(entry->d_name);
  }
  // Closed before descending, so that a deep tree does not hold one open directory per level.
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string child = path + "/" + name;
    struct stat entry;
    if (lstat(child.c_str(), &entry) != 0)
      continue;
    // lstat shows a link as a link, so a linked directory is not entered, while a link with a
    // source ending is listed as a file.
    if (S_ISDIR(entry.st_mode)) {
      if (depth > 0)
        Walk(child, depth - 1, active, files);
    } else if ((S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode)) && IsSourcePath(child)) {
      files->push_back(child);
    }
  }
}



std::string TextOf(const std::string& path)
{
  std::string text;
  zu_lsp::ReadText(path, &text);
  return text;
}

// The stamp of a file: its size and modification time.
std::string StampOf(const std::string& path)
{
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return "";
  return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

// Brings the aliases beside library up to date with files. The file holds,
// for each source file, a line "F TAB path TAB stamp" and then a line
// "A TAB name TAB target" for each alias; a file whose stamp is unchanged
// keeps its lines unread, the others are read again. Files under the
// scanned paths that no longer exist lose theirs. *changed is set when the
// aliases changed.
bool UpdateAliases(const std::string& library, const std::vector<std::string>& files, bool* changed)
{
  std::map<std::string, std::pair<std::string, std::string>> known;  // path: stamp, alias lines
  // A missing alias file reads as empty text, so nothing is known and the given files are read
  // afresh.
  std::string old = TextOf(AliasPath(library));
  std::string* current = nullptr;
  for (size_t at = 0; at < old.size();) {
    size_t end = old.find('\n', at);
    if (end == std::string::npos)
      end = old.size();
    std::string line = old.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 2, "F\t") == 0) {
      size_t tab = line.find('\t', 2);
      if (tab == std::string::npos)
        continue;
      auto& entry = known[line.substr(2, tab - 2)];
      entry.first = line.substr(tab + 1);
      current = &entry.second;
    } else if (line.compare(0, 2, "A\t") == 0 && current != nullptr) {
      *current += line + "\n";
    }
  }
  std::map<std::string, std::pair<std::string, std::string>> now;
  for (const std::string& file : files) {
    std::string stamp = StampOf(file);
    // An equal stamp, such as "120:1700.5" on both sides, reuses the stored lines without opening
    // the source.
    auto found = known.find(file);
    if (found != known.end() && found->second.first == stamp) {
      now[file] = found->second;
      continue;
    }
    std::string lines;
    for (const auto& [name, target] : AliasesOf(TextOf(file)))
      lines += "A\t" + name + "\t" + target + "\n";
    now[file] = {stamp, lines};
  }
  // Files scanned before under other paths of the library keep theirs.
  std::set<std::string> given(files.begin(), files.end());
  for (auto& [path, entry] : known) {
    if (now.count(path) == 0 && access(path.c_str(), F_OK) == 0 && given.count(path) == 0)
      now[path] = entry;
  }
  std::string text;
  for (const auto& [path, entry] : now)
    text += "F\t" + path + "\t" + entry.first + "\n" + entry.second;
  if (text == old)
    return true;
  // Only the alias lines count as a change of what the library answers.
  auto aliasesOf = [](const std::map<std::string, std::pair<std::string, std::string>>& table) {
    std::string all;
    for (const auto& [path, entry] : table)
      all += entry.second;
    return all;
  };
  // A source that was touched or edited without altering its aliases still gets its new stamp
  // written, but does not set *changed. The flag is not cleared here either, so a change of the
  // library itself stays reported.
  if (aliasesOf(now) != aliasesOf(known))
    *changed = true;
  // Written under a name with the process id and renamed over the old file, so a reader finds the
  // old text or the new one whole. fsync comes before the rename so that the name does not reach
  // the disk ahead of the contents.
  std::string temp = AliasPath(library) + ".new." + std::to_string(getpid());
  FILE* out = fopen(temp.c_str(), "wb");
  if (out == nullptr)
    return false;
  bool ok = fwrite(text.data(), 1, text.size(), out) == text.size();
  ok = fflush(out) == 0 && fsync(fileno(out)) == 0 && ok;
  // fclose stands first in the condition so that the file is closed even after a failed write.
  ok = fclose(out) == 0 && ok;
  if (ok && rename(temp.c_str(), AliasPath(library).c_str()) == 0)
    return true;
  unlink(temp.c_str());
  return false;
}

}  // namespace

bool ReadText(const std::string& path, std::string* text)
{
  text->clear();
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr)
    return false;
  char buffer[1 << 16];
  size_t n;
  // Reading stops at kMaxText, and the text is then cut there while the answer is still true.
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0 && text->size() < kMaxText)
    text->append(buffer, n);
  bool ok = ferror(file) == 0;
  fclose(file);
  return ok;
}

bool IsSourcePath(const std::string& path)
{
  return be_type_from_file_name(path.c_str()) != nullptr;
}

std::vector<std::string> CollectSources(const std::vector<std::string>& paths, unsigned depth)
{
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    struct stat st;
    // stat follows links, so a link named as a path is resolved, unlike one met during a walk. A
    // file named directly is taken whatever its ending.
    if (stat(path.c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode)) {
      std::set<std::pair<dev_t, ino_t>> active;
      Walk(path, depth, &active, &files);
    } else if (S_ISREG(st.st_mode)) {
      files.push_back(path);
    }
  }
  return files;
}

bool ScanIntoLibrary(const std::string& library, const std::vector<std::string>& paths,
                     const std::function<bool(uint32)>& progress, bool* changed, std::string* reason)
{
  *changed = false;
  class Reporter : public ZuLibraryUpdate::Reporter {
  public:
    // fProgress is kept as a reference, which holds because the reporter lives no longer than the
    // call.
    explicit Reporter(const std::function<bool(uint32)>& progress) : fProgress(progress) {}
    void Progress(const char*, uint32 filesSeen) override
    {
      if (fProgress)
        fProgress(filesSeen);
    }

  private:
    const std::function<bool(uint32)>& fProgress;
  } reporter(progress);

  ZuLibraryUpdate update;
  status_t status = update.Begin(library.c_str(), 0, &reporter);
  // The cache's libraries are the server's own: a damaged one is made anew.
  if (status == B_BAD_DATA || status == ZU_INTERRUPTED || status == B_BAD_TYPE)
    status = update.Begin(library.c_str(), ZuLibraryUpdate::kRebuild, &reporter);
  if (status != B_OK) {
    *reason = "cannot update " + library + ": " + strerror(StatusErrno(status));
    return false;
  }
  for (const std::string& path : paths) {
    // A stop takes effect here, before the next path, and Abandon gives up what was gathered so
    // far.
    if (progress && !progress(update.GetCounts().files)) {
      update.Abandon();
      *reason = "stopped";
      return false;
    }
    status = update.ScanPath(path.c_str(), kDepth);
    if (status != B_OK) {
      update.Abandon();
      *reason = "cannot write " + library + " while scanning " + path;
      return false;
    }
  }
  status = update.Commit();
  if (status != B_OK) {
    *reason = "cannot write " + library;
    return false;
  }
  *changed = update.Replaced();
  // The names that stand for classes ("#define wxWindowGTK wxWindow") are
  // kept beside the library, since its records have no room for them.
  if (!UpdateAliases(library, CollectSources(paths, kDepth), changed)) {
    *reason = "cannot write " + AliasPath(library);
    return false;
  }
  return true;
}

// fThread is declared last in the class, so the lock, the queue and the stop flag exist before Run
// starts using them.
Scanner::Scanner(std::function<void(const ScanEvent&)> report)
  : fReport(std::move(report)), fThread([this] { Run(); })
{
}

Scanner::~Scanner()
{
  {
    // Set under the lock, so that the worker cannot test the flag, miss the change and then sleep
    // through the wake.
    std::lock_guard<std::mutex> hold(fLock);
    fStop = true;
  }
  fWake.notify_all();
  fThread.join();
}

void Scanner::Add(ScanJob job)
{
  {
    std::lock_guard<std::mutex> hold(fLock);
    fJobs.push_back(std::move(job));
  }
  fWake.notify_all();
}

void Scanner::Run()
{
  // Scans give way to the answers: this thread runs at a lower priority.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
  for (;;) {
    ScanJob job;
    {
      std::unique_lock<std::mutex> hold(fLock);
      fWake.wait(hold, [this] { return fStop || !fJobs.empty(); });
      // The stop is looked at before the queue, so jobs still waiting are dropped.
      if (fStop)
        return;
      job = std::move(fJobs.front());
      fJobs.pop_front();
    }
    ScanEvent event;
    event.job = job.id;
    event.title = job.title;
    event.library = job.library;
    event.kind = ScanEvent::kBegin;
    fReport(event);

    // The count of files, for the percentage: the update walks the same trees.
    size_t total = CollectSources(job.paths, kDepth).size();
    long long last = NowMs();
    std::function<bool(uint32)> progress = [&](uint32 done) {
      {
        std::lock_guard<std::mutex> hold(fLock);
        if (fStop)
          return false;
      }
      long long now = NowMs();
      // At most one report per 200 ms. An empty count is left out because it would divide by zero,
      // and done is capped at total: 30 of 120 gives 25, and 130 of 120 gives 100.
      if (now - last >= 200 && total > 0) {
        last = now;
        ScanEvent step = event;
        step.kind = ScanEvent::kProgress;
        step.percent = static_cast<unsigned>(std::min<size_t>(done, total) * 100 / total);
        step.message = std::to_string(done) + "/" + std::to_string(total) + " files";
        fReport(step);
      }
      return true;
    };
    std::string reason;
    event.ok = ScanIntoLibrary(job.library, job.paths, progress, &event.changed, &reason);
    event.kind = ScanEvent::kDone;
    event.message = event.ok ? std::to_string(total) + " files" : reason;
    fReport(event);
  }
}

}  // namespace zu_lsp
