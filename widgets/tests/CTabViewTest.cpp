/*
 * Checks a tab view's frames, painting and page switching. The geometry tests ask a CTabView
 * outside any window for its tab frames. The painting tests put one on a Canvas, run the window's
 * update, then compare single pixels or the log of drawn strings. The selection tests attach two
 * pages that record their Show calls and look at which page is in the container, its size and who
 * holds the window lock. Views added to a canvas belong to its bitmap's window, so the fixtures
 * keep plain pointers and do not delete them.
 */
#include "CTabView.h"

#include "Canvas.h"

#include <BeTesting.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

const Rgb kTabGrey = Grey(192);
const Rgb kGripDark = Grey(100);

// Width and height are the right and bottom coordinates, so a page covers one pixel more each way.
// The name doubles as the tab's label, which the label tests look up. With B_FOLLOW_NONE a page
// does not follow its parent's size, so a changed size comes from selecting a tab.
BView* Page(const char* name, float width, float height)
{
  return new BView(BRect(0, 0, width, height), name, B_FOLLOW_NONE, B_WILL_DRAW);
}

// A share is the right edge divided by the number of tabs, 399 / 4 = 99.75, and is not rounded to
// whole pixels. Neighbours meet at the same coordinate: tab 1 ends at 199.5, where tab 2 starts.
TEST(TabViewGeometry, EqualSharesOfTheRightEdge)
{
  CTabView tabs(BRect(0, 0, 399, 99), "tabs", B_WIDTH_AS_USUAL, B_FOLLOW_ALL, B_WILL_DRAW);
  for (const char* name : {"One", "Two", "Three", "Four"})
    tabs.AddTab(Page(name, 50, 50));
  const float h = tabs.TabHeight();
  EXPECT_EQ(tabs.TabFrame(0), BRect(0, 0, 99.75f, h));
  EXPECT_EQ(tabs.TabFrame(1), BRect(99.75f, 0, 199.5f, h));
  EXPECT_EQ(tabs.TabFrame(2), BRect(199.5f, 0, 299.25f, h));
  EXPECT_EQ(tabs.TabFrame(3), BRect(299.25f, 0, 399, h));
}

TEST(TabViewGeometry, LabelModesFitEachTabToItsLabel)
{
  // Both modes must give the same frames: B_WIDTH_FROM_WIDEST does not stretch "A" to the width of
  // "Properties". Each tab is its own label's width plus 16, and the lefts add up from 0.
  for (button_width mode : {B_WIDTH_FROM_WIDEST, B_WIDTH_FROM_LABEL}) {
    SCOPED_TRACE(mode);
    CTabView tabs(BRect(0, 0, 399, 99), "tabs", mode, B_FOLLOW_ALL, B_WILL_DRAW);
    const char* labels[] = {"A", "Properties", "Mm"};
    for (const char* label : labels)
      tabs.AddTab(Page(label, 50, 50));
    float left = 0;
    for (int32 i = 0; i < 3; i++) {
      const float width = tabs.StringWidth(labels[i]) + 16;
      EXPECT_EQ(tabs.TabFrame(i), BRect(left, 0, left + width, tabs.TabHeight())) << i;
      left += width;
    }
  }
}

// A later tab starts where the overridden frame of its predecessor ends.
class WideFirstTab : public CTabView {
public:
  WideFirstTab() : CTabView(BRect(0, 0, 399, 99), "tabs", B_WIDTH_AS_USUAL, B_FOLLOW_ALL, 0) {}
  BRect TabFrame(int32 index) const override
  {
    if (index == 0)
      return BRect(0, 0, 150, TabHeight());
    return CTabView::TabFrame(index);
  }
};

TEST(TabViewGeometry, LeftEdgeGoesThroughTheVirtualFrame)
{
  WideFirstTab tabs;
  tabs.AddTab(Page("a", 10, 10));
  tabs.AddTab(Page("b", 10, 10));
  // Only the left edge comes from the override. The width is still the plain share, 399 / 2 =
  // 199.5, so the tab ends at 349.5.
  EXPECT_EQ(tabs.TabFrame(1), BRect(150, 0, 150 + 199.5f, tabs.TabHeight()));
}

TEST(TabViewGeometry, FramesWithoutTabsOrOutOfRangeAreFinite)
{
  CTabView tabs(BRect(0, 0, 399, 99), "tabs", B_WIDTH_FROM_LABEL, B_FOLLOW_ALL, 0);
  // With no tabs there is no count to divide the width by, so any index, negative ones too, has to
  // give a frame of zero width at the left edge.
  for (int32 index : {-5, 0, 1, 1000000})
    EXPECT_EQ(tabs.TabFrame(index), BRect(0, 0, 0, tabs.TabHeight())) << index;

  tabs.AddTab(Page("One", 10, 10));
  tabs.AddTab(Page("Two", 10, 10));
  // Past the last tab, equal shares continue after it.
  const float second = tabs.TabFrame(1).right;
  // A missing tab has no label to measure, so even in label mode it gets the equal share of 399 /
  // 2 = 199.5. Index 2 starts where tab 1 ends, and index 4 starts two shares further on.
  EXPECT_EQ(tabs.TabFrame(2), BRect(second, 0, second + 199.5f, tabs.TabHeight()));
  EXPECT_EQ(tabs.TabFrame(4), BRect(second + 2 * 199.5f, 0, second + 3 * 199.5f,
                                    tabs.TabHeight()));
  // A negative index has no predecessor, so its frame starts at 0 and has the width of one equal
  // share.
  EXPECT_EQ(tabs.TabFrame(-1), BRect(0, 0, 199.5f, tabs.TabHeight()));
  // Close to a million shares of 199.5 come to about 2e8, well under the limit, so the frame must
  // stay in proportion to the index.
  EXPECT_LT(tabs.TabFrame(1000000).right, 1e9f);
}

// Four tabs of 100 pixels in a view whose right edge is 400, tabs 24 high,
// tab 1 selected. Pixels are read from the window's picture.
class TabViewPixels : public ::testing::Test {
protected:
  // The canvas is 401 pixels wide so that the right edge is 400 and each of the four tabs gets
  // exactly 100. Whole numbers keep the tab edges on the columns 100, 200, 300 and 400 that the
  // tests read. Tab 1 is selected before the update runs, so the picture already shows it raised
  // with a neighbour on both sides.
  TabViewPixels() : canvas(401, 100)
  {
    tabs = new CTabView(BRect(0, 0, 400, 99), "tabs", B_WIDTH_AS_USUAL, B_FOLLOW_ALL,
                        B_WILL_DRAW);
    tabs->SetTabHeight(24);
    for (const char* name : {"One", "Two", "Three", "Four"})
      tabs->AddTab(Page(name, 300, 60));
    canvas.Add(tabs);
    tabs->Select(1);
    be_testing::Redraw(&canvas.Bitmap());
  }

  Canvas canvas;
  CTabView* tabs;
};

// Neighbouring tabs share a column: x 100 is both the right edge of tab 0 and the left edge of tab
// 1. White there shows that the selected tab is painted over its neighbour, while dark at 200
// shows that tab 2 does not paint over the selected one.
TEST_F(TabViewPixels, SelectedTabIsLiftedOverItsNeighbours)
{
  ASSERT_EQ(tabs->Selection(), 1);
  for (int y = 1; y <= 24; y++) {
    SCOPED_TRACE(y);
    // The selected tab's left highlight covers tab 0's dark right edge.
    EXPECT_EQ(canvas.At(100, y), kWhite);
    // Its own dark right edge stays: tab 2 paints no left edge.
    EXPECT_EQ(canvas.At(200, y), kDark);
    EXPECT_EQ(canvas.At(300, y), kDark);
    EXPECT_EQ(canvas.At(400, y), kDark);
  }
  // Row 0 is lit only over the selected tab, between its corners.
  EXPECT_EQ(canvas.At(101, 0), kWhite);
  EXPECT_EQ(canvas.At(199, 0), kWhite);
  for (int x : {0, 50, 100, 200, 250, 350})
    EXPECT_NE(canvas.At(x, 0), kWhite) << x;
  // Fills: grey for unselected tabs, panel for the selected one.
  EXPECT_EQ(canvas.At(8, 1), kTabGrey);
  EXPECT_EQ(canvas.At(108, 1), kPanel);
  EXPECT_EQ(canvas.At(208, 1), kTabGrey);
  EXPECT_EQ(canvas.At(8, 23), kTabGrey);
  // An unselected tab's left edge is not painted.
  EXPECT_NE(canvas.At(0, 10), kWhite);
  EXPECT_NE(canvas.At(0, 10), kDark);
}

TEST_F(TabViewPixels, BoxIsOpenUnderTheSelectedTab)
{
  // The box starts one row below the tabs, which reach down to y 24. Its top line breaks off from
  // 101 to 199, between the selected tab's edges, so that tab and page look like one surface.
  const int y0 = 25;
  for (int x = 1; x <= 100; x++)
    EXPECT_EQ(canvas.At(x, y0), kWhite) << x;
  for (int x = 101; x <= 199; x++)
    EXPECT_EQ(canvas.At(x, y0), kPanel) << x;
  for (int x = 200; x <= 399; x++)
    EXPECT_EQ(canvas.At(x, y0), kWhite) << x;
  for (int y = y0; y <= 98; y++) {
    EXPECT_EQ(canvas.At(0, y), kWhite) << y;
    EXPECT_EQ(canvas.At(400, y), kDark) << y;
  }
  for (int x = 1; x <= 400; x++)
    EXPECT_EQ(canvas.At(x, 99), kDark) << x;
}

TEST_F(TabViewPixels, GripIsACheckerboardOfLightAndDarkColumns)
{
  // Tab 0's grip: columns 2 and 4 light, 3 and 5 dark, on the tab's grey.
  for (int y = 3; y <= 20; y++) {
    SCOPED_TRACE(y);
    // The test does not fix which rows start light. It reads the phase from column 2 and derives
    // the other columns from it: where column 2 is light, column 4 is light and columns 3 and 5
    // show the tab's grey; one row further down it is the other way round.
    const bool lightHere = canvas.At(2, y) == kWhite;
    EXPECT_EQ(canvas.At(2, y), lightHere ? kWhite : kTabGrey);
    EXPECT_EQ(canvas.At(2, y + 1), lightHere ? kTabGrey : kWhite);
    // Neighbouring columns are offset by one row.
    EXPECT_EQ(canvas.At(3, y), lightHere ? kTabGrey : kGripDark);
    EXPECT_EQ(canvas.At(4, y), lightHere ? kWhite : kTabGrey);
    EXPECT_EQ(canvas.At(5, y), lightHere ? kTabGrey : kGripDark);
  }
  // The grip stops short of the tab's bottom rows and leaves column 1.
  for (int y = 1; y <= 23; y++)
    EXPECT_EQ(canvas.At(1, y), kTabGrey) << y;
  EXPECT_EQ(canvas.At(2, 22), kTabGrey);
  EXPECT_EQ(canvas.At(2, 1), kTabGrey);
  EXPECT_EQ(canvas.At(6, 10), kTabGrey);
}

TEST_F(TabViewPixels, LabelsAreCentredRightOfTheGrip)
{
  std::vector<be_testing::DrawnString> drawn = be_testing::DrawnStrings(tabs);
  const char* labels[] = {"One", "Two", "Three", "Four"};
  int found = 0;
  for (const be_testing::DrawnString& s : drawn) {
    for (int i = 0; i < 4; i++) {
      // Strings that match no label are passed over, so the final count of four covers labels
      // only.
      if (s.text != labels[i])
        continue;
      found++;
      // Centre of the 94 pixels right of the grip strip: 100 i + 53.
      EXPECT_FLOAT_EQ(s.where.x + tabs->StringWidth(labels[i]) / 2, 100 * i + 53) << i;
      // Size 10 in a 24-pixel tab: 10 + 7 - 1.
      EXPECT_FLOAT_EQ(s.where.y, 16) << i;
      EXPECT_EQ(s.high, make_color(0, 0, 0)) << i;
      EXPECT_EQ(s.low, i == 1 ? make_color(216, 216, 216) : make_color(192, 192, 192)) << i;
    }
  }
  EXPECT_EQ(found, 4);
}

TEST(TabViewLabel, WideLabelOverflowsBothSidesAroundTheSameCentre)
{
  Canvas canvas(201, 60);
  CTabView* tabs = canvas.Add(
    new CTabView(BRect(0, 0, 200, 59), "tabs", B_WIDTH_AS_USUAL, B_FOLLOW_ALL, B_WILL_DRAW));
  const char* label = "A label much wider than its tab";
  tabs->AddTab(Page(label, 10, 10));
  tabs->AddTab(Page("b", 10, 10));
  // Strings logged before this point are dropped, so that entry 0 comes from the update that
  // follows.
  be_testing::ClearDrawnStrings(tabs);
  be_testing::Redraw(&canvas.Bitmap());
  const BString drawn = be_testing::DrawnStrings(tabs).at(0).text;
  const BPoint where = be_testing::DrawnStrings(tabs).at(0).where;
  ASSERT_STREQ(drawn.String(), label);
  const float width = tabs->StringWidth(label);
  ASSERT_GT(width, 100);
  EXPECT_LT(where.x, 0);
  EXPECT_GT(where.x + width, 100);
  // The centre stays at 53 even when the label does not fit the 100 pixel tab. The text therefore
  // starts left of 0 once it is wider than 106 pixels and passes the tab's right edge once it is
  // wider than 94.
  EXPECT_FLOAT_EQ(where.x + width / 2, 53);
}

TEST(TabViewBox, NoTabsGivesAClosedBox)
{
  Canvas canvas(101, 60);
  CTabView* tabs = canvas.Add(
    new CTabView(BRect(0, 0, 100, 59), "tabs", B_WIDTH_AS_USUAL, B_FOLLOW_ALL, B_WILL_DRAW));
  tabs->SetTabHeight(20);
  be_testing::Redraw(&canvas.Bitmap());
  // The selection is 0 even though there is no tab 0. DrawTabs then returns a frame of zero width,
  // which leaves no gap in the box's top line.
  ASSERT_EQ(tabs->Selection(), 0);
  EXPECT_EQ(tabs->DrawTabs(), BRect(0, 0, 0, 20));
  // The top edge runs unbroken from the left corner.
  for (int x = 0; x <= 99; x++)
    EXPECT_EQ(canvas.At(x, 21), kWhite) << x;
  EXPECT_EQ(canvas.At(100, 21), kDark);
}

// Records, when shown, whether the calling thread held the window's lock.
class RecordingPage : public BView {
public:
  RecordingPage(const char* name, float width, float height)
    : BView(BRect(0, 0, width, height), name, B_FOLLOW_NONE, B_WILL_DRAW)
  {
  }
  // The base class runs first, then the state is recorded, so the lock is judged as it stands when
  // the page has just been shown. Each call overwrites the flag, which tells of the latest Show
  // only. A page outside any window records false.
  void Show() override
  {
    BView::Show();
    shows++;
    lockedWhenShown = Window() != nullptr && Window()->LockingThread() == find_thread(nullptr);
  }
  int shows = 0;
  bool lockedWhenShown = false;
};

// The pages differ in size, 300 by 60 and 100 by 20, so that a size handed from one to the other
// can be seen. The fixture selects nothing itself; the tests count on tab 0 being selected once
// the view is on the canvas.
class TabViewSelect : public ::testing::Test {
protected:
  TabViewSelect() : canvas(401, 200)
  {
    tabs = new CTabView(BRect(0, 0, 400, 199), "tabs", B_WIDTH_AS_USUAL, B_FOLLOW_ALL,
                        B_WILL_DRAW);
    first = new RecordingPage("first", 300, 60);
    second = new RecordingPage("second", 100, 20);
    tabs->AddTab(first);
    tabs->AddTab(second);
    canvas.Add(tabs);
  }

  Canvas canvas;
  CTabView* tabs;
  RecordingPage* first;
  RecordingPage* second;
};

TEST_F(TabViewSelect, NewPageTakesTheSizeOfThePageItReplaces)
{
  ASSERT_EQ(tabs->Selection(), 0);
  tabs->Select(1);
  EXPECT_EQ(tabs->Selection(), 1);
  EXPECT_EQ(second->Bounds(), BRect(0, 0, 300, 60));
  EXPECT_FALSE(second->IsHidden());
  EXPECT_EQ(second->Parent(), tabs->ContainerView());

  // Back again: the first page takes the (now equal) size.
  tabs->Select(0);
  EXPECT_EQ(first->Bounds(), BRect(0, 0, 300, 60));
  EXPECT_FALSE(first->IsHidden());
}

// Here the page to hide and the page to show are the same view. It must end up visible and still
// in the container, whichever way Select swaps them.
TEST_F(TabViewSelect, ReselectingKeepsThePageVisibleAndItsSize)
{
  tabs->Select(0);
  tabs->Select(0);
  EXPECT_EQ(tabs->Selection(), 0);
  EXPECT_EQ(first->Bounds(), BRect(0, 0, 300, 60));
  EXPECT_FALSE(first->IsHidden());
  EXPECT_EQ(first->Parent(), tabs->ContainerView());
}

TEST_F(TabViewSelect, IndexWithoutTabDoesNothing)
{
  // The count is taken here instead of assuming 0, so only calls made by the loop matter. Index 2
  // is the first one past the last tab.
  const int shown = second->shows;
  for (int32 index : {-1, 2, 99}) {
    tabs->Select(index);
    EXPECT_EQ(tabs->Selection(), 0) << index;
  }
  EXPECT_EQ(second->shows, shown);
  EXPECT_EQ(second->Bounds(), BRect(0, 0, 100, 20));
  EXPECT_FALSE(first->IsHidden());
}

TEST_F(TabViewSelect, TabsWithoutPagesStillSelect)
{
  // This tab has no view, so selecting it leaves no page whose size could be passed on to the next
  // one.
  tabs->AddTab(nullptr, new BTab());
  tabs->Select(2);
  EXPECT_EQ(tabs->Selection(), 2);
  // From a tab without a page the new page keeps its own size.
  tabs->Select(1);
  EXPECT_EQ(tabs->Selection(), 1);
  EXPECT_EQ(second->Bounds(), BRect(0, 0, 100, 20));
  EXPECT_FALSE(second->IsHidden());
}

TEST(TabViewSelectEmpty, NoTabsDoesNothing)
{
  CTabView tabs(BRect(0, 0, 400, 199), "tabs", B_WIDTH_AS_USUAL, B_FOLLOW_ALL, 0);
  tabs.Select(0);
  tabs.Select(3);
  EXPECT_EQ(tabs.CountTabs(), 0);
}

TEST_F(TabViewSelect, HoldsTheLooperLockFromAnotherThread)
{
  // The new thread takes no lock before the call, so Select has to lock the window by itself. The
  // page's Show runs inside that call and sees the lock held by its own thread; after the join the
  // window must be unlocked again.
  std::thread other([this] { tabs->Select(1); });
  other.join();
  EXPECT_EQ(tabs->Selection(), 1);
  EXPECT_TRUE(second->lockedWhenShown);
  EXPECT_FALSE(canvas.Window()->IsLocked());
}

}  // namespace
