// Updates of a library file by path: replaced whole or not at all, under a
// lock, with the per-file table and the remembered roots.
#include "ZuClass.h"
#include "ZuLibrary.h"
#include "ZuLibraryLock.h"
#include "ZuLibraryUpdate.h"
#include "ZuMethod.h"
#include "ZuVariable.h"
#include "ZuScanTables.h"

#include "ZuTestSupport.h"

#include <File.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

using namespace zu_test;

namespace {

std::string ReadWhole(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteWhole(const std::string& path, const std::string& text)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool Exists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// What a query answers of a library: every class with its header, its
// methods and members, or "unreadable" when the file does not open.
using Content = std::map<std::string, std::string>;

int CountMethods(ZuClass& cls)
{
  int count = 0;
  for (std::unique_ptr<ZuMethod> m(cls.GetFirstMethod(ZU_ZONE_ALL)); m; m.reset(cls.GetNextMethod()))
    ++count;
  return count;
}

int CountMembers(ZuClass& cls)
{
  int count = 0;
  for (std::unique_ptr<ZuVariable> v(cls.GetFirstMember(ZU_ZONE_ALL)); v; v.reset(cls.GetNextMember()))
    ++count;
  return count;
}

Content Query(const std::string& path)
{
  Content content;
  BFile file(path.c_str(), B_READ_ONLY);
  if (file.InitCheck() != B_OK)
    return {{"", "unreadable"}};
  ZuLibrary library(&file);
  if (library.InitCheck() != B_OK || library.EndParse() != B_OK)
    return {{"", "unreadable"}};
  for (std::unique_ptr<ZuClass> cls(library.GetFirstClass()); cls; cls.reset(library.GetNextClass())) {
    std::unique_ptr<ZuClass> found(library.GetClass(cls->GetName()));
    const char* header = cls->GetHeaderFile();
    std::string line = std::string(header != nullptr ? header : "-") + " " +
                       std::to_string(CountMethods(*cls)) + " " + std::to_string(CountMembers(*cls)) +
                       (found != nullptr ? "" : " not found by name");
    content[cls->GetName()] = line;
  }
  return content;
}

class LibraryUpdate : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/zu-update-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fDir = pattern;
    fLibrary = fDir + "/lib.zul";
    fTreeA = fDir + "/a";
    fTreeB = fDir + "/b";
    mkdir(fTreeA.c_str(), 0755);
    mkdir(fTreeB.c_str(), 0755);
    WriteWhole(fTreeA + "/Shape.h", "class Shape { public: virtual void Draw(); int fColor; };\n");
    WriteWhole(fTreeA + "/Point.h", "struct Point { int x; int y; };\nclass Line { Point a, b; };\n");
    WriteWhole(fTreeB + "/Window.h", "class Window { public: void Show(); void Hide(); };\n");
    WriteWhole(fTreeB + "/notes.txt", "class NotAHeader {};\n");
  }

  void TearDown() override
  {
    std::string command = "rm -rf '" + fDir + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  // One whole update of the library with the given trees.
  status_t Update(const std::vector<std::string>& paths, uint32 flags = 0,
                  ZuLibraryUpdate::Counts* counts = nullptr)
  {
    ZuLibraryUpdate update;
    status_t status = update.Begin(fLibrary.c_str(), flags);
    if (status != B_OK)
      return status;
    for (const std::string& path : paths) {
      status = update.ScanPath(path.c_str(), 64);
      if (status != B_OK)
        return status;
    }
    if (paths.empty() && (status = update.ScanRememberedPaths()) != B_OK)
      return status;
    status = update.Commit();
    if (counts != nullptr)
      *counts = update.GetCounts();
    return status;
  }

  std::string fDir, fLibrary, fTreeA, fTreeB;
};

TEST_F(LibraryUpdate, ScansReplaceTheFileAndRememberTheirRoots)
{
  ZuLibraryUpdate::Counts counts;
  ASSERT_EQ(Update({fTreeA, fTreeB}, 0, &counts), B_OK);
  EXPECT_EQ(counts.files, 3u);
  EXPECT_EQ(counts.read, 3u);
  EXPECT_EQ(counts.classesStored, 4u);
  EXPECT_EQ(counts.classesTotal, 4u);
  Content first = Query(fLibrary);
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(first["Window"], fTreeB + "/Window.h 2 0");
  EXPECT_FALSE(Exists(ZuLibraryUpdate::TemporaryPath(fLibrary.c_str())));

  // A reader that opened the file before an update keeps reading the old
  // one, whole.
  BFile before(fLibrary.c_str(), B_READ_ONLY);
  ZuLibrary old(&before);
  WriteWhole(fTreeB + "/Window.h", "class Window { public: void Show(); };\nclass Dialog {};\n");

  // No paths: the remembered roots, each scanned again.
  ASSERT_EQ(Update({}, 0, &counts), B_OK);
  EXPECT_EQ(counts.files, 3u);
  EXPECT_EQ(counts.read, 1u);
  EXPECT_EQ(counts.upToDate, 2u);
  EXPECT_EQ(counts.classesStored, 2u);
  EXPECT_EQ(counts.classesKept, 3u);
  EXPECT_EQ(counts.classesTotal, 5u);
  EXPECT_EQ(Query(fLibrary)["Window"], fTreeB + "/Window.h 1 0");

  std::unique_ptr<ZuClass> window(old.GetClass("Window"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CountMethods(*window), 2);
  std::unique_ptr<ZuClass> dialog(old.GetClass("Dialog"));
  EXPECT_EQ(dialog, nullptr);

  ZuLibraryUpdate update;
  ASSERT_EQ(update.Begin(fLibrary.c_str()), B_OK);
  ASSERT_EQ(update.CountRoots(), 2u);
  std::string path;
  uint32 depth;
  bool isDirectory;
  uint32 options;
  ASSERT_TRUE(update.RootAt(1, &path, &depth, &isDirectory, &options));
  EXPECT_EQ(path, fTreeB);
  EXPECT_EQ(depth, 64u);
  EXPECT_TRUE(isDirectory);
  EXPECT_EQ(options, 0u);
}

TEST_F(LibraryUpdate, ALinkToTheLibraryStaysALink)
{
  ASSERT_EQ(mkdir((fDir + "/store").c_str(), 0755), 0);
  const std::string target = fDir + "/store/lib.zul";
  ASSERT_EQ(symlink(target.c_str(), fLibrary.c_str()), 0);
  ASSERT_EQ(Update({fTreeA}), B_OK);
  ASSERT_EQ(Update({fTreeB}), B_OK);
  struct stat st;
  ASSERT_EQ(lstat(fLibrary.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Query(target).size(), 4u);
  EXPECT_TRUE(Exists(target + ".lock"));
  EXPECT_EQ(ZuLibraryLock::LockPath(fLibrary.c_str()), target + ".lock");
}

TEST_F(LibraryUpdate, UnchangedAndTouchedFilesStoreNothing)
{
  ASSERT_EQ(Update({fTreeA, fTreeB}), B_OK);
  const std::string stored = ReadWhole(fLibrary);

  // Unchanged: decided from the stat alone; the file is not replaced.
  struct stat st;
  ASSERT_EQ(stat(fLibrary.c_str(), &st), 0);
  ZuLibraryUpdate::Counts counts;
  ASSERT_EQ(Update({fTreeA, fTreeB}, 0, &counts), B_OK);
  EXPECT_EQ(counts.upToDate, 3u);
  EXPECT_EQ(counts.classesStored, 0u);
  EXPECT_EQ(counts.classesKept, 4u);
  EXPECT_EQ(counts.classesTotal, 4u);
  struct stat after;
  ASSERT_EQ(stat(fLibrary.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, st.st_ino);

  // Touched: read and hashed, nothing stored. Only the table's times would
  // change; for a file this small beside the library they are not worth a
  // copy of the library, which stays as it is.
  struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  ASSERT_EQ(utimensat(AT_FDCWD, (fTreeA + "/Shape.h").c_str(), times, 0), 0);
  ASSERT_EQ(Update({fTreeA, fTreeB}, 0, &counts), B_OK);
  EXPECT_EQ(counts.read, 0u);
  EXPECT_EQ(counts.upToDate, 3u);
  EXPECT_EQ(counts.classesStored, 0u);
  ASSERT_EQ(stat(fLibrary.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, st.st_ino);
  EXPECT_EQ(ReadWhole(fLibrary), stored);

  // Touching files as large as the library writes their times.
  WriteWhole(fTreeB + "/Large.h", "// " + std::string(stored.size(), 'x') + "\n");
  ASSERT_EQ(Update({fTreeB}), B_OK);
  const std::string withLarge = ReadWhole(fLibrary);
  ASSERT_EQ(utimensat(AT_FDCWD, (fTreeB + "/Large.h").c_str(), times, 0), 0);
  ASSERT_EQ(Update({fTreeB}, 0, &counts), B_OK);
  EXPECT_EQ(counts.classesStored, 0u);
  const std::string touched = ReadWhole(fLibrary);
  ASSERT_EQ(touched.size(), withLarge.size());
  EXPECT_NE(touched, withLarge);
  size_t tableAt = withLarge.find("FXuZ");
  ASSERT_NE(tableAt, std::string::npos);
  EXPECT_EQ(touched.substr(0, tableAt), withLarge.substr(0, tableAt));

  // Changed with the old size and modification time: the status change
  // time tells, and the hash finds it changed.
  ASSERT_EQ(stat((fTreeA + "/Shape.h").c_str(), &st), 0);
  WriteWhole(fTreeA + "/Shape.h", "class Shape { public: virtual void Fill(); int fColor; };\n");
  struct timespec old[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, (fTreeA + "/Shape.h").c_str(), old, 0), 0);
  ASSERT_EQ(Update({fTreeA, fTreeB}, 0, &counts), B_OK);
  EXPECT_EQ(counts.read, 1u);
  EXPECT_EQ(counts.classesStored, 1u);
}

// A walk reads a file by its type attribute, or else by its name, at the
// first scan and at every scan after it, on one thread or several.
TEST_F(LibraryUpdate, TheTypeAttributeOrElseTheNameDecidesWhatAWalkReads)
{
  const std::string tree = fDir + "/typed";
  ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
  auto file = [&](const std::string& name, const std::string& text, const char* type) {
    WriteWhole(tree + "/" + name, text);
    return type == nullptr || setxattr((tree + "/" + name).c_str(), "user.mime_type", type, strlen(type), 0) == 0;
  };
  if (!file("ByAttr", "class ByAttr {};\n", "text/x-source-code"))
    GTEST_SKIP() << "no extended attributes here: " << strerror(errno);
  ASSERT_TRUE(file("ByName.hpp", "class ByName {};\n", nullptr));
  ASSERT_TRUE(file("Plain.h", "class Plain {};\n", "text/plain"));
  ASSERT_TRUE(file("README", "class Untyped {};\n", nullptr));
  // Enough files of neither kind for the threads to be worth starting.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(file("ByName" + std::to_string(i) + ".h", "class C" + std::to_string(i) + " {};\n", nullptr));

  for (unsigned threads : {1u, 4u}) {
    unlink(fLibrary.c_str());
    for (int pass = 0; pass < 2; ++pass) {
      ZuLibraryUpdate update;
      update.SetThreads(threads);
      ASSERT_EQ(update.Begin(fLibrary.c_str(), 0), B_OK);
      ASSERT_EQ(update.ScanPath(tree.c_str(), 64), B_OK);
      ASSERT_EQ(update.Commit(), B_OK);
      const ZuLibraryUpdate::Counts counts = update.GetCounts();
      SCOPED_TRACE("threads " + std::to_string(threads) + ", pass " + std::to_string(pass));
      EXPECT_EQ(counts.files, 42u);
      EXPECT_EQ(counts.failed, 0u);
      EXPECT_EQ(counts.upToDate, pass == 0 ? 0u : 42u);
      Content content = Query(fLibrary);
      EXPECT_EQ(content.size(), 42u);
      EXPECT_EQ(content.count("ByAttr"), 1u);
      EXPECT_EQ(content.count("ByName"), 1u);
      EXPECT_EQ(content.count("Plain") + content.count("Untyped"), 0u);
    }
  }
  // A type given later is met at the next scan.
  ASSERT_TRUE(file("README", "class Untyped {};\n", "text/x-source-code"));
  ZuLibraryUpdate::Counts counts;
  ASSERT_EQ(Update({tree}, 0, &counts), B_OK);
  EXPECT_EQ(counts.read, 1u);
  EXPECT_EQ(Query(fLibrary).count("Untyped"), 1u);
}

TEST_F(LibraryUpdate, DeletedHeadersLoseTheirClasses)
{
  ASSERT_EQ(Update({fTreeA, fTreeB}), B_OK);
  ASSERT_EQ(unlink((fTreeA + "/Point.h").c_str()), 0);

  ZuLibraryUpdate::Counts counts;
  ASSERT_EQ(Update({fTreeA}, 0, &counts), B_OK);
  EXPECT_EQ(counts.classesRemoved, 2u);
  EXPECT_EQ(counts.headersRemoved, 1u);
  EXPECT_EQ(counts.classesTotal, 2u);
  Content content = Query(fLibrary);
  EXPECT_EQ(content.count("Point"), 0u);
  EXPECT_EQ(content.count("Line"), 0u);
  EXPECT_EQ(content["Shape"], fTreeA + "/Shape.h 1 1");
  EXPECT_EQ(content["Window"], fTreeB + "/Window.h 2 0");

  // A header beyond the depth of a later walk is still there: kept.
  ASSERT_EQ(mkdir((fTreeA + "/sub").c_str(), 0755), 0);
  WriteWhole(fTreeA + "/sub/Deep.h", "class Deep {};\n");
  ASSERT_EQ(Update({fTreeA}), B_OK);
  ZuLibraryUpdate update;
  ASSERT_EQ(update.Begin(fLibrary.c_str()), B_OK);
  ASSERT_EQ(update.ScanPath(fTreeA.c_str(), 0), B_OK);
  ASSERT_EQ(update.Commit(), B_OK);
  EXPECT_EQ(update.GetCounts().classesRemoved, 0u);
  EXPECT_EQ(Query(fLibrary).count("Deep"), 1u);
}

TEST_F(LibraryUpdate, RefusedLibrariesAreLeftAsTheyAre)
{
  struct Case {
    const char* what;
    std::string bytes;
    status_t expected;
  };
  const Case cases[] = {
    {"another program's file", "these are notes, not a library\n", B_BAD_TYPE},
    {"a scan in place that did not end", std::string("LFuZ\0\0\0\0", 8) + std::string(24, 'x'),
     ZU_INTERRUPTED},
    {"a header length that disagrees", std::string("LFuZ\x40\0\0\0", 8) + std::string(8, 'x'),
     B_BAD_DATA},
  };
  for (const Case& c : cases) {
    WriteWhole(fLibrary, c.bytes);
    ZuLibraryUpdate update;
    EXPECT_EQ(update.Begin(fLibrary.c_str()), c.expected) << c.what;
    EXPECT_EQ(ReadWhole(fLibrary), c.bytes) << c.what;
  }

  // A damaged library is rebuilt only when asked, from every root it
  // remembers.
  ASSERT_EQ(unlink(fLibrary.c_str()), 0);
  ASSERT_EQ(Update({fTreeA, fTreeB}), B_OK);
  std::string bytes = ReadWhole(fLibrary);
  bytes.replace(4, 4, std::string(4, '\0'));  // marked as a scan in progress
  WriteWhole(fLibrary, bytes);
  EXPECT_EQ(Update({}), ZU_INTERRUPTED);
  ASSERT_EQ(Update({}, ZuLibraryUpdate::kRebuild), B_OK);
  EXPECT_EQ(Query(fLibrary).size(), 4u);
}

TEST_F(LibraryUpdate, ASecondUpdateWaitsOrIsBusy)
{
  ASSERT_EQ(Update({fTreeA}), B_OK);
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds an update open until told to finish it.
    ZuLibraryUpdate update;
    char c = update.Begin(fLibrary.c_str()) == B_OK && update.ScanPath(fTreeB.c_str(), 64) == B_OK ? 'y' : 'n';
    if (write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1)
      _exit(2);
    _exit(update.Commit() == B_OK ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  ZuLibraryUpdate second;
  EXPECT_EQ(second.Begin(fLibrary.c_str(), ZuLibraryUpdate::kNoWait), B_BUSY);
  ZuLibraryLock reader;
  EXPECT_EQ(reader.Lock(fLibrary.c_str(), ZuLibraryLock::kShared, false), B_BUSY);

  ASSERT_EQ(write(toChild[1], "g", 1), 1);
  // Waits for the first update and then sees its classes.
  ASSERT_EQ(second.Begin(fLibrary.c_str()), B_OK);
  ASSERT_EQ(second.ScanPath(fTreeA.c_str(), 64), B_OK);
  ASSERT_EQ(second.Commit(), B_OK);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Query(fLibrary).size(), 4u);
  EXPECT_EQ(reader.Lock(fLibrary.c_str(), ZuLibraryLock::kShared, false), B_OK);
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
    close(fd);
}

// A lock file that a reader may only open read-only and that is a FIFO: the
// reader gets its lock at once rather than waiting for a writer. Run as
// nobody, in a child that an alarm ends if it waits.
int SharedLockOverReadOnlyFifo(const std::string& library)
{
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
    return 2;
  alarm(10);
  ZuLibraryLock reader;
  return reader.Lock(library.c_str(), ZuLibraryLock::kShared, true) == B_OK ? 0 : 3;
}

TEST_F(LibraryUpdate, ALockFileThatIsAFifoNeverHoldsAReader)
{
  ASSERT_EQ(Update({fTreeA}), B_OK);
  const std::string lock = fLibrary + ".lock";
  ASSERT_EQ(unlink(lock.c_str()), 0);
  ASSERT_EQ(mkfifo(lock.c_str(), 0444), 0);
  ASSERT_EQ(chmod(fDir.c_str(), 0755), 0);
  EXPECT_EXIT(_exit(SharedLockOverReadOnlyFifo(fLibrary)), ::testing::ExitedWithCode(0), "");
}

// A library in a place the reader may not write, where no lock file can be
// made: readers are let in without one, an update is refused. Needs a
// read-only bind mount, which only root can make; skipped elsewhere.
TEST_F(LibraryUpdate, ReadOnlyPlacesAreReadWithoutALockFile)
{
  ASSERT_EQ(Update({fTreeA}), B_OK);
  ASSERT_EQ(unlink((fLibrary + ".lock").c_str()), 0);
  const std::string view = fDir + "/view";
  ASSERT_EQ(mkdir(view.c_str(), 0755), 0);
  if (mount(fDir.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount here";
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{view};
  if (mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "cannot make the bind mount read-only";

  const std::string library = view + "/lib.zul";
  ZuLibraryLock reader;
  EXPECT_EQ(reader.Lock(library.c_str(), ZuLibraryLock::kShared, false), B_OK);
  EXPECT_FALSE(reader.IsHeld());
  EXPECT_EQ(Query(library).size(), 3u);
  ZuLibraryUpdate update;
  EXPECT_EQ(update.Begin(library.c_str()), B_READ_ONLY_DEVICE);
}

// An update killed when its files reach N bytes, for many N: the library
// answers every query with the old content or the new, in full, and the
// next update removes what the killed one left.
TEST_F(LibraryUpdate, KilledAtAnyWrittenByteLeavesTheOldLibraryOrTheNew)
{
  ASSERT_EQ(Update({fTreeA, fTreeB}), B_OK);
  const std::string oldBytes = ReadWhole(fLibrary);
  const Content oldContent = Query(fLibrary);

  // The update: one header changed, one added, one deleted in tree A.
  WriteWhole(fTreeA + "/Shape.h", "class Shape { public: virtual void Draw(); virtual void Fill(); };\n");
  WriteWhole(fTreeA + "/Circle.h", "class Circle : public Shape { int fRadius; };\n");
  ASSERT_EQ(unlink((fTreeA + "/Point.h").c_str()), 0);
  const std::string temporary = ZuLibraryUpdate::TemporaryPath(fLibrary.c_str());

  // The new content, from a run that is not killed.
  ASSERT_EQ(Update({fTreeA}), B_OK);
  const Content newContent = Query(fLibrary);
  const size_t newSize = ReadWhole(fLibrary).size();
  ASSERT_NE(newContent, oldContent);
  ASSERT_EQ(newContent.count("Point"), 0u);

  unsigned sawOld = 0, sawNew = 0, leftovers = 0;
  // While the copy is written, records may stand behind the class list
  // for a moment: the file grows beyond its final size.
  const size_t limit = 3 * std::max(oldBytes.size(), newSize);
  for (size_t n = 0; n <= limit; n += 13) {
    WriteWhole(fLibrary, oldBytes);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct rlimit size = {n, n};
      setrlimit(RLIMIT_FSIZE, &size);
      signal(SIGXFSZ, SIG_DFL);  // the write that crosses n kills the child
      _exit(Update({fTreeA}) == B_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    Content now = Query(fLibrary);
    bool isOld = now == oldContent;
    bool isNew = now == newContent;
    EXPECT_TRUE(isOld || isNew) << "killed at " << n << " bytes";
    if (isOld) {
      EXPECT_EQ(ReadWhole(fLibrary), oldBytes) << "killed at " << n << " bytes";
    }
    sawOld += isOld;
    sawNew += isNew;
    if (Exists(temporary)) {
      ++leftovers;
      ZuLibraryUpdate next;
      ASSERT_EQ(next.Begin(fLibrary.c_str()), B_OK);
      EXPECT_FALSE(Exists(temporary));
    }
  }
  // The runs were cut at every stage: some before the rename, some after,
  // and some left a temporary file behind.
  EXPECT_GT(sawOld, 0u);
  EXPECT_GT(sawNew, 0u);
  EXPECT_GT(leftovers, 0u);
}

// A file system that fills up: the update fails with B_DEVICE_FULL and
// the library stays as it was. Needs a small tmpfs, which only root can
// mount; elsewhere the test is skipped.
TEST_F(LibraryUpdate, FullDiskKeepsTheOldLibrary)
{
  const std::string mountPoint = fDir + "/small";
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
  if (mount("zu-test", mountPoint.c_str(), "tmpfs", 0, "size=12k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{mountPoint};

  fLibrary = mountPoint + "/lib.zul";
  ASSERT_EQ(Update({fTreeA}), B_OK);
  const std::string oldBytes = ReadWhole(fLibrary);
  // Fill the file system up to a few bytes beyond one more copy.
  std::string filler(12 * 1024, 'x');
  int fd = open((mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ssize_t put = write(fd, filler.data(), filler.size() - oldBytes.size() - 4096);
  (void)put;
  close(fd);

  std::string big = "class Big {\n";
  for (int i = 0; i < 400; ++i)
    big += "  int member" + std::to_string(i) + ";\n";
  big += "};\n";
  WriteWhole(fTreeB + "/Big.h", big);
  EXPECT_EQ(Update({fTreeB}), B_DEVICE_FULL);
  EXPECT_EQ(ReadWhole(fLibrary), oldBytes);
  EXPECT_FALSE(Exists(ZuLibraryUpdate::TemporaryPath(fLibrary.c_str())));
}

// Files are read and recognised on several threads and stored on one in
// the walk's order: the library is the same, byte for byte, as the one a
// single thread writes, also where later files replace the classes of
// earlier ones, a file is cut off, or one is no source, in a tree of many
// directories; and also when the threads may hold next to nothing ahead
// of the file being stored, so that they wait for the storer at almost
// every file; and when one update scans the tree's directories as roots
// of their own, one after the other.
TEST_F(LibraryUpdate, ThreadsWriteTheBytesOfOneThread)
{
  // Enough directories for the walk to be shared out among threads too.
  const std::string tree = fDir + "/many";
  ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
  for (int d = 0; d < 80; ++d) {
    std::string dir = tree + "/d" + std::to_string(d / 4);
    if (d % 4 == 0) {
      ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    }
    dir += "/e" + std::to_string(d % 4);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (int f = 0; f < 3; ++f) {
      int k = d * 3 + f;
      // Top is replaced again and again, by records of other lengths.
      std::string text = "class Top { int v" + std::string(size_t(k % 5), 'x') + "; };\n";
      if (k % 17 == 0) {
        text += "class Cut { void f(";  // ends inside a declaration
      } else {
        text += "namespace ns" + std::to_string(k % 3) + " {\nclass Shared { int v" +
                std::to_string(k) + "; };\nstruct S" + std::to_string(k) +
                " : Shared { void Run(int a = " + std::to_string(k) + "); };\n}\n";
      }
      WriteWhole(dir + "/h" + std::to_string(f) + (k % 23 == 0 ? ".txt" : ".h"), text);
    }
  }
  struct Run {
    unsigned threads;
    uint64 readAhead;  // 0: the default
  };
  const Run runs[] = {{1, 0}, {8, 0}, {8, 1}, {3, 600}};
  for (uint32 flags : {0u, uint32(ZuLibraryUpdate::kPlainRules)}) {
    for (bool split : {false, true}) {
      std::string first;
      for (const Run& run : runs) {
        SCOPED_TRACE("flags " + std::to_string(flags) + ", threads " + std::to_string(run.threads) +
                     ", read-ahead " + std::to_string(run.readAhead) + (split ? ", split" : ""));
        fLibrary = fDir + "/threads" + std::to_string(run.threads) + ".zul";
        unlink(fLibrary.c_str());
        ZuLibraryUpdate update;
        update.SetThreads(run.threads);
        if (run.readAhead != 0)
          update.SetReadAhead(run.readAhead);
        ASSERT_EQ(update.Begin(fLibrary.c_str(), flags), B_OK);
        if (split) {
          for (int d = 0; d < 20; ++d)
            ASSERT_EQ(update.ScanPath((tree + "/d" + std::to_string(d)).c_str(), 64), B_OK);
        } else {
          ASSERT_EQ(update.ScanPath(tree.c_str(), 64), B_OK);
        }
        ASSERT_EQ(update.Commit(), B_OK);
        EXPECT_EQ(update.GetCounts().files, 229u);  // ten of the 240 are no source
        // (The plain rules stop reading a file at a class stored already with
        // its time, as Top is.)
        if (flags == 0) {
          EXPECT_EQ(update.GetCounts().incomplete, 14u);  // one of the 15 is no source
        }
        const std::string bytes = ReadWhole(fLibrary);
        if (first.empty()) {
          first = bytes;
          EXPECT_GT(first.size(), flags == 0 ? 10000u : 100u);
        } else {
          EXPECT_TRUE(bytes == first);
        }
      }
    }
  }
}

// A library of several megabytes: the stream gathers its writes in larger
// buffers once the first megabytes are written, and the class replaced
// file after file is read back from writes still in flight. Every class
// comes out as its file has it, whatever the threads.
TEST_F(LibraryUpdate, LargeLibrariesComeOutWhole)
{
  const std::string tree = fDir + "/large";
  ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
  const int files = 300;
  Content expected, topOf;
  for (int f = 0; f < files; ++f) {
    const std::string header = tree + "/h" + std::to_string(1000 + f) + ".h";
    // Top is replaced in every file, with a count of methods of its own.
    std::string text = "class Top {\n";
    for (int m = 0; m <= f % 7; ++m)
      text += "  void Top" + std::to_string(m) + "(int a, const char* b = \"x\");\n";
    text += "};\n";
    for (int c = 0; c < 12; ++c) {
      const std::string name = "C" + std::to_string(f) + "_" + std::to_string(c);
      text += "class " + name + " : public Top {\npublic:\n";
      for (int m = 0; m < 20; ++m)
        text += "  virtual long Method" + std::to_string(m) + "(int first, double second = 1.5, " +
                name + "* third = nullptr);\n";
      text += "  int fMember;\n};\n";
      expected[name] = header + " 20 1";
    }
    topOf[header] = header + " " + std::to_string(f % 7 + 1) + " 0";
    WriteWhole(header, text);
  }
  std::string first;
  for (unsigned threads : {1u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    fLibrary = fDir + "/large" + std::to_string(threads) + ".zul";
    ZuLibraryUpdate update;
    update.SetThreads(threads);
    ASSERT_EQ(update.Begin(fLibrary.c_str(), 0), B_OK);
    ASSERT_EQ(update.ScanPath(tree.c_str(), 64), B_OK);
    ASSERT_EQ(update.Commit(), B_OK);
    // Top is the one of the file the walk met last, which the order of the
    // directory decides: its record holds that file's methods.
    Content got = Query(fLibrary);
    const std::string top = got["Top"];
    auto lastFile = topOf.find(top.substr(0, top.find(' ')));
    ASSERT_NE(lastFile, topOf.end()) << top;
    expected["Top"] = lastFile->second;
    EXPECT_EQ(got, expected);
    const std::string bytes = ReadWhole(fLibrary);
    if (first.empty()) {
      first = bytes;
      EXPECT_GT(first.size(), size_t(4) << 20);
    } else {
      EXPECT_TRUE(bytes == first);
    }
  }
}

// A tree of few directories that hold many files is walked on several
// threads too, and comes out in the order of one.
TEST_F(LibraryUpdate, FewLargeDirectoriesAreWalkedInTheOrderOfOne)
{
  const std::string tree = fDir + "/wide";
  ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
  unsigned files = 0;
  for (int d = 0; d < 12; ++d) {
    const std::string dir = tree + "/d" + std::to_string(d);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (int s = 0; s < 2; ++s) {
      const std::string sub = dir + "/s" + std::to_string(s);
      ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
      for (int f = 0; f < 5; ++f, ++files)
        WriteWhole(sub + "/h" + std::to_string(f) + ".h",
                   "class Top { int s" + std::string(size_t(f), 'x') + "; };\n");
    }
    for (int f = 0; f < 120; ++f, ++files) {
      // Top is replaced again and again, by records of other lengths.
      WriteWhole(dir + "/h" + std::to_string(f) + ".h",
                 "class Top { int v" + std::string(size_t(f % 7), 'x') + "; };\nclass W" +
                   std::to_string(d) + "_" + std::to_string(f) + " {};\n");
    }
  }
  std::string first;
  for (unsigned threads : {1u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    unlink(fLibrary.c_str());
    ZuLibraryUpdate update;
    update.SetThreads(threads);
    ASSERT_EQ(update.Begin(fLibrary.c_str(), 0), B_OK);
    ASSERT_EQ(update.ScanPath(tree.c_str(), 64), B_OK);
    ASSERT_EQ(update.Commit(), B_OK);
    EXPECT_EQ(update.GetCounts().files, files);
    const std::string bytes = ReadWhole(fLibrary);
    if (first.empty())
      first = bytes;
    else
      EXPECT_TRUE(bytes == first);
  }
}

// Each file's record is found again by its path: in a later update, and in
// the same update when a second root holds files of the first. Enough
// files for the index of the paths to grow several times.
TEST_F(LibraryUpdate, RecordsAreFoundAgainByPath)
{
  const std::string tree = fDir + "/many";
  ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
  const int kDirs = 30, kFiles = 50;
  for (int d = 0; d < kDirs; ++d) {
    const std::string dir = tree + "/d" + std::to_string(d);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (int f = 0; f < kFiles; ++f)
      WriteWhole(dir + "/f" + std::to_string(f) + ".h",
                 "class C" + std::to_string(d * kFiles + f) + " { int v; };\n");
  }
  const uint32 all = kDirs * kFiles;
  ZuLibraryUpdate::Counts counts;
  ASSERT_EQ(Update({tree, tree + "/d3"}, 0, &counts), B_OK);
  EXPECT_EQ(counts.read, all);
  EXPECT_EQ(counts.upToDate, uint32(kFiles));
  EXPECT_EQ(counts.classesTotal, all);

  WriteWhole(tree + "/d7/f7.h", "class C357 { int v; long w; };\n");
  ASSERT_EQ(unlink((tree + "/d9/f9.h").c_str()), 0);
  ASSERT_EQ(Update({tree}, 0, &counts), B_OK);
  EXPECT_EQ(counts.read, 1u);
  EXPECT_EQ(counts.upToDate, all - 2);
  EXPECT_EQ(counts.headersRemoved, 1u);
  EXPECT_EQ(counts.classesTotal, all - 1);

  ASSERT_EQ(Update({tree}, 0, &counts), B_OK);
  EXPECT_EQ(counts.read, 0u);
  EXPECT_EQ(counts.upToDate, all - 1);
}

// A class declared again with a record of another length is moved behind
// the list, and the list is put in order when the library is completed:
// the records from the first one moved on are read back, while their
// writes may still be in flight, and written again in order: each must
// keep the names its fields give. Each class is listed with its methods
// and members: return and argument types, member types.
TEST_F(LibraryUpdate, RecordsMovedIntoOrderKeepTheirNames)
{
  WriteWhole(fTreeA + "/Again.h",
             "class Top { Small f(); };\n"
             "class After { Right g(Left l, Lower k); Member m; };\n"
             "class Top { Larger f(Wider w); Longest h(); Kept t; };\n"
             "class Last { Final z(); };\n");
  unlink((fTreeA + "/Shape.h").c_str());
  unlink((fTreeA + "/Point.h").c_str());
  ASSERT_EQ(Update({fTreeA}), B_OK);

  std::map<std::string, std::string> listed;
  BFile file(fLibrary.c_str(), B_READ_ONLY);
  ZuLibrary library(&file);
  ASSERT_EQ(library.InitCheck(), B_OK);
  for (std::unique_ptr<ZuClass> cls(library.GetFirstClass()); cls; cls.reset(library.GetNextClass())) {
    std::string line;
    for (std::unique_ptr<ZuMethod> m(cls->GetFirstMethod(ZU_ZONE_ALL)); m; m.reset(cls->GetNextMethod())) {
      line += std::string(m->GetReturnTypeName()) + " " + m->GetName() + "(";
      for (std::unique_ptr<ZuVariable> a(m->GetFirstArgument()); a; a.reset(m->GetNextArgument()))
        line += std::string(a->GetTypeName()) + ",";
      line += ") ";
    }
    for (std::unique_ptr<ZuVariable> v(cls->GetFirstMember(ZU_ZONE_ALL)); v; v.reset(cls->GetNextMember()))
      line += std::string(v->GetTypeName()) + " " + v->GetName() + " ";
    listed[cls->GetName()] = line;
  }
  const std::map<std::string, std::string> expected = {
    {"Top", "Larger f(Wider,) Longest h() Kept t "},
    {"After", "Right g(Left,Lower,) Member m "},
    {"Last", "Final z() "},
  };
  EXPECT_EQ(listed, expected);
}

// A path too long for the system to name is an error of its own, counted
// and reported; the walk goes on.
TEST_F(LibraryUpdate, PathsTooLongAreReportedAsErrors)
{
  struct Recorder : ZuLibraryUpdate::Reporter {
    void Report(const ZuLibraryUpdate::Problem& problem) override
    {
      if (problem.kind == ZuLibraryUpdate::kPathTooLong)
        tooLong.push_back(problem.path);
    }
    std::vector<std::string> tooLong;
  } recorder;
  // Directories of 200-byte names, made relative to each other, until the
  // path of a file in the deepest reaches PATH_MAX.
  const std::string name(200, 'd');
  int fd = open(fTreeA.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  size_t length = fTreeA.size();
  while (length + 1 + name.size() + 1 + 10 < PATH_MAX) {
    ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
    int inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(inner, 0);
    fd = inner;
    length += 1 + name.size();
  }
  const std::string leaf = std::string(PATH_MAX - length, 'h') + ".h";
  int file = openat(fd, leaf.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "class Deep {};\n", 15), 15);
  close(file);
  close(fd);

  ZuLibraryUpdate update;
  ASSERT_EQ(update.Begin(fLibrary.c_str(), 0, &recorder), B_OK);
  ASSERT_EQ(update.ScanPath(fTreeA.c_str(), 64), B_OK);
  ASSERT_EQ(update.Commit(), B_OK);
  ASSERT_EQ(recorder.tooLong.size(), 1u);
  EXPECT_GE(recorder.tooLong[0].size(), size_t(PATH_MAX));
  EXPECT_EQ(update.GetCounts().failed, 1u);
  EXPECT_EQ(update.GetCounts().files, 2u);  // the two headers at the top
}

// The paths of the problems of one kind and reason that an update reports.
struct ProblemRecorder : ZuLibraryUpdate::Reporter {
  ProblemRecorder(ZuLibraryUpdate::ProblemKind wanted, status_t reason) : kind(wanted), status(reason) {}
  void Report(const ZuLibraryUpdate::Problem& problem) override
  {
    if (problem.kind == kind && problem.status == status)
      paths.push_back(problem.path);
  }
  ZuLibraryUpdate::ProblemKind kind;
  status_t status;
  std::vector<std::string> paths;
};

// A header met on the walk that cannot be opened is an error of the scan,
// like a named one, and keeps its classes. Permissions do not stop the
// superuser: the updates run as nobody, in a child.
int UpdatePastLockedHeader(const std::string& dir)
{
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
    return 2;
  const std::string tree = dir + "/locked";
  const std::string library = dir + "/locked.zul";
  if (mkdir(tree.c_str(), 0755) != 0)
    return 3;
  WriteWhole(tree + "/Open.h", "class Open {};\n");
  WriteWhole(tree + "/Shut.h", "class Shut {};\n");
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && chmod((tree + "/Shut.h").c_str(), 0) != 0)
      return 4;
    ProblemRecorder recorder(ZuLibraryUpdate::kCannotRead, B_PERMISSION_DENIED);
    ZuLibraryUpdate update;
    if (update.Begin(library.c_str(), 0, &recorder) != B_OK || update.ScanPath(tree.c_str(), 64) != B_OK ||
        update.Commit() != B_OK)
      return 5;
    const std::vector<std::string> expected =
      pass == 0 ? std::vector<std::string>{} : std::vector<std::string>{tree + "/Shut.h"};
    if (recorder.paths != expected || update.GetCounts().failed != expected.size())
      return 6 + pass;
  }
  Content content = Query(library);
  return content.count("Open") == 1 && content.count("Shut") == 1 ? 0 : 8;
}

TEST_F(LibraryUpdate, UnreadableHeadersOnTheWalkAreErrorsAndKeepTheirClasses)
{
  ASSERT_EQ(chmod(fDir.c_str(), 0777), 0);
  EXPECT_EXIT(_exit(UpdatePastLockedHeader(fDir)), ::testing::ExitedWithCode(0), "");
}

// A header, and a directory walked, is read without a change of its
// access time where the scan may ask for that (it owns the file): where
// access times are kept, every header read would be written back too.
// Where it may not, the header is read all the same: the superuser's
// headers, by nobody, in a child.
constexpr int kAgedHeaders = 8;
constexpr time_t kAged = 978307200;  // the first day of 2001

int ScanAgedHeaders(const std::string& dir, const std::string& tree, const std::string& name)
{
  for (unsigned threads : {1u, 4u}) {
    const std::string library = dir + "/" + name + std::to_string(threads) + ".zul";
    ZuLibraryUpdate update;
    update.SetThreads(threads);
    if (update.Begin(library.c_str(), 0) != B_OK || update.ScanPath(tree.c_str(), 64) != B_OK ||
        update.Commit() != B_OK)
      return 3;
    const ZuLibraryUpdate::Counts counts = update.GetCounts();
    if (counts.read != uint32(kAgedHeaders) || counts.failed != 0 || Query(library).size() != size_t(kAgedHeaders))
      return 4;
  }
  return 0;
}

int ScanAgedHeadersOfAnother(const std::string& dir, const std::string& tree)
{
  if (setgid(65534) != 0 || setuid(65534) != 0)
    return 2;
  return ScanAgedHeaders(dir, tree, "nobody");
}

TEST_F(LibraryUpdate, HeadersAreReadWithoutChangingTheirAccessTimes)
{
  const std::string tree = fDir + "/aged";
  ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
  const struct timespec times[2] = {{kAged, 0}, {0, UTIME_OMIT}};
  std::vector<std::string> headers;
  for (int i = 0; i < kAgedHeaders; ++i) {
    headers.push_back(tree + "/H" + std::to_string(i) + ".h");
    WriteWhole(headers.back(), "class H" + std::to_string(i) + " {};\n");
    ASSERT_EQ(utimensat(AT_FDCWD, headers.back().c_str(), times, 0), 0);
  }
  ASSERT_EQ(utimensat(AT_FDCWD, tree.c_str(), times, 0), 0);
  headers.push_back(tree);
  EXPECT_EQ(ScanAgedHeaders(fDir, tree, "own"), 0);
  for (const std::string& header : headers) {
    struct stat st;
    ASSERT_EQ(stat(header.c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, kAged) << header;
  }
  if (geteuid() != 0)
    return;  // every header here is the scan's own
  ASSERT_EQ(chmod(fDir.c_str(), 0777), 0);
  EXPECT_EXIT(_exit(ScanAgedHeadersOfAnother(fDir, tree)), ::testing::ExitedWithCode(0), "");
}

// The walk follows links to files and directories, a file reached through
// a link being known by the path of what it leads to; a link back into a
// directory being walked and a dangling link are passed over; a directory
// that cannot be read is an error, and the walk goes on; at most the depth
// given is walked below the root. As nobody, in a child, so that the
// permissions count.
int WalkLinksDepthsAndAShutDirectory(const std::string& dir)
{
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
    return 2;
  const std::string tree = dir + "/walk";
  for (const char* d : {"", "/sub", "/sub/deep", "/shut"}) {
    if (mkdir((tree + d).c_str(), 0755) != 0)
      return 3;
  }
  WriteWhole(tree + "/Top.h", "class Top {};\n");
  WriteWhole(tree + "/sub/Mid.h", "class Mid {};\n");
  WriteWhole(tree + "/sub/deep/Low.h", "class Low {};\n");
  WriteWhole(tree + "/shut/Hidden.h", "class Hidden {};\n");
  if (chmod((tree + "/shut").c_str(), 0) != 0 || symlink("sub/Mid.h", (tree + "/tofile.h").c_str()) != 0 ||
      symlink("sub", (tree + "/todir").c_str()) != 0 || symlink(".", (tree + "/back").c_str()) != 0 ||
      symlink("nowhere.h", (tree + "/dangling.h").c_str()) != 0)
    return 4;
  struct Case {
    uint32 depth;
    uint32 files;  // the walk's files, a file met twice counted twice
    std::vector<std::string> classes;
    std::vector<std::string> shut;  // directories reported unreadable
  };
  const Case cases[] = {
      {64, 6, {"Low", "Mid", "Top"}, {tree + "/shut"}},
      {1, 4, {"Mid", "Top"}, {tree + "/shut"}},
      {0, 2, {"Mid", "Top"}, {}},
  };
  int code = 10;
  for (const Case& c : cases) {
    const std::string library = dir + "/walk" + std::to_string(c.depth) + ".zul";
    ProblemRecorder recorder(ZuLibraryUpdate::kCannotReadDirectory, B_PERMISSION_DENIED);
    ZuLibraryUpdate update;
    if (update.Begin(library.c_str(), 0, &recorder) != B_OK || update.ScanPath(tree.c_str(), c.depth) != B_OK ||
        update.Commit() != B_OK)
      return code;
    const ZuLibraryUpdate::Counts counts = update.GetCounts();
    if (counts.files != c.files || counts.failed != c.shut.size() || recorder.paths != c.shut)
      return code + 1;
    std::vector<std::string> classes;
    for (const auto& found : Query(library))
      classes.push_back(found.first);
    if (classes != c.classes)
      return code + 2;
    const std::string mid = Query(library)["Mid"];
    if (mid.compare(0, tree.size() + 10, tree + "/sub/Mid.h") != 0)
      return code + 3;
    code += 10;
  }
  return 0;
}

TEST_F(LibraryUpdate, TheWalkFollowsLinksNeverBackAndReportsDirectoriesItCannotRead)
{
  ASSERT_EQ(chmod(fDir.c_str(), 0777), 0);
  EXPECT_EXIT(_exit(WalkLinksDepthsAndAShutDirectory(fDir)), ::testing::ExitedWithCode(0), "");
}

// Paths given that are no regular file nor directory: each is an error of
// the scan, and none holds it (a FIFO would, until written into; an alarm
// ends the child if one does).
int UpdateWithSpecialFiles(const std::string& library, const std::vector<std::string>& paths)
{
  alarm(10);
  ProblemRecorder recorder(ZuLibraryUpdate::kNotAFile, B_OK);
  ZuLibraryUpdate update;
  if (update.Begin(library.c_str(), 0, &recorder) != B_OK)
    return 2;
  for (const std::string& path : paths) {
    if (update.ScanPath(path.c_str(), 64) != B_OK)
      return 3;
  }
  if (update.Commit() != B_OK)
    return 4;
  return recorder.paths == paths && update.GetCounts().failed == paths.size() ? 0 : 5;
}

TEST_F(LibraryUpdate, PathsThatAreNoFilesAreErrorsAndNeverWait)
{
  const std::string fifo = fDir + "/pipe.h";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EXIT(_exit(UpdateWithSpecialFiles(fLibrary, {fifo, "/dev/null"})), ::testing::ExitedWithCode(0), "");
}

// The two extra chunks, byte for byte, laid out by hand.
TEST(ScanTables, ByteLayout)
{
  zu_scan_tables::FileTable table;
  table.classCount = 3;
  table.files.push_back({"/a.h", 0x0102, 0x0A0B, 0x0C0D, 0x1122334455667788ull, 2,
                         zu_scan_tables::kFileNoHeader});
  std::string data;
  zu_scan_tables::EncodeFileTable(table, &data);
  Bytes expected;
  Add32(expected, 1);  // version
  Add32(expected, 1);  // files
  Add32(expected, 3);  // classes in the library
  Add32(expected, 0);
  for (uint64_t v : {0x0102ull, 0x0A0Bull, 0x0C0Dull, 0x1122334455667788ull}) {
    Add32(expected, uint32_t(v));
    Add32(expected, uint32_t(v >> 32));
  }
  Add32(expected, 2);   // classes of the file
  Add16(expected, 4);   // path length
  Add8(expected, 1);    // flags
  Add8(expected, 0);
  AddText(expected, "/a.h");
  EXPECT_EQ(Bytes(data.begin(), data.end()), expected);
  zu_scan_tables::FileTable back;
  ASSERT_TRUE(zu_scan_tables::DecodeFileTable(data, &back));
  EXPECT_EQ(back.files.size(), 1u);
  EXPECT_EQ(back.files[0].hash, 0x1122334455667788ull);
  // Every cut of the data is refused, as is a count it cannot hold.
  for (size_t cut = 0; cut < data.size(); ++cut)
    EXPECT_FALSE(zu_scan_tables::DecodeFileTable(data.substr(0, cut), &back)) << cut;
  std::string huge = data;
  huge[4] = '\xFF';
  EXPECT_FALSE(zu_scan_tables::DecodeFileTable(huge, &back));

  std::vector<zu_scan_tables::Root> roots = {{"/src", 64, zu_scan_tables::kRootDirectory, 0},
                                             {"/x.h", 0, zu_scan_tables::kRootFile,
                                              zu_scan_tables::kRootNoHeaders}};
  data.clear();
  zu_scan_tables::EncodeRoots(roots, &data);
  Bytes rootBytes;
  Add32(rootBytes, 2);
  Add32(rootBytes, 64);
  Add8(rootBytes, 1);
  Add8(rootBytes, 0);
  Add16(rootBytes, 4);
  AddText(rootBytes, "/src");
  Add32(rootBytes, 0);
  Add8(rootBytes, 0);
  Add8(rootBytes, 1);
  Add16(rootBytes, 4);
  AddText(rootBytes, "/x.h");
  EXPECT_EQ(Bytes(data.begin(), data.end()), rootBytes);
  std::vector<zu_scan_tables::Root> rootsBack;
  ASSERT_TRUE(zu_scan_tables::DecodeRoots(data, &rootsBack));
  EXPECT_EQ(rootsBack.size(), 2u);
  for (size_t cut = 0; cut < data.size(); ++cut)
    EXPECT_FALSE(zu_scan_tables::DecodeRoots(data.substr(0, cut), &rootsBack)) << cut;
}

}  // namespace
