// The walk over a source tree and the file driver, on small trees made by
// each test.
#include "ZuParser.h"

#include "ZuTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

using namespace zu_test;

namespace {

// This type in a file's user.mime_type attribute gets it scanned by a directory walk even when its
// name ends in .txt.
constexpr char kSource[] = "text/x-source-code";

// A temporary directory that lives as long as the object. A failed constructor leaves the root
// empty, which Ok() reports and which stops the destructor from removing anything. Copying is
// deleted because two owners would each remove the same directory.
class Tree {
public:
  Tree()
  {
    const char* base = getenv("TMPDIR");
    std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zu-walk-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own writable
    // buffer.
    if (mkdtemp(&pattern[0]) != nullptr) {
      char resolved[PATH_MAX];
      // The root is kept with its links resolved, so a linked temporary directory adds no links of
      // its own to the paths that the tests build and compare. If resolving fails, the path as
      // created is used.
      fRoot = realpath(pattern.c_str(), resolved) != nullptr ? resolved : pattern;
      // mkdtemp creates the directory with mode 0700. The scans that run as nobody must be able to
      // enter it and list it.
      chmod(fRoot.c_str(), 0755);
    }
  }
  ~Tree()
  {
    if (!fRoot.empty())
      nftw(fRoot.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  bool Ok() const { return !fRoot.empty(); }
  const std::string& Root() const { return fRoot; }
  std::string operator/(const std::string& name) const { return fRoot + "/" + name; }

  // Creates the file, or replaces its text if it exists; the parent directory must already be
  // there. With a null type no attribute is set, which leaves the name to decide. A file system
  // without user attributes makes a typed call return false.
  bool File(const std::string& name, const std::string& text, const char* type = nullptr) const
  {
    std::string path = *this / name;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
      return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its result counts because buffered bytes may fail to reach the file only at this point.
    ok = fclose(file) == 0 && ok;
    if (ok && type != nullptr)
      ok = setxattr(path.c_str(), "user.mime_type", type, strlen(type), 0) == 0;
    return ok;
  }
  bool Dir(const std::string& name) const { return mkdir((*this / name).c_str(), 0755) == 0; }
  // The target is stored as given and need not exist. A relative one is resolved from the
  // directory holding the link, so ".." in src/sub means src.
  bool Link(const std::string& target, const std::string& name) const
  {
    return symlink(target.c_str(), (*this / name).c_str()) == 0;
  }
  bool SetTime(const std::string& name, time_t seconds) const
  {
    // Access and modification time are both set, to a whole second, so that two calls with the
    // same value give equal times.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return utimensat(AT_FDCWD, (*this / name).c_str(), times, 0) == 0;
  }

private:
  static int Remove(const char* path, const struct stat*, int, struct FTW*)
  {
    ::remove(path);
    // A nonzero result would stop nftw, so one entry that cannot be removed does not keep the
    // others from being tried.
    return 0;
  }

  std::string fRoot;
};

// Whether the parser holds a record of the class.
bool HasClass(const ZuParser& parser, const char* name)
{
  // Without any name text there is nothing to search, so the lookup is not tried on an empty
  // buffer.
  if (parser.NameText().BufferLength() == 0)
    return false;
  ZuPNamesList& names = const_cast<ZuPNamesList&>(parser.NameTable());
  return names.FindName(name, parser.NameText().Buffer()) != ZU_NO_OFFSET;
}

// Reduces the given names to those on record. Comparing the result with an expected set therefore
// checks absence too, but only for the names asked about; other classes go unnoticed.
std::set<std::string> Classes(const ZuParser& parser, const std::vector<const char*>& names)
{
  std::set<std::string> found;
  for (const char* name : names) {
    if (HasClass(parser, name))
      found.insert(name);
  }
  return found;
}

// A plain byte search with no regard for chunk borders or word ends: "Old" would also be found
// inside a longer name.
bool Contains(const Bytes& bytes, const std::string& text)
{
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Child-process bodies of the tests below; each gives its exit code.

#if defined(__SANITIZE_ADDRESS__)
#define ZU_WALK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZU_WALK_UNDER_ASAN 1
#endif
#endif

#ifndef ZU_WALK_UNDER_ASAN
// Scans a file with the address space limited to 512 MiB.
int ScanUnderMemoryLimit(const std::string& path)
{
  // The limit holds for the whole process and an unprivileged one cannot raise it again, hence the
  // child process. Exit code 0 means the scan gave B_NO_MEMORY, 1 any other status, and 2 that the
  // limit could not be set.
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(512) << 20;
  if (setrlimit(RLIMIT_AS, &limit) != 0)
    return 2;
  BMallocIO io;
  ZuParser parser(&io);
  return parser.DoFile(path.c_str(), false) == B_NO_MEMORY ? 0 : 1;
}
#endif

// Permissions do not stop the superuser: these scans run as nobody.
bool DropPrivileges()
{
  // The group must change first, because after setuid the process may no longer change it. A
  // process that is not root stays as it is. Root cannot be regained, so this is called in child
  // processes only.
  return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
}

// Exit code 2 means the privileges could not be dropped, 3 that the walk failed or recorded the
// wrong classes, and 4 that naming the locked file directly did not give B_PERMISSION_DENIED. The
// walk has depth 0 and stays out of subdirectories.
int WalkPastLockedFile(const std::string& root, const std::string& locked)
{
  if (!DropPrivileges())
    return 2;
  BMallocIO io;
  ZuParser parser(&io);
  if (parser.Parse(root.c_str(), true, 0, false) != B_OK || !HasClass(parser, "Open") ||
      HasClass(parser, "Locked"))
    return 3;
  return parser.DoFile(locked.c_str(), false) == B_PERMISSION_DENIED ? 0 : 4;
}

int WalkIntoLockedDirectory(const std::string& root)
{
  if (!DropPrivileges())
    return 2;
  BMallocIO io;
  ZuParser parser(&io);
  // Depth 1 is needed to reach the locked subdirectory; at depth 0 the walk would not enter it.
  return parser.Parse(root.c_str(), true, 1, false) == B_PERMISSION_DENIED ? 0 : 1;
}

// Each test gets a fixture, and so a tree, of its own. A failed assertion in SetUp keeps the test
// body from running without a directory.
class ParserWalk : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(tree.Ok()); }
  Tree tree;
};

TEST_F(ParserWalk, DepthCountsTheLevelsBelowTheDirectory)
{
  ASSERT_TRUE(tree.File("top.h", "class Top {};"));
  ASSERT_TRUE(tree.Dir("one"));
  ASSERT_TRUE(tree.File("one/one.h", "class One {};"));
  ASSERT_TRUE(tree.Dir("one/two"));
  ASSERT_TRUE(tree.File("one/two/two.h", "class Two {};"));
  ASSERT_TRUE(tree.Dir("one/two/three"));
  ASSERT_TRUE(tree.File("one/two/three/three.h", "class Three {};"));

  struct Case {
    unsigned int depth;
    std::set<std::string> expected;
  };
  const Case cases[] = {
    {0, {"Top"}},
    {1, {"Top", "One"}},
    {2, {"Top", "One", "Two"}},
    {3, {"Top", "One", "Two", "Three"}},
    {UINT_MAX, {"Top", "One", "Two", "Three"}},
  };
  for (const Case& c : cases) {
    // A new library for each depth, since classes recorded by an earlier case would otherwise
    // count for this one.
    BMallocIO io;
    ZuParser parser(&io);
    ASSERT_EQ(B_OK, parser.InitCheck());
    // The arguments are the path, whether to walk it as a directory, the number of levels below
    // it, and whether to record header paths.
    EXPECT_EQ(B_OK, parser.Parse(tree.Root().c_str(), true, c.depth, false)) << c.depth;
    EXPECT_EQ(c.expected, Classes(parser, {"Top", "One", "Two", "Three"})) << "depth " << c.depth;
  }
}

TEST_F(ParserWalk, WalkScansSourceTypeOnlyButANamedFileIsScannedWhateverItsType)
{
  ASSERT_TRUE(tree.File("byname.hpp", "class ByName {};"));
  ASSERT_TRUE(tree.File("byattr.txt", "class ByAttr {};", kSource));
  // The attribute outweighs the name here: a .h file marked text/plain is left out of the walk.
  ASSERT_TRUE(tree.File("plain.h", "class Plain {};", "text/plain"));
  ASSERT_TRUE(tree.File("README", "class Untyped {};"));
  ASSERT_TRUE(tree.File("notes.txt", "class Notes {};"));
  const std::vector<const char*> all = {"ByName", "ByAttr", "Plain", "Untyped", "Notes"};

  BMallocIO io;
  ZuParser parser(&io);
  ASSERT_EQ(B_OK, parser.Parse(tree.Root().c_str(), true, 0, false));
  EXPECT_EQ((std::set<std::string>{"ByName", "ByAttr"}), Classes(parser, all));

  // The same parser goes on, so these three classes join the two that the walk recorded.
  for (const char* name : {"plain.h", "README", "notes.txt"})
    EXPECT_EQ(B_OK, parser.Parse((tree / name).c_str(), false, 0, false)) << name;
  EXPECT_EQ((std::set<std::string>{"ByName", "ByAttr", "Plain", "Untyped", "Notes"}),
            Classes(parser, all));
}

TEST_F(ParserWalk, LinksAreFollowedButNeverBackIntoTheWalk)
{
  ASSERT_TRUE(tree.Dir("outside"));
  ASSERT_TRUE(tree.File("outside/real.h", "class Outside {};"));
  // Only the link to the root leads here, whereas real.h can also be reached through alias.h.
  // ViaRoot thus tells whether that directory link was followed.
  ASSERT_TRUE(tree.File("outside/other.h", "class ViaRoot {};"));
  ASSERT_TRUE(tree.Dir("src"));
  ASSERT_TRUE(tree.File("src/a.h", "class A {};"));
  ASSERT_TRUE(tree.Dir("src/sub"));
  ASSERT_TRUE(tree.File("src/sub/b.h", "class B {};"));
  ASSERT_TRUE(tree.Link("..", "src/sub/up"));            // back to src
  ASSERT_TRUE(tree.Link(".", "src/sub/self"));           // to itself
  ASSERT_TRUE(tree.Link(tree.Root(), "src/sub/root"));   // to a directory above the walk
  ASSERT_TRUE(tree.Link("../outside/real.h", "src/alias.h"));

  BMallocIO io;
  ZuParser parser(&io);
  EXPECT_EQ(B_OK, parser.Parse((tree / "src").c_str(), true, UINT_MAX, false));
  // The link to the tree's root leads into outside/ as well; only src and
  // src/sub are on the path of the walk.
  EXPECT_EQ((std::set<std::string>{"A", "B", "Outside", "ViaRoot"}),
            Classes(parser, {"A", "B", "Outside", "ViaRoot"}));

  BMallocIO io2;
  ZuParser shallow(&io2);
  // src is level 0 and src/sub level 1, so src/sub/root would be level 2 and is not entered.
  // Outside is still found, because alias.h is a link to a file directly in src.
  EXPECT_EQ(B_OK, shallow.Parse((tree / "src").c_str(), true, 1, false));
  EXPECT_EQ((std::set<std::string>{"A", "B", "Outside"}),
            Classes(shallow, {"A", "B", "Outside", "ViaRoot"}));
}

// Carries the root to the thread and the outcome back. The test reads it only after pthread_join,
// so no lock is needed. The initial values count as failure if the thread never sets them.
struct DeepWalk {
  std::string root;
  status_t result = B_ERROR;
  bool found = false;
};

void* WalkDeepTree(void* arg)
{
  DeepWalk* walk = static_cast<DeepWalk*>(arg);
  BMallocIO io;
  ZuParser parser(&io);
  walk->result = parser.Parse(walk->root.c_str(), true, UINT_MAX, true);
  walk->found = HasClass(parser, "Deep");
  return nullptr;
}

TEST_F(ParserWalk, DeepTreeIsWalkedOnASmallThreadStack)
{
  // 600 nested directories, walked on a thread with a 256 KiB stack.
  std::string relative;
  // Each pass creates one directory inside the last, so parents exist before their children. The
  // relative path ends up 1199 characters long: 600 letters and 599 slashes.
  for (int i = 0; i < 600; ++i) {
    relative += relative.empty() ? "d" : "/d";
    ASSERT_TRUE(tree.Dir(relative));
  }
  ASSERT_TRUE(tree.File(relative + "/deep.h", "class Deep {};"));

  DeepWalk walk;
  walk.root = tree.Root();
  pthread_attr_t attr;
  ASSERT_EQ(0, pthread_attr_init(&attr));
  // 262144 bytes over 600 levels is about 436 bytes a level, so a walk that recursed with larger
  // frames would overflow this stack.
  ASSERT_EQ(0, pthread_attr_setstacksize(&attr, 256 * 1024));
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(&thread, &attr, WalkDeepTree, &walk));
  ASSERT_EQ(0, pthread_join(thread, nullptr));
  pthread_attr_destroy(&attr);
  EXPECT_EQ(B_OK, walk.result);
  EXPECT_TRUE(walk.found);
}

TEST_F(ParserWalk, FilesThatCannotBeScannedDoNotEndTheWalk)
{
  ASSERT_TRUE(tree.File("good.h", "class Good {};"));
  ASSERT_TRUE(tree.File("cut.h", "class Cut { int x;"));  // the text ends inside the body
  ASSERT_TRUE(tree.File("noname.h", "class ;"));
  ASSERT_TRUE(tree.File("empty.h", ""));
  ASSERT_TRUE(tree.Link("nowhere.h", "dangling.h"));
  ASSERT_TRUE(tree.Link("loop2.h", "loop1.h"));
  ASSERT_TRUE(tree.Link("loop1.h", "loop2.h"));
  ASSERT_EQ(0, mkfifo((tree / "pipe.h").c_str(), 0644));  // opening it must not wait
  ASSERT_TRUE(tree.File("last.h", "class Last {};"));

  BMallocIO io;
  ZuParser parser(&io);
  // The walk returns B_OK although some entries fail, and cut.h leaves no record of the class it
  // began.
  EXPECT_EQ(B_OK, parser.Parse(tree.Root().c_str(), true, 0, false));
  EXPECT_EQ((std::set<std::string>{"Good", "Last"}), Classes(parser, {"Good", "Cut", "Last"}));

  struct Case {
    const char* name;
    status_t expected;
  };
  // The same kinds of entry named directly: DoFile returns the error that the walk passes over. An
  // empty file is no error, and good.h can be scanned again because header recording is off.
  const Case cases[] = {
    {"good.h", B_OK},
    {"cut.h", B_ERROR},
    {"noname.h", B_ERROR},
    {"empty.h", B_OK},
    {"missing.h", B_ENTRY_NOT_FOUND},
    {"dangling.h", B_ENTRY_NOT_FOUND},
    {"loop1.h", B_LINK_LIMIT},
    {".", B_IS_A_DIRECTORY},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, parser.DoFile((tree / c.name).c_str(), false)) << c.name;
  EXPECT_EQ(B_BAD_VALUE, parser.DoFile(nullptr, false));
}

TEST_F(ParserWalk, DirectoryErrorsAreReported)
{
  ASSERT_TRUE(tree.File("file.h", "class F {};"));
  BMallocIO io;
  ZuParser parser(&io);
  EXPECT_EQ(B_ENTRY_NOT_FOUND, parser.Parse((tree / "missing").c_str(), true, 0, false));
  EXPECT_EQ(B_NOT_A_DIRECTORY, parser.Parse((tree / "file.h").c_str(), true, 0, false));
  EXPECT_EQ(B_BAD_VALUE, parser.Parse(nullptr, true, 0, false));
  // A file given as a directory is refused, not scanned as a single file.
  EXPECT_FALSE(HasClass(parser, "F"));
}

TEST_F(ParserWalk, FileBeyondTheLibrarysLengthsIsRefusedUnread)
{
  // A sparse file one byte longer than a 32-bit length can hold.
  int fd = open((tree / "huge.h").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // The cast comes before the addition, giving 4294967296; in 32 bits the sum would wrap to 0 and
  // make an empty file.
  ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(UINT32_MAX) + 1));
  close(fd);
  ASSERT_TRUE(tree.File("small.h", "class Small {};"));

  BMallocIO io;
  ZuParser parser(&io);
  EXPECT_EQ(B_ERROR, parser.DoFile((tree / "huge.h").c_str(), false));
  // The walk meets huge.h as well and must pass over it to succeed.
  EXPECT_EQ(B_OK, parser.Parse(tree.Root().c_str(), true, 0, false));
  EXPECT_TRUE(HasClass(parser, "Small"));
}

TEST_F(ParserWalk, FileTooLargeForMemoryIsReported)
{
#ifdef ZU_WALK_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  // 1 GiB of holes, read under an address-space limit well below that.
  int fd = open((tree / "big.h").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 1073741824 bytes is twice the limit of 536870912, yet fits a 32-bit length, so it is memory
  // that runs out and not the length check that refuses the file.
  ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(1) << 30));
  close(fd);
  std::string path = tree / "big.h";
  // The statement runs in a child process, so the limit does not reach the other tests. _exit ends
  // the child without running the exit handlers it shares with the test program.
  EXPECT_EXIT(_exit(ScanUnderMemoryLimit(path)), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(ParserWalk, UnreadableFileIsPassedOverAndUnreadableDirectoryEndsTheWalk)
{
  ASSERT_TRUE(tree.File("open.h", "class Open {};"));
  ASSERT_TRUE(tree.File("locked.h", "class Locked {};"));
  ASSERT_TRUE(tree.Dir("sub"));
  ASSERT_TRUE(tree.File("sub/inner.h", "class Inner {};"));
  // Mode 0 shuts out the owner too, so the check also works when the tests do not run as root.
  ASSERT_EQ(0, chmod((tree / "locked.h").c_str(), 0));
  std::string root = tree.Root();
  std::string locked = tree / "locked.h";
  std::string sub = tree / "sub";

  EXPECT_EXIT(_exit(WalkPastLockedFile(root, locked)), ::testing::ExitedWithCode(0), "");

  // A subdirectory that cannot be read ends the walk with its error.
  ASSERT_EQ(0, chmod(sub.c_str(), 0));
  EXPECT_EXIT(_exit(WalkIntoLockedDirectory(root)), ::testing::ExitedWithCode(0), "");
  // Access is restored so that the tree's destructor can list and empty the directory when the
  // tests run as an ordinary user.
  chmod(sub.c_str(), 0755);
  chmod(locked.c_str(), 0644);
}

TEST_F(ParserWalk, RecordedHeadersAreSkippedWhileUnchanged)
{
  ASSERT_TRUE(tree.File("a.h", "class Alpha { public: void Old(); };"));
  ASSERT_TRUE(tree.SetTime("a.h", 1600000000));
  BMallocIO io;
  {
    // Each parser lives in a block of its own, so it is gone before the bytes are compared and the
    // next one starts from what the stream holds.
    ZuParser parser(&io);
    ASSERT_EQ(B_OK, parser.Parse(tree.Root().c_str(), true, 0, true));
  }
  Bytes first = Contents(io);
  EXPECT_TRUE(Contains(first, tree / "a.h"));  // the header path is kept

  // New text with the old time: the class is taken as up to date.
  ASSERT_TRUE(tree.File("a.h", "class Alpha { public: void Renamed(); };"));
  // Rewriting the file gave it the current time, so the old one has to be put back.
  ASSERT_TRUE(tree.SetTime("a.h", 1600000000));
  {
    ZuParser parser(&io);
    EXPECT_EQ(ZU_UP_TO_DATE, parser.DoFile((tree / "a.h").c_str(), true));
    // The walk turns the up-to-date answer for a single file into plain success.
    EXPECT_EQ(B_OK, parser.Parse(tree.Root().c_str(), true, 0, true));
  }
  // Equal bytes show that neither call changed the library.
  EXPECT_EQ(first, Contents(io));

  // A newer time makes the walk scan it again.
  ASSERT_TRUE(tree.SetTime("a.h", 1600000100));
  {
    ZuParser parser(&io);
    EXPECT_EQ(B_OK, parser.Parse(tree.Root().c_str(), true, 0, true));
  }
  Bytes second = Contents(io);
  EXPECT_TRUE(Contains(second, "Renamed"));
  EXPECT_FALSE(Contains(second, "Old"));

  // Without recording the header, no path is stored.
  BMallocIO bare;
  {
    ZuParser parser(&bare);
    ASSERT_EQ(B_OK, parser.DoFile((tree / "a.h").c_str(), false));
  }
  EXPECT_TRUE(Contains(Contents(bare), "Alpha"));
  EXPECT_FALSE(Contains(Contents(bare), tree.Root()));
}

TEST_F(ParserWalk, FailingLibraryWriteEndsTheWalk)
{
  for (int i = 0; i < 6; ++i) {
    std::string name = "c" + std::to_string(i);
    ASSERT_TRUE(tree.File(name + ".h", "class C" + std::to_string(i) + " { int member; };"));
  }
  // Room for the skeleton and not much more.
  FailingIO io(40);
  ZuParser parser(&io);
  ASSERT_EQ(B_OK, parser.InitCheck());
  status_t result = parser.Parse(tree.Root().c_str(), true, 0, false);
  EXPECT_NE(B_OK, result);
  // B_ERROR is what a file with bad text gives, and the walk passes over that. A failed write must
  // arrive as a different error, or the walk would carry on with a library it cannot write.
  EXPECT_NE(B_ERROR, result);
  EXPECT_NE(ZU_UP_TO_DATE, result);
}

}  // namespace
