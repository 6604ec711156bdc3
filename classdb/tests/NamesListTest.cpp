/*
 * Checks a table of names kept in strcmp order, whose entries pair an offset into a separate text
 * of NUL-terminated names with a value. AddName appends new names to a text that the test owns,
 * and Search and FindName need that same text to compare names, so list and text travel together.
 * Results are read through the list, or from the LIST chunk it writes: an eight-byte header, then
 * eight bytes per entry, name offset before value, both little-endian. The loading tests go the
 * other way, from a handmade chunk through Init, with CheckText as a separate step that holds the
 * offsets against a text.
 */
#include "ZuFNamesList.h"
#include "ZuFile.h"
#include "ZuPNamesList.h"

#include "ZuTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace zu_test;

namespace {

std::string Text(const BMallocIO& text)
{
  // The length is passed because the text holds a NUL after each name; without it the string would
  // end at the first one.
  return std::string(static_cast<const char*>(text.Buffer()), text.BufferLength());
}

Bytes Written(ZuPNamesList& list)
{
  BMallocIO io;
  ZuFile file(&io);
  // Starting at position 0 of a fresh stream leaves nothing but the chunk in it, so entries can be
  // decoded from byte 8.
  unsigned int pos = 0;
  EXPECT_TRUE(list.Write(&file, &pos));
  return Contents(io);
}

TEST(NamesList, EmptyTable)
{
  ZuPNamesList list;
  BMallocIO text;
  // Any value but 0 will do: the check below then proves that a failed search sets the index too.
  unsigned int index = 7;
  EXPECT_FALSE(list.Search("a", text.Buffer(), &index));
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(list.FindName("a", text.Buffer()), ZU_NO_OFFSET);
  Bytes expected;
  AddChunk(expected, "LIST", {});
  EXPECT_EQ(Written(list), expected);
}

TEST(NamesList, AddNameStoresOnceAndKeepsOrder)
{
  ZuPNamesList list;
  BMallocIO text;
  // The result is where the name begins in the text, not its rank: each one-letter name takes two
  // bytes with its NUL, hence 0, 2 and 4 in the order of adding.
  EXPECT_EQ(list.AddName("b", &text, ZU_NO_OFFSET), 0u);
  EXPECT_EQ(list.AddName("a", &text, 40), 2u);
  EXPECT_EQ(list.AddName("c", &text, ZU_NO_OFFSET), 4u);
  EXPECT_EQ(Text(text), std::string("b\0a\0c\0", 6));

  // An existing name: its first offset, the text unchanged; the value is
  // kept for ZU_NO_OFFSET and replaced otherwise.
  EXPECT_EQ(list.AddName("a", &text, ZU_NO_OFFSET), 2u);
  EXPECT_EQ(list.FindName("a", text.Buffer()), 40u);
  EXPECT_EQ(list.AddName("b", &text, 64), 0u);
  EXPECT_EQ(Text(text), std::string("b\0a\0c\0", 6));

  // The entries in name order: "a" at 2 with the kept 40, "b" at 0 with the new 64, "c" at 4 with
  // no value. Sorting moves entries only; the text stays in the order of adding.
  Bytes data;
  for (uint32_t v : {2u, 40u, 0u, 64u, 4u, ZU_NO_OFFSET})
    Add32(data, v);
  Bytes expected;
  AddChunk(expected, "LIST", data);
  EXPECT_EQ(Written(list), expected);

  unsigned int index;
  EXPECT_TRUE(list.Search("c", text.Buffer(), &index));
  EXPECT_EQ(index, 2u);
  // For an absent name the index is where it would go in: "bb" falls between "b" at 1 and "c" at
  // 2, and "d" goes behind all three.
  EXPECT_FALSE(list.Search("bb", text.Buffer(), &index));
  EXPECT_EQ(index, 2u);
  EXPECT_FALSE(list.Search("d", text.Buffer(), &index));
  EXPECT_EQ(index, 3u);
}

TEST(NamesList, OrderIsUnsignedBytesWithPrefixFirst)
{
  ZuPNamesList list;
  BMallocIO text;
  const char* names[] = {"apple", "\xe9t\xe9", "Abcd", "Zebra", "Abc", "", "_x"};
  for (const char* n : names)
    list.AddName(n, &text, ZU_NO_OFFSET);
  // '_' (0x5F) lies between 'Z' (0x5A) and 'a' (0x61). The names beginning with 0xE9 come last
  // only if bytes compare as unsigned; as signed chars they would be negative and sort before the
  // letters.
  const char* sorted[] = {"", "Abc", "Abcd", "Zebra", "_x", "apple", "\xe9t\xe9"};
  for (unsigned int i = 0; i < 7; ++i) {
    unsigned int index;
    ASSERT_TRUE(list.Search(sorted[i], text.Buffer(), &index));
    EXPECT_EQ(index, i) << sorted[i];
  }
  // A null name counts as the empty one, so both calls give the offset of the entry already there.
  EXPECT_EQ(list.AddName(nullptr, &text, ZU_NO_OFFSET), list.AddName("", &text, ZU_NO_OFFSET));
}

// Many names that share their first eight, sixteen or more bytes, end
// at those bounds or just past them, and hold bytes above 0x7f: the table
// is written in strcmp order of unsigned bytes, every name once.
TEST(NamesList, ManyNamesSharingLongPrefixesAreWrittenInOrder)
{
  const char* prefixes[] = {"", "Abcdefgh", "namespace::", "namespace::detail::",
                            "\xc3\xa9t\xc3\xa9::", "namespace::detail::\xff"};
  const char* suffixes[] = {"", "a", "A", "Zz", "\x80", "x1234567", "x12345678",
                            "x123456789abcdefg", "x123456789abcdefgh", "b"};
  // Six prefixes, ten suffixes and six endings make 360 names. 37 shares no factor with 360, so
  // stepping by it below visits each of them once.
  std::vector<std::string> names;
  for (const char* prefix : prefixes) {
    for (const char* suffix : suffixes) {
      for (int i = 0; i < 6; ++i)
        names.push_back(std::string(prefix) + suffix + (i > 0 ? std::to_string(i * 7) : ""));
    }
  }
  ZuPNamesList list;
  BMallocIO text;
  // Added neither in order nor in reverse order.
  for (size_t k = 0; k < names.size(); ++k)
    list.AddName(names[(k * 37) % names.size()].c_str(), &text, static_cast<unsigned>(k));

  const Bytes written = Written(list);
  const std::string all = Text(text);
  std::vector<std::string> order;
  for (size_t at = 8; at + 8 <= written.size(); at += 8) {
    // The top byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    uint32_t offset = written[at] | written[at + 1] << 8 | written[at + 2] << 16 |
                      uint32_t(written[at + 3]) << 24;
    ASSERT_LT(offset, all.size());
    order.push_back(all.c_str() + offset);
  }
  // std::string compares its bytes as unsigned, so this sort agrees with the order asked of the
  // table.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  ASSERT_EQ(order.size(), names.size());
  // Strictly less, so a name written twice fails here as well as one out of place.
  for (size_t k = 1; k < order.size(); ++k) {
    EXPECT_LT(strcmp(order[k - 1].c_str(), order[k].c_str()), 0)
      << "'" << order[k - 1] << "' before '" << order[k] << "'";
  }
}

// Tables large enough to be put in order as they grow, the names added in
// no order, values changed after their names were added, the order looked
// at in the middle: the table written holds every name once, in strcmp
// order, with its last value.
TEST(NamesList, LargeTablesAreWrittenInOrderWithTheirLastValues)
{
  struct Case {
    const char* what;
    size_t count;
    bool ascending;     // names added in order
    bool searchMidway;  // the order is needed when half the names are in
    bool loaded;        // the table starts from a loaded one
  } cases[] = {
    {"a few batches, shuffled", 3 * 4096 + 517, false, false, false},
    {"exactly one batch", 4096, false, false, false},
    {"searched in the middle", 5 * 4096 + 3, false, true, false},
    {"added in order", 2 * 4096 + 9, true, false, false},
    {"after a loaded table", 2 * 4096 + 40, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    const char* prefixes[] = {"", "ns::", "ns::detail::", "Abcdefgh", "\xc3\xa9::"};
    // 7919 and 100003 have no common factor and each count is far below 100003, so the numbers do
    // not repeat while their order jumps about.
    for (size_t k = 0; k < c.count; ++k)
      names.push_back(std::string(prefixes[k % 5]) + "N" + std::to_string(k * 7919 % 100003));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<size_t> order(names.size());
    for (size_t k = 0; k < order.size(); ++k)
      order[k] = k;
    // Seeded with the count, so that a failing case comes out the same when run again.
    if (!c.ascending)
      std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(c.count)));

    std::map<std::string, uint32_t> expected;
    BMallocIO text;
    BMallocIO io;
    ZuFile file(&io);
    ZuPNamesList list;
    // The text gets the three names first, because the loaded entries point at offsets 0, 2 and 4
    // of it; the names added later follow from offset 6.
    if (c.loaded) {
      // "A", "B" and "C" in a table of the file, values 1 to 3.
      text.Write("A\0B\0C\0", 6);
      Bytes data;
      for (uint32_t k = 0; k < 3; ++k) {
        Add32(data, 2 * k);
        Add32(data, k + 1);
        expected[std::string(1, char('A' + k))] = k + 1;
      }
      Bytes chunk;
      AddChunk(chunk, "LIST", data);
      SetContents(io, chunk);
      ASSERT_TRUE(list.Init(&file, 0));
    }
    for (size_t k = 0; k < order.size(); ++k) {
      const std::string& name = names[order[k]];
      list.AddName(name.c_str(), &text, static_cast<uint32_t>(k));
      expected[name] = static_cast<uint32_t>(k);
      if (c.searchMidway && k == order.size() / 2) {
        unsigned int index;
        ASSERT_TRUE(list.Search(name.c_str(), text.Buffer(), &index));
        // Adding a name again with ZU_NO_OFFSET changes nothing and returns its text offset, which
        // makes it a second way to look up what Search found.
        ASSERT_EQ(list.NameOffsetAt(index), list.AddName(name.c_str(), &text, ZU_NO_OFFSET));
      }
    }
    // Values changed long after their names were added, some of them
    // twice.
    for (size_t k = 0; k < names.size(); k += 3) {
      // Values from 900000 up lie far above any given while adding, so a stale value cannot pass
      // for a new one.
      ASSERT_TRUE(list.SetValue(names[k].c_str(), text.Buffer(), uint32_t(900000 + k)));
      expected[names[k]] = uint32_t(900000 + k);
    }
    // The loop above steps from 0 by 3 and so skips names[1]; its value changes through AddName
    // instead, which must find the old entry rather than make a second one.
    list.AddName(names[1].c_str(), &text, 77);
    expected[names[1]] = 77;

    const Bytes written = Written(list);
    const std::string all = Text(text);
    // Equal counts also keep the walk below from running past the end of expected, whose map order
    // is the byte order of the table.
    ASSERT_EQ(written.size(), 8 + 8 * expected.size());
    auto want = expected.begin();
    for (size_t at = 8; at < written.size(); at += 8, ++want) {
      auto word = [&written](size_t p) {
        return written[p] | written[p + 1] << 8 | written[p + 2] << 16 | uint32_t(written[p + 3]) << 24;
      };
      ASSERT_LT(word(at), all.size());
      ASSERT_EQ(std::string(all.c_str() + word(at)), want->first);
      ASSERT_EQ(word(at + 4), want->second) << want->first;
    }
  }
}

TEST(NamesList, GrowthIsGeometricAndKeepsEntries)
{
  ZuPNamesList list;
  BMallocIO text;
  // The 32 names fill the table exactly; the 33rd doubles it to 64 and the 65th to 128. Looking up
  // all 65 afterwards shows that no entry was lost in the moves.
  for (int i = 0; i < 32; ++i)
    list.AddName(("n" + std::to_string(i)).c_str(), &text, static_cast<unsigned>(i));
  EXPECT_EQ(list.Capacity(), 32u);
  list.AddName("n32", &text, 32);
  EXPECT_EQ(list.Capacity(), 64u);
  for (int i = 33; i < 65; ++i)
    list.AddName(("n" + std::to_string(i)).c_str(), &text, static_cast<unsigned>(i));
  EXPECT_EQ(list.Capacity(), 128u);
  for (int i = 0; i < 65; ++i)
    EXPECT_EQ(list.FindName(("n" + std::to_string(i)).c_str(), text.Buffer()), unsigned(i));
}

TEST(NamesList, OffsetMovesOnlyValuesAboveTheThreshold)
{
  ZuPNamesList list;
  BMallocIO text;
  list.AddName("a", &text, 120);
  list.AddName("b", &text, 100);
  list.AddName("c", &text, 80);
  list.AddName("d", &text, ZU_NO_OFFSET);
  // Strictly above 100: 120 becomes 144, while 100 itself, 80 and the ZU_NO_OFFSET marker stay.
  list.Offset(100, 24);
  const unsigned int after[] = {144, 100, 80, ZU_NO_OFFSET};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(list.FindName(std::string(1, char('a' + i)).c_str(), text.Buffer()), after[i]);
  list.Offset(100, -24);
  EXPECT_EQ(list.FindName("a", text.Buffer()), 120u);
  // 120 is still above the threshold and drops to 96; what counts is the value before the move,
  // not where it lands.
  list.Offset(100, -24);
  EXPECT_EQ(list.FindName("a", text.Buffer()), 96u);
}

// A LIST chunk at position 0 of a stream, with the given data.
struct LoadedTable {
  explicit LoadedTable(const Bytes& data)
  {
    Bytes chunk;
    AddChunk(chunk, "LIST", data);
    SetContents(io, chunk);
  }
  // The stream is declared first because file takes its address; members are destroyed in reverse,
  // so it also outlives file and list.
  BMallocIO io;
  ZuFile file{&io};
  ZuPNamesList list;
};

TEST(NamesList, LoadsWholeEntriesOnly)
{
  Bytes data;
  Add32(data, 0);
  Add32(data, 16);
  Add32(data, 2);  // four bytes of a second entry
  LoadedTable t(data);
  ASSERT_TRUE(t.list.Init(&t.file, 0));
  // Twelve bytes hold one whole entry of eight; the four left over are ignored rather than
  // refused. The capacity is then exactly the one entry loaded.
  EXPECT_EQ(t.list.CountNames(), 1u);
  EXPECT_EQ(t.list.Capacity(), 1u);
  const char text[] = "A";
  EXPECT_TRUE(t.list.CheckText(text, 2));
  EXPECT_EQ(t.list.FindName("A", text), 16u);

  LoadedTable empty(Bytes{});
  EXPECT_TRUE(empty.list.Init(&empty.file, 0));
  EXPECT_EQ(empty.list.CountNames(), 0u);
}

// Init succeeds for each damaged offset, since it is given the chunk without the text. An offset
// must lie below the length and its name must end inside it: offset 3 reads "cd" and needs the
// sixth byte, so length 5 fails.
TEST(NamesList, DamagedTablesFailTheTextCheck)
{
  const char text[] = "ab\0cd";  // six bytes with the final NUL
  struct Case {
    const char* name;
    uint32_t offset;
    unsigned int length;
    bool ok;
  } cases[] = {
    {"inside", 3, 6, true},
    {"offset at the end", 6, 6, false},
    {"far outside", 0x7FFFFFFF, 6, false},
    {"name not terminated", 3, 5, false},
    {"no text", 0, 0, false},
  };
  for (const Case& c : cases) {
    Bytes data;
    Add32(data, c.offset);
    Add32(data, ZU_NO_OFFSET);
    LoadedTable t(data);
    ASSERT_TRUE(t.list.Init(&t.file, 0));
    EXPECT_EQ(t.list.CheckText(text, c.length), c.ok) << c.name;
  }
  // A well-formed chunk of another kind: here Init itself refuses, by the identifier.
  Bytes wrongId;
  AddChunk(wrongId, "CLNM", {});
  BMallocIO io;
  SetContents(io, wrongId);
  ZuFile file(&io);
  ZuFNamesList list;
  EXPECT_FALSE(list.Init(&file, 0));
}

}  // namespace
