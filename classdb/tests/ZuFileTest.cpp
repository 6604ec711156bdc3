/*
 * Checks reading and writing of chunks: a 4-byte identifier and a little-endian length that counts
 * this 8-byte header too, followed by the data. Calls take a position by pointer and move it past
 * the chunk only on success, so they can be chained and a failed one leaves the caller where it
 * was.
 */
#include "ZuFile.h"

#include "ZuTestSupport.h"

#include <gtest/gtest.h>

using namespace zu_test;

namespace {

class ZuFileTest : public ::testing::Test {
protected:
  BMallocIO io;
  ZuFile file{&io};
};

TEST_F(ZuFileTest, UpdateOnAnEmptyStreamWritesTheHeaderOnly)
{
  unsigned int pos = 0;
  ASSERT_TRUE(file.ChunkUpdate(&pos, ZU_CHUNK_FILE, 0));
  EXPECT_EQ(pos, 8u);
  EXPECT_EQ(Contents(io), (Bytes{0x4C, 0x46, 0x75, 0x5A, 0x08, 0x00, 0x00, 0x00}));
}

TEST_F(ZuFileTest, WriteThenReadRoundTrips)
{
  unsigned int pos = 0;
  const char data[] = "abc";
  ASSERT_TRUE(file.ChunkWrite(&pos, ZU_CHUNK_NAMES, data, 3));
  ASSERT_TRUE(file.ChunkWrite(&pos, ZU_CHUNK_NAME_TABLE, nullptr, 0));
  EXPECT_EQ(pos, 19u);
  Bytes expected;
  AddChunk(expected, "CLNM", {'a', 'b', 'c'});
  AddChunk(expected, "LIST", {});
  EXPECT_EQ(Contents(io), expected);

  unsigned int id = 0, size = 0;
  ASSERT_TRUE(file.ChunkInfo(0, &id, &size));
  EXPECT_EQ(id, unsigned(ZU_CHUNK_NAMES));
  EXPECT_EQ(size, 3u);
  char back[3];
  pos = 0;
  ASSERT_TRUE(file.ChunkRead(&pos, back));
  EXPECT_EQ(pos, 11u);
  EXPECT_EQ(std::string(back, 3), "abc");
  ASSERT_TRUE(file.ChunkSkip(&pos));
  EXPECT_EQ(pos, 19u);
  EXPECT_FALSE(file.ChunkInfo(pos, &id, &size));
}

TEST_F(ZuFileTest, NoHeaderInTheLastSevenBytes)
{
  Bytes bytes;
  AddChunk(bytes, "LIST", {});
  for (size_t extra = 0; extra < 8; ++extra) {
    Bytes b = bytes;
    // The filler would read as a length of 0x08080808, far above 8, so only the missing bytes can
    // cause the refusal.
    b.resize(8 + extra, 0x08);
    SetContents(io, b);
    unsigned int id, size;
    EXPECT_EQ(file.ChunkInfo(8, &id, &size), false) << extra << " bytes left";
  }
}

TEST_F(ZuFileTest, LengthsBelowEightAreNoChunk)
{
  for (uint32_t length = 0; length < 8; ++length) {
    Bytes b;
    AddId(b, "LIST");
    Add32(b, length);
    b.resize(32, 0);
    SetContents(io, b);
    unsigned int id, size, pos = 0;
    char buffer[32];
    EXPECT_FALSE(file.ChunkInfo(0, &id, &size)) << length;
    EXPECT_FALSE(file.ChunkRead(&pos, buffer)) << length;
    EXPECT_FALSE(file.ChunkSkip(&pos)) << length;
    EXPECT_EQ(pos, 0u);
  }
}

TEST_F(ZuFileTest, ChunkRunningPastTheEnd)
{
  Bytes b;
  AddId(b, "CLNM");
  Add32(b, 20);
  b.resize(12, 'x');
  SetContents(io, b);
  unsigned int id, size, pos = 0;
  char buffer[12];
  EXPECT_TRUE(file.ChunkInfo(0, &id, &size));
  // ChunkInfo looks at the header alone: 20 - 8 = 12 data bytes, though only 4 are there. Reading
  // needs them all, whereas skipping only moves the position.
  EXPECT_EQ(size, 12u);
  EXPECT_FALSE(file.ChunkRead(&pos, buffer));
  EXPECT_EQ(pos, 0u);
  EXPECT_TRUE(file.ChunkSkip(&pos));
  EXPECT_EQ(pos, 20u);
  EXPECT_FALSE(file.ChunkInfo(pos, &id, &size));
}

TEST_F(ZuFileTest, ClosingAContainerKeepsItsData)
{
  unsigned int pos = 0;
  ASSERT_TRUE(file.ChunkUpdate(&pos, ZU_CHUNK_CLASS_LIST, 0));
  unsigned int inner = pos;
  ASSERT_TRUE(file.ChunkWrite(&inner, ZU_CHUNK_STRINGS, "ab", 2));
  pos = 0;
  // The header is written again now that the size is known: inner is 8 + 8 + 2 = 18, which leaves
  // 10 data bytes, and those must stay untouched.
  ASSERT_TRUE(file.ChunkUpdate(&pos, ZU_CHUNK_CLASS_LIST, inner - 8));
  EXPECT_EQ(pos, inner);
  Bytes inside;
  AddChunk(inside, "STRS", {'a', 'b'});
  Bytes expected;
  AddChunk(expected, "LCLA", inside);
  EXPECT_EQ(Contents(io), expected);
}

TEST_F(ZuFileTest, PositionsBeyondFourGigabytesAreRefused)
{
  unsigned int pos = 0;
  // 8 + 0xFFFFFFF8 is exactly 2^32, one more than a 32-bit position can hold. The write below
  // would end at 0xFFFFFFF0 + 18, also beyond it. Both are refused before a byte is written.
  EXPECT_FALSE(file.ChunkUpdate(&pos, ZU_CHUNK_CLASS, 0xFFFFFFF8u));
  pos = 0xFFFFFFF0u;
  EXPECT_FALSE(file.ChunkWrite(&pos, ZU_CHUNK_CLASS, "0123456789", 10));
  EXPECT_EQ(pos, 0xFFFFFFF0u);
  EXPECT_EQ(io.BufferLength(), 0u);
}

TEST(ZuFileFailure, ShortWritesFailWithoutMoving)
{
  // The whole chunk needs 8 + 4 = 12 bytes, and each budget is smaller.
  for (size_t budget : {size_t(0), size_t(4), size_t(9)}) {
    FailingIO io(budget);
    ZuFile file(&io);
    unsigned int pos = 0;
    EXPECT_FALSE(file.ChunkWrite(&pos, ZU_CHUNK_NAMES, "abcd", 4)) << budget;
    EXPECT_EQ(pos, 0u);
  }
}

}  // namespace
