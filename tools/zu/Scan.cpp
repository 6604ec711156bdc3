// zu scan: header files and directory trees into a library file.
#include "ZuTool.h"

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <ZuClass.h>
#include <ZuLibrary.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kScanHelp[] =
    "usage: zu scan LIBRARY PATH... [--depth N] [--no-headers] [--strict] [--rebuild]\n"
    "\n"
    "Scans each PATH into the library file LIBRARY, creating the file when it\n"
    "does not exist. A PATH that is a file is scanned whatever its type; a\n"
    "directory is walked, and its C and C++ source files are scanned.\n"
    "\n"
    "  --depth N      descend at most N directory levels below each PATH (default 64)\n"
    "  --no-headers   do not record the header of each class; every class is\n"
    "                 scanned again instead of being kept when its header is unchanged\n"
    "  --strict       only the plain recogniser: classes whose head stands at the\n"
    "                 top level as 'class NAME'; by default structures, classes in\n"
    "                 namespace and linkage blocks, template classes and class\n"
    "                 heads with export macros are recorded too\n"
    "  --rebuild      discard what LIBRARY holds (also a damaged library) and scan anew\n";

const char kSourceType[] = "text/x-source-code";
// The class database reports a stored class whose header has not changed.
const status_t kUpToDate = static_cast<status_t>(0x80010000);

struct ScanCounts {
  unsigned files = 0;        // source files met
  unsigned read = 0;         // files whose classes were stored
  unsigned upToDate = 0;     // files left as recorded
  unsigned incomplete = 0;   // files with a declaration cut off
  unsigned failed = 0;       // files that could not be read
};

class Scanner {
public:
  Scanner(ZuLibrary* library, bool recordHeader, const std::string& libraryPath)
    : fLibrary(library),
      fRecordHeader(recordHeader),
      fLibraryPath(libraryPath),
      fProgress(isatty(STDERR_FILENO) != 0)
  {
    struct stat st;
    if (stat(libraryPath.c_str(), &st) == 0)
      fLibraryId = {st.st_dev, st.st_ino};
  }

  // False when the library itself could not be written: the scan stops.
  bool ScanPath(const char* path, unsigned depth);
  void EndProgress();

  const ScanCounts& Counts() const { return fCounts; }
  const std::set<std::string>& ReadFiles() const { return fReadFiles; }
  const std::set<std::string>& UpToDateFiles() const { return fUpToDateFiles; }
  bool WriteFailed() const { return fWriteFailed; }

private:
  bool ScanFile(const std::string& path);
  bool Walk(const std::string& path, unsigned depth);
  void ShowProgress(const std::string& directory);

  ZuLibrary* fLibrary;
  bool fRecordHeader;
  std::string fLibraryPath;
  std::pair<dev_t, ino_t> fLibraryId{0, 0};
  bool fProgress;
  bool fProgressShown = false;
  struct timespec fLastProgress = {0, 0};
  ScanCounts fCounts;
  std::set<std::string> fReadFiles;
  std::set<std::string> fUpToDateFiles;
  // Directories on the current walk path, by device and inode.
  std::set<std::pair<dev_t, ino_t>> fActive;
  bool fWriteFailed = false;
};

bool Scanner::ScanPath(const char* path, unsigned depth)
{
  BEntry entry(path, true);
  if (entry.InitCheck() != B_OK || !entry.Exists()) {
    Error("%s: no such file or directory", path);
    fCounts.failed++;
    return true;
  }
  BPath full;
  if (entry.GetPath(&full) != B_OK) {
    Error("%s: cannot resolve the path", path);
    fCounts.failed++;
    return true;
  }
  if (entry.IsDirectory())
    return Walk(full.Path(), depth);
  return ScanFile(full.Path());
}

bool Scanner::ScanFile(const std::string& path)
{
  fCounts.files++;
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && std::make_pair(st.st_dev, st.st_ino) == fLibraryId)
    return true;  // never scan the library into itself

  // The file is opened here first, so that a failure below is known to be
  // the library's, not the header's.
  BFile probe(path.c_str(), B_READ_ONLY);
  if (probe.InitCheck() != B_OK) {
    Error("%s: cannot read: %s", path.c_str(), StatusText(probe.InitCheck()));
    fCounts.failed++;
    return true;
  }
  off_t size = 0;
  if (probe.GetSize(&size) == B_OK && size >= (static_cast<off_t>(1) << 32)) {
    EndProgress();
    Error("%s: too large to scan (%lld bytes)", path.c_str(), static_cast<long long>(size));
    fCounts.failed++;
    return true;
  }
  probe.Unset();

  status_t status = fLibrary->Parse(path.c_str(), false, 0, fRecordHeader);
  if (status == B_OK) {
    fCounts.read++;
    fReadFiles.insert(path);
  } else if (status == kUpToDate) {
    fCounts.upToDate++;
    fUpToDateFiles.insert(path);
  } else if (status == B_ERROR) {
    // A declaration cut off by the end of the file: what came before it is
    // stored.
    EndProgress();
    fprintf(stderr, "zu: warning: %s: a declaration is cut off; the rest of the file was passed over\n",
            path.c_str());
    fCounts.incomplete++;
    fCounts.read++;
    fReadFiles.insert(path);
  } else if (status == B_NO_MEMORY) {
    EndProgress();
    Error("%s: out of memory while scanning", path.c_str());
    fCounts.failed++;
  } else {
    EndProgress();
    Error("%s: cannot write the library while scanning %s: %s", fLibraryPath.c_str(), path.c_str(),
          StatusText(status));
    fWriteFailed = true;
    return false;
  }
  return true;
}

bool Scanner::Walk(const std::string& path, unsigned depth)
{
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    Error("%s: cannot read the directory", path.c_str());
    fCounts.failed++;
    return true;
  }
  std::pair<dev_t, ino_t> id(st.st_dev, st.st_ino);
  if (fActive.count(id) != 0)
    return true;  // a link back into a directory being walked

  BDirectory directory(path.c_str());
  if (directory.InitCheck() != B_OK) {
    Error("%s: cannot read the directory: %s", path.c_str(), StatusText(directory.InitCheck()));
    fCounts.failed++;
    return true;
  }
  fActive.insert(id);
  ShowProgress(path);

  // Entries in the order the directory gives them, links followed, as the
  // library's own walk does.
  BEntry entry;
  status_t status;
  bool keepGoing = true;
  while (keepGoing && (status = directory.GetNextEntry(&entry, true)) == B_OK) {
    BPath entryPath;
    if (entry.GetPath(&entryPath) != B_OK)
      continue;
    if (entry.IsDirectory()) {
      if (depth > 0)
        keepGoing = Walk(entryPath.Path(), depth - 1);
      continue;
    }
    BNode node(&entry);
    if (node.InitCheck() != B_OK)
      continue;
    BNodeInfo info(&node);
    char type[B_MIME_TYPE_LENGTH];
    if (info.GetType(type) != B_OK || strcmp(type, kSourceType) != 0)
      continue;
    keepGoing = ScanFile(entryPath.Path());
    ShowProgress(path);
  }
  fActive.erase(id);
  if (keepGoing && status != B_ENTRY_NOT_FOUND) {
    Error("%s: reading the directory failed: %s", path.c_str(), StatusText(status));
    fCounts.failed++;
  }
  return keepGoing;
}

void Scanner::ShowProgress(const std::string& directory)
{
  if (!fProgress)
    return;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long elapsed = (now.tv_sec - fLastProgress.tv_sec) * 1000LL +
                      (now.tv_nsec - fLastProgress.tv_nsec) / 1000000LL;
  if (fProgressShown && elapsed < 100)
    return;
  fLastProgress = now;
  char line[80];
  int prefix = snprintf(line, sizeof(line), "\rscanning: %u files, ", fCounts.files);
  size_t room = sizeof(line) - static_cast<size_t>(prefix) - 1;
  const char* shown = directory.c_str();
  if (directory.size() > room)
    shown += directory.size() - room;
  fprintf(stderr, "%s%s\033[K", line, shown);
  fProgressShown = true;
}

void Scanner::EndProgress()
{
  if (fProgressShown) {
    fputs("\r\033[K", stderr);
    fProgressShown = false;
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
  if (!args.Parse("scan"))
    return kExitUsage;
  if (args.Has("--help")) {
    fputs(kScanHelp, stdout);
    return kExitOk;
  }
  const std::vector<std::string>& positional = args.Positional();
  if (positional.size() < 2) {
    Error("scan: needs a library file and at least one path (see 'zu scan --help')");
    return kExitUsage;
  }
  unsigned long long depth = 64;
  if (args.Has("--depth") && !ParseCount(args.Value("--depth"), 1000000, &depth)) {
    Error("scan: --depth takes a whole number, not '%s'", args.Value("--depth"));
    return kExitUsage;
  }
  bool recordHeader = !args.Has("--no-headers");

  OpenLibrary library;
  if (!library.OpenForScan(positional[0].c_str(), args.Has("--rebuild")))
    return kExitError;

  library.Library()->SetExtendedRecognizer(!args.Has("--strict"));
  Scanner scanner(library.Library(), recordHeader, library.Path());
  for (size_t i = 1; i < positional.size(); ++i) {
    if (!scanner.ScanPath(positional[i].c_str(), static_cast<unsigned>(depth)))
      break;
  }
  scanner.EndProgress();

  // Finishing the scan writes the library's names and table.
  if (library.Library()->EndParse() != B_OK) {
    Error("%s: the library could not be completed", library.Path().c_str());
    return kExitError;
  }
  if (scanner.WriteFailed())
    return kExitError;

  unsigned total = 0, stored = 0, kept = 0;
  ZuLibrary* lib = library.Library();
  for (std::unique_ptr<ZuClass> cls(lib->GetFirstClass()); cls; cls.reset(lib->GetNextClass())) {
    total++;
    const char* header = cls->GetHeaderFile();
    if (header == nullptr) {
      if (!recordHeader)
        stored++;
    } else if (scanner.ReadFiles().count(header) != 0) {
      stored++;
    } else if (scanner.UpToDateFiles().count(header) != 0) {
      kept++;
    }
  }

  const ScanCounts& counts = scanner.Counts();
  // Nothing stored and nothing failed: every class was found unchanged
  // (files without classes are read each time, but add nothing).
  if (counts.files > 0 && stored == 0 && counts.failed == 0 && counts.incomplete == 0) {
    printf("%s: up to date: no class changed in %u files (%u classes)\n", library.Path().c_str(),
           counts.files, total);
  } else {
    printf("%s: %u files seen, %u read, %u up to date, %u errors\n", library.Path().c_str(),
           counts.files, counts.read, counts.upToDate, counts.failed);
    printf("classes: %u stored, %u up to date, %u in the library\n", stored, kept, total);
  }
  return counts.failed == 0 ? kExitOk : kExitError;
}
