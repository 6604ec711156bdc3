#include "ZuFileMap.h"

#include "ZuLittleEndian.h"

#include <File.h>

#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace {

std::mutex gLock;
ZuFileMap* gMaps = nullptr;  // guarded by gLock
std::atomic<int> gMapCount{0};

// The open file behind stream, or -1 when it is not a BFile.
int Descriptor(BPositionIO* stream, bool* writable)
{
  BFile* file = dynamic_cast<BFile*>(stream);
  if (file == nullptr || file->InitCheck() != B_OK)
    return -1;
  *writable = file->IsWritable();
  return file->FileDescriptor();
}

size_t PageRounded(uint64 size)
{
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return static_cast<size_t>((size + page - 1) / page * page);
}

}  // namespace

ZuFileMap::ZuFileMap(int fd) : fFd(fd)
{
  std::lock_guard<std::mutex> hold(gLock);
  fNext = gMaps;
  if (gMaps != nullptr)
    gMaps->fPrevious = this;
  gMaps = this;
  gMapCount++;
}

ZuFileMap::~ZuFileMap()
{
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (fPrevious != nullptr)
      fPrevious->fNext = fNext;
    else
      gMaps = fNext;
    if (fNext != nullptr)
      fNext->fPrevious = fPrevious;
    gMapCount--;
  }
  const uint8* data = Data();
  if (data != nullptr)
    munmap(const_cast<uint8*>(data), PageRounded(fSize));
}

ZuFileMap* ZuFileMap::Watch(BPositionIO* stream)
{
  bool writable = true;
  int fd = Descriptor(stream, &writable);
  // A stream open for writing may be scanned into in place by its own
  // library: it is read through the stream.
  if (fd < 0 || writable)
    return nullptr;
  return new ZuFileMap(fd);
}

bool ZuFileMap::Map()
{
  if (Data() != nullptr)
    return true;
  std::lock_guard<std::mutex> hold(gLock);
  return MapLocked();
}

bool ZuFileMap::MapLocked()
{
  if (Data() != nullptr)
    return true;
  if (fFailed)
    return false;
  fFailed = true;
  struct stat before;
  if (fstat(fFd, &before) != 0 || !S_ISREG(before.st_mode) || before.st_size < off_t(8) ||
      uint64(before.st_size) > zu_le::kFileLimit)
    return false;
  uint64 size = static_cast<uint64>(before.st_size);
  void* data = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fFd, 0);
  if (data == MAP_FAILED)
    return false;
  // A file cut short or grown while it was mapped would make the mapping
  // and the file disagree: such a file is read through the stream.
  struct stat after;
  if (fstat(fFd, &after) != 0 || after.st_size != before.st_size) {
    munmap(data, static_cast<size_t>(size));
    return false;
  }
  fSize = size;
  fDevice = after.st_dev;
  fInode = after.st_ino;
  fFailed = false;
  fData.store(static_cast<const uint8*>(data), std::memory_order_release);
  return true;
}

void ZuFileMap::DetachFile(BPositionIO* stream)
{
  if (gMapCount.load() == 0)
    return;
  bool writable = false;
  int fd = Descriptor(stream, &writable);
  struct stat st;
  if (fd < 0 || !writable || fstat(fd, &st) != 0)
    return;
  std::lock_guard<std::mutex> hold(gLock);
  for (ZuFileMap* map = gMaps; map != nullptr; map = map->fNext) {
    if (map->Data() == nullptr) {
      // A reader that has not mapped its file yet gets the file as it is
      // now, before it is written.
      struct stat watched;
      if (fstat(map->fFd, &watched) != 0 || watched.st_dev != st.st_dev ||
          watched.st_ino != st.st_ino || !map->MapLocked())
        continue;
    }
    if (map->fDevice == st.st_dev && map->fInode == st.st_ino)
      map->Detach();
  }
}

bool ZuFileMap::Detach()
{
  if (fDetached)
    return true;
  const uint8* data = Data();
  size_t length = PageRounded(fSize);
  void* copy = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (copy == MAP_FAILED)
    return false;
  memcpy(copy, data, static_cast<size_t>(fSize));
  // The copy takes the place of the file's pages in one step, so that a
  // reader never meets an address without bytes behind it.
  if (mprotect(copy, length, PROT_READ) != 0 ||
      mremap(copy, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, const_cast<uint8*>(data)) ==
        MAP_FAILED) {
    munmap(copy, length);
    return false;
  }
  fDetached = true;
  return true;
}
