/*
 * Tests a column header for list views in a window, with scripted mouse input. The fixture builds
 * the window, list and scroll view, and its helpers attach a header, fill it with three columns
 * and play a drag into it. The tests then read back column frames, pixels, drawn strings, cursor
 * changes and the times of mouse readings. Many expected numbers follow from one layout: the first
 * column starts at x 11, and each later one starts a pixel after the previous right edge.
 */
#include "CColumnItem.h"
#include "CColumnView.h"

#include "Canvas.h"

#include <BeTesting.h>
#include <Cursor.h>
#include <ListView.h>
#include <ScrollView.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using be_testing::MouseStep;

Rgb Colour(rgb_color c)
{
  return Rgb{c.red, c.green, c.blue};
}

// A window holding a list view of 300 by 150 in a scroll view with a
// vertical scroll bar, and a header added to the scroll view.
class ColumnViewTest : public ::testing::Test {
protected:
  ColumnViewTest()
  {
    window = new BWindow(BRect(0, 0, 399, 299), "columns", B_TITLED_WINDOW, 0);
    // The lock is held from here until Quit(), because the tests call view methods directly from
    // their own thread.
    window->Lock();
    list = new BListView(BRect(10, 10, 310, 160), "list");
    scroll = new BScrollView("scroll", list, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true);
    window->AddChild(scroll);
    window->Show();
    // Drags and cursor changes need an active window; tests of the inactive case turn this off
    // again.
    window->Activate(true);
  }

  ~ColumnViewTest() override
  {
    // Quit() deletes the window with its attached views. The column items are members, so they are
    // destroyed only after this body and outlive the headers that point to them.
    be_testing::EndMouseScript();
    window->Quit();
  }

  CColumnView* Attach(CColumnView* header)
  {
    scroll->AddChild(header);
    return header;
  }

  // A laid-out header with three columns: "Name" 100, "Type" 60, "Size" 80
  // wide (each wider than its title + 20).
  CColumnView* Standard(bool stretch = false, BCursor* cursor = nullptr, bool fixed = false)
  {
    // Attached while still empty, so the columns get their final height at once. Their frames run
    // from 11 to 111, 112 to 172 and 173 to 253.
    CColumnView* header = Attach(new CColumnView("header", cursor, fixed, stretch));
    EXPECT_TRUE(header->AddItem(&name, 100));
    EXPECT_TRUE(header->AddItem(&type, 60));
    EXPECT_TRUE(header->AddItem(&size, 80));
    return header;
  }

  Rgb At(BView* view, float x, float y) { return Colour(be_testing::PixelAt(view, BPoint(x, y))); }

  // Drives MouseDown with a scripted pointer given in header coordinates.
  void Drag(CColumnView* header, BPoint press, const std::vector<BPoint>& held)
  {
    std::vector<MouseStep> steps;
    for (BPoint p : held)
      steps.push_back(MouseStep{header->ConvertToScreen(p), B_PRIMARY_MOUSE_BUTTON});
    // The release repeats the last held point, so `held` must not be empty. This step is what ends
    // the polling inside MouseDown.
    steps.push_back(MouseStep{header->ConvertToScreen(held.back()), 0});
    be_testing::ScriptMouse(window, steps);
    header->MouseDown(press);
  }

  CColumnItem name{"name", "Name"};
  CColumnItem type{"type", "Type"};
  CColumnItem size{"size", "Size"};
  BWindow* window;
  BListView* list;
  BScrollView* scroll;
};

TEST_F(ColumnViewTest, LaysItselfOutAlongTheTopAndPushesTheListDown)
{
  const BRect listFrame = list->Frame();
  const BRect outer = scroll->Bounds();
  CColumnView* header = new CColumnView("header", nullptr, false, false);
  EXPECT_EQ(header->Frame(), BRect(0, 0, 0, 0));
  EXPECT_EQ(header->ResizingMode(), 0x0204u);
  EXPECT_EQ(header->Flags(), 0x24000000u);
  ASSERT_TRUE(header->AddItem(&name, 100));
  // A column's bottom is one above the header's: 0 - 1 here, 16 - 1 after the layout.
  EXPECT_EQ(header->ColumnFrame(0).bottom, -1);

  Attach(header);
  EXPECT_EQ(header->Frame(), BRect(2, 2, 2 + outer.Width() - 18, 18));
  EXPECT_EQ(header->TargetListView(), list);
  // The list's top moves down by 17, the number of header rows from 0 to 16. Its bottom stays, so
  // the list gets shorter.
  EXPECT_EQ(list->Frame(), BRect(listFrame.left, listFrame.top + 17, listFrame.right,
                                 listFrame.bottom));
  // Columns added before the attachment get the final height.
  EXPECT_EQ(header->ColumnFrame(0), BRect(11, 1, 111, 15));

  // Later attachments lay nothing out again.
  scroll->RemoveChild(header);
  scroll->AddChild(header);
  EXPECT_EQ(list->Frame(), BRect(listFrame.left, listFrame.top + 17, listFrame.right,
                                 listFrame.bottom));
}

// Without a scroll view as parent there is no layout: the header keeps its zero size, but columns
// still get their horizontal positions.
TEST_F(ColumnViewTest, PlainParentKeepsTheConstructionFrame)
{
  BView* plain = new BView(BRect(0, 200, 300, 240), "plain", B_FOLLOW_NONE, B_WILL_DRAW);
  window->AddChild(plain);
  CColumnView* header = new CColumnView("header", nullptr, false, false);
  ASSERT_TRUE(header->AddItem(&name, 100));
  plain->AddChild(header);
  EXPECT_EQ(header->Frame(), BRect(0, 0, 0, 0));
  EXPECT_EQ(header->TargetListView(), nullptr);
  EXPECT_EQ(header->ColumnFrame(0), BRect(11, 1, 111, -1));
  ASSERT_TRUE(header->AddItem(&type, 60));
  EXPECT_EQ(header->CountColumns(), 2);
  be_testing::Redraw(window);  // draws without a list to invalidate
}

// The header takes its size from the scroll view alone. A target that is not a list view is
// neither adopted nor moved.
TEST_F(ColumnViewTest, ScrollViewOverAnotherViewGetsNoTarget)
{
  BView* canvasView = new BView(BRect(0, 0, 200, 100), "drawing", B_FOLLOW_NONE, B_WILL_DRAW);
  BScrollView* other = new BScrollView("other", canvasView, B_FOLLOW_NONE, 0, false, true);
  other->MoveTo(0, 180);
  window->AddChild(other);
  // Read after the scroll view has taken its target, so a change can only come from attaching the
  // header.
  const BRect before = canvasView->Frame();
  CColumnView* header = new CColumnView("header", nullptr, false, false);
  ASSERT_TRUE(header->AddItem(&name, 100));
  other->AddChild(header);
  EXPECT_EQ(header->TargetListView(), nullptr);
  EXPECT_EQ(canvasView->Frame(), before);
  EXPECT_EQ(header->Bounds(), BRect(0, 0, other->Bounds().Width() - 18, 16));
  // The header has its final size, and so do its columns.
  EXPECT_EQ(header->ColumnFrame(0), BRect(11, 1, 111, 15));
}

TEST_F(ColumnViewTest, ColumnsAreAtLeastTitlePlusTwentyAndOnePixelApart)
{
  CColumnView* header = Attach(new CColumnView("header", nullptr, false, false));
  CColumnItem wide("wide", "A rather long column title");
  const float titleWidth = header->StringWidth(wide.Title()) + 20;
  ASSERT_GT(titleWidth, 60);

  ASSERT_TRUE(header->AddItem(&name, 100));
  ASSERT_TRUE(header->AddItem(&wide, 30));     // raised to the title's width
  ASSERT_TRUE(header->AddItem(&size, 80));
  EXPECT_FALSE(header->AddItem(nullptr, 50));

  EXPECT_EQ(header->CountColumns(), 3);
  EXPECT_EQ(header->ColumnAt(1), &wide);
  EXPECT_EQ(header->ColumnAt(3), nullptr);
  EXPECT_EQ(header->ColumnAt(-1), nullptr);
  EXPECT_EQ(header->ColumnFrame(0), BRect(11, 1, 111, 15));
  EXPECT_EQ(header->ColumnFrame(1), BRect(112, 1, 112 + titleWidth, 15));
  EXPECT_EQ(header->ColumnFrame(2), BRect(113 + titleWidth, 1, 193 + titleWidth, 15));
  EXPECT_FALSE(header->ColumnFrame(3).IsValid());
}

// The band includes both ends: edge 111 gives 105 to 117, while 104 and 118 miss. Vertically it
// covers the column frame, rows 1 to 15, without the border rows 0 and 16. The last column has a
// band too, up to 259.
TEST_F(ColumnViewTest, ResizeBandReachesSixPixelsEachSideOfTheEdge)
{
  CColumnView* header = Standard();
  // Right edges: 111, 172, 253.
  struct Case {
    float x, y;
    int32 column;
  } cases[] = {
    {104, 8, -1}, {105, 8, 0}, {111, 8, 0}, {117, 8, 0}, {118, 8, -1},
    {165, 8, -1}, {166, 8, 1}, {178, 8, 1}, {179, 8, -1}, {259, 8, 2}, {260, 8, -1},
    {111, 1, 0},  {111, 15, 0}, {111, 0, -1}, {111, 16, -1}, {50, 8, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(header->InColumnResizeArea(BPoint(c.x, c.y)), c.column) << c.x << ", " << c.y;
}

// The cases run in order on one header, each starting from the edge the previous one left. The
// distance moved is cut to whole pixels: from 150, a pointer at 150.9 gives 0.9, cut to 0, and one
// at 140.5 gives -9.5, cut to -9, so the edge lands on 141.
TEST_F(ColumnViewTest, ResizeStopsAboveTitlePlusTwentyAndMovesLaterColumns)
{
  CColumnView* header = Standard();
  const float minimum = std::trunc(header->StringWidth("Name") + 20);
  struct Case {
    float x;       // where the pointer is
    float right;   // column 0's right edge afterwards
  } cases[] = {
    {150, 150},
    {150.9f, 150},                  // whole pixels only
    {140.5f, 141},                  // truncated toward zero: -9
    {11 + minimum + 1, 11 + minimum + 1},
    {11 + minimum, 11 + minimum + 1},  // as narrow as the minimum: ignored
    {0, 11 + minimum + 1},
    {600, 600},                      // no upper limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    BPoint point(c.x, 8);
    int32 column = 0;
    // The result is 0 even when the width is ignored; -1 is for a column that does not exist.
    EXPECT_EQ(header->ResizeColumnTo(point, column), 0);
    EXPECT_EQ(point, BPoint(c.x, 8));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(header->ColumnFrame(0), BRect(11, 1, c.right, 15));
    EXPECT_EQ(header->ColumnFrame(1), BRect(c.right + 1, 1, c.right + 61, 15));
    EXPECT_EQ(header->ColumnFrame(2), BRect(c.right + 62, 1, c.right + 142, 15));
  }
  BPoint point(10, 8);
  for (int32 missing : {3, -1}) {
    int32 column = missing;
    EXPECT_EQ(header->ResizeColumnTo(point, column), -1);
  }
}

// The edge moves from 172 to 200, so column 2 shifts by the same 28, from 173 to 201, and keeps
// its width of 80.
TEST_F(ColumnViewTest, ResizingTheMiddleColumnLeavesColumnsToTheLeft)
{
  CColumnView* header = Standard();
  BPoint point(200, 3);
  int32 column = 1;
  EXPECT_EQ(header->ResizeColumnTo(point, column), 0);
  EXPECT_EQ(header->ColumnFrame(0), BRect(11, 1, 111, 15));
  EXPECT_EQ(header->ColumnFrame(1), BRect(112, 1, 200, 15));
  EXPECT_EQ(header->ColumnFrame(2), BRect(201, 1, 281, 15));
}

TEST_F(ColumnViewTest, HeaderPixels)
{
  CColumnView* header = Standard();
  be_testing::Redraw(window);
  const float right = header->Bounds().right;
  ASSERT_EQ(header->Bounds().bottom, 16);

  for (float x : {0.f, 5.f, 11.f, 60.f, right}) {
    EXPECT_EQ(At(header, x, 0), kDark) << x;
    EXPECT_EQ(At(header, x, 16), kDark) << x;
  }
  // Leading cell: shadow at its right and bottom, panel inside.
  for (float y = 1; y <= 15; y++)
    EXPECT_EQ(At(header, 10, y), kShadow) << y;
  EXPECT_EQ(At(header, 0, 15), kShadow);
  EXPECT_EQ(At(header, 0, 2), kPanel);
  EXPECT_EQ(At(header, 9, 14), kPanel);

  // Column 0, frame (11, 1, 111, 15): separator, then a raised cell.
  for (float y = 1; y <= 15; y++) {
    EXPECT_EQ(At(header, 11, y), kDark) << y;
    // The white left edge reaches down to row 15, so the bottom shadow starts at x 13.
    EXPECT_EQ(At(header, 12, y), kWhite) << y;
    EXPECT_EQ(At(header, 111, y), kShadow) << y;
    EXPECT_EQ(At(header, 112, y), kDark) << y;  // column 1's separator
  }
  // The right-hand shadow takes the corner at 111, so the white top edge ends here.
  EXPECT_EQ(At(header, 110, 1), kWhite);
  EXPECT_EQ(At(header, 13, 15), kShadow);
  EXPECT_EQ(At(header, 100, 2), kPanel);
  EXPECT_EQ(At(header, 100, 14), kPanel);

  // Filler after column 2 (right edge 253): separator at 254, a white
  // top and left edge, a shadow bottom, and no right-hand shadow.
  EXPECT_EQ(At(header, 254, 8), kDark);
  EXPECT_EQ(At(header, 255, 8), kWhite);
  EXPECT_EQ(At(header, right, 1), kWhite);
  EXPECT_EQ(At(header, right, 15), kShadow);
  EXPECT_EQ(At(header, right, 8), kPanel);
  EXPECT_EQ(At(header, 256, 2), kPanel);

  // Titles: baseline 2 above the cell's inner bottom, 10 in from its left.
  std::vector<be_testing::DrawnString> drawn = be_testing::DrawnStrings(header);
  ASSERT_GE(drawn.size(), 3u);
  const float lefts[] = {11, 112, 173};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(drawn[i].where, BPoint(lefts[i] + 12, 12)) << i;
    EXPECT_EQ(drawn[i].high, make_color(0, 0, 0)) << i;
    EXPECT_EQ(drawn[i].low, make_color(216, 216, 216)) << i;
  }
}

// Stretching changes only the painting: the frame still ends at 253, while the cell's panel and
// bottom shadow run on to the header's edge.
TEST_F(ColumnViewTest, StretchedLastColumnReachesTheRightEdge)
{
  CColumnView* header = Standard(true);
  be_testing::Redraw(window);
  const float right = header->Bounds().right;
  EXPECT_EQ(header->ColumnFrame(2), BRect(173, 1, 253, 15));  // the frame is kept
  EXPECT_EQ(At(header, 254, 8), kPanel);   // no filler separator
  EXPECT_EQ(At(header, right, 1), kWhite);
  EXPECT_EQ(At(header, right, 8), kPanel);  // its shadow lies past the edge
  EXPECT_EQ(At(header, right, 15), kShadow);
}

// With no columns the filler starts straight after the leading cell: separator at 11, white edge
// at 12, panel from 13.
TEST_F(ColumnViewTest, EmptyHeaderShowsLeadingAndFillerCells)
{
  CColumnView* header = Attach(new CColumnView("header", nullptr, false, false));
  be_testing::Redraw(window);
  EXPECT_EQ(At(header, 10, 8), kShadow);
  EXPECT_EQ(At(header, 11, 8), kDark);
  EXPECT_EQ(At(header, 12, 8), kWhite);
  EXPECT_EQ(At(header, 13, 8), kPanel);
  EXPECT_EQ(At(header, 13, 15), kShadow);
}

// The edge goes to the pointer's own x, not by the distance from the press: pressed at 110 and
// last read at 400, it ends at exactly 400. Columns 1 and 2 keep their widths of 60 and 80 and are
// pushed along.
TEST_F(ColumnViewTest, DragMovesTheEdgeAndLaterColumnsPollingEvery15ms)
{
  CColumnView* header = Standard();
  be_testing::Redraw(window);
  // Counted after the first redraw, so the comparison at the end sees only later drawing.
  const int32 listDraws = be_testing::DrawCount(list);

  // The last step jumps past the next column's width in one poll.
  Drag(header, BPoint(110, 8), {BPoint(111, 8), BPoint(130, 5), BPoint(400, 40)});
  EXPECT_EQ(header->ColumnFrame(0), BRect(11, 1, 400, 15));
  EXPECT_EQ(header->ColumnFrame(1), BRect(401, 1, 461, 15));
  EXPECT_EQ(header->ColumnFrame(2), BRect(462, 1, 542, 15));

  // Four readings (three held, one released), 15 ms apart, the first at once.
  const std::vector<bigtime_t> times = be_testing::ScriptedReadTimes();
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 0; i < times.size(); i++)
    EXPECT_EQ(times[i], static_cast<bigtime_t>(15000 * i)) << i;

  // The header repainted itself during the drag; the list only waits for
  // the next update.
  EXPECT_EQ(At(header, 130, 8), kPanel);
  EXPECT_EQ(At(header, 112, 8), kPanel);
  EXPECT_TRUE(window->NeedsUpdate());
  be_testing::RunUpdate(window);
  EXPECT_GT(be_testing::DrawCount(list), listDraws);
}

// A refused width does not end the drag. The edge goes from 111 to 80 (width 69), ignores 11
// (width 0) and then takes 90 (width 79).
TEST_F(ColumnViewTest, DragBelowTheMinimumKeepsTheLastAcceptedWidth)
{
  CColumnView* header = Standard();
  const float minimum = std::trunc(header->StringWidth("Name") + 20);
  Drag(header, BPoint(111, 8), {BPoint(80, 8), BPoint(11, 8), BPoint(90, 8)});
  EXPECT_EQ(header->ColumnFrame(0), BRect(11, 1, 90, 15));
  ASSERT_LT(minimum, 69);
  EXPECT_EQ(be_testing::ScriptedReads(), 4);
}

// Each press returns before the mouse is polled, so the script stays unread. The held point at 200
// would widen column 0 if a drag did start.
TEST_F(ColumnViewTest, PressesThatDoNotDrag)
{
  struct Case {
    const char* what;
    bool active;
    bool fixed;
    BPoint press;
  } cases[] = {
    {"inactive window", false, false, BPoint(111, 8)},
    {"fixed columns", true, true, BPoint(111, 8)},
    {"outside every band", true, false, BPoint(60, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CColumnView* header = Standard(false, nullptr, c.fixed);
    window->Activate(c.active);
    Drag(header, c.press, {BPoint(200, 8)});
    EXPECT_EQ(be_testing::ScriptedReads(), 0);
    EXPECT_EQ(header->ColumnFrame(0), BRect(11, 1, 111, 15));
    // A view has to leave its parent before it is deleted. The three items are not deleted with
    // it; the next round adds them to a new header.
    scroll->RemoveChild(header);
    delete header;
  }
}

// The resize cursor shows over a band only while the window is active; all other cases set the
// default. The exit at 172 is still within a band, so the transit outweighs the position.
TEST_F(ColumnViewTest, CursorChangesOverBandsOfTheActiveWindow)
{
  BCursor* resize = new BCursor(B_CURSOR_ID_RESIZE_EAST_WEST);
  CColumnView* header = Standard(false, resize);
  struct Case {
    bool active;
    BPoint where;
    uint32 transit;
    const BCursor* cursor;
  } cases[] = {
    {true, BPoint(111, 8), B_ENTERED_VIEW, resize},
    {true, BPoint(60, 8), B_INSIDE_VIEW, B_CURSOR_SYSTEM_DEFAULT},
    {true, BPoint(172, 8), B_INSIDE_VIEW, resize},
    {true, BPoint(172, 8), B_EXITED_VIEW, B_CURSOR_SYSTEM_DEFAULT},
    {false, BPoint(111, 8), B_INSIDE_VIEW, B_CURSOR_SYSTEM_DEFAULT},
  };
  int32 sets = be_testing::CursorSetCount(header);
  for (const Case& c : cases) {
    window->Activate(c.active);
    be_testing::SendMouseMoved(header, c.where, c.transit);
    EXPECT_EQ(be_testing::ViewCursor(header), c.cursor) << c.where.x << " " << c.transit;
    // Every move sets the cursor, even when it stays the same, as in the last two cases.
    EXPECT_EQ(be_testing::CursorSetCount(header), ++sets);
  }
}

// Cursor handling is off when no cursor is given or the columns are fixed. The count stays at 0,
// so not even the default cursor is set.
TEST_F(ColumnViewTest, WithoutCursorOrWithFixedColumnsTheCursorIsLeftAlone)
{
  CColumnView* bare = Standard();
  be_testing::SendMouseMoved(bare, BPoint(111, 8), B_INSIDE_VIEW);
  EXPECT_EQ(be_testing::CursorSetCount(bare), 0);
  // Dragging does not need the cursor.
  Drag(bare, BPoint(111, 8), {BPoint(150, 8)});
  EXPECT_EQ(bare->ColumnFrame(0).right, 150);
  scroll->RemoveChild(bare);
  delete bare;

  CColumnView* fixed = Standard(false, new BCursor(B_CURSOR_ID_RESIZE_EAST_WEST), true);
  be_testing::SendMouseMoved(fixed, BPoint(111, 8), B_INSIDE_VIEW);
  be_testing::SendMouseMoved(fixed, BPoint(111, 8), B_EXITED_VIEW);
  EXPECT_EQ(be_testing::CursorSetCount(fixed), 0);
}

}  // namespace
