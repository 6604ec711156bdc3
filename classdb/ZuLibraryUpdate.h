// ZuLibraryUpdate: a scan of header files and trees into a library file
// named by its path, for hosts that own the path (the command line, an
// editor's server).
//
// The update never writes the library file itself. It takes the library's
// lock (ZuLibraryLock) exclusively, copies the file beside it under a
// temporary name (the library's path with ".zu-tmp" appended) when it first
// has something to write, scans into the copy, and on Commit flushes the
// copy to the disk, renames it over the library and flushes the directory.
// Whatever happens before the rename (a crash, a full disk, a failed
// write), the library keeps its old contents; after it, the new ones. A
// temporary file left by an update that did not end is removed by the next
// update. Readers that opened the library before the rename go on reading
// the old file.
//
// Under the extended rules (the default) the update keeps, in extra chunks
// of the library, a table of the files it read (path, size, times, a hash
// of the content) and the roots it was given (docs/file-format.md). A file
// whose size and times match its record is taken as recorded without being
// opened; one whose content hashes as recorded stores nothing; the classes
// of a header that no longer exists under a scanned tree are removed. With
// kPlainRules the update scans as the plain rules do and writes exactly the
// plain file, as ZuLibrary's own scans would, keeping the extra chunks it
// found (see docs/file-format.md).
//
// One thread at a time. Destroying an update that was not committed
// abandons it.
#ifndef ZU_LIBRARY_UPDATE_H
#define ZU_LIBRARY_UPDATE_H

#include "ZuExport.h"

#include <SupportDefs.h>

#include <string>

class ZU_EXPORT ZuLibraryUpdate {
public:
  // Flags of Begin.
  enum : uint32 {
    kNoWait = 1,       // B_BUSY at once when another process holds the lock
    kRebuild = 2,      // start a new library; the remembered roots are kept
    kPlainRules = 4,   // the plain recogniser and the plain file
  };
  // Options of ScanPath.
  enum : uint32 {
    kNoHeaders = 1,    // the classes record no header path
  };

  enum ProblemKind {
    kNoSuchPath,           // a path given does not exist
    kCannotRead,           // a file cannot be opened or read whole
    kCannotReadDirectory,  // a directory cannot be opened or listed
    kTooLarge,             // a file too large for the library (size given)
    kPathTooLong,          // a path of PATH_MAX bytes or more
    kOutOfMemory,          // no memory to read or scan a file
    kCutOff,               // a declaration cut off by the end of a file (a warning)
    kNotAFile,             // a path given is neither a regular file nor a directory
  };
  struct Problem {
    ProblemKind kind;
    const char* path;
    status_t status;  // the system's reason, where there is one
    int64 size;       // with kTooLarge
  };

  // What an update tells its host as it goes. Every method has an empty
  // default.
  class Reporter {
  public:
    virtual ~Reporter();
    // A file or directory that the scan passes over; it goes on with the rest.
    virtual void Report(const Problem& problem);
    // Begin is about to wait for another process that holds the lock.
    virtual void Waiting(const char* libraryPath);
    // A file of directory is being looked at; filesSeen source files so far.
    virtual void Progress(const char* directory, uint32 filesSeen);
  };

  struct Counts {
    uint32 files = 0;           // source files met
    uint32 read = 0;            // files whose classes were stored
    uint32 upToDate = 0;        // files left as recorded
    uint32 incomplete = 0;      // files with a declaration cut off
    uint32 failed = 0;          // files and directories that could not be read
    uint32 classesStored = 0;   // class records written
    uint32 classesKept = 0;     // classes of the files left as recorded
    uint32 classesRemoved = 0;  // classes of deleted headers removed
    uint32 headersRemoved = 0;  // deleted headers whose classes were removed
    uint32 classesTotal = 0;    // class records the library holds (after Commit)
  };

  ZuLibraryUpdate();
  ~ZuLibraryUpdate();

  ZuLibraryUpdate(const ZuLibraryUpdate&) = delete;
  ZuLibraryUpdate& operator=(const ZuLibraryUpdate&) = delete;

  // Starts an update of the library file at path, created when missing.
  // reporter, when given, must outlive the update. Returns B_OK, B_BUSY
  // (with kNoWait), B_BAD_TYPE for a file that is not a library (never
  // overwritten), ZU_INTERRUPTED for a file whose last in-place scan did
  // not complete and B_BAD_DATA for a damaged library (both only without
  // kRebuild), or the error of reading the file or taking the lock.
  status_t Begin(const char* path, uint32 flags = 0, Reporter* reporter = nullptr);

  // Scans a file (whatever its type) or walks a directory and depth levels
  // below it, scanning its C and C++ source files, and remembers the path
  // among the library's roots. Problems with single files are reported and
  // counted; the call returns B_OK unless the library could not be written
  // (B_DEVICE_FULL, B_IO_ERROR, ...) or its copy is damaged (B_BAD_DATA),
  // after which the update can only be abandoned.
  status_t ScanPath(const char* path, uint32 depth, uint32 options = 0);

  // Scans every remembered root not yet scanned by this update, each with
  // the depth and options it was last scanned with. B_ENTRY_NOT_FOUND when
  // the library remembers none.
  status_t ScanRememberedPaths();

  // Completes the update: writes and replaces the library file when
  // anything changed, and releases the lock. Returns B_OK, or the error
  // that kept the file from being written (the old library then stays).
  status_t Commit();
  // Ends the update without changing the library file.
  void Abandon();

  // Threads that read and recognise files while one stores them in the
  // order of the walk; 0 (the default) for one per core the process may
  // run on, less one core in seven left to the storing thread and its
  // helpers, or one and a half per core on two to four cores; 1 for none.
  // The library written is the same, byte for byte, whatever the number.
  void SetThreads(unsigned threads);
  // The bytes that those threads hold, at most, for files prepared ahead
  // of the one being stored (64 MiB by default); the file stored next is
  // prepared whatever it holds. A smaller bound keeps less memory and may
  // leave the threads waiting more.
  void SetReadAhead(uint64 bytes);

  const Counts& GetCounts() const;
  // Whether Commit replaced the library file.
  bool Replaced() const;

  // The roots the library remembers, as this update leaves them.
  uint32 CountRoots() const;
  bool RootAt(uint32 index, std::string* path, uint32* depth, bool* isDirectory,
              uint32* options) const;

  // The temporary file an update of the library at libraryPath writes.
  static std::string TemporaryPath(const char* libraryPath);

private:
  struct Impl;
  Impl* fImpl;
};

#endif
