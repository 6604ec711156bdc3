#include "CStatusItem.h"
#include "CStatusView.h"

#include "Canvas.h"

#include <BeTesting.h>

#include <gtest/gtest.h>

namespace {

struct FieldSpan {
  int left, right;
};

// A 501 by 15 bar, bounds (0, 0, 500, 14), with three fields of widths 100,
// 50 and 80. Texts have no descenders so that the baseline is the lowest
// row of ink.
class StatusBarTest : public ::testing::Test {
protected:
  StatusBarTest() : canvas(501, 15)
  {
    bar = canvas.Add(new CStatusView(BRect(0, 0, 500, 14), "status"));
  }

  void AddThree()
  {
    ASSERT_TRUE(bar->AddItem(&lines));
    ASSERT_TRUE(bar->AddItem(&column));
    ASSERT_TRUE(bar->AddItem(&mode));
  }

  // The separator of a field: a shadow column at right - 1 and a white
  // column at right, from row 0 to row 14.
  void ExpectSeparator(int right)
  {
    for (int y = 0; y <= 14; y++) {
      EXPECT_EQ(canvas.At(right - 1, y), kShadow) << "x " << right - 1 << " y " << y;
      EXPECT_EQ(canvas.At(right, y), kWhite) << "x " << right << " y " << y;
    }
  }

  CStatusItem lines{"lines", "120 lines", 100};
  CStatusItem column{"column", "Col 4", 50};
  CStatusItem mode{"mode", "INSERT", 80};
  Canvas canvas;
  CStatusView* bar;
};

TEST_F(StatusBarTest, FieldsSitOnePixelApartWithSeparatorsAndBaseline)
{
  AddThree();
  canvas.Redraw(bar);

  const FieldSpan spans[] = {{1, 101}, {102, 152}, {153, 233}};
  CStatusItem* items[] = {&lines, &column, &mode};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->Frame(), BRect(spans[i].left, 0, spans[i].right, 14));
    ExpectSeparator(spans[i].right);
    // The fill reaches the field's left edge; row 1 holds no text.
    EXPECT_EQ(canvas.At(spans[i].left, 1), kPanel);
    EXPECT_EQ(canvas.At(spans[i].right - 2, 1), kPanel);
    // Text starts 10 pixels in, with its baseline at y 12: the glyphs
    // stand on it, so their lowest pixel row is 11.
    EXPECT_FALSE(canvas.HasInk(spans[i].left, 0, spans[i].left + 9, 14, kPanel));
    EXPECT_EQ(canvas.LowestInkRow(spans[i].left + 10, 0, spans[i].right - 2, 14, kPanel), 11);
  }
  std::vector<be_testing::DrawnString> drawn = be_testing::DrawnStrings(bar);
  ASSERT_EQ(drawn.size(), 3u);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(drawn[i].where, BPoint(spans[i].left + 10, 12)) << i;
    EXPECT_STREQ(drawn[i].text.String(), items[i]->Text());
    EXPECT_EQ(drawn[i].high, make_color(0, 0, 0));
    EXPECT_EQ(drawn[i].low, make_color(216, 216, 216));
  }
  // Past the last field only the bar's panel colour shows.
  EXPECT_FALSE(canvas.HasInk(234, 0, 500, 14, kPanel));
}

TEST_F(StatusBarTest, EmptyBarShowsOnlyPanel)
{
  canvas.Redraw(bar);
  EXPECT_FALSE(canvas.HasInk(0, 0, 500, 14, kPanel));
}

TEST_F(StatusBarTest, RemovedFieldLeavesGapAndNextFieldGoesAfterLast)
{
  AddThree();
  EXPECT_EQ(bar->RemoveItem(1), &column);
  EXPECT_EQ(bar->CountItems(), 2);
  EXPECT_EQ(bar->IndexOf(&mode), 1);
  canvas.Redraw(bar);

  // Nothing of the removed field is drawn, its neighbours keep their place.
  EXPECT_FALSE(canvas.HasInk(102, 0, 150, 14, kPanel));
  EXPECT_EQ(canvas.At(151, 5), kPanel);
  EXPECT_EQ(canvas.At(152, 5), kPanel);
  ExpectSeparator(101);
  ExpectSeparator(233);

  CStatusItem next("next", "x", 30);
  ASSERT_TRUE(bar->AddItem(&next));
  EXPECT_EQ(next.Frame(), BRect(234, 0, 264, 14));
  bar->RemoveItem(bar->IndexOf(&next));
}

TEST_F(StatusBarTest, FieldAddedAfterRemovingLastTakesItsPlace)
{
  AddThree();
  EXPECT_EQ(bar->RemoveItem(2), &mode);
  CStatusItem next("next", "x", 30);
  ASSERT_TRUE(bar->AddItem(&next));
  EXPECT_EQ(next.Frame(), BRect(153, 0, 183, 14));
  bar->RemoveItem(2);
}

TEST_F(StatusBarTest, FieldKeepsTheBarHeightItWasAddedWith)
{
  ASSERT_TRUE(bar->AddItem(&lines));
  canvas.Bitmap().Lock();
  bar->ResizeTo(500, 8);
  canvas.Bitmap().Unlock();
  ASSERT_TRUE(bar->AddItem(&column));
  EXPECT_EQ(lines.Frame(), BRect(1, 0, 101, 14));
  EXPECT_EQ(column.Frame(), BRect(102, 0, 152, 8));
}

TEST_F(StatusBarTest, BadArgumentsChangeNothing)
{
  AddThree();
  EXPECT_FALSE(bar->AddItem(nullptr));
  EXPECT_EQ(bar->CountItems(), 3);
  for (int32 index : {-1, 3, 1000}) {
    EXPECT_EQ(bar->ItemAt(index), nullptr) << index;
    EXPECT_EQ(bar->RemoveItem(index), nullptr) << index;
  }
  CStatusItem stranger("stranger", "", 10);
  EXPECT_EQ(bar->IndexOf(&stranger), -1);
  EXPECT_EQ(bar->IndexOf(nullptr), -1);
  EXPECT_EQ(bar->ItemAt(2), &mode);
}

TEST_F(StatusBarTest, NewTextShowsOnceTheOwnerInvalidates)
{
  AddThree();
  canvas.Redraw(bar);
  EXPECT_TRUE(canvas.HasInk(153 + 10, 0, 231, 14, kPanel));

  mode.SetText("");
  EXPECT_STREQ(mode.Text(), "");
  // Not redrawn by itself.
  EXPECT_TRUE(canvas.HasInk(153 + 10, 0, 231, 14, kPanel));
  canvas.Redraw(bar);
  EXPECT_FALSE(canvas.HasInk(153, 0, 231, 14, kPanel));

  mode.SetText("OVR");
  EXPECT_STREQ(mode.Text(), "OVR");
  canvas.Redraw(bar);
  EXPECT_EQ(canvas.LowestInkRow(163, 0, 231, 14, kPanel), 11);
}

TEST(StatusItem, LongTextRunsIntoNextFieldWhichPaintsOverIt)
{
  Canvas canvas(301, 15);
  CStatusView* bar = canvas.Add(new CStatusView(BRect(0, 0, 300, 14), "status"));
  CStatusItem wide("wide", "WWWWWWWWWWWWWWWWWWWW", 20);
  CStatusItem next("next", "", 100);
  ASSERT_TRUE(bar->AddItem(&wide));
  ASSERT_TRUE(bar->AddItem(&next));
  canvas.Redraw(bar);
  // The next field's fill covers the overflow; past it, nothing was drawn.
  EXPECT_FALSE(canvas.HasInk(22, 0, 119, 14, kPanel));
  bar->RemoveItem(1);
  canvas.Redraw(bar);
  // As the last field, its overflow stays visible.
  EXPECT_TRUE(canvas.HasInk(22, 0, 119, 14, kPanel));
}

}  // namespace
