/*
 * Keeps a tree of rectangular views and turns drawing calls, made in a view's own coordinates,
 * into pixels on its window's surface. A frame is in the parent's coordinates and an origin is the
 * scrolled position of the view's top left corner; frame corner minus origin, summed up the
 * parents, is the offset that drawing, invalidation and mouse reading share. Drawing builds a
 * short-lived Painter from the view's current state, clipped to what is visible. Moving, hiding
 * and changing the tree do not paint but hand dirty pixels to the window. Attach hooks run after a
 * subtree has its window, detach hooks before it loses it.
 */
#include <View.h>

#include <Bitmap.h>
#include <Clock.h>
#include <FontEngine.h>
#include <Message.h>
#include <ViewPrivate.h>
#include <X11Display.h>
#include <Window.h>

#include <algorithm>
#include <math.h>
#include <string.h>

using namespace be_private;

namespace {

// The limit holds for each view separately, as every view state has its own list.
const size_t kDrawnStringsKept = 4096;


}  // namespace

// BViewState

BPoint BViewState::Offset() const
{
  // A view at (10, 20) scrolled to (0, 5), in a parent without parents at (100, 50) and not
  // scrolled, gets (10, 15) + (100, 50) = (110, 65). Its visible corner, point (0, 5), then lands
  // at (110, 70).
  BPoint offset = frame.LeftTop() - origin;
  for (BView* p = parent; p != nullptr; p = p->fState->parent)
    offset += p->fState->frame.LeftTop() - p->fState->origin;
  return offset;
}

// Starts from the window's pixels and cuts them down by the bounds of this view and of each
// ancestor, so a child cannot paint outside its parents. Overlapping siblings are not subtracted.
// The result is in the coordinates of the window's surface.
PixelRect BViewState::VisiblePixels() const
{
  // Right and bottom lie before left and top, so loops from edge to edge run zero times.
  PixelRect empty{0, 0, -1, -1};
  if (window == nullptr)
    return empty;
  PixelRect visible = BWindowState::Of(window)->BoundsPixels();
  for (const BViewState* s = this; s != nullptr; s = s->parent ? s->parent->fState : nullptr) {
    // One hidden ancestor is enough to make the whole subtree invisible.
    if (s->hideCount > 0)
      return empty;
    BPoint offset = s->Offset();
    // Bounds start at the scroll origin, and the offset subtracts that origin again, so what
    // remains is the place of the frame itself.
    BRect bounds(s->origin.x, s->origin.y, s->origin.x + s->frame.Width(),
                 s->origin.y + s->frame.Height());
    bounds.OffsetBy(offset);
    visible = visible.Intersect(PixelsOf(bounds));
  }
  return visible;
}

// A painter copies the colours, mode and clip of this moment; later changes to the view's state
// need a new painter. Without a window the clip is empty and the surface stays at its default.
Painter BViewState::MakePainter(const pattern& p) const
{
  PixelRect clip = VisiblePixels();
  Surface surface;
  if (window != nullptr) {
    BWindowState* ws = BWindowState::Of(window);
    surface = ws->GetSurface();
    // The update clip narrows drawing only while an update is running; at other times a view may
    // paint its whole visible area.
    if (ws->inUpdate)
      clip = clip.Intersect(ws->updateClip);
  }
  BPoint offset = Offset();
  Painter painter(surface, clip, PixelOf(offset.x), PixelOf(offset.y));
  painter.SetColors(draw.high, draw.low);
  painter.SetMode(draw.mode);
  painter.SetPattern(p);
  return painter;
}

// The position is stored in the view's own coordinates, not the window's, together with the
// colours in force at the time of the call.
void BViewState::Record(const char* text, int32 length, BPoint where)
{
  be_testing::DrawnString entry;
  entry.text.SetTo(text, length);
  entry.where = where;
  entry.high = draw.high;
  entry.low = draw.low;
  drawn.push_back(entry);
  // The 4097th entry pushes out the oldest, so the list stays bounded and in drawing order.
  if (drawn.size() > kDrawnStringsKept)
    drawn.pop_front();
}

// Gives the whole subtree its window without calling a hook. AddChild runs the hooks afterwards,
// so a hook can already rely on the window of the views below it.
void BViewState::Attach(BWindow* newWindow)
{
  window = newWindow;
  newWindow->AddHandler(view);
  for (BView* child : children)
    child->fState->Attach(newWindow);
}

void BViewState::Detach()
{
  // Clearing both flags lets the attach hooks run again if the view is later added to a window.
  attachedCalled = false;
  allAttachedCalled = false;
  for (BView* child : children)
    child->fState->Detach();
  if (window != nullptr) {
    // Both calls need the window pointer, so it is cleared only after them.
    BWindowState::Of(window)->Forget(view);
    window->RemoveHandler(view);
  }
  window = nullptr;
}

// Marks the view's area as seen from the parent and clips to the parent's visible pixels, not its
// own. That way it also works for a view that is itself hidden. A view without a parent or window
// marks nothing.
void BViewState::InvalidateFrame()
{
  if (window == nullptr || parent == nullptr)
    return;
  BViewState* ps = parent->fState;
  BRect rect = frame;
  rect.OffsetBy(ps->Offset());
  PixelRect pixels = PixelsOf(rect).Intersect(ps->VisiblePixels());
  BWindowState::Of(window)->AddDirty(pixels);
}

// Each edge has a four bit rule in the resizing mode. It moves by the full change when tied to the
// parent's far side, by half for rule 5, and otherwise stays. With a frame from 10 to 50 and a
// parent 30 wider, rule 4 on the right edge alone gives 10 to 80, on both edges 40 to 80, and rule
// 5 on both 25 to 65.
void BViewState::FollowParent(float dw, float dh)
{
  uint32 mode = resizingMode;
  uint32 leftRule = (mode >> 8) & 0xf;
  uint32 rightRule = mode & 0xf;
  uint32 topRule = (mode >> 12) & 0xf;
  uint32 bottomRule = (mode >> 4) & 0xf;
  auto shift = [](uint32 rule, float delta, uint32 farSide) -> float {
    if (rule == farSide)
      return delta;
    if (rule == 5)
      return delta / 2;
    return 0;
  };
  BRect newFrame = frame;
  newFrame.left += shift(leftRule, dw, 4);
  newFrame.right += shift(rightRule, dw, 4);
  newFrame.top += shift(topRule, dh, 3);
  newFrame.bottom += shift(bottomRule, dh, 3);
  // The move comes first because ResizeTo keeps the top left corner and changes only the right and
  // bottom edges.
  if (newFrame.LeftTop() != frame.LeftTop())
    view->MoveTo(newFrame.LeftTop());
  float width = newFrame.Width();
  float height = newFrame.Height();
  if (width != frame.Width() || height != frame.Height())
    view->ResizeTo(width, height);
}

// BView

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
  : BHandler(name), fState(new BViewState(this))
{
  fState->frame = frame;
  fState->resizingMode = resizingMode;
  fState->flags = flags;
  fState->draw.high = make_color(0, 0, 0);
  fState->draw.low = make_color(255, 255, 255);
  fState->draw.mode = B_OP_COPY;
  fState->draw.penSize = 1;
  // The view holds its own copy of the font, so later changes to the plain font do not reach it. A
  // missing plain font falls back to a default BFont.
  fState->draw.font = be_plain_font != nullptr ? *be_plain_font : BFont();
  fState->viewColor = make_color(255, 255, 255);
}

// A view owns its children and deletes them with itself. Virtual calls made from here reach
// BView's own empty hooks for this view, since the derived part is already gone; the children
// still get their overrides.
BView::~BView()
{
  if (fState->parent != nullptr)
    RemoveSelf();
  while (!fState->children.empty()) {
    BView* child = fState->children.back();
    // Unlinking before the delete leaves the child without a parent, so its destructor does not
    // reach back into this list.
    RemoveChild(child);
    delete child;
  }
  delete fState;
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyDown(const char*, int32) {}
void BView::KeyUp(const char*, int32) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}
void BView::Pulse() {}

// Does nothing without a window. An override should call this version, as the window's focus
// pointer is changed here.
void BView::MakeFocus(bool focus)
{
  BWindow* window = fState->window;
  if (window == nullptr)
    return;
  BWindowState* ws = BWindowState::Of(window);
  if (focus) {
    if (ws->focus == this)
      return;
    BView* previous = ws->focus;
    // The new focus is stored before the old view is told. The old view's call with false then
    // finds that it is no longer the focus and leaves the new one in place.
    ws->focus = this;
    if (previous != nullptr)
      previous->MakeFocus(false);
  } else if (ws->focus == this) {
    ws->focus = nullptr;
  }
}

// This version answers with the current size, so ResizeToPreferred changes nothing unless the
// answer is overridden. Either pointer may be null.
void BView::GetPreferredSize(float* width, float* height)
{
  if (width != nullptr)
    *width = fState->frame.Width();
  if (height != nullptr)
    *height = fState->frame.Height();
}

void BView::ResizeToPreferred()
{
  float width = 0;
  float height = 0;
  GetPreferredSize(&width, &height);
  ResizeTo(width, height);
}

void BView::SetFont(const BFont* font, uint32 mask)
{
  if (font == nullptr)
    return;
  BFont& own = fState->draw.font;
  if (mask == B_FONT_ALL) {
    own = *font;
    return;
  }
  if (mask & B_FONT_SIZE)
    own.SetSize(font->Size());
  if (mask & B_FONT_SHEAR)
    own.SetShear(font->Shear());
  if (mask & B_FONT_ROTATION)
    own.SetRotation(font->Rotation());
  // Family and style are taken by copying the whole font, which would also bring its size, shear
  // and rotation. Those are saved and put back, and by now they include any values the mask asked
  // for above.
  if (mask & (B_FONT_FAMILY_AND_STYLE | B_FONT_FACE)) {
    float size = own.Size();
    float shear = own.Shear();
    float rotation = own.Rotation();
    own = *font;
    own.SetSize(size);
    own.SetShear(shear);
    own.SetRotation(rotation);
  }
}

void BView::MessageReceived(BMessage* message)
{
  BHandler::MessageReceived(message);
}

// The tree

void BView::AddChild(BView* child, BView* before)
{
  // A child that already has a parent is refused without a word; it must be removed from there
  // first.
  if (child == nullptr || child == this || child->fState->parent != nullptr)
    return;
  // Adding an ancestor below itself would close a loop, and the walks up the parents would then
  // never end.
  for (BView* p = this; p != nullptr; p = p->fState->parent) {
    if (p == child)
      return;
  }
  std::vector<BView*>& list = fState->children;
  // A sibling that is null or not in the list means the child goes to the end.
  auto position = std::find(list.begin(), list.end(), before);
  list.insert(before != nullptr ? position : list.end(), child);
  child->fState->parent = this;
  if (fState->window != nullptr) {
    BWindow* window = fState->window;
    child->fState->Attach(window);
    // AttachedToWindow from the top of the subtree down, AllAttached from
    // the bottom up. A hook may add views; those are told by their own
    // AddChild, and only once.
    struct Walk {
      static void Attached(BView* v, BWindow* w)
      {
        BViewState* s = v->fState;
        // An earlier hook may have removed this view or moved it to another window, in which case
        // this walk has no more to do with it.
        if (s->window != w)
          return;
        if (!s->attachedCalled) {
          // Set before the call, so that an AddChild from inside the hook cannot trigger the same
          // hook again.
          s->attachedCalled = true;
          v->AttachedToWindow();
        }
        // The walk uses a copy because a hook may change the live list; the parent test then skips
        // views that were taken out meanwhile.
        std::vector<BView*> children = s->children;
        for (BView* c : children)
          if (c->fState->parent == v)
            Attached(c, w);
      }
      static void All(BView* v, BWindow* w)
      {
        BViewState* s = v->fState;
        if (s->window != w)
          return;
        std::vector<BView*> children = s->children;
        for (BView* c : children)
          if (c->fState->parent == v)
            All(c, w);
        if (!s->allAttachedCalled) {
          s->allAttachedCalled = true;
          v->AllAttached();
        }
      }
    };
    Walk::Attached(child, window);
    // This second pass starts only when the first has been through the subtree, so AllAttached can
    // count on the AttachedToWindow work of the views below.
    Walk::All(child, window);
    // Done last so that a hook which moves or resizes the child has settled its frame.
    child->fState->InvalidateFrame();
  }
}

// Unlinks the child without deleting it, so ownership passes to the caller. A view that is not a
// direct child gives false.
bool BView::RemoveChild(BView* child)
{
  if (child == nullptr || child->fState->parent != this)
    return false;
  // The hooks run while window and parent are still set, so they can still use both:
  // DetachedFromWindow from the top down, then AllDetached from the bottom up.
  if (child->fState->window != nullptr) {
    struct Walk {
      static void Detached(BView* v)
      {
        v->DetachedFromWindow();
        std::vector<BView*> children = v->fState->children;
        for (BView* c : children)
          if (c->fState->parent == v && c->fState->window != nullptr)
            Detached(c);
      }
      static void All(BView* v)
      {
        std::vector<BView*> children = v->fState->children;
        for (BView* c : children)
          if (c->fState->parent == v && c->fState->window != nullptr)
            All(c);
        v->AllDetached();
      }
    };
    Walk::Detached(child);
    Walk::All(child);
    // Must come before Detach and before the parent is cleared, since it needs both to find the
    // pixels to repaint.
    child->fState->InvalidateFrame();
    child->fState->Detach();
  }
  std::vector<BView*>& list = fState->children;
  list.erase(std::find(list.begin(), list.end(), child));
  child->fState->parent = nullptr;
  return true;
}

bool BView::RemoveSelf()
{
  if (fState->parent == nullptr)
    return false;
  return fState->parent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
  return static_cast<int32>(fState->children.size());
}

BView* BView::ChildAt(int32 index) const
{
  if (index < 0 || index >= CountChildren())
    return nullptr;
  return fState->children[index];
}

BView* BView::NextSibling() const
{
  BView* parent = fState->parent;
  if (parent == nullptr)
    return nullptr;
  // The position is searched for on each call, so stepping through many siblings this way costs
  // more than ChildAt with a running index.
  std::vector<BView*>& list = parent->fState->children;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end() || it + 1 == list.end())
    return nullptr;
  return *(it + 1);
}

BView* BView::PreviousSibling() const
{
  BView* parent = fState->parent;
  if (parent == nullptr)
    return nullptr;
  std::vector<BView*>& list = parent->fState->children;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end() || it == list.begin())
    return nullptr;
  return *(it - 1);
}

// The window's top view is kept from callers: views placed directly below it report no parent.
// Code that needs the real chain reads the parent in the state instead.
BView* BView::Parent() const
{
  BView* parent = fState->parent;
  if (parent != nullptr && parent->fState->isTop)
    return nullptr;
  return parent;
}

BWindow* BView::Window() const
{
  return fState->window;
}

// Searches depth first, so a match deep inside the first child wins over a later direct child. The
// view itself is not tested.
BView* BView::FindView(const char* name) const
{
  if (name == nullptr)
    return nullptr;
  for (BView* child : fState->children) {
    if (strcmp(child->Name(), name) == 0)
      return child;
    if (BView* found = child->FindView(name))
      return found;
  }
  return nullptr;
}

// Geometry

BRect BView::Bounds() const
{
  // A frame from (10, 10) to (110, 60) scrolled to (0, 30) has bounds from (0, 30) to (100, 80).
  const BRect& f = fState->frame;
  return BRect(fState->origin.x, fState->origin.y, fState->origin.x + f.Width(),
               fState->origin.y + f.Height());
}

BRect BView::Frame() const
{
  return fState->frame;
}

void BView::MoveBy(float dx, float dy)
{
  MoveTo(fState->frame.left + dx, fState->frame.top + dy);
}

void BView::MoveTo(BPoint where)
{
  MoveTo(where.x, where.y);
}

void BView::MoveTo(float x, float y)
{
  if (x == fState->frame.left && y == fState->frame.top)
    return;
  // Both the old place and the new one need repainting, hence a call on each side of the change.
  // FrameMoved follows only when the flags ask for frame events.
  fState->InvalidateFrame();
  fState->frame.OffsetTo(x, y);
  fState->InvalidateFrame();
  if (fState->flags & B_FRAME_EVENTS)
    FrameMoved(fState->frame.LeftTop());
}

void BView::ResizeBy(float dw, float dh)
{
  ResizeTo(fState->frame.Width() + dw, fState->frame.Height() + dh);
}

void BView::ResizeTo(float width, float height)
{
  // The differences must be taken before the frame is overwritten, as the children follow by the
  // change and not by the new size.
  float dw = width - fState->frame.Width();
  float dh = height - fState->frame.Height();
  if (dw == 0 && dh == 0)
    return;
  fState->InvalidateFrame();
  fState->frame.right = fState->frame.left + width;
  fState->frame.bottom = fState->frame.top + height;
  fState->InvalidateFrame();
  // Children follow by their resizing modes; work on a copy, a child may
  // change the tree.
  std::vector<BView*> children = fState->children;
  for (BView* child : children)
    child->fState->FollowParent(dw, dh);
  // The hook comes after the children have followed, so it sees their new frames and can correct
  // them.
  if (fState->flags & B_FRAME_EVENTS)
    FrameResized(width, height);
}

void BView::ScrollBy(float dx, float dy)
{
  ScrollTo(BPoint(fState->origin.x + dx, fState->origin.y + dy));
}

void BView::ScrollTo(BPoint where)
{
  if (where == fState->origin)
    return;
  // Children scroll along without any change to their frames, because their offsets subtract this
  // origin; their FrameMoved is not called.
  fState->origin = where;
  Invalidate();
}

uint32 BView::ResizingMode() const
{
  return fState->resizingMode;
}

void BView::SetResizingMode(uint32 mode)
{
  fState->resizingMode = mode;
}

uint32 BView::Flags() const
{
  return fState->flags;
}

void BView::SetFlags(uint32 flags)
{
  fState->flags = flags;
}

void BView::ConvertToParent(BPoint* point) const
{
  // With the frame corner at (10, 20) and the origin at (0, 5), point (3, 8) becomes (13, 23).
  // ConvertFromParent subtracts the same amount, so the two undo each other.
  if (point != nullptr)
    *point += fState->frame.LeftTop() - fState->origin;
}

BPoint BView::ConvertToParent(BPoint point) const
{
  ConvertToParent(&point);
  return point;
}

void BView::ConvertFromParent(BPoint* point) const
{
  if (point != nullptr)
    *point -= fState->frame.LeftTop() - fState->origin;
}

BPoint BView::ConvertFromParent(BPoint point) const
{
  ConvertFromParent(&point);
  return point;
}

void BView::ConvertToParent(BRect* rect) const
{
  if (rect != nullptr)
    rect->OffsetBy(fState->frame.LeftTop() - fState->origin);
}

BRect BView::ConvertToParent(BRect rect) const
{
  ConvertToParent(&rect);
  return rect;
}

void BView::ConvertFromParent(BRect* rect) const
{
  if (rect != nullptr)
    rect->OffsetBy(fState->origin - fState->frame.LeftTop());
}

BRect BView::ConvertFromParent(BRect rect) const
{
  ConvertFromParent(&rect);
  return rect;
}

void BView::ConvertToScreen(BPoint* point) const
{
  // This is the same offset that drawing adds to reach the window's surface.
  if (point != nullptr)
    *point += fState->Offset();
}

BPoint BView::ConvertToScreen(BPoint point) const
{
  ConvertToScreen(&point);
  return point;
}

void BView::ConvertFromScreen(BPoint* point) const
{
  if (point != nullptr)
    *point -= fState->Offset();
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
  ConvertFromScreen(&point);
  return point;
}

void BView::ConvertToScreen(BRect* rect) const
{
  if (rect != nullptr)
    rect->OffsetBy(fState->Offset());
}

BRect BView::ConvertToScreen(BRect rect) const
{
  ConvertToScreen(&rect);
  return rect;
}

void BView::ConvertFromScreen(BRect* rect) const
{
  if (rect != nullptr)
    rect->OffsetBy(-fState->Offset());
}

BRect BView::ConvertFromScreen(BRect rect) const
{
  ConvertFromScreen(&rect);
  return rect;
}

// Calls are counted, so two Hide calls need two Show calls. Only the change from shown to hidden
// marks pixels dirty.
void BView::Hide()
{
  if (fState->hideCount == 0)
    fState->InvalidateFrame();
  fState->hideCount++;
}

void BView::Show()
{
  // A surplus Show is ignored, which keeps the count from going below zero and cancelling a later
  // Hide.
  if (fState->hideCount == 0)
    return;
  fState->hideCount--;
  if (fState->hideCount == 0)
    fState->InvalidateFrame();
}

bool BView::IsHidden() const
{
  return IsHidden(nullptr);
}

// The walk ends after testing the given view, whose own hiding still counts. With null, or a view
// that is not an ancestor, it goes up to the root.
bool BView::IsHidden(const BView* looking) const
{
  for (const BView* v = this; v != nullptr; v = v->fState->parent) {
    if (v->fState->hideCount > 0)
      return true;
    if (v == looking)
      break;
  }
  return false;
}

bool BView::IsFocus() const
{
  return fState->window != nullptr && BWindowState::Of(fState->window)->focus == this;
}

void BView::Invalidate()
{
  Invalidate(Bounds());
}

// Takes the rectangle in the view's own coordinates. A hidden view has no visible pixels, so for
// it the marked area is empty.
void BView::Invalidate(BRect rect)
{
  if (fState->window == nullptr)
    return;
  rect.OffsetBy(fState->Offset());
  BWindowState::Of(fState->window)->AddDirty(PixelsOf(rect).Intersect(fState->VisiblePixels()));
}

void BView::Sync() const {}
void BView::Flush() const {}

// Colours and state

void BView::SetHighColor(rgb_color color)
{
  fState->draw.high = color;
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
  SetHighColor(make_color(red, green, blue, alpha));
}

rgb_color BView::HighColor() const
{
  return fState->draw.high;
}

void BView::SetLowColor(rgb_color color)
{
  fState->draw.low = color;
}

void BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
  SetLowColor(make_color(red, green, blue, alpha));
}

rgb_color BView::LowColor() const
{
  return fState->draw.low;
}

void BView::SetViewColor(rgb_color color)
{
  // Only stores the colour; to show it on an area already painted, the caller has to invalidate.
  fState->viewColor = color;
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
  SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color BView::ViewColor() const
{
  return fState->viewColor;
}

void BView::SetDrawingMode(drawing_mode mode)
{
  fState->draw.mode = mode;
}

drawing_mode BView::DrawingMode() const
{
  return fState->draw.mode;
}

void BView::SetPenSize(float size)
{
  if (size >= 0)
    fState->draw.penSize = size;
}

float BView::PenSize() const
{
  return fState->draw.penSize;
}

void BView::MovePenTo(BPoint point)
{
  fState->draw.pen = point;
}

void BView::MovePenBy(float dx, float dy)
{
  fState->draw.pen += BPoint(dx, dy);
}

BPoint BView::PenLocation() const
{
  return fState->draw.pen;
}

// Saves colours, drawing mode, pen size, pen position and font as one copy. The scroll origin,
// view colour and flags are not part of it.
void BView::PushState()
{
  fState->stack.push_back(fState->draw);
}

void BView::PopState()
{
  // A PopState without a matching PushState changes nothing.
  if (fState->stack.empty())
    return;
  fState->draw = fState->stack.back();
  fState->stack.pop_back();
}

// Fonts

void BView::GetFont(BFont* font) const
{
  if (font != nullptr)
    *font = fState->draw.font;
}

void BView::SetFontSize(float size)
{
  fState->draw.font.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
  fState->draw.font.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
  return fState->draw.font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
  return fState->draw.font.StringWidth(string, length);
}

// Drawing

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
  // The pen moves even without a window, so a chain of lines keeps its positions either way.
  fState->draw.pen = end;
  if (fState->window == nullptr)
    return;
  BPoint offset = fState->Offset();
  Painter painter = fState->MakePainter(p);
  // The offset is added before rounding, so fractions of the frame and of the point are rounded
  // once, as a sum.
  painter.Line(PixelOf(start.x + offset.x), PixelOf(start.y + offset.y), PixelOf(end.x + offset.x),
               PixelOf(end.y + offset.y));
}

void BView::StrokeLine(BPoint end, pattern p)
{
  // The start is passed by value and so survives the change of the pen inside.
  StrokeLine(fState->draw.pen, end, p);
}

void BView::StrokeRect(BRect rect, pattern p)
{
  if (!rect.IsValid() || fState->window == nullptr)
    return;
  rect.OffsetBy(fState->Offset());
  PixelRect r = PixelsOf(rect);
  Painter painter = fState->MakePainter(p);
  // The sides leave out the top and bottom rows, and a flat or narrow rectangle skips its second
  // edge, so each outline pixel is painted once. In an inverting mode a second pass would undo the
  // first.
  painter.Span(r.top, r.left, r.right);
  if (r.bottom != r.top)
    painter.Span(r.bottom, r.left, r.right);
  PixelRect visible = fState->VisiblePixels();
  // Rows outside the visible area are skipped here, which keeps a very tall rectangle cheap.
  for (int32 y = std::max(r.top + 1, visible.top); y < r.bottom && y <= visible.bottom; y++) {
    painter.Plot(r.left, y);
    if (r.right != r.left)
      painter.Plot(r.right, y);
  }
}

void BView::FillRect(BRect rect, pattern p)
{
  if (!rect.IsValid() || fState->window == nullptr)
    return;
  rect.OffsetBy(fState->Offset());
  Painter painter = fState->MakePainter(p);
  painter.FillPixels(PixelsOf(rect));
}

namespace {

// The horizontal extent of an ellipse inscribed in the pixel rectangle at
// row y, or false when the row misses it.
bool EllipseRow(const PixelRect& r, int32 y, int32* x0, int32* x1)
{
  double cx = (r.left + r.right) / 2.0;
  double cy = (r.top + r.bottom) / 2.0;
  // Pixels count by their centres, so the radius gets half a pixel more. For a 5 by 5 box at 0 the
  // centre is 2 and the radius 2.5: row 0 has dy -0.8 and half width 1.5 and covers 1 to 3, while
  // row 2 covers 0 to 4.
  double rx = (r.right - r.left) / 2.0 + 0.5;
  double ry = (r.bottom - r.top) / 2.0 + 0.5;
  double dy = (y - cy) / ry;
  double q = 1 - dy * dy;
  if (q < 0)
    return false;
  // The tiny margin below keeps an end that should fall exactly on a pixel from being lost to
  // floating point rounding.
  double half = rx * sqrt(q);
  *x0 = static_cast<int32>(ceil(cx - half - 1e-9));
  *x1 = static_cast<int32>(floor(cx + half + 1e-9));
  if (*x0 < r.left)
    *x0 = r.left;
  if (*x1 > r.right)
    *x1 = r.right;
  // A row can cross the ellipse and still hold no pixel centre. In a box 2 wide and 10 high the
  // top row has a half width of about 0.44 around 0.5, which gives 1 to 0 and so false.
  return *x0 <= *x1;
}

}  // namespace

void BView::FillEllipse(BRect rect, pattern p)
{
  if (!rect.IsValid() || fState->window == nullptr)
    return;
  rect.OffsetBy(fState->Offset());
  PixelRect r = PixelsOf(rect);
  Painter painter = fState->MakePainter(p);
  PixelRect visible = fState->VisiblePixels();
  for (int32 y = std::max(r.top, visible.top); y <= std::min(r.bottom, visible.bottom); y++) {
    int32 x0 = 0, x1 = -1;
    if (EllipseRow(r, y, &x0, &x1))
      painter.Span(y, x0, x1);
  }
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
  if (!rect.IsValid() || fState->window == nullptr)
    return;
  rect.OffsetBy(fState->Offset());
  PixelRect r = PixelsOf(rect);
  Painter painter = fState->MakePainter(p);
  PixelRect visible = fState->VisiblePixels();
  // A pixel of the ellipse is on its outline when a neighbour above or
  // below is outside it; the row ends always are. Only visible rows are
  // looked at.
  for (int32 y = std::max(r.top, visible.top); y <= std::min(r.bottom, visible.bottom); y++) {
    int32 x0 = 0, x1 = -1;
    if (!EllipseRow(r, y, &x0, &x1))
      continue;
    int32 a0 = 0, a1 = -1, b0 = 0, b1 = -1;
    bool above = y > r.top && EllipseRow(r, y - 1, &a0, &a1);
    bool below = y < r.bottom && EllipseRow(r, y + 1, &b0, &b1);
    // The columns covered by both neighbours are the inside of this row. In a 5 by 5 ellipse row 1
    // covers 0 to 4, its neighbours share 1 to 3, and only columns 0 and 4 are painted.
    int32 innerLeft = std::max(a0, b0);
    int32 innerRight = std::min(a1, b1);
    // At the top or bottom, or where the neighbours share no column, the whole row is outline.
    if (!above || !below || innerLeft > innerRight) {
      painter.Span(y, x0, x1);
      continue;
    }
    // The limits to x0 and x1 keep at least the end pixel on each side when the neighbours are as
    // wide as this row.
    painter.Span(y, x0, std::max(x0, innerLeft - 1));
    painter.Span(y, std::min(x1, innerRight + 1), x1);
  }
}

void BView::FillTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
  if (fState->window == nullptr)
    return;
  BPoint offset = fState->Offset();
  // Corners are rounded to pixels first, as StrokeLine does, so a fill and an outline of the same
  // triangle share their corners.
  double xs[3] = {PixelOf(a.x + offset.x) + 0.0, PixelOf(b.x + offset.x) + 0.0, PixelOf(c.x + offset.x) + 0.0};
  double ys[3] = {PixelOf(a.y + offset.y) + 0.0, PixelOf(b.y + offset.y) + 0.0, PixelOf(c.y + offset.y) + 0.0};
  Painter painter = fState->MakePainter(p);
  PixelRect visible = fState->VisiblePixels();
  int32 top = static_cast<int32>(std::min({ys[0], ys[1], ys[2]}));
  int32 bottom = static_cast<int32>(std::max({ys[0], ys[1], ys[2]}));
  for (int32 y = std::max(top, visible.top); y <= std::min(bottom, visible.bottom); y++) {
    // The low bound starts above the high one, so a row that meets no edge stays recognisable and
    // is not painted.
    double lo = 1e18, hi = -1e18;
    for (int i = 0; i < 3; i++) {
      int j = (i + 1) % 3;
      double y0 = ys[i], y1 = ys[j], x0 = xs[i], x1 = xs[j];
      if ((y < std::min(y0, y1)) || (y > std::max(y0, y1)))
        continue;
      // A level edge gives both its ends at once; the formula for the others would divide by zero.
      if (y0 == y1) {
        lo = std::min({lo, x0, x1});
        hi = std::max({hi, x0, x1});
      } else {
        // On an edge from (0, 0) to (10, 4), row 1 gives x = 2.5, which the rounding below takes
        // to column 3.
        double x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
    if (lo <= hi)
      painter.Span(y, static_cast<int32>(floor(lo + 0.5)), static_cast<int32>(floor(hi + 0.5)));
  }
}

// The pen ends where it began the outline, at the first corner.
void BView::StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
  StrokeLine(a, b, p);
  StrokeLine(b, c, p);
  StrokeLine(c, a, p);
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
  if (!rect.IsValid() || fState->window == nullptr)
    return;
  // Radii are limited to half the size, so opposite corners cannot overlap. Below one pixel there
  // is nothing to round and the plain rectangle is used.
  xRadius = std::max(0.0f, std::min(xRadius, rect.Width() / 2));
  yRadius = std::max(0.0f, std::min(yRadius, rect.Height() / 2));
  if (xRadius < 1 || yRadius < 1) {
    FillRect(rect, p);
    return;
  }
  // The parts stay in view coordinates, as the fill calls add the offset themselves. For a box
  // from (0, 0) to (100, 40) with radii of 10, this part covers rows 10 to 30, the band columns 10
  // to 90, and four ellipses of width 20 fill the corners.
  BRect middle(rect.left, rect.top + yRadius, rect.right, rect.bottom - yRadius);
  FillRect(middle, p);
  BRect band(rect.left + xRadius, rect.top, rect.right - xRadius, rect.bottom);
  FillRect(band, p);
  float w = 2 * xRadius, h = 2 * yRadius;
  FillEllipse(BRect(rect.left, rect.top, rect.left + w, rect.top + h), p);
  FillEllipse(BRect(rect.right - w, rect.top, rect.right, rect.top + h), p);
  FillEllipse(BRect(rect.left, rect.bottom - h, rect.left + w, rect.bottom), p);
  FillEllipse(BRect(rect.right - w, rect.bottom - h, rect.right, rect.bottom), p);
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
  if (!rect.IsValid())
    return;
  xRadius = std::max(0.0f, std::min(xRadius, rect.Width() / 2));
  yRadius = std::max(0.0f, std::min(yRadius, rect.Height() / 2));
  if (xRadius < 1 || yRadius < 1) {
    StrokeRect(rect, p);
    return;
  }
  // Each straight side stops one radius short of the corners, which are drawn pixel by pixel
  // below.
  StrokeLine(BPoint(rect.left + xRadius, rect.top), BPoint(rect.right - xRadius, rect.top), p);
  StrokeLine(BPoint(rect.left + xRadius, rect.bottom), BPoint(rect.right - xRadius, rect.bottom), p);
  StrokeLine(BPoint(rect.left, rect.top + yRadius), BPoint(rect.left, rect.bottom - yRadius), p);
  StrokeLine(BPoint(rect.right, rect.top + yRadius), BPoint(rect.right, rect.bottom - yRadius), p);
  float w = 2 * xRadius, h = 2 * yRadius;
  // The corners: quarter outlines of the ellipses, clipped by drawing the
  // outlines into the corner boxes only.
  BRect corners[4] = {BRect(rect.left, rect.top, rect.left + xRadius, rect.top + yRadius),
                      BRect(rect.right - xRadius, rect.top, rect.right, rect.top + yRadius),
                      BRect(rect.left, rect.bottom - yRadius, rect.left + xRadius, rect.bottom),
                      BRect(rect.right - xRadius, rect.bottom - yRadius, rect.right, rect.bottom)};
  BRect ellipses[4] = {BRect(rect.left, rect.top, rect.left + w, rect.top + h),
                       BRect(rect.right - w, rect.top, rect.right, rect.top + h),
                       BRect(rect.left, rect.bottom - h, rect.left + w, rect.bottom),
                       BRect(rect.right - w, rect.bottom - h, rect.right, rect.bottom)};
  for (int i = 0; i < 4; i++) {
    BRect e = ellipses[i];
    e.OffsetBy(fState->Offset());
    BRect c = corners[i];
    c.OffsetBy(fState->Offset());
    // The box confines each full ellipse to its own quarter, and to the visible pixels.
    PixelRect box = PixelsOf(c).Intersect(fState->VisiblePixels());
    PixelRect r = PixelsOf(e);
    Painter painter = fState->MakePainter(p);
    for (int32 y = box.top; y <= box.bottom; y++) {
      int32 x0 = 0, x1 = -1;
      if (!EllipseRow(r, y, &x0, &x1))
        continue;
      int32 inner0 = 0, inner1 = -1;
      // A pixel belongs to the outline when it is in the ellipse but not in one drawn a pixel
      // further in. For a 5 by 5 ellipse, row 1 is 0 to 4 outside and 1 to 3 inside, leaving
      // columns 0 and 4; row 0 misses the inner one and counts whole.
      bool innerRow = EllipseRow(PixelRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, y, &inner0, &inner1);
      for (int32 x = std::max(x0, box.left); x <= std::min(x1, box.right); x++) {
        if (!innerRow || x < inner0 || x > inner1)
          painter.Plot(x, y);
      }
    }
  }
}

void BView::DrawString(const char* string, BPoint location)
{
  DrawString(string, string != nullptr ? static_cast<int32>(strlen(string)) : 0, location);
}

void BView::DrawString(const char* string, int32 length, BPoint location)
{
  length = BoundedLength(string, length);
  const BFont& font = fState->draw.font;
  float width = font.StringWidth(string, length);
  // The pen goes to the end of the text even without a window, so the next string can follow on.
  // Text 30 wide at (5, 12) leaves it at (35, 12).
  fState->draw.pen = BPoint(location.x + width, location.y);
  if (length == 0)
    return;
  // Comes before the window test, so text drawn by a view outside a window is recorded as well.
  fState->Record(string, length, location);
  if (fState->window == nullptr)
    return;
  BPoint offset = fState->Offset();
  Painter painter = fState->MakePainter(B_SOLID_HIGH);
  RenderText(font.FaceIndex(), font.Size(), string, length, location.x + offset.x,
             location.y + offset.y,
             [&painter](int32 x, int32 y, uint8 coverage) { painter.PlotCoverage(x, y, coverage); });
}

void BView::DrawString(const char* string)
{
  DrawString(string, fState->draw.pen);
}

void BView::DrawString(const char* string, int32 length)
{
  DrawString(string, length, fState->draw.pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
  if (bitmap == nullptr)
    return;
  BRect bounds = bitmap->Bounds();
  DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where.x, where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
  if (bitmap == nullptr || bitmap->Bits() == nullptr || fState->window == nullptr
      || !source.IsValid() || !destination.IsValid())
    return;
  Surface from;
  from.bits = static_cast<uint8*>(bitmap->Bits());
  // Bounds include their last pixel, so a width of 15 means 16 pixels.
  from.width = bitmap->Bounds().IntegerWidth() + 1;
  from.height = bitmap->Bounds().IntegerHeight() + 1;
  from.bytesPerRow = bitmap->BytesPerRow();
  destination.OffsetBy(fState->Offset());
  PixelRect to = PixelsOf(destination);
  PixelRect src = PixelsOf(source);
  Painter painter = fState->MakePainter(B_SOLID_HIGH);
  // Only visible pixels are visited, but the source position is still counted from the full
  // destination, so a partly covered bitmap keeps its alignment.
  PixelRect visible = fState->VisiblePixels().Intersect(to);
  // Source pixels per destination pixel, counted with both ends. A source 4 wide drawn 8 wide has
  // a step of 0.5, so destination column 5 reads source column 2.
  double sx = (src.right - src.left + 1) / static_cast<double>(to.right - to.left + 1);
  double sy = (src.bottom - src.top + 1) / static_cast<double>(to.bottom - to.top + 1);
  for (int32 y = visible.top; y <= visible.bottom; y++) {
    int32 fy = src.top + static_cast<int32>((y - to.top) * sy);
    for (int32 x = visible.left; x <= visible.right; x++) {
      int32 fx = src.left + static_cast<int32>((x - to.left) * sx);
      rgb_color color = ReadPixel(from, fx, fy);
      // The fourth byte of this colour space is padding and not alpha, so the pixel is made
      // opaque.
      if (bitmap->ColorSpace() == B_RGB32)
        color.alpha = 255;
      painter.PutColor(x, y, color);
    }
  }
}

void BView::BeginLineArray(int32 count)
{
  fState->lines.clear();
  // The count is only a hint for memory: AddLine takes more lines than announced, and counts of
  // zero or less, or from 1048576 up, just skip the reservation.
  if (count > 0 && count < 1 << 20)
    fState->lines.reserve(static_cast<size_t>(count));
  fState->inLineArray = true;
}

void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
  if (!fState->inLineArray)
    return;
  fState->lines.push_back(BViewState::Line{start, end, color});
}

void BView::EndLineArray()
{
  if (!fState->inLineArray)
    return;
  fState->inLineArray = false;
  std::vector<BViewState::Line> lines;
  lines.swap(fState->lines);
  // StrokeLine paints in the view's high colour, so each line's colour is put there for its turn
  // and the caller's colour restored at the end. The pen stays at the end of the last line.
  rgb_color high = fState->draw.high;
  for (const BViewState::Line& line : lines) {
    fState->draw.high = line.color;
    StrokeLine(line.start, line.end);
  }
  fState->draw.high = high;
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool /*checkMessageQueue*/)
{
  BPoint where(0, 0);
  uint32 held = 0;
  BWindow* window = fState->window;
  if (window != nullptr) {
    BWindowState* ws = BWindowState::Of(window);
    be_testing::MouseStep step;
    // A scripted step takes the place of the real pointer. Either way the result is kept in the
    // window's state, where SetMouseEventMask later looks for held buttons.
    if (TakeScriptedStep(window, &step)) {
      ws->pointer = step.where;
      ws->buttons = step.buttons;
    } else {
      be_private::x11::ReadPointer(window, &ws->pointer, &ws->buttons);
    }
    where = ws->pointer;
    held = ws->buttons;
  }
  where -= fState->Offset();
  if (location != nullptr)
    *location = where;
  if (buttons != nullptr)
    *buttons = held;
}

void BView::SetViewCursor(const BCursor* cursor, bool /*sync*/)
{
  // The pointer is kept, not a copy, so the cursor must live as long as the view refers to it. The
  // counter goes up even when the same cursor is set again.
  fState->cursor = cursor;
  fState->cursorSets++;
}

void BView::SetEventMask(uint32 mask, uint32 /*options*/)
{
  fState->eventMask = mask;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 /*options*/)
{
  BWindow* window = fState->window;
  if (window == nullptr)
    return B_ERROR;
  BWindowState* ws = BWindowState::Of(window);
  // The mouse is captured only while a button is held, going by the last stored button state.
  // Otherwise the call still returns B_OK but captures nothing.
  if ((mask & B_POINTER_EVENTS) && ws->buttons != 0)
    ws->mouseCapture = this;
  return B_OK;
}
