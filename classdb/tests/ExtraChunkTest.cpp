// Extra top-level chunks: kept across scans, set and removed through the
// library, passed over by the plain readers.
#include "ZuClass.h"
#include "ZuLibrary.h"
#include "ZuParser.h"

#include "ZuTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using namespace zu_test;

namespace {

// The library of "class A {};" with the given top-level chunks behind its
// name table, laid out by hand.
Bytes LibraryOfA(const Bytes& extra)
{
  Bytes clas = Clas(Info(0, {}, {}), {}, Members({}), "");
  Bytes table;
  Add32(table, 0);
  Add32(table, 0);
  Bytes top;
  AddChunk(top, "LCLA", clas);
  AddChunk(top, "CLNM", Bytes{'A', 0});
  AddChunk(top, "LIST", table);
  top.insert(top.end(), extra.begin(), extra.end());
  Bytes file;
  AddChunk(file, "ZuFL", top);
  return file;
}

Bytes Chunk(const char* id, const std::string& data)
{
  Bytes chunk;
  AddChunk(chunk, id, Bytes(data.begin(), data.end()));
  return chunk;
}

const char kClassA[] = "class A {};";

TEST(ExtraChunk, PlainReadersPassOverItAndScansKeepIt)
{
  // ZuXR is stored as "RXuZ" on disk; "ABCD" is a kind nobody knows.
  const Bytes extra = Join({Chunk("ZuXR", "roots"), Chunk("ABCD", std::string("\0\1", 2))});
  const Bytes file = LibraryOfA(extra);

  BMallocIO io;
  SetContents(io, file);
  {
    ZuLibrary library(&io);
    ASSERT_EQ(library.InitCheck(), B_OK);
    std::unique_ptr<ZuClass> a(library.GetClass("A"));
    ASSERT_NE(a, nullptr);
    std::string data;
    EXPECT_EQ(library.GetExtraChunk(ZU_CHUNK_ROOTS, &data), B_OK);
    EXPECT_EQ(data, "roots");
    EXPECT_EQ(library.GetExtraChunk(ZU_CHUNK_FILE_TABLE, &data), B_ENTRY_NOT_FOUND);
  }
  EXPECT_EQ(Contents(io), file);

  // A scan that stores the same class again writes the same file, the
  // extra chunks behind the table in their order.
  {
    ZuLibrary library(&io);
    ASSERT_EQ(library.Parse(kClassA, sizeof kClassA - 1), B_OK);
    std::string data;
    EXPECT_EQ(library.GetExtraChunk(ZU_CHUNK_ROOTS, &data), B_OK);
    EXPECT_EQ(data, "roots");
    ASSERT_EQ(library.EndParse(), B_OK);
  }
  EXPECT_EQ(Contents(io), file);
}

TEST(ExtraChunk, SetReplaceAndRemoveThroughTheLibrary)
{
  BMallocIO io;
  {
    ZuLibrary library(&io);
    ASSERT_EQ(library.Parse(kClassA, sizeof kClassA - 1), B_OK);
    ASSERT_EQ(library.EndParse(), B_OK);
  }
  const Bytes plain = Contents(io);
  ASSERT_EQ(plain, LibraryOfA({}));

  {
    ZuLibrary library(&io);
    ASSERT_EQ(library.SetExtraChunk(ZU_CHUNK_ROOTS, "one", 3), B_OK);
    ASSERT_EQ(library.SetExtraChunk(ZU_CHUNK_QUALIFIED, "", 0), B_OK);
    ASSERT_EQ(library.SetExtraChunk(ZU_CHUNK_ROOTS, "two", 3), B_OK);  // replaces
    ASSERT_EQ(library.EndParse(), B_OK);
  }
  EXPECT_EQ(Contents(io), LibraryOfA(Join({Chunk("ZuXR", "two"), Chunk("ZuXQ", "")})));

  {
    ZuLibrary library(&io);
    ASSERT_EQ(library.RemoveExtraChunk(ZU_CHUNK_ROOTS), B_OK);
    ASSERT_EQ(library.RemoveExtraChunk(ZU_CHUNK_QUALIFIED), B_OK);
    ASSERT_EQ(library.EndParse(), B_OK);
  }
  EXPECT_EQ(Contents(io), plain);

  // Identifiers of the plain format are no extra chunks.
  ZuLibrary library(&io);
  for (uint32 id : {ZU_CHUNK_FILE, ZU_CHUNK_CLASS_LIST, ZU_CHUNK_NAMES, ZU_CHUNK_NAME_TABLE,
                    ZU_CHUNK_CLASS, ZU_CHUNK_STRINGS})
    EXPECT_EQ(library.SetExtraChunk(id, "x", 1), B_BAD_VALUE) << std::hex << id;
  ASSERT_EQ(library.EndParse(), B_OK);
  EXPECT_EQ(Contents(io), plain);
}

TEST(ExtraChunk, RecordFactsAreDroppedWhenAnotherHostChangesTheRecords)
{
  const Bytes extra = Join({Chunk("ZuXF", "files"), Chunk("ZuXR", "roots")});
  struct Case {
    const char* what;
    bool store;     // the scan stores a class
    bool setAnew;   // the host sets the per-file table again
    Bytes expectExtra;
  };
  const Case cases[] = {
    {"no record changed", false, false, extra},
    {"a record changed, the table not set", true, false, Chunk("ZuXR", "roots")},
    {"a record changed, the table set anew", true, true,
     Join({Chunk("ZuXF", "new"), Chunk("ZuXR", "roots")})},
  };
  for (const Case& c : cases) {
    BMallocIO io;
    SetContents(io, LibraryOfA(extra));
    {
      ZuLibrary library(&io);
      ASSERT_EQ(library.BeginParse(), B_OK) << c.what;
      if (c.store) {
        ASSERT_EQ(library.Parse(kClassA, sizeof kClassA - 1), B_OK) << c.what;
      }
      if (c.setAnew) {
        ASSERT_EQ(library.SetExtraChunk(ZU_CHUNK_FILE_TABLE, "new", 3), B_OK);
      }
      ASSERT_EQ(library.EndParse(), B_OK) << c.what;
    }
    EXPECT_EQ(Contents(io), LibraryOfA(c.expectExtra)) << c.what;
  }
}

TEST(ExtraChunk, DamagedLengthBehindTheTableIsRefused)
{
  // An extra chunk whose length runs past the stream: the parser refuses
  // the file rather than drop what it cannot read.
  Bytes bad;
  AddId(bad, "ZuXR");
  Add32(bad, 1000);
  Bytes file = LibraryOfA(bad);
  BMallocIO io;
  SetContents(io, file);
  {
    ZuParser parser(&io);
    EXPECT_NE(parser.InitCheck(), B_OK);
  }
  EXPECT_EQ(Contents(io), file);
}

// A chunk whose data are made while the file is completed is written
// where it was set among the others, with the data made, whether the
// parser makes them on a thread of its own or the host takes the making
// (or refuses it); a maker that fails leaves the file not completed.
TEST(ExtraChunk, MadeWhileTheFileIsCompletedInThePlaceItWasSet)
{
  enum Post { kNone, kHostThread, kRefused };
  const struct {
    const char* what;
    Post post;
    bool fails;
  } cases[] = {
    {"made on a thread of the parser", kNone, false},
    {"failing on a thread of the parser", kNone, true},
    {"made on a thread of the host", kHostThread, false},
    {"failing on a thread of the host", kHostThread, true},
    {"refused by the host", kRefused, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BMallocIO io;
    std::thread host;  // runs the making while the parser completes the file
    int offered = 0;
    {
      ZuParser parser(&io);
      ASSERT_EQ(parser.InitCheck(), B_OK);
      ASSERT_EQ(parser.Parse(kClassA, sizeof kClassA - 1, nullptr, 0), B_OK);
      const bool fails = c.fails;
      auto make = [fails](std::string* data) {
        if (fails)
          throw std::runtime_error("no data");
        data->assign("made");
      };
      std::function<void()> posted;
      std::function<bool(std::function<void()>)> offer;
      if (c.post != kNone) {
        offer = [&](std::function<void()> run) {
          ++offered;
          if (c.post == kRefused)
            return false;
          posted = std::move(run);
          return true;
        };
      }
      ASSERT_EQ(parser.SetExtraChunkLater(ZU_CHUNK_ROOTS, make, offer), B_OK);
      ASSERT_EQ(parser.SetExtraChunk(ZU_CHUNK_QUALIFIED, "", 0), B_OK);
      EXPECT_EQ(offered, c.post == kNone ? 0 : 1);
      if (posted)
        host = std::thread(posted);
    }
    if (host.joinable())
      host.join();
    if (!c.fails) {
      EXPECT_EQ(Contents(io), LibraryOfA(Join({Chunk("ZuXR", "made"), Chunk("ZuXQ", "")})));
    } else {
      // The file header does not take in what was written behind it.
      const Bytes bytes = Contents(io);
      ASSERT_GE(bytes.size(), 8u);
      const size_t length = size_t(bytes[4]) | size_t(bytes[5]) << 8 | size_t(bytes[6]) << 16 |
                            size_t(bytes[7]) << 24;
      EXPECT_NE(length + 8, bytes.size());
    }
  }
}

}  // namespace
