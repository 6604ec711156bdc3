/*
 * Checks that TruncString copies a text unchanged when it fits a width and otherwise cuts its end
 * and adds an ellipsis. Widths are measured with a view on a Canvas, and each limit is derived
 * from the text's own measured width, so the tests do not depend on a particular font.
 */
#include "CUtils.h"

#include "Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char kEllipsis[] = "\xE2\x80\xA6";

bool EndsWithEllipsis(const BString& text)
{
  // The ellipsis is three bytes long. The length check comes first because FindLast gives -1 when
  // nothing is found, which for a text of two bytes would equal 2 - 3.
  return text.Length() >= 3 && text.FindLast(kEllipsis) == text.Length() - 3;
}

class TruncStringTest : public ::testing::Test {
protected:
  TruncStringTest() : canvas(200, 20)
  {
    view = canvas.Add(new BView(BRect(0, 0, 199, 19), "measure", B_FOLLOW_NONE, B_WILL_DRAW));
  }

  Canvas canvas;
  BView* view;
};

TEST_F(TruncStringTest, CutsOnlyWhenWiderThanWidth)
{
  BString source("Properties of the window");
  const float full = view->StringWidth(source.String());
  ASSERT_GT(full, 20);

  struct Case {
    float width;
    bool whole;
  } cases[] = {
    {full + 50, true},
    {full, true},  // exactly as wide: kept
    {full - 1, false},
    {std::floor(full / 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Starts with other text, so a call that writes nothing is noticed.
    BString result("stale");
    TruncString(view, &source, &result, c.width);
    EXPECT_STREQ(source.String(), "Properties of the window");
    if (c.whole) {
      EXPECT_STREQ(result.String(), source.String());
    } else {
      EXPECT_TRUE(EndsWithEllipsis(result)) << result.String();
      EXPECT_LE(view->StringWidth(result.String()), c.width);
      // Cut at the end: what is left is the start of the source.
      BString kept(result);
      kept.Truncate(kept.Length() - 3);
      EXPECT_EQ(source.FindFirst(kept), 0) << result.String();
    }
  }
}

// Source and result are the same string here, so the text must not be lost before it has been
// measured and cut.
TEST_F(TruncStringTest, SourceMayBeTheResult)
{
  BString text("Properties of the window");
  const float full = view->StringWidth(text.String());
  TruncString(view, &text, &text, full - 1);
  EXPECT_TRUE(EndsWithEllipsis(text)) << text.String();
  EXPECT_LE(view->StringWidth(text.String()), full - 1);

  BString same("short");
  TruncString(view, &same, &same, 1000);
  EXPECT_STREQ(same.String(), "short");
}

TEST_F(TruncStringTest, EmptyOrMissingArguments)
{
  BString empty;
  BString result("stale");
  TruncString(view, &empty, &result, 10);
  EXPECT_STREQ(result.String(), "");

  result = "stale";
  TruncString(view, nullptr, &result, 10);
  EXPECT_STREQ(result.String(), "");

  BString source("Properties of the window");
  TruncString(nullptr, &source, &result, 1);
  EXPECT_STREQ(result.String(), "Properties of the window");
  TruncString(view, &source, nullptr, 1);  // nothing to write, no crash
}

TEST_F(TruncStringTest, UsesTheViewsCurrentFont)
{
  BString source("Properties of the window");
  const float small = view->StringWidth(source.String());
  BString result;
  TruncString(view, &source, &result, small);
  EXPECT_STREQ(result.String(), source.String());

  // The larger font makes the same text wider than the limit that it just fitted, so it must now
  // be cut.
  view->SetFontSize(20);
  TruncString(view, &source, &result, small);
  EXPECT_TRUE(EndsWithEllipsis(result)) << result.String();
  EXPECT_LE(view->StringWidth(result.String()), small);
}

}  // namespace
