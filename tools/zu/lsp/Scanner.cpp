#include "Scanner.h"

#include "ClassIndex.h"

#include <File.h>
#include <ZuLibrary.h>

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
#include <memory>
#include <set>

namespace zu_lsp {

namespace {

// The class database reports a stored class whose header has not changed.
const status_t kUpToDate = static_cast<status_t>(0x80010000);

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
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string child = path + "/" + name;
    struct stat entry;
    if (lstat(child.c_str(), &entry) != 0)
      continue;
    if (S_ISDIR(entry.st_mode)) {
      if (depth > 0)
        Walk(child, depth - 1, active, files);
    } else if ((S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode)) && IsSourcePath(child)) {
      files->push_back(child);
    }
  }
}

bool CopyFile(const std::string& from, const std::string& to)
{
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return false;
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = out >= 0;
  char buffer[1 << 16];
  ssize_t n;
  while (ok && (n = read(in, buffer, sizeof buffer)) > 0)
    ok = write(out, buffer, static_cast<size_t>(n)) == n;
  close(in);
  if (out >= 0 && close(out) != 0)
    ok = false;
  return ok;
}

bool SameContents(const std::string& a, const std::string& b)
{
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0 || sa.st_size != sb.st_size)
    return false;
  FILE* fa = fopen(a.c_str(), "rb");
  FILE* fb = fopen(b.c_str(), "rb");
  bool same = fa != nullptr && fb != nullptr;
  char ba[1 << 16], bb[1 << 16];
  while (same) {
    size_t na = fread(ba, 1, sizeof ba, fa), nb = fread(bb, 1, sizeof bb, fb);
    same = na == nb && memcmp(ba, bb, na) == 0;
    if (na == 0)
      break;
  }
  if (fa != nullptr)
    fclose(fa);
  if (fb != nullptr)
    fclose(fb);
  return same;
}

std::string ReadText(const std::string& path)
{
  std::string text;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr)
    return text;
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (64u << 20))
    text.append(buffer, n);
  fclose(file);
  return text;
}

// Brings the aliases beside library up to date with files: the lines of
// those files are read anew, the others kept.
bool UpdateAliases(const std::string& library, const std::vector<std::string>& files)
{
  std::set<std::string> scanned(files.begin(), files.end());
  std::string kept;
  std::string old = ReadText(AliasPath(library));
  for (size_t at = 0; at < old.size();) {
    size_t end = old.find('\n', at);
    if (end == std::string::npos)
      end = old.size();
    std::string line = old.substr(at, end - at);
    size_t tab = line.find('\t');
    if (tab != std::string::npos && scanned.count(line.substr(0, tab)) == 0)
      kept += line + "\n";
    at = end + 1;
  }
  for (const std::string& file : files) {
    for (const auto& [name, target] : AliasesOf(ReadText(file)))
      kept += file + "\t" + name + "\t" + target + "\n";
  }
  std::string temp = AliasPath(library) + ".new." + std::to_string(getpid());
  FILE* out = fopen(temp.c_str(), "wb");
  if (out == nullptr)
    return false;
  bool ok = fwrite(kept.data(), 1, kept.size(), out) == kept.size();
  ok = fflush(out) == 0 && fsync(fileno(out)) == 0 && ok;
  ok = fclose(out) == 0 && ok;
  if (ok && rename(temp.c_str(), AliasPath(library).c_str()) == 0)
    return true;
  unlink(temp.c_str());
  return false;
}

}  // namespace

bool IsSourcePath(const std::string& path)
{
  static const char* const kEndings[] = {".h", ".hh", ".hpp", ".hxx", ".h++", ".c", ".cc", ".cpp", ".cxx", ".c++"};
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
    return false;
  std::string ending = path.substr(dot);
  for (const char* known : kEndings) {
    if (ending == known)
      return true;
  }
  return false;
}

std::vector<std::string> CollectSources(const std::vector<std::string>& paths, unsigned depth)
{
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    struct stat st;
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

bool ScanIntoLibrary(const std::string& library, const std::vector<std::string>& files,
                     const std::function<bool(size_t)>& progress, bool* changed, std::string* reason)
{
  *changed = false;
  std::string lockPath = library + ".lock";
  int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    *reason = "cannot lock " + lockPath + ": " + strerror(errno);
    if (lock >= 0)
      close(lock);
    return false;
  }
  std::string temp = library + ".new." + std::to_string(getpid());
  struct stat st;
  bool exists = stat(library.c_str(), &st) == 0 && st.st_size >= 8;
  bool ok = true;
  if (exists && !CopyFile(library, temp))
    unlink(temp.c_str());
  {
    std::unique_ptr<BFile> file(new BFile(temp.c_str(), B_READ_WRITE | B_CREATE_FILE));
    if (file->InitCheck() != B_OK) {
      *reason = "cannot write " + temp;
      ok = false;
    } else {
      std::unique_ptr<ZuLibrary> lib(new ZuLibrary(file.get()));
      if (lib->InitCheck() != B_OK && !lib->Empty()) {
        *reason = "cannot start a library in " + temp;
        ok = false;
      }
      if (ok) {
        lib->SetExtendedRecognizer(true);
        lib->BeginParse();
        for (size_t i = 0; i < files.size() && ok; ++i) {
          if (progress && !progress(i)) {
            *reason = "stopped";
            ok = false;
            break;
          }
          // A file that went away or cannot be read is passed over, so that
          // a failure below is known to be the library's.
          int probe = open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
          if (probe < 0)
            continue;
          close(probe);
          status_t status = lib->Parse(files[i].c_str(), false, 0, true);
          if (status != B_OK && status != kUpToDate && status != B_ERROR && status != B_NO_MEMORY) {
            // Anything else is the library's own write failing.
            *reason = "cannot write the library while scanning " + files[i];
            ok = false;
          }
        }
        if (ok && lib->EndParse() != B_OK) {
          *reason = "the library could not be completed";
          ok = false;
        }
      }
    }
    if (ok && fsync(file->FileDescriptor()) != 0) {
      *reason = "cannot write " + temp;
      ok = false;
    }
  }
  if (ok && exists && SameContents(temp, library)) {
    unlink(temp.c_str());
  } else if (ok && rename(temp.c_str(), library.c_str()) != 0) {
    *reason = "cannot replace " + library + ": " + strerror(errno);
    ok = false;
  } else if (ok) {
    *changed = true;
  }
  // The names that stand for classes ("#define wxWindowGTK wxWindow") are
  // kept beside the library, since its records have no room for them.
  if (ok && !UpdateAliases(library, files)) {
    *reason = "cannot write " + AliasPath(library);
    ok = false;
  }
  if (!ok)
    unlink(temp.c_str());
  close(lock);
  return ok;
}

Scanner::Scanner(std::function<void(const ScanEvent&)> report)
  : fReport(std::move(report)), fThread([this] { Run(); })
{
}

Scanner::~Scanner()
{
  {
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

    std::vector<std::string> files = CollectSources(job.paths, 64);
    long long last = NowMs();
    auto progress = [&](size_t done) {
      {
        std::lock_guard<std::mutex> hold(fLock);
        if (fStop)
          return false;
      }
      long long now = NowMs();
      if (now - last >= 200 && !files.empty()) {
        last = now;
        ScanEvent step = event;
        step.kind = ScanEvent::kProgress;
        step.percent = static_cast<unsigned>(done * 100 / files.size());
        step.message = std::to_string(done) + "/" + std::to_string(files.size()) + " files";
        fReport(step);
      }
      return true;
    };
    std::string reason;
    event.ok = ScanIntoLibrary(job.library, files, progress, &event.changed, &reason);
    event.kind = ScanEvent::kDone;
    event.message = event.ok ? std::to_string(files.size()) + " files" : reason;
    fReport(event);
  }
}

}  // namespace zu_lsp
