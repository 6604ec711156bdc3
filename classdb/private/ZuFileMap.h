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
// A file that another stream of this process rewrites in place (a scan
// through ZuParser) could be cut short under the mapping, and a read of a
// page behind its new end would kill the process. Every mapping is listed
// by its device and inode, and a parser that begins to write into a mapped
// file first calls DetachFile: each mapping of that file is replaced, at the
// same address, by a private copy of its bytes, so that the readers go on
// reading the file as it was when they opened it. Programs that replace a
// library by renaming a new file over it never need this: the old file
// stays whole for as long as it is mapped.
//
// Thread-safe: the list of mappings is guarded by a lock.
#ifndef ZU_FILE_MAP_H
#define ZU_FILE_MAP_H

#include <DataIO.h>
#include <SupportDefs.h>

#include <sys/types.h>

class ZuFileMap {
public:
  // Maps the file behind stream, or returns null when it is not a stream
  // that may be mapped or the mapping fails; the caller then reads the
  // stream. The stream must outlive the map. The caller deletes the map.
  static ZuFileMap* Map(BPositionIO* stream);
  ~ZuFileMap();

  ZuFileMap(const ZuFileMap&) = delete;
  ZuFileMap& operator=(const ZuFileMap&) = delete;

  const uint8* Data() const { return fData; }
  uint64 Size() const { return fSize; }

  // Gives every mapping of the file behind stream (when it is a BFile) a
  // private copy of its bytes in place of the file, before the file is
  // written in place. Mappings whose copy cannot be made keep the file.
  static void DetachFile(BPositionIO* stream);

private:
  ZuFileMap(const uint8* data, uint64 size, dev_t device, ino_t inode);
  bool Detach();

  const uint8* fData;
  uint64 fSize;
  dev_t fDevice;
  ino_t fInode;
  bool fDetached = false;
  ZuFileMap* fNext = nullptr;  // the list of live mappings
  ZuFileMap* fPrevious = nullptr;
};

#endif
