/*
 * Checks the position, size and byte rules of two memory-backed streams, one that grows its own
 * buffer and one that works inside a buffer handed to it. The tests drive a stream through writes,
 * seeks and size changes, then compare its results and raw bytes with the expected ones. Offsets
 * before the start give a negative result, while reads at or past the end give 0.
 */
#include <DataIO.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

std::string Contents(const BMallocIO& io)
{
  return std::string(static_cast<const char*>(io.Buffer()), io.BufferLength());
}

TEST(BMallocIOTest, SeekToEndGivesLengthAndWriteAppendsThere)
{
  // With 256 all 11 bytes fit one block; with 1 and 3 they span several, so growing must keep the
  // bytes already written.
  for (size_t blockSize : {1, 3, 256}) {
    BMallocIO io;
    io.SetBlockSize(blockSize);
    ASSERT_EQ(5, io.Write("hello", 5));
    ASSERT_EQ(0, io.Seek(0, SEEK_SET));
    ASSERT_EQ(5, io.Seek(0, SEEK_END));
    ASSERT_EQ(6, io.Write(" world", 6));
    EXPECT_EQ(11, io.Position());
    EXPECT_EQ(std::string("hello world"), Contents(io)) << blockSize;
    EXPECT_EQ(9, io.Seek(-2, SEEK_END));
    EXPECT_EQ(10, io.Seek(1, SEEK_CUR));
    // 11 - 12 is -1, so the seek fails and the position stays at 10.
    EXPECT_LT(io.Seek(-12, SEEK_END), 0);
    EXPECT_EQ(10, io.Position());
  }
}

TEST(BMallocIOTest, WriteAtPastTheEndFillsTheGapWithZeros)
{
  BMallocIO io;
  io.SetBlockSize(4);
  ASSERT_EQ(6, io.WriteAt(0, "abcdef", 6));
  ASSERT_EQ(B_OK, io.SetSize(2));          // "cdef" stay in the buffer behind the end
  // The gap, bytes 2 to 4, must read as zeros and not as the stale "cde" of the first write.
  ASSERT_EQ(1, io.WriteAt(5, "x", 1));
  EXPECT_EQ(std::string("ab\0\0\0x", 6), Contents(io));
  EXPECT_EQ(0, io.Position());             // WriteAt leaves the position alone

  ASSERT_EQ(B_OK, io.SetSize(9));
  EXPECT_EQ(std::string("ab\0\0\0x\0\0\0", 9), Contents(io));
  off_t size = 0;
  ASSERT_EQ(B_OK, io.GetSize(&size));
  EXPECT_EQ(9, size);
  ASSERT_EQ(B_OK, io.SetSize(0));
  EXPECT_EQ(0u, io.BufferLength());
  EXPECT_EQ(0, io.Seek(0, SEEK_END));
}

TEST(BMallocIOTest, ReadsStopAtTheEnd)
{
  BMallocIO io;
  io.Write("0123456789", 10);
  char buffer[8];
  EXPECT_EQ(3, io.ReadAt(7, buffer, sizeof(buffer)));
  EXPECT_EQ(0, memcmp(buffer, "789", 3));
  EXPECT_EQ(0, io.ReadAt(10, buffer, sizeof(buffer)));
  EXPECT_EQ(0, io.ReadAt(1000, buffer, sizeof(buffer)));
  EXPECT_LT(io.ReadAt(-1, buffer, sizeof(buffer)), 0);
  io.Seek(6, SEEK_SET);
  EXPECT_EQ(4, io.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(10, io.Position());
  EXPECT_EQ(0, io.Read(buffer, sizeof(buffer)));
  EXPECT_LT(io.WriteAt(-1, "x", 1), 0);
}

TEST(BMemoryIOTest, StaysInsideTheCallersBuffer)
{
  char storage[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  BMemoryIO io(storage, 4);
  EXPECT_EQ(3, io.WriteAt(1, "abcdef", 6));  // only what fits
  EXPECT_EQ(0, memcmp(storage, "#abc####", 8));
  // Offset 4 is the end of a 4-byte buffer that cannot grow, so the result is an error and not a
  // count of 0.
  EXPECT_LT(io.WriteAt(4, "z", 1), 0);
  EXPECT_LT(io.SetSize(5), 0);
  ASSERT_EQ(B_OK, io.SetSize(2));
  ASSERT_EQ(B_OK, io.SetSize(4));  // regrowing zero-fills
  EXPECT_EQ(0, memcmp(storage, "#a\0\0####", 8));
  EXPECT_EQ(4, io.Seek(0, SEEK_END));

  const char text[] = "const";
  BMemoryIO readOnly(static_cast<const void*>(text), 5);
  char buffer[8];
  EXPECT_EQ(5, readOnly.ReadAt(0, buffer, sizeof(buffer)));
  EXPECT_LT(readOnly.WriteAt(0, "x", 1), 0);
  EXPECT_LT(readOnly.SetSize(1), 0);
  EXPECT_STREQ("const", text);
}

}  // namespace
