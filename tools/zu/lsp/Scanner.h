// Background scans of the language server: header trees into library files
// of the cache folder, one job at a time on a thread of their own, each
// written beside the library and renamed over it when complete, under a
// lock that other scanners of the same library respect.
#ifndef ZU_LSP_SCANNER_H
#define ZU_LSP_SCANNER_H

#include <condition_variable>
#include <deque>
#include <SupportDefs.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zu_lsp {

struct ScanJob {
  int id = 0;
  std::string library;             // the library file to bring up to date
  std::vector<std::string> paths;  // files, or directories walked
  std::string title;
};

struct ScanEvent {
  enum Kind { kBegin, kProgress, kDone } kind = kBegin;
  int job = 0;
  std::string title;
  std::string message;
  unsigned percent = 0;
  bool ok = true;
  bool changed = false;  // the library was replaced
  std::string library;
};

// The text of a file, up to kMaxText bytes; false when it cannot be read.
const size_t kMaxText = 64 * 1024 * 1024;
bool ReadText(const std::string& path, std::string* text);

// Whether a path names a C or C++ source or header by its ending.
bool IsSourcePath(const std::string& path);

// The source files of the paths: a file as it is, a directory walked
// (hidden directories passed over, links not followed) down to depth levels.
std::vector<std::string> CollectSources(const std::vector<std::string>& paths, unsigned depth);

// Brings library up to date with paths (files, or directory trees) through
// the class database's locked update: headers unchanged since the library
// recorded them are passed over, and the library is replaced whole, or not
// at all when nothing changed (*changed false). progress is told the count
// of files seen; between paths it may stop the update by answering false.
// False and a reason on failure; the library is then left as it was.
bool ScanIntoLibrary(const std::string& library, const std::vector<std::string>& paths,
                     const std::function<bool(uint32)>& progress, bool* changed, std::string* reason);

class Scanner {
public:
  explicit Scanner(std::function<void(const ScanEvent&)> report);
  // Stops the job in progress at its next file and joins the thread.
  ~Scanner();

  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  void Add(ScanJob job);

private:
  void Run();

  std::function<void(const ScanEvent&)> fReport;
  std::mutex fLock;
  std::condition_variable fWake;
  std::deque<ScanJob> fJobs;
  bool fStop = false;
  std::thread fThread;
};

}  // namespace zu_lsp

#endif
