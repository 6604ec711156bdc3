/*
 * Checks how a file object opens, reads, writes and resizes real files in a temporary directory.
 * The fixture supplies the directory, and the tests act through the file object, then mostly read
 * the result back by a separate route. That readback happens while the object is still open, so
 * writes must be visible without closing it first. Positioned transfers leave the current position
 * alone, while plain reads and writes advance it.
 */
#include <File.h>

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>

#include <string>

namespace {

// Reads through stdio instead of the class under test, so an error there cannot hide itself. A
// missing file gives "<missing>", which keeps it distinct from an empty one.
std::string ReadAll(const std::string& path)
{
  std::string bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr)
    return "<missing>";
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
    bytes.append(buffer, n);
  fclose(file);
  return bytes;
}

class BFileTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
  // directory.
  void SetUp() override { ASSERT_TRUE(dir.Ok()); }
  TempDir dir;
};

TEST_F(BFileTest, OpenModes)
{
  ASSERT_TRUE(dir.Write("existing", "abc"));
  struct Case {
    const char* name;
    uint32 mode;
    status_t status;
    bool readable;
    bool writable;
  };
  // The cases share one directory. "missing" must stay absent after its first failed open, and
  // "existing" must keep its bytes through every open, which is checked after the loop.
  const Case cases[] = {
    {"existing", B_READ_ONLY, B_OK, true, false},
    {"existing", B_READ_WRITE, B_OK, true, true},
    {"existing", B_WRITE_ONLY, B_OK, false, true},
    {"missing", B_READ_ONLY, B_ENTRY_NOT_FOUND, false, false},
    {"missing", B_READ_WRITE, B_ENTRY_NOT_FOUND, false, false},
    {"created", B_READ_WRITE | B_CREATE_FILE, B_OK, true, true},
    {"existing", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_FILE_EXISTS, false, false},
    {".", B_READ_ONLY, B_IS_A_DIRECTORY, false, false},
  };
  for (const Case& c : cases) {
    BFile file((dir / c.name).c_str(), c.mode);
    EXPECT_EQ(c.status, file.InitCheck()) << c.name << " mode " << c.mode;
    EXPECT_EQ(c.readable, file.IsReadable()) << c.name;
    EXPECT_EQ(c.writable, file.IsWritable()) << c.name;
  }
  // The cast selects the constructor that takes a path.
  BFile none(static_cast<const char*>(nullptr), B_READ_ONLY);
  EXPECT_EQ(B_BAD_VALUE, none.InitCheck());
  BFile empty("", B_READ_ONLY);
  EXPECT_EQ(B_BAD_VALUE, empty.InitCheck());
  EXPECT_EQ("abc", ReadAll(dir / "existing"));

  BFile readOnly((dir / "existing").c_str(), B_READ_ONLY);
  EXPECT_LT(readOnly.WriteAt(0, "x", 1), 0);
  EXPECT_EQ("abc", ReadAll(dir / "existing"));

  BFile erased((dir / "existing").c_str(), B_READ_WRITE | B_ERASE_FILE);
  ASSERT_EQ(B_OK, erased.InitCheck());
  // Erasing takes effect on opening, before anything is written.
  EXPECT_EQ("", ReadAll(dir / "existing"));
}

TEST_F(BFileTest, PositionedTransfersAndShortReadAtTheEnd)
{
  BFile file((dir / "data").c_str(), B_READ_WRITE | B_CREATE_FILE);
  ASSERT_EQ(B_OK, file.InitCheck());
  ASSERT_EQ(6, file.WriteAt(0, "abcdef", 6));
  ASSERT_EQ(2, file.WriteAt(8, "yz", 2));  // leaves a hole of zeros
  EXPECT_EQ(0, file.Position());
  EXPECT_EQ(std::string("abcdef\0\0yz", 10), ReadAll(dir / "data"));

  char buffer[16];
  // Only 10 - 7 = 3 bytes are left, so a request for 16 returns 3.
  EXPECT_EQ(3, file.ReadAt(7, buffer, sizeof(buffer)));
  EXPECT_EQ(0, memcmp(buffer, "\0yz", 3));
  EXPECT_EQ(0, file.ReadAt(10, buffer, sizeof(buffer)));
  EXPECT_EQ(0, file.ReadAt(1 << 20, buffer, sizeof(buffer)));
  EXPECT_LT(file.ReadAt(-1, buffer, 1), 0);

  EXPECT_EQ(10, file.Seek(0, SEEK_END));
  EXPECT_EQ(1, file.Write("!", 1));
  EXPECT_EQ(11, file.Position());
  EXPECT_EQ(2, file.Seek(2, SEEK_SET));
  EXPECT_EQ(4, file.Read(buffer, 4));
  EXPECT_EQ(0, memcmp(buffer, "cdef", 4));
  EXPECT_EQ(6, file.Position());
  // 6 - 7 is -1, so the seek fails and the position stays at 6.
  EXPECT_LT(file.Seek(-7, SEEK_CUR), 0);
  EXPECT_EQ(6, file.Position());
  EXPECT_EQ(std::string("abcdef\0\0yz!", 11), ReadAll(dir / "data"));
}

TEST_F(BFileTest, SetSizeTruncatesAndGrows)
{
  ASSERT_TRUE(dir.Write("data", "0123456789"));
  BFile file((dir / "data").c_str(), B_READ_WRITE);
  ASSERT_EQ(B_OK, file.SetSize(4));
  off_t size = -1;
  ASSERT_EQ(B_OK, file.GetSize(&size));
  EXPECT_EQ(4, size);
  EXPECT_EQ("0123", ReadAll(dir / "data"));
  ASSERT_EQ(B_OK, file.SetSize(6));
  // The regrown bytes are zeros, not the "45" that stood there before the cut.
  EXPECT_EQ(std::string("0123\0\0", 6), ReadAll(dir / "data"));
  EXPECT_LT(file.SetSize(-1), 0);

  BFile readOnly((dir / "data").c_str(), B_READ_ONLY);
  EXPECT_NE(B_OK, readOnly.SetSize(0));
  EXPECT_EQ(std::string("0123\0\0", 6), ReadAll(dir / "data"));

  // An object that never opened a file must report errors from its calls.
  BFile closed;
  EXPECT_NE(B_OK, closed.SetSize(0));
  EXPECT_NE(B_OK, closed.GetSize(&size));
  char byte;
  EXPECT_LT(closed.ReadAt(0, &byte, 1), 0);
}

TEST_F(BFileTest, OpenAtEndStillWritesAtTheGivenPosition)
{
  ASSERT_TRUE(dir.Write("data", "abcdef"));
  BFile file((dir / "data").c_str(), B_READ_WRITE | B_OPEN_AT_END);
  ASSERT_EQ(B_OK, file.InitCheck());
  EXPECT_EQ(6, file.Position());
  // Opening at the end sets only the starting position. Under O_APPEND, Linux would append even a
  // positioned write, giving "abcdefX" here. The next Write still starts at 6, as WriteAt did not
  // move the position.
  ASSERT_EQ(1, file.WriteAt(0, "X", 1));
  ASSERT_EQ(1, file.Write("!", 1));
  EXPECT_EQ("Xbcdef!", ReadAll(dir / "data"));
}

TEST_F(BFileTest, OpeningAFifoDoesNotWait)
{
  ASSERT_EQ(0, mkfifo((dir / "pipe").c_str(), 0644));
  // A plain read-only open of a FIFO blocks until a writer appears. None ever does here, so a
  // waiting open would hang the test.
  BFile file((dir / "pipe").c_str(), B_READ_ONLY);
  EXPECT_EQ(B_OK, file.InitCheck());
  EXPECT_FALSE(file.IsFile());
}

}  // namespace
