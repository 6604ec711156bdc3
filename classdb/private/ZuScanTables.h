// The extra chunks that a scan by path keeps about itself: the per-file
// scan table (ZuXF) and the remembered roots (ZuXR). docs/file-format.md
// has their byte tables.
#ifndef ZU_SCAN_TABLES_H
#define ZU_SCAN_TABLES_H

#include <SupportDefs.h>

#include <stdint.h>
#include <time.h>

#include <string>
#include <vector>

namespace zu_scan_tables {

// Flags of a file record.
enum : uint8 {
  kFileNoHeader = 1,  // scanned without recording its path in the classes
};

// One file a scan read.
struct FileRecord {
  std::string path;
  uint64 size = 0;
  int64 modified = 0;  // modification time, nanoseconds since the epoch
  int64 changed = 0;   // status change time, nanoseconds since the epoch
  uint64 hash = 0;     // ContentHash of the whole text
  uint32 classes = 0;  // class records its last reading stored
  uint8 flags = 0;
};

struct FileTable {
  uint32 classCount = 0;            // class records of the library when written
  std::vector<FileRecord> files;    // sorted by the bytes of their paths
};

// Kinds and options of a root.
enum : uint8 {
  kRootFile = 0,
  kRootDirectory = 1,
};
enum : uint8 {
  kRootNoHeaders = 1,
};

struct Root {
  std::string path;
  uint32 depth = 0;
  uint8 kind = kRootFile;
  uint8 options = 0;
};

// A file time in the signed 32-bit seconds a class record holds, held at
// the ends of that range rather than wrapped.
inline int32 StoredTime(time_t time)
{
  if (time > INT32_MAX)
    return INT32_MAX;
  if (time < INT32_MIN)
    return INT32_MIN;
  return static_cast<int32>(time);
}

// A 64-bit hash of a text: equal texts hash equal; it tells changed texts
// apart with the odds of a 64-bit hash (it is no defence against a text
// made to collide).
uint64 ContentHash(const void* data, size_t size);

// Encoders append the chunk data; decoders return false on data that does
// not hold a whole, well-formed table (the caller then does without it).
void EncodeFileTable(const FileTable& table, std::string* out);
bool DecodeFileTable(const std::string& data, FileTable* table);
void EncodeRoots(const std::vector<Root>& roots, std::string* out);
bool DecodeRoots(const std::string& data, std::vector<Root>* roots);

}  // namespace zu_scan_tables

#endif
