// zu scan: header files and directory trees into a library file.
//
// The scan goes through ZuLibraryUpdate: the library file is replaced
// whole when the scan is done, under the library's lock, never written in
// place.
#include "Escape.h"
#include "ZuTool.h"

#include <ZuFile.h>
#include <ZuLibraryUpdate.h>

#include <limits.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const char kScanHelp[] =
    "usage: zu scan LIBRARY [PATH...] [--depth N] [--no-headers] [--strict] [--rebuild] [--no-wait]\n"
    "               [--threads N]\n"
    "\n"
    "Scans each PATH into the library file LIBRARY, creating the file when it\n"
    "does not exist. A PATH that is a file is scanned whatever its type; a\n"
    "directory is walked, and its C and C++ source files are scanned. The\n"
    "library remembers the paths it was scanned from: without PATH, every\n"
    "remembered path is scanned again, with the depth and options it was\n"
    "last scanned with. Classes of headers deleted from a scanned directory\n"
    "are removed.\n"
    "\n"
    "  --depth N      descend at most N directory levels below each PATH (default 64)\n"
    "  --no-headers   do not record the header of each class\n"
    "  --strict       only the plain recogniser: classes whose head stands at the\n"
    "                 top level as 'class NAME'; by default structures, classes in\n"
    "                 namespace and linkage blocks, template classes and class\n"
    "                 heads with export macros are recorded too\n"
    "  --rebuild      discard the classes LIBRARY holds (also a damaged library) and\n"
    "                 scan every remembered path and every PATH anew\n"
    "  --no-wait      fail at once when another scan of LIBRARY is running\n"
    "  --threads N    read and recognise files on N threads (default: one per core,\n"
    "                 less one core in seven, and one and a half per core on two\n"
    "                 to four cores; the library written is the same whatever N)\n";

// Turns the callbacks of ZuLibraryUpdate into messages for the user. The progress line is
// temporary: it is redrawn in place and has to be wiped before a lasting line is printed.
// fProgressShown remembers whether one is on the screen.
class ScanReporter : public ZuLibraryUpdate::Reporter {
public:
  // When stderr goes to a file or a pipe, the waiting and progress lines are left out; problems
  // are still reported.
  ScanReporter() : fTerminal(isatty(STDERR_FILENO) != 0) {}

  void Report(const ZuLibraryUpdate::Problem& problem) override
  {
    // Without this the message would start behind the progress text on the same row.
    EndProgress();
    const char* path = problem.path;
    switch (problem.kind) {
      case ZuLibraryUpdate::kNoSuchPath:
        Error("%s: no such file or directory", path);
        break;
      case ZuLibraryUpdate::kCannotRead:
        Error("%s: cannot read: %s", path, StatusText(problem.status));
        break;
      case ZuLibraryUpdate::kCannotReadDirectory:
        Error("%s: cannot read the directory: %s", path, StatusText(problem.status));
        break;
      case ZuLibraryUpdate::kTooLarge:
        Error("%s: too large to scan (%lld bytes)", path, static_cast<long long>(problem.size));
        break;
      case ZuLibraryUpdate::kPathTooLong:
        // PATH_MAX counts the terminating null byte, so the longest path has one byte less.
        Error("%s: path too long (%zu bytes; at most %d)", path, strlen(path), PATH_MAX - 1);
        break;
      case ZuLibraryUpdate::kOutOfMemory:
        Error("%s: out of memory while scanning", path);
        break;
      case ZuLibraryUpdate::kNotAFile:
        Error("%s: not a regular file or a directory", path);
        break;
      // A warning and not an error, so it does not go through Error(), and the path has to be
      // escaped here.
      case ZuLibraryUpdate::kCutOff:
        fprintf(stderr, "zu: warning: %s: a declaration is cut off; the rest of the file was passed over\n",
                zu_escape::ForText(path).c_str());
        break;
    }
  }

  void Waiting(const char* libraryPath) override
  {
    if (fTerminal)
      fprintf(stderr, "zu: %s: waiting for another scan of the library to finish...\n",
              zu_escape::ForText(libraryPath).c_str());
  }

  // Redraws the line at most about ten times a second. The first call draws at once, and so does
  // the first one after EndProgress(), because fProgressShown is false then.
  void Progress(const char* directory, uint32 filesSeen) override
  {
    if (!fTerminal)
      return;
    // Stored before the time check, so a call that draws nothing still leaves its directory for
    // the next one. Null keeps the former directory.
    if (directory != nullptr)
      fDirectory = directory;
    struct timespec now;
    // The monotonic clock does not jump when the time of day is set, which could otherwise hold
    // the line back.
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and still adds up: from 5.950 s to 6.020 s it is 1000 -
    // 930 = 70 ms, so this call would not draw.
    long long elapsed = (now.tv_sec - fLastProgress.tv_sec) * 1000LL +
                        (now.tv_nsec - fLastProgress.tv_nsec) / 1000000LL;
    if (fProgressShown && elapsed < 100)
      return;
    fLastProgress = now;
    char line[80];
    int prefix = snprintf(line, sizeof(line), "\rscanning: %u files, ", filesSeen);
    // With 1234 files the prefix has 23 bytes, which leaves 80 - 23 - 1 = 56 for the directory.
    // The row stays below 80 columns; if it wrapped, "\r" would return to the wrong row. Even a
    // count of ten digits leaves 50, so the subtraction cannot wrap around.
    size_t room = sizeof(line) - static_cast<size_t>(prefix) - 1;
    std::string shown = zu_escape::ForText(fDirectory);
    // Cut at the front, so the end of the path, where the scan is at work, stays visible.
    if (shown.size() > room)
      shown.erase(0, shown.size() - room);
    // The code after the text clears what a longer line left behind. No line feed is sent, so that
    // the next call can draw over this row.
    fprintf(stderr, "%s%s\033[K", line, shown.c_str());
    fProgressShown = true;
  }

  // Does nothing when no progress line is on the screen, so it can be called again without harm.
  void EndProgress()
  {
    if (fProgressShown) {
      fputs("\r\033[K", stderr);
      fProgressShown = false;
    }
  }

private:
  bool fTerminal;
  bool fProgressShown = false;
  struct timespec fLastProgress = {0, 0};
  std::string fDirectory;
};

// One error line for a status that ended the scan before or while it wrote.
void LibraryError(const char* path, status_t status)
{
  switch (status) {
    case B_BUSY:
      Error("%s: library is busy (another scan of it is running)", path);
      break;
    case ZU_INTERRUPTED:
      Error("%s: a scan of this library was interrupted (scan again with 'zu scan --rebuild')", path);
      break;
    case B_BAD_DATA:
      Error("%s: damaged library file (scan again with 'zu scan --rebuild')", path);
      break;
    case B_BAD_TYPE:
      Error("%s: not a library file; refusing to overwrite it", path);
      break;
    default:
      Error("%s: cannot write the library: %s", path, StatusText(status));
      break;
  }
}

}  // namespace

int CommandScan(Arguments& args)
{
  args.Flag("--help");
  args.Option("--depth");
  args.Flag("--no-headers");
  args.Flag("--strict");
  args.Flag("--rebuild");
  args.Flag("--no-wait");
  args.Option("--threads");
  if (!args.Parse("scan"))
    return kExitUsage;
  if (args.Has("--help")) {
    fputs(kScanHelp, stdout);
    return kExitOk;
  }
  const std::vector<std::string>& positional = args.Positional();
  if (positional.empty()) {
    Error("scan: needs a library file (see 'zu scan --help')");
    return kExitUsage;
  }
  unsigned long long depth = 64;
  if (args.Has("--depth") && !ParseCount(args.Value("--depth"), 1000000, &depth)) {
    Error("scan: --depth takes a whole number, not '%s'", args.Value("--depth"));
    return kExitUsage;
  }
  unsigned long long threads = 0;
  if (args.Has("--threads") && !ParseCount(args.Value("--threads"), 1024, &threads)) {
    Error("scan: --threads takes a whole number, not '%s'", args.Value("--threads"));
    return kExitUsage;
  }
  const char* libraryPath = positional[0].c_str();
  if (!CheckScanTarget(libraryPath))
    return kExitError;

  uint32 flags = 0;
  if (args.Has("--no-wait"))
    flags |= ZuLibraryUpdate::kNoWait;
  if (args.Has("--rebuild"))
    flags |= ZuLibraryUpdate::kRebuild;
  if (args.Has("--strict"))
    flags |= ZuLibraryUpdate::kPlainRules;
  const uint32 options = args.Has("--no-headers") ? uint32(ZuLibraryUpdate::kNoHeaders) : 0u;

  // The readers' heaps grow as they read: 2 MiB at a time rather than the
  // allocator's default of 128 KiB, since each step changes the process's
  // mappings, which holds up every other thread that touches new memory
  // meanwhile.
#ifdef M_TOP_PAD
  mallopt(M_TOP_PAD, 2 << 20);
#endif
  // Blocks freed stay with the allocator for the next ones rather than go
  // back to the system: a large block (a read buffer, a list that grew) is
  // taken from the heap, not mapped for itself and unmapped when freed, and
  // a heap is not cut back when its top is freed. Each page given back and
  // taken again costs a fault, and each unmapping stops every thread of the
  // scan to flush its mappings. The scan ends with the process, which then
  // gives everything back at once.
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
#ifdef M_TRIM_THRESHOLD
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  ScanReporter reporter;
  ZuLibraryUpdate update;
  update.SetThreads(static_cast<unsigned>(threads));
  status_t status = update.Begin(libraryPath, flags, &reporter);
  if (status != B_OK) {
    LibraryError(libraryPath, status);
    return kExitError;
  }

  for (size_t i = 1; i < positional.size() && status == B_OK; ++i)
    status = update.ScanPath(positional[i].c_str(), static_cast<uint32>(depth), options);
  if (status == B_OK && (positional.size() == 1 || args.Has("--rebuild"))) {
    status = update.ScanRememberedPaths();
    if (status == B_ENTRY_NOT_FOUND) {
      status = B_OK;
      if (positional.size() == 1) {
        reporter.EndProgress();
        Error("%s: the library remembers no paths; name the paths to scan", libraryPath);
        return kExitUsage;
      }
    }
  }
  reporter.EndProgress();
  if (status != B_OK) {
    LibraryError(libraryPath, status);
    return kExitError;
  }
  status = update.Commit();
  if (status != B_OK) {
    LibraryError(libraryPath, status);
    return kExitError;
  }

  const ZuLibraryUpdate::Counts& counts = update.GetCounts();
  // Nothing stored, removed or failed: every class was found unchanged
  // (files without classes add nothing).
  if (counts.files > 0 && counts.classesStored == 0 && counts.classesRemoved == 0 &&
      counts.failed == 0 && counts.incomplete == 0) {
    printf("%s: up to date: no class changed in %u files (%u classes)\n",
           zu_escape::ForText(libraryPath).c_str(), counts.files,
           counts.classesTotal);
  } else {
    printf("%s: %u files seen, %u read, %u up to date, %u errors\n",
           zu_escape::ForText(libraryPath).c_str(), counts.files,
           counts.read, counts.upToDate, counts.failed);
    if (counts.classesRemoved > 0 || counts.headersRemoved > 0)
      printf("classes: %u stored, %u up to date, %u removed with %u deleted headers, %u in the library\n",
             counts.classesStored, counts.classesKept, counts.classesRemoved, counts.headersRemoved,
             counts.classesTotal);
    else
      printf("classes: %u stored, %u up to date, %u in the library\n", counts.classesStored,
             counts.classesKept, counts.classesTotal);
  }
  return counts.failed == 0 ? kExitOk : kExitError;
}
