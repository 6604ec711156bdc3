/*
 * Wraps a target view in a border and up to two scroll bars. The constructor derives its own frame
 * from the target's, moves the target inside the border as first child, then creates the requested
 * bars, each of which is given the target. SetTarget swaps the target later and hands the new one
 * to the bars, so that view and bars agree on what is scrolled. Draw paints just the border; the
 * children paint themselves.
 */
#include <ScrollView.h>

namespace {

float BorderWidth(border_style border)
{
  return border == B_FANCY_BORDER ? 2 : (border == B_PLAIN_BORDER ? 1 : 0);
}

// Grows the target's frame on all sides by the border, then to the right or downwards for each
// bar. The result feeds the BView constructor, so the target's frame is read before the
// constructor body moves the target. A null target counts as a frame of 0, 0, 0, 0.
BRect FrameFor(BView* target, bool horizontal, bool vertical, border_style border)
{
  BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 0, 0);
  float b = BorderWidth(border);
  frame.InsetBy(-b, -b);
  if (vertical)
    frame.right += B_V_SCROLL_BAR_WIDTH;
  if (horizontal)
    frame.bottom += B_H_SCROLL_BAR_HEIGHT;
  return frame;
}

}  // namespace

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
  : BView(FrameFor(target, horizontal, vertical, border), name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
    fTarget(target),
    fHorizontal(nullptr),
    fVertical(nullptr),
    fBorder(border)
{
  SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  float b = BorderWidth(border);
  BRect bounds = Bounds();
  if (target != nullptr) {
    if (target->Parent() != nullptr)
      target->RemoveSelf();
    target->MoveTo(b, b);
    // The target is the first child and follows the scroll view's size.
    target->SetResizingMode(B_FOLLOW_ALL);
    AddChild(target);
  }
  if (vertical) {
    // BRect edges are inclusive, hence the + 1. With a target Width() of 100 and a 2 pixel border,
    // the target ends at x 102 and this bar starts at 103, directly beside it.
    BRect frame(bounds.right - b - B_V_SCROLL_BAR_WIDTH + 1, b, bounds.right - b,
                bounds.bottom - b - (horizontal ? B_H_SCROLL_BAR_HEIGHT : 0));
    fVertical = new BScrollBar(frame, "_VSB_", target, 0, 100, B_VERTICAL);
    AddChild(fVertical);
  }
  if (horizontal) {
    BRect frame(b, bounds.bottom - b - B_H_SCROLL_BAR_HEIGHT + 1,
                bounds.right - b - (vertical ? B_V_SCROLL_BAR_WIDTH : 0), bounds.bottom - b);
    fHorizontal = new BScrollBar(frame, "_HSB_", target, 0, 100, B_HORIZONTAL);
    AddChild(fHorizontal);
  }
}

BScrollView::~BScrollView() {}

void BScrollView::Draw(BRect)
{
  BRect bounds = Bounds();
  rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
  rgb_color saveHigh = HighColor();
  if (fBorder == B_FANCY_BORDER) {
    SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
    StrokeLine(bounds.LeftBottom(), bounds.LeftTop());
    StrokeLine(bounds.LeftTop(), bounds.RightTop());
    SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
    StrokeLine(BPoint(bounds.left + 1, bounds.bottom), bounds.RightBottom());
    StrokeLine(bounds.RightBottom(), BPoint(bounds.right, bounds.top + 1));
    SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
    StrokeRect(bounds.InsetByCopy(1, 1));
  } else if (fBorder == B_PLAIN_BORDER) {
    SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
    StrokeRect(bounds);
  }
  SetHighColor(saveHigh);
}

void BScrollView::SetTarget(BView* target)
{
  if (target == fTarget)
    return;
  if (fTarget != nullptr)
    RemoveChild(fTarget);
  fTarget = target;
  if (target != nullptr) {
    if (target->Parent() != nullptr)
      target->RemoveSelf();
    float b = BorderSize();
    target->MoveTo(b, b);
    // Inserting before the current first child puts the target ahead of the bars again, so it
    // stays ChildAt(0).
    AddChild(target, ChildAt(0));
  }
  if (fVertical != nullptr)
    fVertical->SetTarget(target);
  if (fHorizontal != nullptr)
    fHorizontal->SetTarget(target);
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
  return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::SetBorder(border_style border)
{
  fBorder = border;
  Invalidate();
}

float BScrollView::BorderSize() const
{
  return BorderWidth(fBorder);
}
