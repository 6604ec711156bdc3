// The update of a library file by path: lock, copy beside, scan, replace.
#include "ZuLibraryUpdate.h"

#include "ZuClass.h"
#include "ZuClassModel.h"
#include "ZuExtendedRecognizer.h"
#include "ZuLibrary.h"
#include "ZuLibraryLock.h"
#include "ZuParser.h"
#include "ZuScanTables.h"

#include <Entry.h>
#include <Errors.h>
#include <File.h>
#include <NodeInfo.h>
#include <Path.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <linux/fs.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <new>
#include <set>
#include <utility>
#include <vector>

using zu_scan_tables::FileRecord;
using zu_scan_tables::Root;

namespace {

constexpr char kTypeAttribute[] = "user.mime_type";
constexpr char kSourceType[] = "text/x-source-code";
constexpr char kTemporarySuffix[] = ".zu-tmp";

// The cores this process may run on (its affinity mask, which a container
// or taskset may narrow), or all the machine has where that cannot be read.
unsigned UsableCores()
{
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0)
      return static_cast<unsigned>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// The readers a scan starts by default on cores cores. Beside the readers
// run the thread that stores (the bound of a threaded scan once there are
// a dozen readers or so), the stream's writer and the name table's sort:
// a reader on every core leaves the storer taken off its core now and
// then, and every pause there lengthens the scan by as much. One core in
// seven is left to them (13 readers of 15 cores, 7 of 8): on 15 cores
// that scans the generated 105 MB tree in about 80% of the time that 15
// readers take, and no tree measured took longer. On two to four cores,
// where the readers are the bound, there are half as many readers again
// as cores (3 on 2, 5 on 3, 6 on 4): a reader that waits (for the storer,
// for room, for the system) or gives its core to the storer or the
// stream's writer then leaves another reader to run rather than an idle
// core. Two readers on two cores left a core idle for a third of a
// small tree's scan. One core has one reader, which stores as it reads.
unsigned DefaultReaders(unsigned cores)
{
  if (cores <= 1)
    return 1;
  if (cores <= 4)
    return cores + (cores + 1) / 2;
  return cores - cores / 7;
}

// The per-file table's records by path: open addressing over the paths'
// hashes, the paths themselves being the records'. A record entered costs
// no node of its own and no copy of its path; a path is compared only
// where the hashes agree.
class PathIndex {
public:
  static constexpr size_t kNone = ~size_t(0);

  explicit PathIndex(const std::vector<FileRecord>* files) : fFiles(files) {}

  static uint64 Hash(const std::string& path) { return std::hash<std::string>()(path); }

  bool empty() const { return fCount == 0; }
  void clear()
  {
    fSlots.clear();
    fCount = 0;
  }

  // The index of the record of path (whose hash is hash), or kNone.
  size_t Find(const std::string& path, uint64 hash) const
  {
    if (fSlots.empty())
      return kNone;
    const size_t mask = fSlots.size() - 1;
    for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
      const Slot& at = fSlots[slot];
      if (at.index == 0)
        return kNone;
      if (at.hash == hash && (*fFiles)[at.index - 1].path == path)
        return at.index - 1;
    }
  }
  size_t Find(const std::string& path) const { return Find(path, Hash(path)); }

  // Enters the record at index, which Find did not find under its path's
  // hash.
  void Add(uint64 hash, size_t index)
  {
    if (2 * (fCount + 1) > fSlots.size())
      Grow();
    Place(hash, index);
    ++fCount;
  }

  // Indexes every record of the table; of two with one path, the later.
  void IndexAll()
  {
    clear();
    for (size_t i = 0; i < fFiles->size(); ++i) {
      const std::string& path = (*fFiles)[i].path;
      const uint64 hash = Hash(path);
      const size_t found = Find(path, hash);
      if (found != kNone)
        Replace(hash, found, i);
      else
        Add(hash, i);
    }
  }

private:
  struct Slot {
    uint64 hash;
    size_t index;  // in the table, plus one; 0 for an empty slot
  };

  void Place(uint64 hash, size_t index)
  {
    const size_t mask = fSlots.size() - 1;
    size_t slot = size_t(hash) & mask;
    while (fSlots[slot].index != 0)
      slot = (slot + 1) & mask;
    fSlots[slot] = {hash, index + 1};
  }

  void Replace(uint64 hash, size_t from, size_t to)
  {
    const size_t mask = fSlots.size() - 1;
    for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
      if (fSlots[slot].index == from + 1) {
        fSlots[slot].index = to + 1;
        return;
      }
    }
  }

  void Grow()
  {
    std::vector<Slot> old;
    old.swap(fSlots);
    fSlots.assign(old.empty() ? 1024 : old.size() * 2, Slot{0, 0});
    for (const Slot& slot : old) {
      if (slot.index != 0)
        Place(slot.hash, slot.index - 1);
    }
  }

  const std::vector<FileRecord>* fFiles;
  std::vector<Slot> fSlots;  // a power of two, or none
  size_t fCount = 0;
};

// A stream over a file descriptor that keeps the first error a transfer
// met, so that a full disk is reported as such and not as a failed write.
// Writes that follow each other are gathered into large ones, which a
// thread of the stream writes, in order, while the scan goes on; it also
// starts their write-back as it goes, so that the flush before the rename
// finds little left to do. A write that fails there is kept as the
// stream's error: the writes after it fail with it, and the update checks
// it before it puts the file in place. A read sees every write made so
// far without waiting for them; a change of size and Flush wait for every
// write handed over. The file belongs to the stream alone:
// its size is kept here rather than asked of the system at each write.
class DescriptorStream : public BPositionIO {
public:
  explicit DescriptorStream(int fd) : fFd(fd)
  {
    struct stat st;
    fSize = fstat(fd, &st) == 0 ? st.st_size : 0;
    fBuffer.reserve(fGatherLimit);
    try {
      fWriter = std::thread([this] { WriteHandedOver(); });
    } catch (...) {
      // No thread: the gathered writes are made on the caller's.
    }
  }

  ~DescriptorStream() override
  {
    Flush();
    if (fWriter.joinable()) {
      {
        std::lock_guard<std::mutex> hold(fLock);
        fStop = true;
      }
      fChanged.notify_all();
      fWriter.join();
    }
  }

  // Reads what the file will hold once every write made so far is
  // written: the bytes in the file, overlaid with the writes still in
  // flight and the gathered ones, newest last. A read waits for no write.
  ssize_t ReadAt(off_t position, void* buffer, size_t size) override
  {
    if (position < 0)
      return B_BAD_VALUE;
    if (position >= fSize || size == 0)
      return fFailed.load(std::memory_order_relaxed) ? Error() : 0;
    char* out = static_cast<char*>(buffer);
    const size_t want = static_cast<size_t>(std::min<off_t>(off_t(size), fSize - position));
    const off_t end = position + off_t(want);
    const off_t gatheredEnd = fBufferStart + off_t(fBuffer.size());
    if (!fBuffer.empty() && position >= fBufferStart && end <= gatheredEnd &&
        !fFailed.load(std::memory_order_relaxed)) {
      memcpy(out, fBuffer.data() + (position - fBufferStart), want);
      return ssize_t(want);
    }
    {
      // The lock keeps the buffers in flight from being written and
      // dropped while the file is read under them.
      std::lock_guard<std::mutex> hold(fLock);
      if (fError != B_OK)
        return fError;
      size_t done = 0;
      while (done < want) {
        ssize_t n = pread(fFd, out + done, want - done, position + off_t(done));
        if (n < 0 && errno == EINTR)
          continue;
        if (n < 0) {
          NoteErrorLocked(errno);
          return fError;
        }
        if (n == 0)
          break;
        done += size_t(n);
      }
      // Past the file's end, before a write in flight lands there: a hole.
      memset(out + done, 0, want - done);
      if (fWriting)
        Overlay(fCurrent.position, fCurrent.bytes, position, out, want);
      for (const Job& job : fJobs)
        Overlay(job.position, job.bytes, position, out, want);
    }
    if (!fBuffer.empty())
      Overlay(fBufferStart, fBuffer, position, out, want);
    return ssize_t(want);
  }

  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
  {
    if (fFailed.load(std::memory_order_relaxed))
      return Error();
    if (position < 0)
      return B_BAD_VALUE;
    const char* bytes = static_cast<const char*>(buffer);
    bool follows = !fBuffer.empty() && position == fBufferStart + off_t(fBuffer.size());
    if (!follows || fBuffer.size() + size > fGatherLimit) {
      if (HandOver() != B_OK)
        return Error();
    }
    if (size >= kGather) {
      // Written at once, behind every write handed over.
      if (Drain() != B_OK)
        return Error();
      status_t status = WriteThrough(position, bytes, size);
      if (status != B_OK)
        return status;
    } else {
      if (fBuffer.empty())
        fBufferStart = position;
      fBuffer.append(bytes, size);
    }
    fSize = std::max<off_t>(fSize, position + off_t(size));
    return ssize_t(size);
  }

  off_t Seek(off_t position, uint32 mode) override
  {
    off_t base = mode == SEEK_CUR ? fPosition : mode == SEEK_END ? fSize : 0;
    if (base + position < 0)
      return B_BAD_VALUE;
    fPosition = base + position;
    return fPosition;
  }

  off_t Position() const override { return fPosition; }

  status_t SetSize(off_t size) override
  {
    status_t flushed = Flush();
    if (flushed != B_OK)
      return flushed;
    if (ftruncate(fFd, size) != 0)
      return Failed(errno);
    fSize = size;
    return B_OK;
  }

  status_t GetSize(off_t* size) const override
  {
    *size = fSize;
    return B_OK;
  }

  // Writes what is gathered and waits for every write handed over; the
  // stream's error when one failed.
  status_t Flush()
  {
    HandOver();
    return Drain();
  }

  status_t FirstError() { return Drain(); }

  void NoteError(int error)
  {
    std::lock_guard<std::mutex> hold(fLock);
    NoteErrorLocked(error);
  }

private:
  // Writes are gathered up to kGather bytes, and up to kFirstGather while
  // the first kSmallWrites bytes are written: a small library then touches
  // a quarter of the memory (each page first touched costs a fault, a
  // good part of a small scan), and a large one hands over few buffers.
  static constexpr size_t kGather = size_t(1) << 20;
  static constexpr size_t kFirstGather = size_t(256) << 10;
  static constexpr uint64 kSmallWrites = uint64(4) << 20;
  // Write-back is started once kFirstWriteBack bytes were written, then
  // each time twice as many as the last time were, up to kWriteBack: the
  // flush at the end of a small library then waits for its last megabytes
  // at most rather than for all of it, and a large one starts few.
  static constexpr size_t kFirstWriteBack = size_t(1) << 20;
  static constexpr size_t kWriteBack = size_t(4) << 20;
  // Gathered buffers handed over and not written yet, at most.
  static constexpr size_t kInFlight = 4;

  struct Job {
    off_t position;
    std::string bytes;
  };

  status_t Error()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fError;
  }

  void NoteErrorLocked(int error)
  {
    if (fError == B_OK)
      fError = b_status_from_errno(error);
    fFailed.store(true, std::memory_order_relaxed);
  }

  // Hands what is gathered to the stream's thread (writes it here when
  // there is none) and starts a new buffer.
  status_t HandOver()
  {
    if (fBuffer.empty())
      return Error();
    if (!fWriter.joinable()) {
      status_t status = WriteThrough(fBufferStart, fBuffer.data(), fBuffer.size());
      fBuffer.clear();
      return status;
    }
    std::unique_lock<std::mutex> hold(fLock);
    fChanged.wait(hold, [this] { return fJobs.size() < kInFlight; });
    std::string next;
    if (!fSpare.empty()) {
      next.swap(fSpare.back());
      fSpare.pop_back();
    }
    const size_t handed = fBuffer.size();
    fJobs.push_back({fBufferStart, std::move(fBuffer)});
    fBuffer.swap(next);
    fBuffer.clear();
    hold.unlock();
    fChanged.notify_all();
    if (fGatherLimit < kGather && (fHandedOver += handed) >= kSmallWrites)
      fGatherLimit = kGather;
    if (fBuffer.capacity() < fGatherLimit)
      fBuffer.reserve(fGatherLimit);
    return Error();
  }

  // Waits until every buffer handed over is written.
  status_t Drain()
  {
    std::unique_lock<std::mutex> hold(fLock);
    fChanged.wait(hold, [this] { return fJobs.empty() && !fWriting; });
    return fError;
  }

  // The stream's thread: writes the buffers in the order handed over.
  void WriteHandedOver()
  {
    std::unique_lock<std::mutex> hold(fLock);
    for (;;) {
      fChanged.wait(hold, [this] { return fStop || !fJobs.empty(); });
      if (fJobs.empty())
        return;
      fCurrent = std::move(fJobs.front());
      fJobs.pop_front();
      fWriting = true;
      const bool failed = fError != B_OK;
      hold.unlock();
      // Readers read fCurrent under the lock meanwhile; it changes only
      // once the lock is held again.
      int error = failed ? 0 : Write(fCurrent.position, fCurrent.bytes.data(), fCurrent.bytes.size());
      hold.lock();
      if (error != 0)
        NoteErrorLocked(error);
      fCurrent.bytes.clear();
      fSpare.push_back(std::move(fCurrent.bytes));
      fCurrent.bytes = std::string();
      fWriting = false;
      fChanged.notify_all();
    }
  }

  // Writes size bytes at position and starts write-back now and then;
  // 0 or the errno of the failure.
  int Write(off_t position, const char* bytes, size_t size)
  {
    size_t done = 0;
    while (done < size) {
      ssize_t n = pwrite(fFd, bytes + done, size - done, position + off_t(done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return n < 0 ? errno : ENOSPC;
      done += size_t(n);
    }
    // Start writing back what was written so far, without waiting for it.
    fUnsynced += size;
    if (fUnsynced >= fWriteBackStep) {
      sync_file_range(fFd, 0, 0, SYNC_FILE_RANGE_WRITE);
      fUnsynced = 0;
      fWriteBackStep = std::min(2 * fWriteBackStep, kWriteBack);
    }
    return 0;
  }

  // Copies into out, which holds the bytes from position on, the part of
  // the write of bytes at at that lies within them.
  static void Overlay(off_t at, const std::string& bytes, off_t position, char* out, size_t size)
  {
    const off_t from = std::max(at, position);
    const off_t to = std::min(at + off_t(bytes.size()), position + off_t(size));
    if (from < to)
      memcpy(out + (from - position), bytes.data() + (from - at), size_t(to - from));
  }

  status_t WriteThrough(off_t position, const char* bytes, size_t size)
  {
    int error = Write(position, bytes, size);
    return error != 0 ? Failed(error) : B_OK;
  }

  status_t Failed(int error)
  {
    NoteError(error);
    return Error();
  }

  int fFd;
  off_t fPosition = 0;
  off_t fSize = 0;
  std::string fBuffer;
  size_t fGatherLimit = kFirstGather;
  uint64 fHandedOver = 0;  // bytes handed over while the limit is the first one
  off_t fBufferStart = 0;
  size_t fUnsynced = 0;  // written by one thread at a time: the writes are ordered
  size_t fWriteBackStep = kFirstWriteBack;  // as fUnsynced

  std::mutex fLock;
  std::condition_variable fChanged;
  std::deque<Job> fJobs;
  Job fCurrent{0, std::string()};  // the buffer being written, while fWriting
  std::vector<std::string> fSpare;
  bool fWriting = false;
  bool fStop = false;
  status_t fError = B_OK;  // under fLock
  std::atomic<bool> fFailed{false};
  std::thread fWriter;
};

int64 Nanoseconds(const struct timespec& t)
{
  return int64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The type rule of the platform: the file's type attribute, or else its
// name. An attribute always wins.
bool IsSourceByName(const std::string& path)
{
  return be_type_from_file_name(path.c_str()) != nullptr;
}

// Decides from the attribute value read (length < 0: none, with errno).
bool IsSourceType(const std::string& path, const char* value, ssize_t length)
{
  if (length >= 0) {
    size_t end = strnlen(value, size_t(length));
    return end == sizeof kSourceType - 1 && memcmp(value, kSourceType, end) == 0;
  }
  if (errno != ENODATA && errno != ENOTSUP)
    return false;
  return IsSourceByName(path);
}

// Opens a file or a directory to read it (flags), where this process may
// (it owns the file, or may act for its owner) without changing its access
// time: on a file system that keeps access times as most do (relatime),
// the first read of a file in a day writes its inode back, which took a
// one-thread scan of the clang headers 4% longer. The first file that
// refuses it (EPERM) is opened as before, and so is every file after it.
int OpenKeepingAccessTime(const char* path, int flags)
{
#ifdef O_NOATIME
  static std::atomic<bool> keepAccessTime{true};
  if (keepAccessTime.load(std::memory_order_relaxed)) {
    const int fd = open(path, flags | O_NOATIME);
    if (fd >= 0 || errno != EPERM)
      return fd;
    keepAccessTime.store(false, std::memory_order_relaxed);
  }
#endif
  return open(path, flags);
}

// A file to read, without a wait should it be a FIFO.
int OpenToRead(const char* path)
{
  return OpenKeepingAccessTime(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

std::string ParentDirectory(const std::string& path)
{
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

// Copies the whole file open at from into the empty file open at to: a
// clone where the file system shares blocks, else one sequential copy
// inside the kernel, else through a buffer.
status_t CopyFile(int from, int to, off_t size)
{
  if (size == 0)
    return B_OK;
  if (ioctl(to, FICLONE, from) == 0)
    return B_OK;
  off_t done = 0;
  bool kernelCopy = true;
  while (done < size) {
    if (kernelCopy) {
      loff_t in = done, out = done;
      ssize_t n = copy_file_range(from, &in, to, &out, size_t(size - done), 0);
      if (n > 0) {
        done += n;
        continue;
      }
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernelCopy = false;
        continue;
      }
      if (n == 0)
        return B_IO_ERROR;  // the library became shorter under the lock
      return b_status_from_errno(errno);
    }
    char buffer[1 << 16];
    ssize_t n = pread(from, buffer, sizeof buffer, done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return n < 0 ? b_status_from_errno(errno) : B_IO_ERROR;
    for (ssize_t put = 0; put < n;) {
      ssize_t m = pwrite(to, buffer + put, size_t(n - put), done + put);
      if (m < 0 && errno == EINTR)
        continue;
      if (m <= 0)
        return b_status_from_errno(m < 0 ? errno : ENOSPC);
      put += m;
    }
    done += n;
  }
  return B_OK;
}

// Jobs of the completion handed to the thread that the readers of the
// last files leave behind, so that none waits for a thread to be made
// while the library is completed: the thread runs them in the order
// given, and ends once it is told to and every job given has run.
class Finisher {
public:
  // Throws when there is no memory for the job; it is then not taken.
  void Post(std::function<void()> job)
  {
    std::lock_guard<std::mutex> hold(fLock);
    fJobs.push_back(std::move(job));
    fChanged.notify_all();
  }

  void Run()
  {
    std::unique_lock<std::mutex> hold(fLock);
    for (;;) {
      fChanged.wait(hold, [this] { return fStop || !fJobs.empty(); });
      if (fJobs.empty())
        return;
      std::function<void()> job = std::move(fJobs.front());
      fJobs.pop_front();
      hold.unlock();
      job();  // jobs catch what they throw
      job = nullptr;
      hold.lock();
    }
  }

  void Stop()
  {
    std::lock_guard<std::mutex> hold(fLock);
    fStop = true;
    fChanged.notify_all();
  }

private:
  std::mutex fLock;
  std::condition_variable fChanged;
  std::deque<std::function<void()>> fJobs;
  bool fStop = false;
};

// A reader of files that starts, before it reads, up to two more while
// some are still to be started (toStart), and waits for those when it is
// done: the readers are all at work after a few rounds of starting rather
// than after one thread has started them all.
struct Reader {
  static constexpr int kStarted = 2;
  std::function<void()> work;
  std::atomic<unsigned>* toStart;
  const std::atomic<bool>* stop;
  void Start(std::thread* started) const
  {
    for (int k = 0; k < kStarted && !stop->load();) {
      unsigned left = toStart->load();
      if (left == 0)
        break;
      if (!toStart->compare_exchange_weak(left, left - 1))
        continue;
      try {
        started[k] = std::thread(*this);
        ++k;
      } catch (...) {
        break;  // fewer threads than asked for; the ones there do the work
      }
    }
  }
  static void Join(std::thread* started)
  {
    for (int k = 0; k < kStarted; ++k) {
      if (started[k].joinable())
        started[k].join();
    }
  }
  void operator()() const
  {
    std::thread started[kStarted];
    Start(started);
    work();
    Join(started);
  }
};
// One file met by a walk, or named by the host.
struct Candidate {
  std::string path;
  struct stat st;
  bool named;
  // Whether st was taken by the walk. A file the table does not know is
  // read whatever its stat says, so the walk leaves the stat to the
  // reader, which takes it from the open file.
  bool statKnown = true;
};

}  // namespace

ZuLibraryUpdate::Reporter::~Reporter() = default;
void ZuLibraryUpdate::Reporter::Report(const Problem&) {}
void ZuLibraryUpdate::Reporter::Waiting(const char*) {}
void ZuLibraryUpdate::Reporter::Progress(const char*, uint32) {}

struct ZuLibraryUpdate::Impl {
  std::string path;
  std::string temporary;
  uint32 flags = 0;
  Reporter defaultReporter;
  Reporter* reporter = &defaultReporter;
  ZuLibraryLock lock;
  bool begun = false;
  bool replaced = false;
  status_t failure = B_OK;  // a write failed: the update can only be abandoned

  // The library as it was.
  bool hasOld = false;
  std::unique_ptr<BFile> oldFile;
  std::unique_ptr<ZuLibrary> oldLibrary;
  struct stat oldStat = {};

  // The copy being written, made when first needed.
  int tempFd = -1;
  std::unique_ptr<DescriptorStream> tempStream;
  std::unique_ptr<ZuLibrary> tempLibrary;
  struct stat tempStat = {};
  // The copy as the readers know it: set before they start, since the copy
  // may be made while they run (a walk made before it cannot list it).
  bool ownTemporary = false;
  dev_t ownTemporaryDevice = 0;
  ino_t ownTemporaryInode = 0;

  // What the update keeps about itself.
  bool haveTable = false;  // the library had a usable per-file table
  zu_scan_tables::FileTable table;
  PathIndex recordOf{&table.files};  // path -> index in table.files
  std::vector<bool> seen;
  bool tableChanged = false;
  // Only the times of touched files changed, in files of so many bytes.
  bool onlyTimesChanged = true;
  uint64 touchedBytes = 0;
  std::vector<Root> roots;
  bool rootsChanged = false;
  std::set<std::string> scannedRoots;

  // Files of the plain rules' summary, which counts classes by header.
  std::set<std::string> upToDateFiles;

  Counts counts;
  unsigned threads = 0;  // 0: one for each core
  // Bytes of prepared files that readers hold for the storer, at most,
  // besides the one it needs next.
  uint64 readAhead = uint64(64) << 20;

  bool Plain() const { return (flags & kPlainRules) != 0; }
  bool UseTable() const { return !Plain() && (flags & kRebuild) == 0; }
  ZuParser* Parser() const { return tempLibrary != nullptr ? tempLibrary->fParser : nullptr; }

  status_t Inspect();
  status_t Start();
  void Close();
  status_t ScanRoot(const std::string& full, bool isDirectory, uint32 depth, uint32 options);
  status_t Walk(const std::string& root, uint32 depth, std::vector<Candidate>* out);
  struct Prepared {
    enum Kind { kSkip, kUnchanged, kTouched, kProblem, kParse } kind = kSkip;
    Candidate* candidate = nullptr;
    ProblemKind problem = kCannotRead;
    status_t status = B_OK;
    uint8 flags = 0;
    int64 modified = 0;
    int64 changed = 0;
    uint32 size = 0;
    uint64 hash = 0;
    std::vector<char> text;
    // Under the extended rules the text is recognised and its records are
    // encoded where it was read; only they are kept.
    bool recognised = false;
    bool complete = false;
    ZuParser::EncodedFile encoded;
    uint64 held = 0;  // bytes held for the storer, as HeldBytes counts them
  };
  static uint64 HeldBytes(const Prepared& p)
  {
    const ZuParser::EncodedFile& e = p.encoded;
    return p.text.capacity() + e.bytes.capacity() + e.nameText.capacity() +
           e.names.capacity() * sizeof e.names[0] + e.fieldSteps.capacity() +
           e.records.capacity() * sizeof e.records[0];
  }
  void Prepare(Candidate& candidate, const FileRecord* known, uint32 options,
               Prepared* out) const;
  status_t Apply(Prepared& prepared, uint32 options);
  status_t ProcessAll(std::vector<Candidate>& candidates, uint32 options);
  // The readers of the last files stored, freeing what they prepared.
  std::thread readersLeft;
  // What that thread runs once its reading is done, until FinishReaders.
  std::shared_ptr<Finisher> finisher;
  void FinishReaders();
  // Hands job to that thread; false (the job not taken) when there is none.
  bool RunBeside(std::function<void()> job);
  // Frees what p holds. (Assigning an empty one would keep the capacity
  // of its strings.)
  static void Release(Prepared& p)
  {
    Prepared gone(std::move(p));
    p = Prepared();
  }
  status_t RemoveDeleted(const std::string& root);
  bool IsOwnFile(const struct stat& st) const;
  // Reads size bytes from the start of fd into text, which has room for
  // them and a terminating zero, and ends them with it.
  static bool ReadText(int fd, off_t size, char* text);
  uint32 CountOldClasses();
};

ZuLibraryUpdate::ZuLibraryUpdate() : fImpl(new Impl) {}

ZuLibraryUpdate::~ZuLibraryUpdate()
{
  Abandon();
  delete fImpl;
}

std::string ZuLibraryUpdate::TemporaryPath(const char* libraryPath)
{
  return ZuLibraryLock::ResolvedPath(libraryPath) + kTemporarySuffix;
}

status_t ZuLibraryUpdate::Begin(const char* path, uint32 flags, Reporter* reporter)
{
  Abandon();
  Impl& m = *fImpl;
  if (path == nullptr || *path == '\0')
    return B_BAD_VALUE;
  // A library reached through a link is replaced where it lies, and its
  // lock and copy are made beside it there.
  m.path = ZuLibraryLock::ResolvedPath(path);
  m.temporary = TemporaryPath(m.path.c_str());
  m.flags = flags;
  m.reporter = reporter != nullptr ? reporter : &m.defaultReporter;
  m.counts = Counts();
  m.replaced = false;
  m.failure = B_OK;

  status_t status = m.lock.Lock(m.path.c_str(), ZuLibraryLock::kExclusive, false);
  if (status == B_BUSY && (flags & kNoWait) == 0) {
    m.reporter->Waiting(path);
    status = m.lock.Lock(m.path.c_str(), ZuLibraryLock::kExclusive, true);
  }
  if (status != B_OK)
    return status;
  // Under the lock no other update runs: a temporary file is a leftover.
  if (unlink(m.temporary.c_str()) != 0 && errno != ENOENT) {
    status = b_status_from_errno(errno);
    m.lock.Unlock();
    return status;
  }
  status = m.Inspect();
  if (status != B_OK) {
    m.oldLibrary.reset();
    m.oldFile.reset();
    m.lock.Unlock();
    return status;
  }
  m.begun = true;
  if ((flags & kRebuild) != 0) {
    status = m.Start();
    if (status != B_OK) {
      Abandon();
      return status;
    }
  }
  return B_OK;
}

status_t ZuLibraryUpdate::Impl::Inspect()
{
  hasOld = false;
  haveTable = false;
  table = zu_scan_tables::FileTable();
  recordOf.clear();
  seen.clear();
  roots.clear();
  tableChanged = rootsChanged = false;
  onlyTimesChanged = true;
  touchedBytes = 0;
  scannedRoots.clear();
  upToDateFiles.clear();

  if (stat(path.c_str(), &oldStat) != 0) {
    if (errno == ENOENT)
      return B_OK;
    return b_status_from_errno(errno);
  }
  if (!S_ISREG(oldStat.st_mode))
    return B_BAD_TYPE;
  oldFile.reset(new BFile(path.c_str(), B_READ_ONLY));
  status_t status = oldFile->InitCheck();
  if (status != B_OK)
    return status;
  uint8 header[8];
  ssize_t got = oldFile->ReadAt(0, header, sizeof header);
  if (got < 0)
    return static_cast<status_t>(got);
  if (got < 8)
    return B_OK;  // empty: a new library starts in it
  // "ZuFL", stored little-endian.
  if (memcmp(header, "LFuZ", 4) != 0)
    return B_BAD_TYPE;
  hasOld = true;
  uint32 length = uint32(header[4]) | uint32(header[5]) << 8 | uint32(header[6]) << 16 |
                  uint32(header[7]) << 24;
  bool interrupted = length < ZU_CHUNK_HEADER_SIZE ||
                     (length == ZU_CHUNK_HEADER_SIZE && oldStat.st_size > 8);
  oldLibrary.reset(new ZuLibrary(oldFile.get()));
  bool sound = !interrupted && oldLibrary->InitCheck() == 0 && oldLibrary->EndParse() == 0;

  // The remembered roots are read from whatever can be read of the file,
  // so that a rebuild of a damaged library finds them.
  std::string data;
  ZuFile raw(oldFile.get());
  unsigned int pos = ZU_CHUNK_HEADER_SIZE;
  unsigned int id;
  unsigned int size;
  while (raw.ChunkInfo(pos, &id, &size)) {
    if (id == ZU_CHUNK_ROOTS) {
      if (off_t(pos) + 8 + size <= oldStat.st_size) {
        data.assign(size, '\0');
        unsigned int at = pos;
        if (raw.ChunkRead(&at, size > 0 ? &data[0] : nullptr))
          zu_scan_tables::DecodeRoots(data, &roots);
      }
      break;
    }
    if (!raw.ChunkSkip(&pos))
      break;
  }

  if ((flags & kRebuild) != 0)
    return B_OK;
  if (interrupted)
    return ZU_INTERRUPTED;
  if (!sound)
    return B_BAD_DATA;
  if (!Plain() && oldLibrary->GetExtraChunk(ZU_CHUNK_FILE_TABLE, &data) == B_OK &&
      zu_scan_tables::DecodeFileTable(data, &table)) {
    haveTable = true;
    recordOf.IndexAll();
  } else {
    table = zu_scan_tables::FileTable();
  }
  seen.assign(table.files.size(), false);
  return B_OK;
}

status_t ZuLibraryUpdate::Impl::Start()
{
  if (tempLibrary != nullptr)
    return B_OK;
  if (failure != B_OK)
    return failure;
  tempFd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (tempFd < 0)
    return failure = b_status_from_errno(errno);
  bool copy = hasOld && (flags & kRebuild) == 0;
  if (hasOld) {
    // The new file takes the old one's owner (where this process may give
    // it) and permissions.
    if (fchown(tempFd, oldStat.st_uid, oldStat.st_gid) != 0) {
      // Kept as this process's own.
    }
    fchmod(tempFd, oldStat.st_mode & 07777);
  }
  if (copy) {
    status_t status = CopyFile(oldFile->FileDescriptor(), tempFd, oldStat.st_size);
    if (status != B_OK)
      return failure = status;
  }
  tempStream.reset(new DescriptorStream(tempFd));
  fstat(tempFd, &tempStat);
  tempLibrary.reset(new ZuLibrary(tempStream.get()));
  tempLibrary->SetExtendedRecognizer(!Plain());
  if (tempLibrary->BeginParse() != B_OK) {
    // The copy holds what the old file held: a library that the scanner
    // refuses to write into (a damaged table, a class list that disagrees
    // with it), found before anything was written.
    return failure = copy ? B_BAD_DATA : (tempStream->FirstError() != B_OK ? tempStream->FirstError()
                                                                            : B_IO_ERROR);
  }
  return B_OK;
}

bool ZuLibraryUpdate::Impl::IsOwnFile(const struct stat& st) const
{
  if (hasOld && st.st_dev == oldStat.st_dev && st.st_ino == oldStat.st_ino)
    return true;
  return ownTemporary && st.st_dev == ownTemporaryDevice && st.st_ino == ownTemporaryInode;
}

bool ZuLibraryUpdate::Impl::ReadText(int fd, off_t size, char* text)
{
  size_t want = size_t(size);
  size_t done = 0;
  errno = 0;
  while (done < want) {
    ssize_t n = pread(fd, text + done, want - done, off_t(done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  text[want] = '\0';
  return true;
}

namespace {

// Under the extended rules a file's text is needed only until it is
// recognised, so each thread that reads files reads them into one buffer of
// its own: grown when a file does not fit, not cleared before a read, and
// given back after a file larger than most so that it does not stay held.
class TextBuffer {
public:
  static TextBuffer& OfThread()
  {
    thread_local TextBuffer buffer;
    return buffer;
  }

  char* Room(size_t bytes)
  {
    if (bytes > fRoom) {
      fBytes.reset(new char[bytes]);
      fRoom = bytes;
    }
    return fBytes.get();
  }

  void Done()
  {
    if (fRoom > kKept) {
      fBytes.reset();
      fRoom = 0;
    }
  }

private:
  static constexpr size_t kKept = size_t(1) << 20;
  std::unique_ptr<char[]> fBytes;
  size_t fRoom = 0;
};

}  // namespace

status_t ZuLibraryUpdate::ScanPath(const char* path, uint32 depth, uint32 options)
{
  Impl& m = *fImpl;
  if (!m.begun)
    return B_NO_INIT;
  if (m.failure != B_OK)
    return m.failure;
  BEntry entry(path, true);
  BPath full;
  if (path == nullptr || entry.InitCheck() != B_OK || !entry.Exists() || entry.GetPath(&full) != B_OK) {
    m.reporter->Report({kNoSuchPath, path != nullptr ? path : "", B_ENTRY_NOT_FOUND, 0});
    m.counts.failed++;
    return B_OK;
  }
  bool isDirectory = entry.IsDirectory();
  std::string resolved = full.Path();
  Root root{resolved, depth, uint8(isDirectory ? zu_scan_tables::kRootDirectory : zu_scan_tables::kRootFile),
            uint8((options & kNoHeaders) != 0 ? zu_scan_tables::kRootNoHeaders : 0)};
  auto known = std::find_if(m.roots.begin(), m.roots.end(),
                            [&](const Root& r) { return r.path == resolved; });
  if (known == m.roots.end()) {
    m.roots.push_back(root);
    m.rootsChanged = true;
  } else if (known->depth != root.depth || known->kind != root.kind || known->options != root.options) {
    *known = root;
    m.rootsChanged = true;
  }
  return m.ScanRoot(resolved, isDirectory, depth, options);
}

status_t ZuLibraryUpdate::ScanRememberedPaths()
{
  Impl& m = *fImpl;
  if (!m.begun)
    return B_NO_INIT;
  if (m.roots.empty())
    return B_ENTRY_NOT_FOUND;
  const std::vector<Root> roots = m.roots;
  for (const Root& root : roots) {
    if (m.scannedRoots.count(root.path) != 0)
      continue;
    uint32 options = (root.options & zu_scan_tables::kRootNoHeaders) != 0 ? uint32(kNoHeaders) : 0u;
    struct stat st;
    if (stat(root.path.c_str(), &st) != 0) {
      m.reporter->Report({kNoSuchPath, root.path.c_str(), b_status_from_errno(errno), 0});
      m.counts.failed++;
      continue;
    }
    status_t status = m.ScanRoot(root.path, S_ISDIR(st.st_mode), root.depth, options);
    if (status != B_OK)
      return status;
  }
  return B_OK;
}

status_t ZuLibraryUpdate::Impl::ScanRoot(const std::string& full, bool isDirectory, uint32 depth,
                                         uint32 options)
{
  scannedRoots.insert(full);
  std::vector<Candidate> candidates;
  if (isDirectory) {
    status_t status = Walk(full, depth, &candidates);
    if (status != B_OK)
      return status;
  } else {
    Candidate named{full, {}, true};
    if (stat(full.c_str(), &named.st) != 0) {
      reporter->Report({kNoSuchPath, full.c_str(), b_status_from_errno(errno), 0});
      counts.failed++;
      return B_OK;
    }
    if (!S_ISREG(named.st.st_mode)) {
      // A FIFO would hold the scan until something writes into it, and a
      // device may never end.
      reporter->Report({kNotAFile, full.c_str(), B_OK, 0});
      counts.failed++;
      return B_OK;
    }
    candidates.push_back(std::move(named));
  }
  status_t status = ProcessAll(candidates, options);
  if (status != B_OK)
    return status;
  return isDirectory ? RemoveDeleted(full) : B_OK;
}

namespace {

// What the walk found in one directory, in the order it lists its entries:
// the files, and between them marks for the problems, the directory
// itself, and what was found below each of its directories.
struct WalkSegment {
  std::vector<Candidate> files;
  struct Mark {
    enum Kind { kProblem, kEntered, kBelow } kind;
    size_t at;  // files before the mark
    ZuLibraryUpdate::ProblemKind problem;
    status_t status;
    std::string path;
    std::unique_ptr<WalkSegment> below;
  };
  std::vector<Mark> marks;

  void Problem(ZuLibraryUpdate::ProblemKind kind, const std::string& path, status_t status)
  {
    marks.push_back({Mark::kProblem, files.size(), kind, status, path, nullptr});
  }
};

// A directory being walked and the ones above it, for the links that lead
// back into them.
struct WalkNode {
  dev_t device;
  ino_t inode;
  std::shared_ptr<const WalkNode> above;
};

struct WalkTask {
  std::string path;
  uint32 depth;
  std::shared_ptr<const WalkNode> above;
  WalkSegment* out;
  bool listed;  // named by a listing as a directory: it may be gone since
};

}  // namespace

// The walk follows links and lists the entries in the order each
// directory lists them, depth first, as the library's own walk does. It
// looks at each entry with one stat (two for a link), a directory that is
// no link with none; the type of a file is decided later, only for files
// that are not taken as recorded. Directories are read on several threads
// when files are read on several: each one's findings are kept apart and
// put in the walk's order at the end, so that the files, the problems and
// the directories entered come out as one thread walking would find them.
status_t ZuLibraryUpdate::Impl::Walk(const std::string& root, uint32 depth, std::vector<Candidate>* out)
{
  constexpr size_t kListing = size_t(32) << 10;
  // A tree of few directories, and few files, is walked on this thread
  // alone: a thread costs more than it would save there. (Reading a
  // directory costs the system about as much for each entry as for the
  // directory itself: a few large directories make a large tree too.)
  constexpr size_t kListedAlone = 64;
  constexpr size_t kFoundAlone = 512;
  constexpr size_t kWaitingPerThread = 4;
  // Reads one directory into its segment; its directories become tasks.
  auto list = [this](WalkTask& task, char* buffer, std::vector<WalkTask>* below) {
    WalkSegment& seg = *task.out;
    int fd = OpenKeepingAccessTime(task.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && task.listed && (errno == ENOENT || errno == ENOTDIR)) {
      // Gone, or no directory any more: looked at as any other entry is.
      Candidate candidate{task.path, {}, false};
      if (stat(task.path.c_str(), &candidate.st) != 0)
        return;
      if (S_ISDIR(candidate.st.st_mode)) {
        below->push_back({task.path, task.depth, task.above, task.out, false});
        return;
      }
      if (S_ISREG(candidate.st.st_mode))
        seg.files.push_back(std::move(candidate));
      return;
    }
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      seg.Problem(kCannotReadDirectory, task.path, b_status_from_errno(errno));
      if (fd >= 0)
        close(fd);
      return;
    }
    for (const WalkNode* node = task.above.get(); node != nullptr; node = node->above.get()) {
      if (node->device == st.st_dev && node->inode == st.st_ino) {
        close(fd);
        return;  // a link back into a directory being walked
      }
    }
    seg.marks.push_back({WalkSegment::Mark::kEntered, seg.files.size(), kCannotRead, B_OK, task.path, nullptr});
    auto self = std::make_shared<const WalkNode>(WalkNode{st.st_dev, st.st_ino, task.above});
    auto enter = [&](const std::string& path, bool listed) {
      seg.marks.push_back({WalkSegment::Mark::kBelow, seg.files.size(), kCannotRead, B_OK, std::string(),
                           std::unique_ptr<WalkSegment>(new WalkSegment)});
      below->push_back({path, task.depth - 1, self, seg.marks.back().below.get(), listed});
    };
    std::string child;
    for (;;) {
      ssize_t n = getdents64(fd, buffer, kListing);
      if (n <= 0) {
        if (n < 0)
          seg.Problem(kCannotReadDirectory, task.path, b_status_from_errno(errno));
        break;
      }
      for (ssize_t at = 0; at < n;) {
        const struct dirent64* item = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += item->d_reclen;
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
          continue;
        child.assign(task.path);
        if (child.size() != 1)
          child.push_back('/');
        child.append(name);
        if (child.size() >= PATH_MAX) {
          seg.Problem(kPathTooLong, child, B_NAME_TOO_LONG);
          continue;
        }
        if (item->d_type == DT_REG && recordOf.Find(child) == PathIndex::kNone) {
          seg.files.push_back(Candidate{child, {}, false, false});
          continue;
        }
        // A directory that is no link is entered without a stat of its
        // own: opening it tells what the stat would.
        if (item->d_type == DT_DIR) {
          if (task.depth > 0)
            enter(child, true);
          continue;
        }
        bool maybeLink = item->d_type == DT_LNK || item->d_type == DT_UNKNOWN;
        if (maybeLink) {
          struct stat linkStat;
          if (fstatat(fd, name, &linkStat, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
          if (S_ISLNK(linkStat.st_mode)) {
            // A link is known by the path of what it leads to.
            char resolved[PATH_MAX];
            if (realpath(child.c_str(), resolved) == nullptr)
              continue;  // dangling, or a loop of links
            child.assign(resolved);
          }
        }
        Candidate candidate{child, {}, false};
        if (fstatat(fd, name, &candidate.st, 0) != 0)
          continue;
        if (S_ISDIR(candidate.st.st_mode)) {
          if (task.depth > 0)
            enter(child, false);
          continue;
        }
        if (S_ISREG(candidate.st.st_mode))
          seg.files.push_back(std::move(candidate));
      }
    }
    close(fd);
  };

  WalkSegment top;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<WalkTask> tasks{{root, depth, nullptr, &top, false}};
  unsigned busy = 0;
  size_t listed = 0;  // directories read so far
  size_t found = 0;   // files found so far
  std::exception_ptr failure;  // what a thread of the walk threw, for this one
  std::vector<std::thread> pool;
  // Threads are added while directories wait to be read, a few for each
  // thread there, up to one for each file reader, once the tree is seen to
  // be large.
  const unsigned helpers = static_cast<unsigned>(std::min<size_t>(
      threads == 0 ? UsableCores() : threads, 64)) - 1;
  auto work = [&](bool first) {
    std::unique_ptr<char[]> buffer(new char[kListing]);
    std::vector<WalkTask> below;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      while (tasks.empty() && busy > 0)
        changed.wait(hold);
      if (tasks.empty())
        break;
      WalkTask task = std::move(tasks.back());
      tasks.pop_back();
      busy++;
      hold.unlock();
      try {
        list(task, buffer.get(), &below);
      } catch (...) {
        below.clear();
        hold.lock();
        if (!failure)
          failure = std::current_exception();
        hold.unlock();
      }
      hold.lock();
      found += task.out->files.size();
      busy--;
      // The first directory found is taken next, by the thread that found
      // it when it is free.
      for (size_t k = below.size(); k-- > 0;)
        tasks.push_back(std::move(below[k]));
      below.clear();
      if (tasks.size() > 1 || busy == 0)
        changed.notify_all();
      listed++;
      if (first && (listed >= kListedAlone || found >= kFoundAlone) && pool.size() < helpers &&
          tasks.size() >= kWaitingPerThread * (pool.size() + 1))
        return true;  // room for another thread
    }
    changed.notify_all();
    return false;
  };
  while (work(true)) {
    try {
      pool.emplace_back([&] { work(false); });
    } catch (...) {
      break;  // the threads there do the rest
    }
  }
  work(false);
  for (std::thread& thread : pool)
    thread.join();
  if (failure)
    std::rethrow_exception(failure);

  // The findings in the walk's order.
  struct Place {
    WalkSegment* seg;
    size_t file;
    size_t mark;
  };
  out->reserve(out->size() + found);
  std::vector<Place> stack{{&top, 0, 0}};
  while (!stack.empty()) {
    Place& place = stack.back();
    WalkSegment& seg = *place.seg;
    const size_t upTo = place.mark < seg.marks.size() ? seg.marks[place.mark].at : seg.files.size();
    for (; place.file < upTo; ++place.file)
      out->push_back(std::move(seg.files[place.file]));
    if (place.mark == seg.marks.size()) {
      stack.pop_back();
      continue;
    }
    WalkSegment::Mark& mark = seg.marks[place.mark++];
    switch (mark.kind) {
      case WalkSegment::Mark::kProblem:
        reporter->Report({mark.problem, mark.path.c_str(), mark.status, 0});
        counts.failed++;
        break;
      case WalkSegment::Mark::kEntered:
        reporter->Progress(mark.path.c_str(), counts.files);
        break;
      case WalkSegment::Mark::kBelow:
        stack.push_back({mark.below.get(), 0, 0});  // place is not used past here
        break;
    }
  }
  return B_OK;
}

// What a file needs, found out without touching the library: on any
// thread. known is the file's record as the table held it when the root's
// scan began, if any.
void ZuLibraryUpdate::Impl::Prepare(Candidate& c, const FileRecord* known, uint32 options,
                                    Prepared* out) const
{
  out->candidate = &c;
  out->kind = Prepared::kSkip;
  if (c.path == temporary || (c.statKnown && IsOwnFile(c.st)))
    return;  // the library is never scanned into itself
  out->flags = (options & kNoHeaders) != 0 ? zu_scan_tables::kFileNoHeader : 0;
  if (c.statKnown) {
    out->modified = Nanoseconds(c.st.st_mtim);
    out->changed = Nanoseconds(c.st.st_ctim);
    // One stat decides: same size and times as recorded (the status change
    // time moves with the type attribute too) is the file as recorded.
    if (known != nullptr && known->size == uint64(c.st.st_size) && known->modified == out->modified &&
        known->changed == out->changed && known->flags == out->flags) {
      out->kind = Prepared::kUnchanged;
      return;
    }
  }

  // A file met on the walk is a source file by its type attribute, or
  // else by its name. A file of another name has its attribute read by
  // path, so that the other files of a tree (most of some trees) cost no
  // open at each scan; a source file by name is opened at once and its
  // attribute read from the open file. One that cannot be read has no
  // attribute: its name decides.
  auto isSourceByPath = [&c]() {
    char value[256];
    ssize_t length = getxattr(c.path.c_str(), kTypeAttribute, value, sizeof value);
    if (length < 0 && errno == EACCES)
      errno = ENODATA;
    return IsSourceType(c.path, value, length);
  };
  const bool byName = c.named || IsSourceByName(c.path);
  if (!byName && !isSourceByPath())
    return;
  // Never waits, should the file have become a FIFO since the walk saw it.
  int fd = OpenToRead(c.path.c_str());
  if (fd < 0) {
    const int openError = errno;
    if (!c.named && byName && !isSourceByPath())
      return;
    // A file the walk did not look at is taken as the walk would have
    // taken it: passed over when it is gone or no regular file.
    if (!c.statKnown) {
      if (stat(c.path.c_str(), &c.st) != 0 || !S_ISREG(c.st.st_mode) || IsOwnFile(c.st))
        return;
      c.statKnown = true;
    }
    // A source file that cannot be opened is an error, met on the walk as
    // much as named.
    out->kind = Prepared::kProblem;
    out->problem = kCannotRead;
    out->status = b_status_from_errno(openError);
    return;
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (!c.named && byName) {
    char value[256];
    ssize_t length = fgetxattr(fd, kTypeAttribute, value, sizeof value);
    if (!IsSourceType(c.path, value, length))
      return;
  }
  if (!c.statKnown) {
    if (fstat(fd, &c.st) != 0) {
      out->kind = Prepared::kProblem;
      out->problem = kCannotRead;
      out->status = b_status_from_errno(errno);
      return;
    }
    if (!S_ISREG(c.st.st_mode) || IsOwnFile(c.st))
      return;
    c.statKnown = true;
    out->modified = Nanoseconds(c.st.st_mtim);
    out->changed = Nanoseconds(c.st.st_ctim);
  }
  out->kind = Prepared::kProblem;
  if (uint64(c.st.st_size) > UINT32_MAX) {
    out->problem = kTooLarge;
    out->status = B_BAD_VALUE;
    return;
  }
  // The plain rules' parser runs on the storing thread, so their text is
  // kept with what is prepared; the extended rules recognise it here.
  TextBuffer& buffer = TextBuffer::OfThread();
  char* text;
  if (Plain()) {
    out->text.resize(size_t(c.st.st_size) + 1);
    text = out->text.data();
  } else {
    text = buffer.Room(size_t(c.st.st_size) + 1);
  }
  if (!ReadText(fd, c.st.st_size, text)) {
    out->text = std::vector<char>();
    out->problem = kCannotRead;
    out->status = b_status_from_errno(errno != 0 ? errno : EIO);
    return;
  }
  out->size = static_cast<uint32>(c.st.st_size);
  out->hash = Plain() ? 0 : zu_scan_tables::ContentHash(text, out->size);
  if (known != nullptr && known->hash == out->hash && known->size == out->size &&
      known->flags == out->flags) {
    out->kind = Prepared::kTouched;
    out->text = std::vector<char>();
    buffer.Done();
    return;
  }
  out->kind = Prepared::kParse;
  if (!Plain()) {
    // The thread's list of models, whose room serves one file after
    // another; the models are let go as soon as they are encoded.
    thread_local std::vector<ZuClassModel> models;
    models.clear();
    // The text is the thread's own and read no more once recognised.
    out->complete = zu_rec::RecognizeInPlace(text, out->size, &models);
    const char* headerPath = (options & kNoHeaders) != 0 ? nullptr : c.path.c_str();
    ZuParser::EncodeFile(models, headerPath, zu_scan_tables::StoredTime(c.st.st_mtime), &out->encoded);
    models.clear();
    out->recognised = true;
    buffer.Done();
  }
}

// Stores what Prepare found, in the order of the walk: on one thread.
status_t ZuLibraryUpdate::Impl::Apply(Prepared& p, uint32 options)
{
  Candidate& c = *p.candidate;
  if (p.kind == Prepared::kSkip)
    return B_OK;
  FileRecord* record = nullptr;
  // A file to store has its record looked up once it is stored, in the
  // same step that adds one for it where there is none.
  if (!Plain() && p.kind != Prepared::kParse) {
    const size_t found = recordOf.Find(c.path);
    if (found != PathIndex::kNone) {
      record = &table.files[found];
      seen[found] = true;
    }
  }
  counts.files++;
  reporter->Progress(nullptr, counts.files);
  switch (p.kind) {
    case Prepared::kSkip:
      return B_OK;
    case Prepared::kUnchanged:
      counts.upToDate++;
      counts.classesKept += record != nullptr ? record->classes : 0;
      return B_OK;
    case Prepared::kTouched:
      // Touched, not changed: nothing is stored; the record takes the times.
      if (record != nullptr) {
        record->modified = p.modified;
        record->changed = p.changed;
        counts.classesKept += record->classes;
      }
      tableChanged = true;
      touchedBytes += p.size;
      counts.upToDate++;
      return B_OK;
    case Prepared::kProblem:
      reporter->Report({p.problem, c.path.c_str(), p.status, int64(c.st.st_size)});
      counts.failed++;
      return B_OK;
    case Prepared::kParse:
      break;
  }

  status_t status = Start();
  if (status != B_OK)
    return status;
  ZuParser* parser = Parser();
  // The table decided that the text changed: every class is stored again,
  // whatever the recorded times say.
  parser->SetStoreEveryClass(UseTable());
  const uint32 before = parser->StoreCount();
  const char* headerPath = (options & kNoHeaders) != 0 ? nullptr : c.path.c_str();
  const int32 time = zu_scan_tables::StoredTime(c.st.st_mtime);
  status_t result;
  if (p.recognised) {
    // As ZuParser::Parse does with the extended rules, from the models.
    result = parser->InitCheck();
    if (result == B_OK) {
      result = parser->StoreFile(p.encoded);
      if (result == B_OK && !p.complete)
        result = B_ERROR;
    }
  } else {
    result = parser->Parse(p.text.data(), p.size, headerPath, time);
  }

  if (result == B_OK) {
    counts.read++;
  } else if (result == ZU_UP_TO_DATE) {
    counts.upToDate++;
    upToDateFiles.insert(c.path);
  } else if (result == B_ERROR) {
    reporter->Report({kCutOff, c.path.c_str(), B_OK, 0});
    counts.incomplete++;
    counts.read++;
  } else if (result == B_NO_MEMORY) {
    reporter->Report({kOutOfMemory, c.path.c_str(), B_NO_MEMORY, 0});
    counts.failed++;
    if (!Plain()) {
      const size_t found = recordOf.Find(c.path);
      if (found != PathIndex::kNone)
        seen[found] = true;
    }
    return B_OK;
  } else {
    status_t reason = tempStream->FirstError();
    failure = reason != B_OK ? reason : result;
    return failure;
  }
  if (!Plain()) {
    const uint32 classes = parser->StoreCount() - before;
    const uint64 pathHash = PathIndex::Hash(c.path);
    const size_t found = recordOf.Find(c.path, pathHash);
    // The path is not used again: the record takes it.
    FileRecord updated{std::move(c.path), p.size, p.modified, p.changed, p.hash, classes, p.flags};
    if (found != PathIndex::kNone) {
      table.files[found] = std::move(updated);
      seen[found] = true;
    } else {
      table.files.push_back(std::move(updated));
      seen.push_back(true);
      recordOf.Add(pathHash, table.files.size() - 1);
    }
    tableChanged = true;
    onlyTimesChanged = false;
  }
  return B_OK;
}

status_t ZuLibraryUpdate::Impl::ProcessAll(std::vector<Candidate>& candidates, uint32 options)
{
  const size_t n = candidates.size();
  ownTemporary = tempFd >= 0;
  ownTemporaryDevice = tempStat.st_dev;
  ownTemporaryInode = tempStat.st_ino;
  // Each file's record as the table holds it now: the threads read these
  // copies while the table changes under the thread that stores. (None for
  // a table with no record, as a new library's.)
  std::vector<FileRecord> known(recordOf.empty() ? 0 : n);
  std::vector<bool> hasKnown(n, false);
  if (UseTable() && !recordOf.empty()) {
    for (size_t i = 0; i < n; ++i) {
      const size_t found = recordOf.Find(candidates[i].path);
      if (found != PathIndex::kNone) {
        known[i] = table.files[found];
        hasKnown[i] = true;
      }
    }
  }
  // Files likely to be read: the others are decided from their stat, or
  // from their type attribute when they are no source file by name (those
  // whose attribute makes them one are read all the same), and threads
  // would only cost more than they save.
  size_t toRead = 0;
  for (size_t i = 0; i < n; ++i) {
    const Candidate& c = candidates[i];
    if (hasKnown[i] ? !(known[i].size == uint64(c.st.st_size) &&
                        known[i].modified == Nanoseconds(c.st.st_mtim) &&
                        known[i].changed == Nanoseconds(c.st.st_ctim))
                    : c.named || IsSourceByName(c.path))
      toRead++;
  }
  unsigned workers = threads == 0 ? DefaultReaders(UsableCores()) : threads;
  workers = static_cast<unsigned>(std::min<size_t>(workers, std::min<size_t>(toRead / 4, 64)));

  if (workers <= 1) {
    // One file at a time: its records are encoded into the room the file
    // before left.
    Prepared one;
    for (size_t i = 0; i < n; ++i) {
      Prepare(candidates[i], hasKnown[i] ? &known[i] : nullptr, options, &one);
      status_t status = Apply(one, options);
      ZuParser::EncodedFile room = std::move(one.encoded);
      Release(one);
      one.encoded = std::move(room);
      if (status != B_OK)
        return status;
    }
    return B_OK;
  }

  // What the readers and the storer share. It outlives this call when
  // every file is stored: the readers then only free what they prepared,
  // and do so while the library is completed rather than before.
  struct Shared {
    // What each file needs, made by the thread that prepares it, where it
    // prepares it: made here for every file at once, they would cost the
    // storer the first touch of all their memory before it stored
    // anything. A file is made when it is prepared; its ready flag tells.
    size_t count;
    std::unique_ptr<std::atomic<bool>[]> ready;
    Prepared* slots;
    explicit Shared(size_t n)
        : count(n), ready(new std::atomic<bool>[n]),
          slots(static_cast<Prepared*>(::operator new(n * sizeof(Prepared))))
    {
      for (size_t i = 0; i < n; ++i)
        ready[i].store(false);
    }
    ~Shared()
    {
      for (size_t i = 0; i < count; ++i) {
        if (ready[i].load())
          slots[i].~Prepared();
      }
      ::operator delete(slots);
    }
    Prepared& operator[](size_t i) { return slots[i]; }
    Prepared& Make(size_t i) { return *new (&slots[i]) Prepared(); }

    std::atomic<size_t> next{0};
    std::atomic<size_t> applied{0};
    std::atomic<uint64> held{0};  // bytes prepared and not stored yet
    std::atomic<bool> stop{false};
    std::atomic<bool> storerWaits{false};
    std::atomic<unsigned> readersWait{0};
    std::mutex lock;
    std::condition_variable readyChanged;
    std::condition_variable roomChanged;
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>(n);
  Shared& results = *shared;
  std::atomic<bool>* ready = results.ready.get();

  // Readers prepare files ahead of the one thread that stores them in the
  // walk's order. What they hold for files not stored yet is kept under a
  // bound in bytes rather than in files: the time a file takes varies with
  // its size by far more than the files' count would allow for, and a
  // reader held back behind one large file leaves the storer waiting for
  // what it could have prepared meanwhile. Files are handed out by a
  // counter; a thread sleeps only when it has to wait, and is woken only
  // when someone sleeps. A reader touches the files (candidates, known)
  // only while some are not stored.
  Shared* const sh = shared.get();
  const std::vector<FileRecord>* const knownFiles = &known;
  const std::vector<bool>* const knownFlags = &hasKnown;
  std::vector<Candidate>* const files = &candidates;
  auto work = [this, sh, n, knownFiles, knownFlags, files, options]() {
    Shared& results = *sh;
    // The files this thread prepared and has not freed yet, in order. Each
    // thread frees what it allocated once it is stored: memory handed back
    // to the allocator of the thread that took it costs no lock that
    // another thread holds.
    std::vector<size_t> mine;
    size_t freed = 0;
    auto freeStored = [&]() {
      const size_t stored = results.applied.load();
      while (freed < mine.size() && mine[freed] < stored)
        Release(results[mine[freed++]]);
      if (freed == mine.size()) {
        mine.clear();
        freed = 0;
      }
    };
    for (;;) {
      freeStored();
      size_t i = results.next.fetch_add(1);
      if (i >= n) {
        // Every file is handed out: this thread's last ones are freed here
        // once stored, rather than by the thread that stores.
        if (!mine.empty()) {
          std::unique_lock<std::mutex> hold(results.lock);
          results.readersWait.fetch_add(1);
          results.roomChanged.wait(hold, [&] {
            return results.stop.load() || mine.back() < results.applied.load();
          });
          results.readersWait.fetch_sub(1);
          // Once the storing ends, the storer wakes one reader and each
          // one woken wakes the next, rather than the storer all of them.
          if (results.stop.load())
            results.roomChanged.notify_one();
        }
        freeStored();
        return;
      }
      // The file the storer needs next is always prepared at once.
      if (i > results.applied.load() && results.held.load() >= readAhead) {
        std::unique_lock<std::mutex> hold(results.lock);
        results.readersWait.fetch_add(1);
        results.roomChanged.wait(hold, [&] {
          return results.stop.load() || i <= results.applied.load() ||
                 results.held.load() < readAhead / 2;
        });
        results.readersWait.fetch_sub(1);
        if (results.stop.load())
          results.roomChanged.notify_one();  // the next one, as above
      }
      if (results.stop.load())
        return;
      freeStored();
      Prepared& p = results.Make(i);
      Prepare((*files)[i], (*knownFlags)[i] ? &(*knownFiles)[i] : nullptr, options, &p);
      p.held = HeldBytes(p);
      results.held.fetch_add(p.held);
      mine.push_back(i);
      results.ready[i].store(true);
      if (results.storerWaits.load()) {
        std::lock_guard<std::mutex> hold(results.lock);
        results.readyChanged.notify_one();
      }
    }
  };
  // The readers start one another, so that the storer need not wait for
  // threads to be made (each costs the more, the more the ones already
  // there touch new memory) before it stores the first file, and that
  // they are all at work the sooner: each reader starts two more, while
  // some are still to be made, before it reads, and waits for those two
  // when it is done. The first reader holds the shared part until they
  // are done. Its reading done, it runs jobs of the completion (see
  // RunBeside) until it is told to end.
  std::shared_ptr<Finisher> jobs = std::make_shared<Finisher>();
  std::shared_ptr<std::atomic<unsigned>> toStart =
    std::make_shared<std::atomic<unsigned>>(workers - 1);

  std::thread first;
  try {
    Reader reader{work, toStart.get(), &results.stop};
    first = std::thread([shared, toStart, reader, jobs] {
      std::thread started[Reader::kStarted];
      reader.Start(started);
      reader.work();
      jobs->Run();
      Reader::Join(started);
    });
  } catch (...) {
    // No thread: this one prepares every file.
  }
  const bool alone = !first.joinable();
  status_t status = B_OK;
  for (size_t i = 0; i < n; ++i) {
    if (alone) {
      Prepare(candidates[i], hasKnown[i] ? &known[i] : nullptr, options, &results.Make(i));
      ready[i].store(true);
    } else if (!ready[i].load()) {
      std::unique_lock<std::mutex> hold(results.lock);
      // The reader of this file may be waiting for room.
      if (results.readersWait.load() > 0)
        results.roomChanged.notify_all();
      results.storerWaits.store(true);
      results.readyChanged.wait(hold, [&] { return ready[i].load(); });
      results.storerWaits.store(false);
    }
    const uint64 freed = results[i].held;
    status = Apply(results[i], options);
    if (alone)
      Release(results[i]);
    results.applied.store(i + 1);
    const uint64 before = results.held.fetch_sub(freed);
    if (status != B_OK)
      results.stop.store(true);
    // Readers waiting for room are woken once the bytes held fall below
    // half the bound, not at every file.
    if ((results.readersWait.load() > 0 && before >= readAhead / 2 &&
         before - freed < readAhead / 2) ||
        status != B_OK) {
      std::lock_guard<std::mutex> hold(results.lock);
      results.roomChanged.notify_all();
    }
    if (status != B_OK)
      break;
  }
  if (!results.stop.load()) {
    results.stop.store(true);
    std::lock_guard<std::mutex> hold(results.lock);
    results.roomChanged.notify_one();  // which wakes the next (see work)
  }
  if (first.joinable()) {
    // Every file stored, the readers only free what they hold: they are
    // joined once the library is completed (see FinishReaders). A reader
    // that may still be preparing a file is joined now.
    if (status == B_OK) {
      FinishReaders();
      readersLeft = std::move(first);
      finisher = std::move(jobs);
    } else {
      jobs->Stop();
      first.join();
    }
  }
  return status;
}

void ZuLibraryUpdate::Impl::FinishReaders()
{
  if (finisher != nullptr)
    finisher->Stop();
  if (readersLeft.joinable())
    readersLeft.join();
  finisher.reset();
}

bool ZuLibraryUpdate::Impl::RunBeside(std::function<void()> job)
{
  if (finisher == nullptr || !readersLeft.joinable())
    return false;
  try {
    finisher->Post(std::move(job));
  } catch (...) {
    return false;
  }
  return true;
}

status_t ZuLibraryUpdate::Impl::RemoveDeleted(const std::string& root)
{
  if (!UseTable() || !haveTable)
    return B_OK;
  const std::string prefix = root.size() == 1 ? root : root + "/";
  std::vector<std::string> deleted;
  for (size_t i = 0; i < table.files.size(); ++i) {
    const FileRecord& file = table.files[i];
    if (seen[i] || file.path.compare(0, prefix.size(), prefix) != 0)
      continue;
    // Only a file that is gone is taken out: one beyond the depth of this
    // walk, or not readable for a moment, keeps its classes.
    struct stat st;
    if (stat(file.path.c_str(), &st) == 0 || errno != ENOENT)
      continue;
    deleted.push_back(file.path);
  }
  if (deleted.empty())
    return B_OK;
  status_t status = Start();
  if (status != B_OK)
    return status;
  uint32 removed = 0;
  status = Parser()->RemoveClassesOfHeaders(deleted, &removed);
  if (status != B_OK) {
    status_t reason = tempStream->FirstError();
    return failure = reason != B_OK ? reason : status;
  }
  counts.classesRemoved += removed;
  counts.headersRemoved += static_cast<uint32>(deleted.size());
  std::set<std::string> gone(deleted.begin(), deleted.end());
  std::vector<FileRecord> files;
  std::vector<bool> marks;
  for (size_t i = 0; i < table.files.size(); ++i) {
    if (gone.count(table.files[i].path) != 0)
      continue;
    files.push_back(std::move(table.files[i]));
    marks.push_back(seen[i]);
  }
  table.files.swap(files);
  seen.swap(marks);
  recordOf.IndexAll();
  tableChanged = true;
  onlyTimesChanged = false;
  return B_OK;
}

uint32 ZuLibraryUpdate::Impl::CountOldClasses()
{
  if (oldLibrary == nullptr)
    return 0;
  uint32 count = 0;
  for (std::unique_ptr<ZuClass> cls(oldLibrary->GetFirstClass()); cls;
       cls.reset(oldLibrary->GetNextClass()))
    count++;
  return count;
}

status_t ZuLibraryUpdate::Commit()
{
  Impl& m = *fImpl;
  if (!m.begun)
    return B_NO_INIT;
  if (m.failure != B_OK) {
    status_t failure = m.failure;
    Abandon();
    return failure;
  }
  // Touched files whose content is as recorded change only times in the
  // table. Writing them costs a copy of the whole library; not writing
  // them costs reading those files again at the next scan. The table is
  // written when the files are large beside the library.
  bool onlyTimes = m.tableChanged && m.onlyTimesChanged &&
                   m.touchedBytes * 4 < uint64(m.oldStat.st_size);
  if (m.tempLibrary == nullptr && m.hasOld && (!m.tableChanged || onlyTimes) &&
      !(m.rootsChanged && !m.Plain())) {
    // Nothing to write: the library stays as it is.
    m.counts.classesTotal = m.haveTable ? m.table.classCount : m.CountOldClasses();
    Abandon();
    return B_OK;
  }
  status_t status = m.Start();
  if (status != B_OK) {
    Abandon();
    return status;
  }
  ZuParser* parser = m.Parser();
  m.counts.classesStored = parser->CountWrittenClasses();
  m.counts.classesTotal = parser->CountClasses();
  if (!m.Plain()) {
    m.table.classCount = m.counts.classesTotal;
    // The table is put in path order and encoded while the parser
    // completes the file (the table is not used again by this update).
    zu_scan_tables::FileTable* table = &m.table;
    parser->SetExtraChunkLater(
      ZU_CHUNK_FILE_TABLE,
      [table](std::string* data) {
        std::sort(table->files.begin(), table->files.end(),
                  [](const FileRecord& a, const FileRecord& b) { return a.path < b.path; });
        zu_scan_tables::EncodeFileTable(*table, data);
      },
      [&m](std::function<void()> make) { return m.RunBeside(std::move(make)); });
    // Once encoded, the table's records are freed there as well (the next
    // Begin starts the table anew): thousands of paths long untouched,
    // which would be freed last of all. The index of the paths goes with
    // them.
    m.recordOf.clear();
    m.RunBeside([table] { std::vector<FileRecord>().swap(table->files); });
    std::string data;
    zu_scan_tables::EncodeRoots(m.roots, &data);
    parser->SetExtraChunk(ZU_CHUNK_ROOTS, data.data(), data.size());
  } else if (!parser->RecordsChanged() && m.hasOld && (m.flags & kRebuild) == 0) {
    // The plain rules found every class unchanged: the file would be
    // written again as it is.
    m.counts.classesKept = 0;
    for (std::unique_ptr<ZuClass> cls(m.oldLibrary->GetFirstClass()); cls;
         cls.reset(m.oldLibrary->GetNextClass())) {
      const char* header = cls->GetHeaderFile();
      if (header != nullptr && m.upToDateFiles.count(header) != 0)
        m.counts.classesKept++;
    }
    Abandon();
    return B_OK;
  }
  // The records written so far start on their way to the disk while the
  // file is completed: the flush at the end then waits for little more
  // than the completion's own writes.
  const int writtenFd = m.tempFd;
  m.RunBeside([writtenFd] { sync_file_range(writtenFd, 0, 0, SYNC_FILE_RANGE_WRITE); });
  // Only the plain summary reads the library written. Under the extended
  // rules the file is completed and flushed before the parser is ended,
  // so that its memory is given back while the copy goes to the disk.
  if (m.Plain()) {
    if (m.tempLibrary->EndParse() != B_OK) {
      status_t reason = m.tempStream->FirstError();
      Abandon();
      return reason != B_OK ? reason : B_IO_ERROR;
    }
    // The plain summary counts the classes of the files found unchanged.
    m.counts.classesKept = 0;
    for (std::unique_ptr<ZuClass> cls(m.tempLibrary->GetFirstClass()); cls;
         cls.reset(m.tempLibrary->GetNextClass())) {
      const char* header = cls->GetHeaderFile();
      if (header != nullptr && m.upToDateFiles.count(header) != 0)
        m.counts.classesKept++;
    }
    m.tempLibrary.reset();
  } else {
    parser->Complete();
  }
  status = m.tempStream->Flush();
  if (status != B_OK) {
    Abandon();
    return status;
  }
  // The copy goes to the disk on the thread the readers left, while the
  // parser and the stream (its thread, its buffers) are ended here.
  struct Synced {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    int error = 0;
  };
  std::shared_ptr<Synced> synced = std::make_shared<Synced>();
  const int copyFd = m.tempFd;
  const bool beside = m.RunBeside([synced, copyFd] {
    const int error = fsync(copyFd) != 0 ? errno : 0;
    std::lock_guard<std::mutex> hold(synced->lock);
    synced->error = error;
    synced->done = true;
    synced->ended.notify_all();
  });
  // No job follows: the thread ends, joining the readers, once it is done.
  if (m.finisher != nullptr)
    m.finisher->Stop();
  // (Whether the file was completed is read back from it.)
  const bool completed = m.tempLibrary == nullptr || m.tempLibrary->FinishParse() == B_OK;
  m.tempLibrary.reset();
  m.tempStream.reset();
  int syncError;
  if (beside) {
    std::unique_lock<std::mutex> hold(synced->lock);
    synced->ended.wait(hold, [&synced] { return synced->done; });
    syncError = synced->error;
  } else {
    syncError = fsync(copyFd) != 0 ? errno : 0;
  }
  if (!completed) {
    Abandon();
    return B_IO_ERROR;
  }
  if (syncError != 0) {
    status = b_status_from_errno(syncError);
    Abandon();
    return status;
  }
  int fd = m.tempFd;
  m.tempFd = -1;
  if (close(fd) != 0) {
    status = b_status_from_errno(errno);
    unlink(m.temporary.c_str());
    Abandon();
    return status;
  }
  if (rename(m.temporary.c_str(), m.path.c_str()) != 0) {
    status = b_status_from_errno(errno);
    unlink(m.temporary.c_str());
    Abandon();
    return status;
  }
  // The rename is durable once the directory is on the disk.
  int dir = open(ParentDirectory(m.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  Abandon();
  m.replaced = true;
  return B_OK;
}

void ZuLibraryUpdate::Impl::Close()
{
  FinishReaders();
  // The copy's scan is ended before its descriptor goes; what it completes
  // is thrown away with the file.
  tempLibrary.reset();
  tempStream.reset();
  if (tempFd >= 0) {
    close(tempFd);
    tempFd = -1;
    unlink(temporary.c_str());
  }
  oldLibrary.reset();
  oldFile.reset();
  lock.Unlock();
  begun = false;
}

void ZuLibraryUpdate::Abandon()
{
  fImpl->Close();
}

void ZuLibraryUpdate::SetThreads(unsigned threads)
{
  fImpl->threads = threads;
}

void ZuLibraryUpdate::SetReadAhead(uint64 bytes)
{
  fImpl->readAhead = bytes;
}

const ZuLibraryUpdate::Counts& ZuLibraryUpdate::GetCounts() const
{
  return fImpl->counts;
}

bool ZuLibraryUpdate::Replaced() const
{
  return fImpl->replaced;
}

uint32 ZuLibraryUpdate::CountRoots() const
{
  return static_cast<uint32>(fImpl->roots.size());
}

bool ZuLibraryUpdate::RootAt(uint32 index, std::string* path, uint32* depth, bool* isDirectory,
                             uint32* options) const
{
  if (index >= fImpl->roots.size())
    return false;
  const Root& root = fImpl->roots[index];
  if (path != nullptr)
    *path = root.path;
  if (depth != nullptr)
    *depth = root.depth;
  if (isDirectory != nullptr)
    *isDirectory = root.kind == zu_scan_tables::kRootDirectory;
  if (options != nullptr)
    *options = (root.options & zu_scan_tables::kRootNoHeaders) != 0 ? uint32(kNoHeaders) : 0u;
  return true;
}
