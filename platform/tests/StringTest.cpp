/*
 * Checks BString: setting text with a length, comparing, searching, appending and prepending, and
 * writing numbers with the stream operators. Most tests run a table of inputs and compare the
 * resulting text and length, while the others build on one string step by step. The tests share no
 * state.
 */
#include <String.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct SetToCase {
  const char* source;
  int32 length;
  const char* expected;
};

TEST(BStringTest, SetToWithLengthStopsAtLengthOrNul)
{
  const SetToCase cases[] = {
    {"abcdef", 3, "abc"},
    {"abcdef", 6, "abcdef"},
    {"ab", 10, "ab"},     // a length past the end stops at the NUL
    {"ab\0cd", 5, "ab"},  // an inner NUL ends the text
    {"abc", 0, ""},
    {nullptr, 4, ""},
  };
  for (const SetToCase& c : cases) {
    // Starting from other text shows that SetTo replaces the old contents, also when the new text
    // is shorter or null.
    BString s("old contents");
    s.SetTo(c.source, c.length);
    EXPECT_STREQ(c.expected, s.String()) << c.source << " / " << c.length;
    EXPECT_EQ(static_cast<int32>(strlen(c.expected)), s.Length());
    BString constructed(c.source, c.length);
    EXPECT_STREQ(c.expected, constructed.String());
  }
}

struct CompareCase {
  const char* a;
  const char* b;
  int32 length;  // -1: whole strings
  int expected;  // sign
};

TEST(BStringTest, CompareOrdersBytesUnsignedWithAndWithoutLength)
{
  // Characters above 0x7f are negative where char is signed, so comparing them as plain char would
  // put them before ASCII. The rows with \xc3, \x80 and \xff catch that.
  const CompareCase cases[] = {
    {"abc", "abc", -1, 0},
    {"abc", "abd", -1, -1},
    {"abd", "abc", -1, 1},
    {"ab", "abc", -1, -1},          // a prefix comes first
    {"B", "a", -1, -1},             // upper case before lower case
    {"z", "\xc3\xa9", -1, -1},      // bytes above 0x7f sort after ASCII
    {"\x80", "\x7f", -1, 1},
    {"abcdef", "abcxyz", 3, 0},
    {"abcdef", "abcxyz", 4, -1},
    {"Window", "WindowBase", 6, 0},
    {"Win", "WindowBase", 6, -1},   // the shorter text ends inside the length
    {"\xff", "a", 1, 1},
    {"abc", "xyz", 0, 0},
  };
  for (const CompareCase& c : cases) {
    BString a(c.a);
    int result = c.length < 0 ? a.Compare(c.b) : a.Compare(c.b, c.length);
    // Only the sign of the result is checked, so it is reduced to -1, 0 or 1 to match the table.
    int sign = result < 0 ? -1 : (result > 0 ? 1 : 0);
    EXPECT_EQ(c.expected, sign) << '"' << c.a << "\" vs \"" << c.b << "\" length " << c.length;
    // The object overload and the operators take no length, so they can only be checked on the
    // rows that compare whole strings.
    if (c.length < 0) {
      BString b(c.b);
      int objectResult = a.Compare(b);
      EXPECT_EQ(c.expected, objectResult < 0 ? -1 : (objectResult > 0 ? 1 : 0));
      EXPECT_EQ(c.expected < 0, a < b);
      EXPECT_EQ(c.expected == 0, a == c.b);
    }
  }
}

TEST(BStringTest, FindFirstGivesIndexOrError)
{
  BString s("class Foo : public Bar");
  EXPECT_EQ(0, s.FindFirst("class"));
  EXPECT_EQ(6, s.FindFirst("Foo"));
  EXPECT_EQ(19, s.FindFirst("Bar"));
  EXPECT_EQ(B_ERROR, s.FindFirst("Baz"));
  EXPECT_EQ(3, s.FindFirst('s'));
  // The search starts at 5, but the index returned still counts from the start of the string.
  EXPECT_EQ(12, s.FindFirst('p', 5));
  EXPECT_EQ(B_ERROR, s.FindFirst("class", 1));
  EXPECT_EQ(B_ERROR, s.FindFirst('z'));
  EXPECT_EQ(s.Length(), s.FindFirst("", s.Length()));
  // A start equal to the length is still accepted above; one past it is an error.
  EXPECT_LT(s.FindFirst("class", s.Length() + 1), 0);
  EXPECT_LT(s.FindFirst(static_cast<const char*>(nullptr)), 0);
}

TEST(BStringTest, AppendAndPrependBuildTheText)
{
  BString s("Bar");
  s.Append("::Baz").Prepend("Foo::");
  // The length limits what is taken, so just "x" goes on the end and "a" in front.
  s.Append("xyz", 1).Prepend("ab", 1);
  EXPECT_STREQ("aFoo::Bar::Bazx", s.String());
  s.Append(static_cast<const char*>(nullptr)).Prepend(static_cast<const char*>(nullptr));
  EXPECT_STREQ("aFoo::Bar::Bazx", s.String());
}

TEST(BStringTest, StreamOperatorsWriteTextIntegersAndTwoDecimalFloats)
{
  BString s;
  // 4000000000 does not fit in a signed 32-bit integer, and INT64_MIN has no positive counterpart,
  // so neither may be converted through a narrower type or simply negated.
  s << "x=" << 42 << ' ' << -7 << ' ' << 4000000000u << ' ' << static_cast<int64>(INT64_MIN);
  EXPECT_STREQ("x=42 -7 4000000000 -9223372036854775808", s.String());

  struct FloatCase {
    double value;
    bool asFloat;
    const char* expected;
  };
  // Values are rounded to two decimals rather than cut, so 0.999 becomes 1.00.
  const FloatCase cases[] = {
    {1.5, true, "1.50"},       {2.0, false, "2.00"},   {3.14159, false, "3.14"},
    {-0.5, true, "-0.50"},     {0.0, true, "0.00"},    {1234567.0, false, "1234567.00"},
    {0.999, false, "1.00"},    {100.0, true, "100.00"},
  };
  for (const FloatCase& c : cases) {
    BString f;
    if (c.asFloat)
      f << static_cast<float>(c.value);
    else
      f << c.value;
    EXPECT_STREQ(c.expected, f.String()) << c.value;
  }
}

TEST(BStringTest, HugeFloatIsWrittenInFull)
{
  // 1e300 has 301 digits before the point; none may be cut off.
  BString s("<");
  s << 1e300 << ">";
  // One "<", 301 digits, ".00" and one ">" make 306 characters.
  ASSERT_EQ(1 + 301 + 3 + 1, s.Length());
  EXPECT_STREQ("<1000000000000000052504760255204420248704468581108159154915854115511802"
                         "4579889081957863713750804478640437044438328838781769425232353604305756"
                         "4479218478670698284838720092657580373783023379478809005936895323497079"
                         "9945081119038967640880074652742780142494579258788820056842838115669472"
                         "196386865459400540160.00>",
               s.String());
}

}  // namespace
