// ZuFileMap: a read-only mapping of a library file, for readers that take
// their answers from memory instead of from many small stream reads.
//
// Only a file that nobody in this process can be writing through the stream
// is mapped: the stream must be a BFile opened read-only on a regular file
// of at least one chunk header and at most 4 GiB - 1 bytes. The mapping is
// private and read-only, so nothing written through it ever reaches the
// file. Its size is taken again after mapping; a file that changed size in
// between is not mapped.
//
// A map is made for a stream first (Watch) and maps the file when its
// reader first needs it (Map): a reader that makes only a few small reads
// never pays for the mapping and for tearing it down.
//
// A file that another stream of this process rewrites in place (a scan
// through ZuParser) could be cut short under the mapping, and a read of a
// page behind its new end would kill the process. Every map is listed, and
// a parser that begins to write into a file first calls DetachFile: each
// map of that file is replaced, at the same address, by a private copy of
// its bytes (a map not made yet is made first, from the file as it still
// is), so that the readers go on reading the file as it was when they
// opened it. Programs that replace a library by renaming a new file over it
// never need this: the old file stays whole for as long as it is mapped.
//
// Thread-safe: the list of maps is guarded by a lock, and a map made by
// DetachFile is published to its reader through Data.
#ifndef ZU_FILE_MAP_H
#define ZU_FILE_MAP_H

#include <DataIO.h>
#include <SupportDefs.h>

#include <sys/types.h>

#include <atomic>

class ZuFileMap {
public:
  // A map for the file behind stream, not mapped yet, or null when the
  // stream is not one that may be mapped. The stream must outlive the map.
  // The caller deletes the map.
  static ZuFileMap* Watch(BPositionIO* stream);
  ~ZuFileMap();

  ZuFileMap(const ZuFileMap&) = delete;
  ZuFileMap& operator=(const ZuFileMap&) = delete;

  // Maps the file unless it is mapped already. False when it cannot be
  // mapped (then Data stays null and the reader reads the stream).
  bool Map();

  // The mapped bytes, or null while the file is not mapped.
  const uint8* Data() const { return fData.load(std::memory_order_acquire); }
  // The mapped length; valid once Data is not null.
  uint64 Size() const { return fSize; }

  // Gives every map of the file behind stream (when it is a BFile) a
  // private copy of its bytes in place of the file, before the file is
  // written in place. Maps whose copy cannot be made keep the file.
  static void DetachFile(BPositionIO* stream);

private:
  explicit ZuFileMap(int fd);
  // Both with the list's lock held.
  bool MapLocked();
  bool Detach();

  int fFd;  // the stream's descriptor, not owned
  std::atomic<const uint8*> fData{nullptr};
  uint64 fSize = 0;
  dev_t fDevice = 0;
  ino_t fInode = 0;
  bool fFailed = false;  // a mapping was tried and could not be made
  bool fDetached = false;
  ZuFileMap* fNext = nullptr;  // the list of live maps
  ZuFileMap* fPrevious = nullptr;
};

#endif
