// ZuLibraryLock: the lock that keeps scans of one library file apart and
// keeps queries from reading while a scan replaces the file.
//
// The lock is an advisory lock (flock) on a file beside the library, named
// after it with ".lock" appended, created when missing and never removed.
// It is not taken on the library itself because a scan replaces the
// library's file with a new one: a lock on the old file would not exclude
// a process that opens the new one. A scan holds the lock exclusively for
// its whole run; a query holds it shared while it reads.
//
// Locks are released when the object is destroyed or Unlock is called, and
// by the system when the process ends, however it ends. A lock object is
// used by one thread at a time.
#ifndef ZU_LIBRARY_LOCK_H
#define ZU_LIBRARY_LOCK_H

#include "ZuExport.h"

#include <SupportDefs.h>

#include <string>

class ZU_EXPORT ZuLibraryLock {
public:
  enum Mode { kShared, kExclusive };

  ZuLibraryLock();
  ~ZuLibraryLock();

  ZuLibraryLock(const ZuLibraryLock&) = delete;
  ZuLibraryLock& operator=(const ZuLibraryLock&) = delete;

  // Locks the library file at libraryPath in mode. With wait the call
  // blocks until the lock is granted; without, it returns B_BUSY at once
  // when another process holds a lock that conflicts. Returns B_OK, B_BUSY,
  // or the error of creating or opening the lock file. A shared lock whose
  // file cannot be created (a directory the caller may not write) is
  // granted without a file: no scan can write the library there either.
  // A lock already held is released first.
  status_t Lock(const char* libraryPath, Mode mode, bool wait);
  void Unlock();

  // Whether a lock file is held (false for a shared lock granted without
  // a file).
  bool IsHeld() const { return fFd >= 0; }

  // The path of the lock file of the library at libraryPath: beside the
  // file that a link at libraryPath leads to, so that every path to one
  // library takes one lock.
  static std::string LockPath(const char* libraryPath);

  // libraryPath with the links to the file resolved, when it leads to one;
  // otherwise libraryPath as given.
  static std::string ResolvedPath(const char* libraryPath);

private:
  int fFd = -1;
};

#endif
