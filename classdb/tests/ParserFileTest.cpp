// Opening and completing a library file with the parser.
#include "ZuParser.h"

#include "ZuTestSupport.h"

#include <gtest/gtest.h>

using namespace zu_test;

namespace {

// Four headers of eight bytes and no data, 32 bytes in all.
Bytes EmptyLibrary()
{
  Bytes top;
  AddChunk(top, "LCLA", {});
  AddChunk(top, "CLNM", {});
  AddChunk(top, "LIST", {});
  Bytes file;
  AddChunk(file, "ZuFL", top);
  return file;
}

TEST(ParserFile, EmptyStreamBecomesThirtyTwoByteLibrary)
{
  BMallocIO io;
  {
    ZuParser parser(&io);
    EXPECT_EQ(parser.InitCheck(), B_OK);
    // Base and end both lie behind the two eight-byte headers: a class list without records.
    EXPECT_EQ(parser.ClassListBase(), 16u);
    EXPECT_EQ(parser.ClassListEnd(), 16u);
    // The two lengths count differently: that of ZuFL leaves out its own header and covers the
    // eight bytes behind it, while that of LCLA is its own header alone.
    Bytes skeleton;
    AddId(skeleton, "ZuFL");
    Add32(skeleton, 8);
    AddId(skeleton, "LCLA");
    Add32(skeleton, 8);
    EXPECT_EQ(Contents(io), skeleton);
  }
  // Compared after the scope, because the name text and the name table are written when the parser
  // is destroyed.
  EXPECT_EQ(Contents(io), EmptyLibrary());
}

// A file completed before the parser is destroyed holds the same bytes
// as one completed by the destructor, and takes no class after.
TEST(ParserFile, CompletedEarlyTheFileIsTheSameAndTakesNoMoreClasses)
{
  const char first[] = "class A { int a; };";
  const char later[] = "class B {};";
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended rules" : "plain rules");
    BMallocIO byDestructor;
    {
      ZuParser parser(&byDestructor);
      parser.SetExtendedRecognizer(extended);
      ASSERT_EQ(parser.Parse(first, sizeof first - 1, nullptr, 0), B_OK);
    }
    BMallocIO early;
    {
      ZuParser parser(&early);
      parser.SetExtendedRecognizer(extended);
      ASSERT_EQ(parser.Parse(first, sizeof first - 1, nullptr, 0), B_OK);
      // Compared while the parser still lives, so the destructor cannot have supplied the bytes.
      parser.Complete();
      EXPECT_EQ(Contents(early), Contents(byDestructor));
      EXPECT_EQ(parser.InitCheck(), B_NOT_ALLOWED);
      EXPECT_NE(parser.Parse(later, sizeof later - 1, nullptr, 0), B_OK);
      // Completing again must do nothing; the comparison behind the scope covers this call and the
      // destructor together.
      parser.Complete();
    }
    EXPECT_EQ(Contents(early), Contents(byDestructor));
  }
}

TEST(ParserFile, ForeignBytesAreReplaced)
{
  BMallocIO io;
  // Without the ZuFL identifier the stream does not count as a damaged library to be left alone
  // but is started anew. The 100 bytes must also shrink to 32, or the tail would still hold old
  // ones.
  SetContents(io, Bytes(100, 'x'));
  { ZuParser parser(&io); EXPECT_EQ(parser.InitCheck(), B_OK); }
  EXPECT_EQ(Contents(io), EmptyLibrary());
}

TEST(ParserFile, ReopeningWithoutChangesKeepsEveryByte)
{
  // A library holding one name and a non-class chunk of another kind
  // inside its class list, written out by hand.
  Bytes names;
  // The explicit count of 5 keeps the NUL, which a plain literal would lose.
  AddText(names, std::string("Base\0", 5));
  Bytes table;
  Add32(table, 0);
  Add32(table, ZU_NO_OFFSET);
  Bytes top;
  AddChunk(top, "LCLA", {});
  AddChunk(top, "CLNM", names);
  AddChunk(top, "LIST", table);
  Bytes file;
  AddChunk(file, "ZuFL", top);

  BMallocIO io;
  SetContents(io, file);
  { ZuParser parser(&io); EXPECT_EQ(parser.InitCheck(), B_OK); }
  EXPECT_EQ(Contents(io), file);
}

// Damaged libraries: opening fails and the stream is left as it was.
TEST(ParserFile, DamagedLibraryIsLeftUntouched)
{
  // Each case gives the chunks inside ZuFL only; the loop below wraps them, so the outer length is
  // right and the fault lies within.
  struct Case {
    const char* name;
    Bytes top;
  };
  Bytes badTable;
  Add32(badTable, 9);  // outside the five-byte text
  Add32(badTable, ZU_NO_OFFSET);
  // Four bytes without a NUL. Its table is a good one, pointing at offset 0, so the missing end is
  // the one thing wrong.
  Bytes unterminated;
  AddText(unterminated, "Base");
  Bytes goodTable;
  Add32(goodTable, 0);
  Add32(goodTable, ZU_NO_OFFSET);

  std::vector<Case> cases;
  {
    Case c{"no class list", {}};
    AddChunk(c.top, "CLNM", {});
    AddChunk(c.top, "LIST", {});
    cases.push_back(c);
  }
  {
    Case c{"name offset outside the text", {}};
    AddChunk(c.top, "LCLA", {});
    AddChunk(c.top, "CLNM", Bytes{'B', 'a', 's', 'e', 0});
    AddChunk(c.top, "LIST", badTable);
    cases.push_back(c);
  }
  {
    Case c{"name not terminated", {}};
    AddChunk(c.top, "LCLA", {});
    AddChunk(c.top, "CLNM", unterminated);
    AddChunk(c.top, "LIST", goodTable);
    cases.push_back(c);
  }
  {
    Case c{"name text cut short", {}};
    AddChunk(c.top, "LCLA", {});
    AddId(c.top, "CLNM");
    // The header claims 200 bytes, yet the stream ends right behind it.
    Add32(c.top, 200);
    cases.push_back(c);
  }
  {
    // The first three chunks make a whole library by themselves, so it is the repeated list that
    // is refused.
    Case c{"two class lists", {}};
    AddChunk(c.top, "LCLA", {});
    AddChunk(c.top, "CLNM", {});
    AddChunk(c.top, "LIST", {});
    AddChunk(c.top, "LCLA", {});
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    Bytes file;
    AddChunk(file, "ZuFL", c.top);
    BMallocIO io;
    SetContents(io, file);
    {
      ZuParser parser(&io);
      EXPECT_EQ(parser.InitCheck(), B_ERROR) << c.name;
    }
    // Checked after the destructor has run: a parser that failed to open must not complete the
    // file either.
    EXPECT_EQ(Contents(io), file) << c.name;
  }
}

TEST(ParserFile, FailedSkeletonLeavesStatusError)
{
  // All three budgets are below the 16 bytes of the skeleton, so it cannot be written whole:
  // nothing, the file header alone, or half of the class list header as well.
  for (size_t budget : {size_t(0), size_t(8), size_t(12)}) {
    FailingIO io(budget);
    ZuParser parser(&io);
    EXPECT_EQ(parser.InitCheck(), B_ERROR) << budget;
  }
}

}  // namespace
