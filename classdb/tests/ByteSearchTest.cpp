#include "ZuByteSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

#if defined(ZU_BYTES_WIDE)

// Each byte value at several places of a block of bytes that are no stop:
// exactly the stops give their bit.
template <char... Stops>
void ExpectStopBits(const char* name)
{
  const std::string stops = {Stops...};
  const char background = 'a';
  ASSERT_EQ(stops.find(background), std::string::npos);
  for (int b = 0; b < 256; ++b) {
    const bool isStop = stops.find(static_cast<char>(b)) != std::string::npos;
    for (int at : {0, 1, 15, 16, 17, 31, 32, 33, 48, 63}) {
      char block[64];
      std::fill(block, block + 64, background);
      block[at] = static_cast<char>(b);
      const uint64_t expected = isStop ? uint64_t(1) << at : 0;
      EXPECT_EQ(zu_bytes::detail::StopBitsWide<Stops...>(block), expected)
          << name << ": byte " << b << " at " << at;
    }
  }
}

TEST(ByteSearch, WideStopBitsAreExactlyTheStops)
{
  if (!zu_bytes::gWideCompares)
    GTEST_SKIP() << "no 32-byte compares on this processor";
  ExpectStopBits<'\n'>("one stop");
  ExpectStopBits<'*', '/'>("two stops");
  ExpectStopBits<'{', '}', '/', '"', '\'', '\0'>("block stops");
  ExpectStopBits<';', '{', '}', '"', '\'', '/', '#'>("statement stops");
  ExpectStopBits<'\n', '\\', '/', '"', '\''>("directive line stops");
  ExpectStopBits<'(', ')', '<', '>', ';', '{', '}', '"', '\'', '/', '#'>("bracket stops");
  // Three stops of one low half, and four.
  ExpectStopBits<';', '{', '+', '\n'>("three of one low half");
  ExpectStopBits<';', '{', '+', 'K', '\n'>("four of one low half");
  // Eight high halves, and two stops sharing a low half across groups.
  ExpectStopBits<'\x01', '\x11', '!', '1', 'A', 'Q', '\x61' + 1, 'q', '\x7f'>("eight groups");
}

// Line feeds counted from every place to every place of a text against a
// plain count, the last block read back from the end of the range.
TEST(ByteSearch, WideCountMatchesAPlainCount)
{
  if (!zu_bytes::gWideCompares)
    GTEST_SKIP() << "no 32-byte compares on this processor";
  std::string text;
  for (size_t k = 0; text.size() < 700; ++k)
    text += std::string(k % 7, 'x') + (k % 3 == 0 ? "\n\n" : "\n");
  const char* start = text.data();
  for (size_t from = 0; from < 140; ++from) {
    for (size_t to = from; to <= text.size(); to += (to < 300 ? 1 : 37)) {
      const size_t expected = static_cast<size_t>(std::count(start + from, start + to, '\n'));
      ASSERT_EQ(zu_bytes::detail::CountWide<'\n'>(start, start + from, start + to), expected)
          << from << " to " << to;
    }
  }
}

#endif

}  // namespace
