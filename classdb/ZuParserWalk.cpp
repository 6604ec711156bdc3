// The walk over a source tree and the file driver.
#include "ZuParser.h"
#include "ZuScanTables.h"

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <NodeInfo.h>
#include <Path.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <vector>

namespace {

// The file type the walk scans.
constexpr char kSourceType[] = "text/x-source-code";

// A file's whole text in one heap block of its size (no NUL after it).
class FileText {
public:
  FileText() = default;
  ~FileText() { free(fData); }
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;

  // Reads the file open in file, of the given size, whole. Returns B_OK,
  // B_NO_MEMORY when no block of its size can be had, or -1 when it cannot
  // be read whole: a size the library's 32-bit lengths cannot hold, a
  // failed read, or a read that ends early.
  status_t Read(BFile& file, off_t size)
  {
    if (size < 0 || static_cast<uint64>(size) > UINT32_MAX || static_cast<uint64>(size) > SIZE_MAX)
      return B_ERROR;
    fSize = static_cast<uint32>(size);
    if (fSize == 0)
      return B_OK;
    fData = static_cast<char*>(malloc(fSize));
    if (fData == nullptr)
      return B_NO_MEMORY;
    ssize_t got = file.ReadAt(0, fData, fSize);
    if (got < 0 || static_cast<uint64>(got) != fSize)
      return B_ERROR;
    return B_OK;
  }

  // An empty file scans as an empty text.
  const char* Data() const { return fData != nullptr ? fData : ""; }
  uint32 Size() const { return fSize; }

private:
  char* fData = nullptr;
  uint32 fSize = 0;
};

// Reads the text of the file open in file, with the header path and time
// to record (null and 0 unless recordHeader). Fails as FileText::Read does.
status_t ReadSource(BFile& file, const char* path, bool recordHeader, FileText* text,
                    const char** headerPath, int32* time)
{
  struct stat st;
  if (file.GetStat(&st) != B_OK)
    return B_ERROR;
  status_t status = text->Read(file, st.st_size);
  if (status != B_OK)
    return status;
  *headerPath = recordHeader ? path : nullptr;
  *time = recordHeader ? zu_scan_tables::StoredTime(st.st_mtime) : 0;
  return B_OK;
}

// Whether a text scan that ended with result inside a walk ends only the
// scan of that file: a cut-off declaration (-1) or an up-to-date class.
// Any other failure comes from the library file or from memory and ends
// the walk, so that it is not lost.
bool EndsOnlyTheFile(status_t result)
{
  return result == B_OK || result == B_ERROR || result == ZU_UP_TO_DATE;
}

// Scans the file at entry, met by a walk, when its type is source code;
// sets *isDirectory instead when entry is a directory. Returns B_OK unless
// the scan failed in a way that ends the walk.
status_t ScanEntry(ZuParser& parser, const BEntry& entry, const char* path, bool recordHeader,
                   bool* isDirectory)
{
  // Most entries are files: opening one tells a directory apart too.
  *isDirectory = false;
  BFile file(&entry, B_READ_ONLY);
  status_t opened = file.InitCheck();
  if (opened == B_IS_A_DIRECTORY || (opened != B_OK && entry.IsDirectory())) {
    *isDirectory = true;
    return B_OK;
  }

  // Files that cannot be opened or typed, of another type, or that cannot
  // be read whole are passed over.
  if (opened != B_OK)
    return B_OK;
  BNodeInfo info(&file);
  char type[B_MIME_TYPE_LENGTH];
  if (info.GetType(type) != B_OK || strcmp(type, kSourceType) != 0)
    return B_OK;
  FileText text;
  const char* headerPath;
  int32 time;
  if (ReadSource(file, path, recordHeader, &text, &headerPath, &time) != B_OK)
    return B_OK;
  file.Unset();
  status_t result = parser.Parse(text.Data(), text.Size(), headerPath, time);
  return EndsOnlyTheFile(result) ? B_OK : result;
}

}  // namespace

status_t ZuParser::DoFile(const char* path, bool recordHeader)
{
  BFile file(path, B_READ_ONLY);
  status_t status = file.InitCheck();
  if (status != B_OK)
    return status;
  FileText text;
  const char* headerPath;
  int32 time;
  status = ReadSource(file, path, recordHeader, &text, &headerPath, &time);
  if (status != B_OK)
    return status;
  file.Unset();
  return Parse(text.Data(), text.Size(), headerPath, time);
}

namespace {

// One directory of the walk in progress and the levels left below it.
struct WalkLevel {
  BDirectory directory;
  unsigned int depth;
};

}  // namespace

// The walk keeps the directories it is in on the heap rather than on the
// call stack, so that a deep tree never exhausts the stack of the calling
// thread; it visits the entries in the same order as a recursive walk.
status_t ZuParser::Parse(const char* path, bool isDirectory, unsigned int depth, bool recordHeader)
{
  if (!isDirectory)
    return DoFile(path, recordHeader);

  std::vector<std::unique_ptr<WalkLevel>> levels;
  const size_t outerFrames = fWalkPath.size();
  auto leave = [&](status_t result) {
    fWalkPath.resize(outerFrames);
    return result;
  };

  // Opens the directory at dirPath as a new level. A directory that cannot
  // be opened is an error, not an empty walk; a link that leads back to a
  // directory being walked would loop, so such a directory is passed over.
  auto enter = [&](const char* dirPath, unsigned int levelsBelow) -> status_t {
    std::unique_ptr<WalkLevel> level(new (std::nothrow) WalkLevel);
    if (level == nullptr)
      return B_NO_MEMORY;
    level->depth = levelsBelow;
    status_t status = level->directory.SetTo(dirPath);
    if (status != B_OK)
      return status;
    struct stat st;
    status = level->directory.GetStat(&st);
    if (status != B_OK)
      return status;
    WalkFrame frame = {static_cast<uint64>(st.st_dev), static_cast<uint64>(st.st_ino)};
    for (const WalkFrame& open : fWalkPath) {
      if (open.device == frame.device && open.inode == frame.inode)
        return B_OK;
    }
    fWalkPath.push_back(frame);
    levels.push_back(std::move(level));
    return B_OK;
  };

  status_t status = enter(path, depth);
  if (status != B_OK)
    return leave(status);

  BEntry entry;
  BPath entryPath;
  while (!levels.empty()) {
    WalkLevel& level = *levels.back();
    status = level.directory.GetNextEntry(&entry, true);
    if (status != B_OK) {
      if (status != B_ENTRY_NOT_FOUND)
        return leave(status);
      // This directory is done: go on in the one that holds it.
      levels.pop_back();
      fWalkPath.pop_back();
      continue;
    }
    if (entry.GetPath(&entryPath) != B_OK)
      continue;

    bool isDirectory;
    status = ScanEntry(*this, entry, entryPath.Path(), recordHeader, &isDirectory);
    if (status != B_OK)
      return leave(status);
    if (isDirectory && level.depth > 0) {
      status = enter(entryPath.Path(), level.depth - 1);
      if (status != B_OK)
        return leave(status);
    }
  }
  return leave(B_OK);
}
