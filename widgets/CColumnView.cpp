/*
 * Lays out, paints and resizes a row of column titles above a list. Two parallel lists hold the
 * state: index i names an item in fColumns and its heap-allocated rectangle in fFrames. AddItem
 * appends to both, Draw walks the frames and lets each item paint its cell, and MouseDown feeds
 * pointer positions to ResizeColumnTo, which moves the frames and repaints header and list.
 * AttachedToWindow places the header and finds that list; until then there is no target to
 * invalidate.
 */
#include "CColumnView.h"

#include "CColumnItem.h"

#include <Cursor.h>
#include <InterfaceDefs.h>
#include <ListView.h>
#include <OS.h>
#include <ScrollView.h>
#include <Window.h>

#include <cmath>

namespace {

const uint32 kFollowLeftRight = 0x0204;      // B_FOLLOW_LEFT_RIGHT
const uint32 kHeaderFlags = 0x24000000;      // B_WILL_DRAW | B_FRAME_EVENTS
const float kHeaderHeight = 16;
const float kLeadingWidth = 11;              // x of the first column
const float kTitlePadding = 20;              // minimum width = title + this
const float kResizeBand = 6;                 // pixels each side of an edge
const bigtime_t kPollInterval = 15000;       // 15 ms between pointer reads

// Reads the system colour on each call, so a changed panel colour shows at the next drawing.
rgb_color Tinted(float tint)
{
  return tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), tint);
}

}  // namespace

CColumnView::CColumnView(const char* name, BCursor* cursor, bool fixedColumns,
                         bool stretchLastColumn)
  : BView(BRect(0, 0, 0, 0), name, kFollowLeftRight, kHeaderFlags),
    fColumns(20),
    fFrames(20),
    stretchLastColumn(stretchLastColumn),
    fixedColumns(fixedColumns),
    fFirstAttachment(true),
    fResizeCursor(cursor),
    fTarget(NULL)
{
}

CColumnView::~CColumnView()
{
  // The list stores untyped pointers and frees nothing itself, so each frame is cast back to its
  // type before deletion.
  for (int32 i = 0; i < fFrames.CountItems(); i++)
    delete static_cast<BRect*>(fFrames.ItemAt(i));
  delete fResizeCursor;
}

void CColumnView::AttachedToWindow()
{
  BView::AttachedToWindow();

  // Laying out a second time would push the list down and shrink it again.
  if (!fFirstAttachment)
    return;
  fFirstAttachment = false;

  BScrollView* scrollView = dynamic_cast<BScrollView*>(Parent());
  if (scrollView == NULL)
    return;

  // Along the top of the interior: inside the 2-pixel border, left of the
  // 14-pixel vertical scroll bar.
  const BRect outer = scrollView->Bounds();
  ResizeTo((outer.right - outer.left) - 14 - 4, kHeaderHeight);
  MoveTo(2, 2);

  // The header has its final height now, and so do the columns added
  // before, whatever the scroll view frames.
  const BRect bounds = Bounds();
  // Columns added before this point took their bottom from the initial empty bounds. With a height
  // of 16 it becomes 15.
  for (int32 i = 0; i < fFrames.CountItems(); i++)
    static_cast<BRect*>(fFrames.ItemAt(i))->bottom = (bounds.bottom - bounds.top) - 1;

  fTarget = dynamic_cast<BListView*>(scrollView->ChildAt(0));
  if (fTarget == NULL)
    return;

  // Coordinates include both edges, so a height of 16 covers 17 rows. Shrinking and moving the
  // list by the same 17 keeps its bottom edge in place.
  const float shift = (bounds.bottom - bounds.top) + 1;
  fTarget->ResizeBy(0, -shift);
  fTarget->MoveBy(0, shift);
}

bool CColumnView::AddItem(CColumnItem* item, float width)
{
  if (item == NULL)
    return false;

  // A title 40 wide makes the minimum 60, so a requested width of 50 is raised to 60.
  const float titleWidth = StringWidth(item->Title()) + kTitlePadding;
  const float w = width > titleWidth ? width : titleWidth;

  float left = kLeadingWidth;
  for (int32 i = 0; i < fFrames.CountItems(); i++) {
    const BRect* frame = static_cast<BRect*>(fFrames.ItemAt(i));
    // The extra 1 starts each column on the pixel after the last one's right edge: after widths 60
    // and 80 the next left is 11 + 61 + 81 = 153.
    left += (frame->right - frame->left) + 1;
  }

  const BRect bounds = Bounds();
  const bool addedItem = fColumns.AddItem(item);
  BRect* frame = new BRect(left, 1, left + w, (bounds.bottom - bounds.top) - 1);
  const bool addedFrame = fFrames.AddItem(frame);
  if (!addedFrame)
    delete frame;
  return addedItem && addedFrame;
}

int32 CColumnView::CountColumns() const
{
  return fColumns.CountItems();
}

CColumnItem* CColumnView::ColumnAt(int32 index) const
{
  return static_cast<CColumnItem*>(fColumns.ItemAt(index));
}

BRect CColumnView::ColumnFrame(int32 index) const
{
  const BRect* frame = static_cast<BRect*>(fFrames.ItemAt(index));
  return frame != NULL ? *frame : BRect(0, 0, -1, -1);
}

int32 CColumnView::InColumnResizeArea(BPoint point)
{
  for (int32 i = 0; i < fFrames.CountItems(); i++) {
    const BRect* frame = static_cast<BRect*>(fFrames.ItemAt(i));
    // A right edge at 71 gives a band from 65 to 77. Columns are at least 20 wide, so neighbouring
    // bands do not overlap.
    const BRect band(frame->right - kResizeBand, frame->top, frame->right + kResizeBand,
                     frame->bottom);
    if (band.Contains(point))
      return i;
  }
  return -1;
}

int32 CColumnView::ResizeColumnTo(BPoint& point, int32& column)
{
  BRect* frame = static_cast<BRect*>(fFrames.ItemAt(column));
  if (frame == NULL)
    return -1;

  // Truncation goes toward zero, so a move of less than a pixel either way does nothing: from edge
  // 71, a pointer at 74.8 gives 3.
  const float delta = std::trunc(point.x - frame->right);
  if (delta == 0)
    return 0;

  // A column stays wider than its title + 20. A frame without an item
  // (an append that failed) has no title, and the bare padding applies.
  CColumnItem* item = ColumnAt(column);
  const float minimum = std::trunc(StringWidth(item != NULL ? item->Title() : "") + kTitlePadding);
  // The comparison is strict and a refused move is dropped, not clamped. With a minimum of 60 and
  // a width of 70, a delta of -9 is accepted and -10 is ignored.
  if (!((frame->right - frame->left) + delta > minimum))
    return 0;

  // Later frames shift by the same delta, which keeps their widths and the one-pixel spacing.
  frame->right += delta;
  for (int32 i = column + 1; i < fFrames.CountItems(); i++)
    static_cast<BRect*>(fFrames.ItemAt(i))->OffsetBy(delta, 0);

  const BRect bounds = Bounds();
  // Calling Draw directly shows the new edge at once during a drag. Draw ignores its rectangle and
  // repaints the whole header.
  Draw(BRect(frame->right, 1, bounds.right, bounds.bottom - 1));
  if (fTarget != NULL)
    fTarget->Invalidate();
  return 0;
}

void CColumnView::Draw(BRect)
{
  const rgb_color highlight = Tinted(B_LIGHTEN_MAX_TINT);
  const rgb_color panel = Tinted(B_NO_TINT);
  const rgb_color shadow = Tinted(B_DARKEN_2_TINT);
  const rgb_color dark = Tinted(B_DARKEN_4_TINT);

  BRect bounds = Bounds();
  SetHighColor(dark);
  StrokeLine(BPoint(0, bounds.top), BPoint(bounds.right, bounds.top));
  StrokeLine(BPoint(0, bounds.bottom), BPoint(bounds.right, bounds.bottom));

  // Leaves out the dark lines in the first and last rows; all cells are drawn between them.
  bounds.InsetBy(0, 1);
  const float top = bounds.top;
  const float bottom = bounds.bottom;

  // Leading cell.
  SetHighColor(shadow);
  StrokeLine(BPoint(0, bottom), BPoint(kLeadingWidth - 1, bottom));
  StrokeLine(BPoint(kLeadingWidth - 1, top), BPoint(kLeadingWidth - 1, bottom));
  SetHighColor(panel);
  FillRect(BRect(0, top + 1, kLeadingWidth - 2, bottom - 1), B_SOLID_HIGH);

  // Columns, each after its one-pixel separator. The count is read again
  // on every turn: an item's DrawItem may change the header.
  float x = kLeadingWidth;
  for (int32 i = 0; i < fFrames.CountItems(); i++) {
    // Works on a copy, so the separator offset and the stretching below leave the stored frame
    // unchanged.
    BRect cell = *static_cast<BRect*>(fFrames.ItemAt(i));
    SetHighColor(dark);
    StrokeLine(BPoint(cell.left, top), BPoint(cell.left, bottom));

    cell.left += 1;
    const bool last = i == fFrames.CountItems() - 1;
    if (stretchLastColumn && last)
      cell.right = bounds.right + 1;
    CColumnItem* item = ColumnAt(i);
    if (item != NULL)
      item->DrawItem(this, cell);
    // The left edge has already moved by 1, so 2 is added to reach the next column: a frame from
    // 11 to 71 advances x by 59 + 2, to 72. A stretched last cell takes x past the right edge,
    // which skips the filler.
    x += (cell.right - cell.left) + 2;
  }

  // Filler cell up to the right edge; it has no right-hand shadow.
  if (x <= bounds.right) {
    SetHighColor(dark);
    StrokeLine(BPoint(x, top), BPoint(x, bottom));
    x += 1;
    SetHighColor(highlight);
    StrokeLine(BPoint(x, top), BPoint(bounds.right, top));
    StrokeLine(BPoint(x, top), BPoint(x, bottom));
    SetHighColor(shadow);
    StrokeLine(BPoint(x, bottom), BPoint(bounds.right, bottom));
    x += 1;
    SetHighColor(panel);
    FillRect(BRect(x, top + 1, bounds.right, bottom - 1), B_SOLID_HIGH);
  }
}

void CColumnView::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
  if (fixedColumns || fResizeCursor == NULL)
    return;

  if (transit == B_EXITED_VIEW) {
    SetViewCursor(B_CURSOR_SYSTEM_DEFAULT, true);
    return;
  }
  // The cursor appears only when MouseDown would accept a drag, and that also requires an active
  // window.
  const bool active = Window() != NULL && Window()->IsActive();
  if (InColumnResizeArea(where) != -1 && active)
    SetViewCursor(fResizeCursor, true);
  else
    SetViewCursor(B_CURSOR_SYSTEM_DEFAULT, true);
}

void CColumnView::MouseDown(BPoint where)
{
  if (fixedColumns || Window() == NULL || !Window()->IsActive())
    return;

  // The column is chosen once, so the drag goes on when the pointer leaves the band.
  int32 column = InColumnResizeArea(where);
  if (column == -1)
    return;

  for (;;) {
    BPoint position;
    uint32 buttons = 0;
    GetMouse(&position, &buttons, true);
    if (buttons == 0)
      break;
    if (ResizeColumnTo(position, column) != 0)
      break;
    // Without this pause the loop would keep the processor busy until the buttons are released.
    snooze(kPollInterval);
  }

  if (fTarget != NULL)
    fTarget->Invalidate();
}
