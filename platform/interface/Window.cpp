/*
 * Keeps a window's view tree and its pixels together: views hang below an invisible top view and
 * draw into one bitmap, either the window's own or one passed in. Invalidated areas gather in a
 * dirty list, which Update hands to DrawTree to erase and draw the affected views, parents first.
 * Pointer and key input arrives through the Deliver functions, which pick a target view and build
 * a message; DispatchMessage unpacks it again and calls the view's hook. A Quit made inside a hook
 * is only noted, and Settle carries it out when no dispatch is running. The active window and the
 * set of existing windows are shared by all windows under one lock.
 */
#include <Window.h>

#include <AppDefs.h>
#include <Bitmap.h>
#include <Menu.h>
#include <TextControl.h>
#include <TextView.h>
#include <Message.h>
#include <ViewPrivate.h>
#include <X11Display.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string.h>

using namespace be_private;

namespace {

// Not recursive, so it must not be held while hooks run: a WindowActivated that asks IsActive
// takes it again through ActiveWindow.
std::mutex sActiveLock;
// Null while no window is active. SetActive is the place that changes it.
BWindow* sActive = nullptr;
// Every window that exists, guarded by sActiveLock.
std::set<const BWindow*>* sWindows = new std::set<const BWindow*>;

// The invisible view at the top of every window.
class BTopView : public BView {
public:
  BTopView(BRect frame) : BView(frame, "top view", B_FOLLOW_ALL, B_WILL_DRAW) {}
};

// Tells the view before its children. The child count is read again on each pass, so the index
// stays in range when a hook removes a child.
void TellActivated(BView* view, bool active)
{
  view->WindowActivated(active);
  for (int32 i = 0; i < view->CountChildren(); i++)
    TellActivated(view->ChildAt(i), active);
}

}  // namespace

namespace be_private {

BWindow* ActiveWindow()
{
  std::lock_guard<std::mutex> guard(sActiveLock);
  return sActive;
}

// Looks the pointer up without following it, so it may be asked about a window that has already
// been deleted.
bool WindowAlive(const BWindow* window)
{
  std::lock_guard<std::mutex> guard(sActiveLock);
  return sWindows->count(window) != 0;
}

}  // namespace be_private

// BWindowState

Surface BWindowState::GetSurface() const
{
  Surface surface;
  if (bitmap != nullptr && bitmap->Bits() != nullptr) {
    surface.bits = static_cast<uint8*>(bitmap->Bits());
    // The bounds include both edges, hence the added one: a bitmap with bounds from 0 to 99 is 100
    // pixels wide.
    surface.width = bitmap->Bounds().IntegerWidth() + 1;
    surface.height = bitmap->Bounds().IntegerHeight() + 1;
    surface.bytesPerRow = bitmap->BytesPerRow();
  }
  return surface;
}

PixelRect BWindowState::BoundsPixels() const
{
  Surface surface = GetSurface();
  // Edges are inclusive here too: a surface of 100 by 50 pixels gives {0, 0, 99, 49}.
  return PixelRect{0, 0, surface.width - 1, surface.height - 1};
}

void BWindowState::AddDirty(PixelRect rect)
{
  rect = rect.Intersect(BoundsPixels());
  if (rect.IsEmpty())
    return;
  for (PixelRect& r : dirty) {
    // The intersection equals the new rectangle exactly when the old one contains it, as {0, 0,
    // 49, 49} contains {10, 10, 19, 19}. The reverse is not looked for: a new rectangle that
    // covers older ones is added beside them.
    PixelRect both = r.Intersect(rect);
    if (both.left == rect.left && both.top == rect.top && both.right == rect.right
        && both.bottom == rect.bottom)
      return;  // already covered
  }
  // Keep the list short: many small rectangles become their union.
  if (dirty.size() >= 64) {
    PixelRect all = rect;
    for (const PixelRect& r : dirty)
      all = all.Union(r);
    dirty.clear();
    dirty.push_back(all);
    return;
  }
  dirty.push_back(rect);
}

namespace {

// Draws one view and then its subtree, at most once per call for each view. A view that is hidden,
// or has no visible pixel in the marked rectangles, ends the descent, so its children are skipped
// with it.
void DrawTree(BWindowState* ws, BView* view, const std::vector<PixelRect>& rects)
{
  BViewState* s = BViewState::Of(view);
  if (s->hideCount > 0)
    return;
  PixelRect visible = s->VisiblePixels();
  if (visible.IsEmpty())
    return;
  // Starts empty and grows to the box around all marked parts: {0, 0, 9, 9} and {90, 90, 99, 99}
  // give {0, 0, 99, 99}, so the view gets one Draw call instead of two.
  PixelRect area{0, 0, -1, -1};
  for (const PixelRect& r : rects) {
    PixelRect part = visible.Intersect(r);
    if (!part.IsEmpty())
      area = area.Union(part);
  }
  if (area.IsEmpty())
    return;
  // The area is in window pixels, while Draw expects view coordinates. For a view at offset (20,
  // 30), an area starting at (25, 30) becomes a rectangle starting at (5, 0).
  BPoint offset = s->Offset();
  BRect local = RectOf(area);
  local.OffsetBy(-offset);

  ws->updateClip = area;
  // Erasing does not depend on B_WILL_DRAW: a view without that flag still gets its background and
  // has its children drawn, but no Draw call.
  if (s->viewColor != B_TRANSPARENT_COLOR) {
    Painter painter(ws->GetSurface(), area, 0, 0);
    painter.SetColors(s->viewColor, s->viewColor);
    painter.FillPixels(area);
  }
  if (s->flags & B_WILL_DRAW) {
    s->drawCount++;
    view->Draw(local);
  }
  // The children draw again all that this view erased: the box around its
  // parts of the marked rectangles, which may reach past each of them.
  const std::vector<PixelRect> erased{area};
  // The loop walks a copy because a hook that adds or removes children changes the view's own list
  // while the loop runs.
  std::vector<BView*> children = s->children;
  for (BView* child : children) {
    // A Draw may remove views; draw only those still here.
    if (BViewState::Of(child)->parent == view)
      DrawTree(ws, child, erased);
  }
  if ((s->flags & B_DRAW_ON_CHILDREN) && (s->flags & B_WILL_DRAW)) {
    // Each child drawn in between has set the clip to its own area, so this view's area must be
    // put back before it draws again.
    ws->updateClip = area;
    view->DrawAfterChildren(local);
  }
}

}  // namespace

// Returns whether anything was drawn. The inUpdate flag turns away a call made from inside a Draw
// hook, which would otherwise start a second walk over the tree in the middle of the first.
bool BWindowState::Update()
{
  if (updatesDisabled > 0 || inUpdate)
    return false;
  bool drew = false;
  // Draw calls may invalidate again; a few rounds settle ordinary views,
  // and a view that invalidates itself on every draw cannot hold the
  // update forever.
  for (int round = 0; round < 4 && !dirty.empty(); round++) {
    std::vector<PixelRect> rects;
    // Emptying the list before drawing sends rectangles invalidated by Draw to the next round, not
    // into the list being walked. What is left after the fourth round stays in dirty, and
    // NeedsUpdate goes on reporting it.
    rects.swap(dirty);
    inUpdate = true;
    DrawTree(this, top, rects);
    inUpdate = false;
    drew = true;
  }
  return drew;
}

// Clears the pointers through which input would still reach the view. It compares with this one
// view, so descendants need calls of their own.
void BWindowState::Forget(BView* view)
{
  if (focus == view)
    focus = nullptr;
  if (underPointer == view)
    underPointer = nullptr;
  if (mouseCapture == view)
    mouseCapture = nullptr;
}

namespace {

// Takes the point in window pixels and stores it both that way and converted for the view.
// DispatchMessage reads the converted copy under "be:view_where".
BMessage MouseMessage(uint32 what, BView* view, BPoint where, uint32 buttons)
{
  BMessage message(what);
  message.AddInt64("when", system_time());
  message.AddPoint("screen_where", where);
  message.AddPoint("where", view->ConvertFromScreen(where));
  message.AddPoint("be:view_where", view->ConvertFromScreen(where));
  message.AddInt32("buttons", static_cast<int32>(buttons));
  message.AddInt32("modifiers", 0);
  return message;
}

}  // namespace

void BWindowState::SendMouseMoved(BView* view, BPoint where, uint32 transit)
{
  // The point comes in view coordinates and goes back to window pixels, because MouseMessage does
  // the conversion to the view itself.
  BPoint screen = view->ConvertToScreen(where);
  BMessage message = MouseMessage(B_MOUSE_MOVED, view, screen, buttons);
  message.AddInt32("be:transit", static_cast<int32>(transit));
  window->DispatchNow(&message, view);
}

void BWindowState::DeliverMouseMoved(BPoint where)
{
  pointer = where;
  BView* target = window->FindView(where);
  // The top view counts as no view, so moving over bare window area makes the last view exit and
  // none enter.
  if (target == top)
    target = nullptr;
  // A capturing view receives the moves even when the pointer is outside it, and other views
  // receive none. Comparing with underPointer gives the transit: the first move out of the view
  // reports B_EXITED_VIEW, the following ones B_OUTSIDE_VIEW, and the return B_ENTERED_VIEW.
  if (mouseCapture != nullptr) {
    BView* captured = mouseCapture;
    bool inside = captured->Bounds().Contains(captured->ConvertFromScreen(where));
    uint32 transit;
    if (inside)
      transit = underPointer == captured ? B_INSIDE_VIEW : B_ENTERED_VIEW;
    else
      transit = underPointer == captured ? B_EXITED_VIEW : B_OUTSIDE_VIEW;
    underPointer = inside ? captured : nullptr;
    SendMouseMoved(captured, captured->ConvertFromScreen(where), transit);
    return;
  }
  if (target != underPointer) {
    BView* old = underPointer;
    // Set before the exit hook runs, so that a Forget during the hook can clear it and the check
    // below notices.
    underPointer = target;
    if (old != nullptr)
      SendMouseMoved(old, old->ConvertFromScreen(where), B_EXITED_VIEW);
    // The old view's hook may have removed the new one.
    if (target != nullptr && underPointer == target)
      SendMouseMoved(target, target->ConvertFromScreen(where), B_ENTERED_VIEW);
  } else if (target != nullptr) {
    SendMouseMoved(target, target->ConvertFromScreen(where), B_INSIDE_VIEW);
  }
}

void BWindowState::DeliverMouseDown(BPoint where, uint32 pressed, int32 clicks)
{
  // The move goes first, so a view is entered before it is pressed. It still carries the old
  // button state, since buttons changes only afterwards.
  if (where != pointer)
    DeliverMouseMoved(where);
  buttons = pressed;
  BView* target = window->FindView(where);
  if (target == nullptr || target == top)
    return;
  BMessage message = MouseMessage(B_MOUSE_DOWN, target, where, pressed);
  message.AddInt32("clicks", clicks);
  window->DispatchNow(&message, target);
}

void BWindowState::DeliverMouseUp(BPoint where)
{
  if (where != pointer)
    DeliverMouseMoved(where);
  buttons = 0;
  // The capturing view gets the release wherever the pointer is. The capture ends before the
  // dispatch, so one that the MouseUp hook sets up is kept.
  BView* target = mouseCapture != nullptr ? mouseCapture : window->FindView(where);
  mouseCapture = nullptr;
  if (target == nullptr || target == top)
    return;
  BMessage message = MouseMessage(B_MOUSE_UP, target, where, 0);
  window->DispatchNow(&message, target);
}

namespace {

// Lists the views in tab order: a view before its children, and children in their order in the
// tree. A hidden view takes its whole subtree out of the order.
void CollectNavigable(BView* view, std::vector<BView*>* out)
{
  BViewState* s = BViewState::Of(view);
  if (s->hideCount > 0)
    return;
  if ((s->flags & B_NAVIGABLE) && !s->isTop)
    out->push_back(view);
  for (BView* child : s->children)
    CollectNavigable(child, out);
}

// A text view inserts tabs itself unless it is the entry of a text control.
bool TakesTabs(BView* view)
{
  BTextView* text = dynamic_cast<BTextView*>(view);
  return text != nullptr && text->IsEditable()
         && dynamic_cast<BTextControl*>(BViewState::Of(view)->parent) == nullptr;
}

}  // namespace

void BWindowState::Navigate(bool backwards)
{
  std::vector<BView*> order;
  CollectNavigable(top, &order);
  if (order.empty())
    return;
  // The focus counts at the place of its nearest navigable view (the
  // entry of a text control at the control's).
  BView* current = focus;
  while (current != nullptr && std::find(order.begin(), order.end(), current) == order.end())
    current = BViewState::Of(current)->parent;
  size_t count = order.size();
  size_t next;
  if (current == nullptr) {
    next = backwards ? count - 1 : 0;
  } else {
    size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), current) - order.begin());
    // Wraps around at both ends. Adding count before subtracting keeps the unsigned value from
    // going below zero: with three views, going back from index 0 gives (0 + 3 - 1) % 3 = 2.
    next = backwards ? (at + count - 1) % count : (at + 1) % count;
  }
  order[next]->MakeFocus(true);
}

void BWindowState::DeliverKey(const char* bytes, int32 length, uint32 modifiers)
{
  if (bytes == nullptr || length <= 0)
    return;
  // Tested before the check for a missing focus, so Tab can give a window without focus its first
  // one. Shift reverses the direction, while Tab with the command or control key passes on as an
  // ordinary key.
  if (length == 1 && bytes[0] == B_TAB && !(modifiers & (B_COMMAND_KEY | B_CONTROL_KEY))
      && (focus == nullptr || !TakesTabs(focus))) {
    Navigate((modifiers & B_SHIFT_KEY) != 0);
    return;
  }
  if (focus == nullptr)
    return;
  BView* target = focus;
  BString text(bytes, length);
  BMessage down(B_KEY_DOWN);
  down.AddInt64("when", system_time());
  down.AddInt32("modifiers", static_cast<int32>(modifiers));
  down.AddString("bytes", text);
  // Adds one entry per byte, so a character of three UTF-8 bytes gives three. The cast to uint8
  // below keeps raw_char positive: a first byte of 0xE2 is stored as 226, not -30.
  for (int32 i = 0; i < text.Length(); i++)
    down.AddInt8("byte", static_cast<int8>(text.ByteAt(i)));
  down.AddInt32("raw_char", static_cast<uint8>(text.ByteAt(0)));
  window->DispatchNow(&down, target);
  // Read again because the key-down hook may have moved or cleared the focus; the key-up goes to
  // the view that has it now.
  if (focus != nullptr) {
    BMessage up(down);
    up.what = B_KEY_UP;
    window->DispatchNow(&up, focus);
  }
}

// Returns early when nothing changes, so hooks run only on a real change, and deactivating a
// window that is not active does nothing.
void BWindowState::SetActive(bool active)
{
  BWindow* old = nullptr;
  {
    std::lock_guard<std::mutex> guard(sActiveLock);
    if (active) {
      if (sActive == window)
        return;
      old = sActive;
      sActive = window;
    } else {
      if (sActive != window)
        return;
      sActive = nullptr;
    }
  }
  // Runs after the lock is released. The previous window and its views hear of the loss before
  // this window and its views hear of the gain.
  if (old != nullptr) {
    old->WindowActivated(false);
    TellActivated(BWindowState::Of(old)->top, false);
  }
  window->WindowActivated(active);
  TellActivated(top, active);
}

// To be called between events. False means that the window has quit, which deletes a looper, so
// the caller must not touch the window or this state afterwards.
bool BWindowState::Settle()
{
  if (quitPending && dispatchDepth == 0) {
    // Cleared before Quit, because this object may no longer exist after it.
    quitPending = false;
    window->Quit();
    return false;
  }
  if (dispatchDepth == 0)
    window->DispatchPendingMessages();
  return true;
}

// BWindow

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 /*workspace*/)
  : BLooper(title), fState(new BWindowState)
{
  Init(frame, title, look, feel, flags);
}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 /*workspace*/)
  : BLooper(title), fState(new BWindowState)
{
  window_look look = B_TITLED_WINDOW_LOOK;
  window_feel feel = B_NORMAL_WINDOW_FEEL;
  // Types without a case here, such as B_UNTYPED_WINDOW, keep the titled look and the normal feel.
  switch (type) {
    case B_MODAL_WINDOW:
      look = B_MODAL_WINDOW_LOOK;
      feel = B_MODAL_APP_WINDOW_FEEL;
      break;
    case B_DOCUMENT_WINDOW:
      look = B_DOCUMENT_WINDOW_LOOK;
      break;
    case B_BORDERED_WINDOW:
      look = B_BORDERED_WINDOW_LOOK;
      break;
    case B_FLOATING_WINDOW:
      look = B_FLOATING_WINDOW_LOOK;
      feel = B_FLOATING_APP_WINDOW_FEEL;
      break;
    default:
      break;
  }
  Init(frame, title, look, feel, flags);
}

BWindow::BWindow(BBitmap* bitmap) : BLooper("offscreen"), fState(new BWindowState)
{
  {
    std::lock_guard<std::mutex> guard(sActiveLock);
    sWindows->insert(this);
  }
  fState->window = this;
  fState->bitmap = bitmap;
  // The bitmap stays with its creator: the destructor does not delete it and ResizeTo does not
  // reallocate it.
  fState->ownsBitmap = false;
  fState->frame = bitmap->Bounds();
  fState->look = B_NO_BORDER_WINDOW_LOOK;
  fState->top = new BTopView(bitmap->Bounds().OffsetToCopy(0, 0));
  BViewState::Of(fState->top)->isTop = true;
  // With a transparent top view, an update leaves the pixels already in the bitmap alone instead
  // of erasing them.
  fState->top->SetViewColor(B_TRANSPARENT_COLOR);
  BViewState::Of(fState->top)->Attach(this);
}

void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags)
{
  {
    std::lock_guard<std::mutex> guard(sActiveLock);
    sWindows->insert(this);
  }
  fState->window = this;
  fState->title = title != nullptr ? title : "";
  fState->look = look;
  fState->feel = feel;
  fState->flags = flags;
  // Written as a negation so that a width that is not a number is caught as well as a negative
  // one. Such a frame becomes zero wide, which is still one pixel column.
  if (!(frame.Width() >= 0))
    frame.right = frame.left;
  if (!(frame.Height() >= 0))
    frame.bottom = frame.top;
  fState->frame = frame;
  BRect bounds(0, 0, frame.Width(), frame.Height());
  fState->bitmap = new BBitmap(bounds, B_RGB32);
  fState->ownsBitmap = true;
  // The contents start in the panel colour.
  if (fState->bitmap->Bits() != nullptr) {
    Painter painter(fState->GetSurface(), fState->BoundsPixels(), 0, 0);
    rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    painter.SetColors(panel, panel);
    painter.FillPixels(fState->BoundsPixels());
  }
  fState->top = new BTopView(bounds);
  BViewState::Of(fState->top)->isTop = true;
  fState->top->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  BViewState::Of(fState->top)->Attach(this);
}

BWindow::~BWindow()
{
  be_private::x11::WindowGone(this);
  // Done while the views are still attached, so they hear that the window is no longer active. For
  // the window itself BWindow's own empty hook runs, since the derived part is already destroyed.
  fState->SetActive(false);
  {
    std::lock_guard<std::mutex> guard(sActiveLock);
    sWindows->erase(this);
  }
  BView* top = fState->top;
  fState->top = nullptr;
  // The views leave the window one by one (their hooks run), then go.
  while (top->CountChildren() > 0) {
    BView* child = top->ChildAt(top->CountChildren() - 1);
    top->RemoveChild(child);
    // An open menu belongs to its field, not to the menu window.
    BMenu* menu = dynamic_cast<BMenu*>(child);
    if (menu != nullptr && menu->fOpen) {
      menu->fOpen = false;
      continue;
    }
    delete child;
  }
  // The top view has no parent to remove it, so it is detached by hand; a view must be out of its
  // window before it is deleted.
  BViewState::Of(top)->Detach();
  delete top;
  if (fState->ownsBitmap)
    delete fState->bitmap;
  delete fState;
}

void BWindow::WindowActivated(bool) {}
void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}

void BWindow::Show()
{
  // Calls nest, and the window appears only when the level reaches exactly 0. From a visible
  // window, Hide, Hide, Show, Show takes the level through 1, 2, 1, 0, and only the last call
  // shows it.
  fState->showLevel--;
  if (fState->showLevel == 0) {
    BViewState::Of(fState->top)->view->Invalidate();
    if (!(fState->flags & B_AVOID_FOCUS))
      Activate(true);
    be_private::x11::WindowShown(this);
  }
}

void BWindow::Hide()
{
  // Only the step from visible to hidden gives up activation and tells the display; further calls
  // just raise the level.
  if (fState->showLevel == 0) {
    Activate(false);
    be_private::x11::WindowHidden(this);
  }
  fState->showLevel++;
}

bool BWindow::IsHidden() const
{
  return fState->showLevel > 0;
}

void BWindow::Quit()
{
  if (fState->dispatchDepth > 0) {
    // Inside one of the window's own hooks: the window goes once the event
    // has been handled.
    fState->quitPending = true;
    // The window disappears at once although its deletion waits. One that is already hidden is
    // left as it is.
    if (fState->showLevel <= 0)
      Hide();
    return;
  }
  BLooper::Quit();
}

bool BWindow::QuitRequested()
{
  return true;
}

void BWindow::MessageReceived(BMessage* message)
{
  BLooper::MessageReceived(message);
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
  if (message == nullptr)
    return;
  BView* view = dynamic_cast<BView*>(handler);
  BPoint where;
  // A counter rather than a flag, because a hook may dispatch another message. While it is above
  // zero Quit only marks the window, so each case must leave by break to reach the decrement at
  // the end.
  fState->dispatchDepth++;
  switch (message->what) {
    case B_MOUSE_DOWN:
      if (view != nullptr && message->FindPoint("be:view_where", &where) == B_OK)
        view->MouseDown(where);
      break;
    case B_MOUSE_UP:
      if (view != nullptr && message->FindPoint("be:view_where", &where) == B_OK)
        view->MouseUp(where);
      break;
    case B_MOUSE_MOVED:
      if (view != nullptr && message->FindPoint("be:view_where", &where) == B_OK) {
        int32 transit = B_INSIDE_VIEW;
        message->FindInt32("be:transit", &transit);
        view->MouseMoved(where, static_cast<uint32>(transit), nullptr);
      }
      break;
    case B_KEY_DOWN:
    case B_KEY_UP: {
      const char* bytes = nullptr;
      if (view != nullptr && message->FindString("bytes", &bytes) == B_OK) {
        int32 length = static_cast<int32>(strlen(bytes));
        if (message->what == B_KEY_DOWN)
          view->KeyDown(bytes, length);
        else
          view->KeyUp(bytes, length);
      }
      break;
    }
    case B_QUIT_REQUESTED:
      // The depth is above zero here, so this Quit hides the window and leaves the rest to Settle.
      if (QuitRequested())
        Quit();
      break;
    default:
      BLooper::DispatchMessage(message, handler);
      break;
  }
  fState->dispatchDepth--;
}

void BWindow::AddChild(BView* child, BView* before)
{
  fState->top->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
  return fState->top->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
  return fState->top->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
  return fState->top->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
  return fState->top->FindView(name);
}

namespace {

BView* DeepestAt(BView* view, BPoint where)
{
  BViewState* s = BViewState::Of(view);
  if (s->hideCount > 0)
    return nullptr;
  BPoint local = view->ConvertFromScreen(where);
  if (!view->Bounds().Contains(local))
    return nullptr;
  // Goes from last to first because DrawTree paints later children over earlier ones: where
  // siblings overlap, the one seen on top is found. Children are not searched when the point lies
  // outside their parent.
  for (size_t i = s->children.size(); i-- > 0;) {
    if (BView* found = DeepestAt(s->children[i], where))
      return found;
  }
  return view;
}

}  // namespace

// Rounds to the nearest pixel, halves upwards: 10.4 becomes 10 and 10.5 becomes 11. Where no child
// is hit the result is the top view, not null, and the Deliver functions check for that.
BView* BWindow::FindView(BPoint point) const
{
  // Points are tested against whole pixels.
  BPoint pixel(floorf(point.x + 0.5f), floorf(point.y + 0.5f));
  if (!fState->BoundsPixels().Contains(static_cast<int32>(pixel.x), static_cast<int32>(pixel.y)))
    return nullptr;
  return DeepestAt(fState->top, pixel);
}

BView* BWindow::CurrentFocus() const
{
  return fState->focus;
}

BRect BWindow::Bounds() const
{
  return BRect(0, 0, fState->frame.Width(), fState->frame.Height());
}

BRect BWindow::Frame() const
{
  return fState->frame;
}

void BWindow::MoveBy(float dx, float dy)
{
  MoveTo(BPoint(fState->frame.left + dx, fState->frame.top + dy));
}

void BWindow::MoveTo(BPoint where)
{
  if (where == fState->frame.LeftTop())
    return;
  fState->frame.OffsetTo(where);
  FrameMoved(where);
}

void BWindow::ResizeBy(float dw, float dh)
{
  ResizeTo(fState->frame.Width() + dw, fState->frame.Height() + dh);
}

void BWindow::ResizeTo(float width, float height)
{
  // The negated tests also refuse values that are not numbers, and a refused size leaves the
  // window unchanged.
  if (!(width >= 0) || !(height >= 0) || width > 100000 || height > 100000)
    return;
  if (width == fState->frame.Width() && height == fState->frame.Height())
    return;
  fState->frame.right = fState->frame.left + width;
  fState->frame.bottom = fState->frame.top + height;
  if (fState->ownsBitmap) {
    rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    // Must be taken before Reallocate, since BoundsPixels measures the current bitmap.
    PixelRect old = fState->BoundsPixels();
    fState->bitmap->Reallocate(BRect(0, 0, width, height));
    // New pixels take the panel colour until the views draw them.
    Painter painter(fState->GetSurface(), fState->BoundsPixels(), 0, 0);
    painter.SetColors(panel, panel);
    PixelRect all = fState->BoundsPixels();
    // Paints the strip to the right, then the one below. Growing from 100 by 50 to 120 by 60
    // pixels fills {100, 0, 119, 59} and {0, 50, 119, 59}. In a direction that shrinks, the strip
    // is empty.
    painter.FillPixels(PixelRect{old.right + 1, 0, all.right, all.bottom});
    painter.FillPixels(PixelRect{0, old.bottom + 1, all.right, all.bottom});
  }
  // The old rectangles were clipped to the old size. Invalidating the whole top view after its
  // resize replaces them.
  fState->dirty.clear();
  fState->top->ResizeTo(width, height);
  fState->top->Invalidate();
  be_private::x11::WindowChanged(this);
  FrameResized(width, height);
}

const char* BWindow::Title() const
{
  return fState->title.String();
}

void BWindow::SetTitle(const char* title)
{
  fState->title = title != nullptr ? title : "";
  SetName(fState->title.String());
  be_private::x11::WindowChanged(this);
}

window_look BWindow::Look() const
{
  return fState->look;
}

window_feel BWindow::Feel() const
{
  return fState->feel;
}

status_t BWindow::SetLook(window_look look)
{
  fState->look = look;
  return B_OK;
}

status_t BWindow::SetFeel(window_feel feel)
{
  // Relies on the feel constants running from 0 to 6 without gaps.
  if (feel < B_NORMAL_WINDOW_FEEL || feel > B_FLOATING_ALL_WINDOW_FEEL)
    return B_BAD_VALUE;
  fState->feel = feel;
  return B_OK;
}

uint32 BWindow::Flags() const
{
  return fState->flags;
}

status_t BWindow::SetFlags(uint32 flags)
{
  fState->flags = flags;
  return B_OK;
}

void BWindow::Activate(bool active)
{
  fState->SetActive(active);
}

bool BWindow::IsActive() const
{
  return ActiveWindow() == this;
}

void BWindow::UpdateIfNeeded()
{
  fState->Update();
}

bool BWindow::NeedsUpdate() const
{
  return !fState->dirty.empty();
}

void BWindow::DisableUpdates()
{
  // Calls nest. Invalidated areas go on gathering meanwhile, and EnableUpdates does not draw them
  // itself; the next update does once the count is back at zero.
  fState->updatesDisabled++;
}

void BWindow::EnableUpdates()
{
  if (fState->updatesDisabled > 0)
    fState->updatesDisabled--;
}

BBitmap* BWindow::Contents() const
{
  return fState->bitmap;
}
