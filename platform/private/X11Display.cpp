#include <X11Display.h>

#include <EventLoop.h>

#if defined(ZU_HAVE_X11)

#include <AppDefs.h>
#include <Cursor.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <Message.h>
#include <ViewPrivate.h>
#include <Window.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <poll.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace be_private {
namespace x11 {

namespace {

// What the display shows of one window.
struct XWindowState {
  BWindow* window = nullptr;
  ::Window id = 0;
  bool mapped = false;
  int32 width = 0;  // the X window's size as last configured
  int32 height = 0;
  // The pixels last put on the display (empty: put everything next time).
  std::vector<uint8> shown;
  int32 shownWidth = 0;
  int32 shownHeight = 0;
  ::Cursor cursor = None;
  // Clicks: the button and time of the last press, to count double clicks.
  unsigned int lastButton = 0;
  ::Time lastPress = 0;
  int lastX = 0;
  int lastY = 0;
  int32 clicks = 0;
  // A press that closed an open menu: its release is not passed on either.
  bool swallowRelease = false;
};

struct Connection {
  Display* display = nullptr;
  int screen = 0;
  Visual* visual = nullptr;
  int depth = 0;
  bool directPixels = false;  // the visual takes the bitmap's bytes as they are
  GC gc = nullptr;
  Atom wmProtocols = None;
  Atom wmDeleteWindow = None;
  Atom netWmName = None;
  Atom utf8String = None;
  std::vector<XWindowState*> windows;
  std::map<int, ::Cursor> fontCursors;
  std::map<std::array<uint8, 68>, ::Cursor> imageCursors;
};

Connection* sConnection = nullptr;
bool sBroken = false;

int QuietErrorHandler(Display*, XErrorEvent*)
{
  // A request on a window that is already gone, and the like: the next
  // event sorts it out.
  return 0;
}

int QuietIOErrorHandler(Display*)
{
  sBroken = true;
  return 0;
}

void StayAfterIOError(Display*, void*)
{
  // The connection is lost: the windows go back to being off-screen.
  sBroken = true;
}

void Drop(Connection* c, bool closeDisplay);

Connection* TheConnection(bool open)
{
  if (sConnection != nullptr && sBroken) {
    // Lost: forget it without asking the server for anything.
    Drop(sConnection, false);
    sConnection = nullptr;
  }
  if (sConnection != nullptr || !open)
    return sConnection;
  const char* name = getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0')
    return nullptr;
  XSetErrorHandler(QuietErrorHandler);
  XSetIOErrorHandler(QuietIOErrorHandler);
  Display* display = XOpenDisplay(name);
  if (display == nullptr)
    return nullptr;
  sBroken = false;
  XSetIOErrorExitHandler(display, StayAfterIOError, nullptr);
  Connection* c = new Connection;
  c->display = display;
  c->screen = DefaultScreen(display);
  c->visual = DefaultVisual(display, c->screen);
  c->depth = DefaultDepth(display, c->screen);
  // A true-colour visual with red, green and blue in the low three bytes
  // of a 32-bit pixel takes the bitmap's blue, green, red, alpha bytes
  // directly (Xlib swaps them for a server of the other byte order).
  c->directPixels = c->visual->c_class == TrueColor && (c->depth == 24 || c->depth == 32)
                    && c->visual->red_mask == 0xff0000 && c->visual->green_mask == 0xff00
                    && c->visual->blue_mask == 0xff;
  c->gc = DefaultGC(display, c->screen);
  c->wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
  c->wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  c->netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  c->utf8String = XInternAtom(display, "UTF8_STRING", False);
  sConnection = c;
  return c;
}

// Forgets the connection. On a live one the windows and cursors are given
// back first; a lost one is only closed, which Xlib allows once its I/O
// error has been handled.
void Drop(Connection* c, bool live)
{
  for (XWindowState* w : c->windows) {
    if (live)
      XDestroyWindow(c->display, w->id);
    delete w;
  }
  c->windows.clear();
  if (live) {
    for (auto& entry : c->fontCursors)
      XFreeCursor(c->display, entry.second);
    for (auto& entry : c->imageCursors)
      XFreeCursor(c->display, entry.second);
  }
  XCloseDisplay(c->display);
  delete c;
}

XWindowState* Find(Connection* c, const BWindow* window)
{
  if (c == nullptr)
    return nullptr;
  for (XWindowState* w : c->windows) {
    if (w->window == window)
      return w;
  }
  return nullptr;
}

XWindowState* FindId(Connection* c, ::Window id)
{
  for (XWindowState* w : c->windows) {
    if (w->id == id)
      return w;
  }
  return nullptr;
}

// Runs an event under the window's lock. The event may delete the window
// (a Quit from one of its hooks); the window is not touched after that.
template <typename F>
void WithWindow(BWindow* window, F event)
{
  if (!window->Lock())
    return;
  BWindowState* state = BWindowState::Of(window);
  event(state);
  bool alive = state->Settle();
  // A Quit asked for inside a hook takes effect at the next settling.
  if (alive && state->quitPending)
    alive = state->Settle();
  if (alive)
    window->Unlock();
}

// Puts the rows of the window's contents that changed since they were last
// put (all of them after an exposure or a resize).
void Present(Connection* c, XWindowState* w)
{
  if (!w->mapped)
    return;
  Surface surface = BWindowState::Of(w->window)->GetSurface();
  if (surface.bits == nullptr || surface.width <= 0 || surface.height <= 0)
    return;
  const size_t rowBytes = static_cast<size_t>(surface.width) * 4;
  const bool whole = w->shownWidth != surface.width || w->shownHeight != surface.height
                     || w->shown.size() != rowBytes * surface.height;
  int32 top = 0;
  int32 bottom = surface.height - 1;
  if (!whole) {
    auto same = [&](int32 y) {
      return memcmp(surface.bits + static_cast<size_t>(y) * surface.bytesPerRow,
                    w->shown.data() + static_cast<size_t>(y) * rowBytes, rowBytes) == 0;
    };
    while (top <= bottom && same(top))
      top++;
    while (bottom >= top && same(bottom))
      bottom--;
    if (top > bottom)
      return;
  } else {
    w->shown.assign(rowBytes * surface.height, 0);
    w->shownWidth = surface.width;
    w->shownHeight = surface.height;
  }
  const int32 rows = bottom - top + 1;
  uint8* first = surface.bits + static_cast<size_t>(top) * surface.bytesPerRow;
  XImage* image = nullptr;
  std::vector<uint8> converted;
  if (c->directPixels) {
    image = XCreateImage(c->display, c->visual, c->depth, ZPixmap, 0, reinterpret_cast<char*>(first),
                         surface.width, rows, 32, surface.bytesPerRow);
    if (image != nullptr) {
      image->byte_order = LSBFirst;
      image->bitmap_bit_order = LSBFirst;
    }
  } else {
    // Any other visual: let Xlib place each pixel.
    image = XCreateImage(c->display, c->visual, c->depth, ZPixmap, 0, nullptr, surface.width, rows,
                         32, 0);
    if (image != nullptr) {
      converted.assign(static_cast<size_t>(image->bytes_per_line) * rows, 0);
      image->data = reinterpret_cast<char*>(converted.data());
      auto place = [](unsigned long mask, uint8 value) -> unsigned long {
        if (mask == 0)
          return 0;
        int shift = 0;
        while (!(mask & 1)) {
          mask >>= 1;
          shift++;
        }
        return ((static_cast<unsigned long>(value) * mask + 127) / 255) << shift;
      };
      for (int32 y = 0; y < rows; y++) {
        const uint8* p = first + static_cast<size_t>(y) * surface.bytesPerRow;
        for (int32 x = 0; x < surface.width; x++, p += 4) {
          unsigned long pixel = place(c->visual->red_mask, p[2])
                                | place(c->visual->green_mask, p[1])
                                | place(c->visual->blue_mask, p[0]);
          XPutPixel(image, x, y, pixel);
        }
      }
    }
  }
  if (image == nullptr)
    return;
  XPutImage(c->display, w->id, c->gc, image, 0, 0, 0, top, surface.width, rows);
  image->data = nullptr;  // the pixels are not Xlib's to free
  XDestroyImage(image);
  for (int32 y = top; y <= bottom; y++)
    memcpy(w->shown.data() + static_cast<size_t>(y) * rowBytes,
           surface.bits + static_cast<size_t>(y) * surface.bytesPerRow, rowBytes);
}

int FontCursorShape(BCursorID id)
{
  switch (id) {
    case B_CURSOR_ID_CONTEXT_MENU: return XC_left_ptr;
    case B_CURSOR_ID_COPY: return XC_plus;
    case B_CURSOR_ID_CROSS_HAIR: return XC_crosshair;
    case B_CURSOR_ID_FOLLOW_LINK: return XC_hand2;
    case B_CURSOR_ID_GRAB:
    case B_CURSOR_ID_GRABBING: return XC_hand1;
    case B_CURSOR_ID_HELP: return XC_question_arrow;
    case B_CURSOR_ID_I_BEAM: return XC_xterm;
    case B_CURSOR_ID_I_BEAM_HORIZONTAL: return XC_sb_h_double_arrow;
    case B_CURSOR_ID_MOVE: return XC_fleur;
    case B_CURSOR_ID_NOT_ALLOWED: return XC_X_cursor;
    case B_CURSOR_ID_PROGRESS: return XC_watch;
    case B_CURSOR_ID_RESIZE_EAST: return XC_right_side;
    case B_CURSOR_ID_RESIZE_WEST: return XC_left_side;
    case B_CURSOR_ID_RESIZE_EAST_WEST: return XC_sb_h_double_arrow;
    case B_CURSOR_ID_RESIZE_NORTH: return XC_top_side;
    case B_CURSOR_ID_RESIZE_SOUTH: return XC_bottom_side;
    case B_CURSOR_ID_RESIZE_NORTH_SOUTH: return XC_sb_v_double_arrow;
    default: return -1;
  }
}

// A cursor made from the 68-byte image: size, depth, hot spot (y, x), 32
// bytes of colour bits, 32 bytes of mask bits, rows of 16 pixels with the
// leftmost pixel in the high bit.
::Cursor ImageCursor(Connection* c, const uint8* data)
{
  std::array<uint8, 68> key;
  memcpy(key.data(), data, key.size());
  auto known = c->imageCursors.find(key);
  if (known != c->imageCursors.end())
    return known->second;
  // X bitmaps put the leftmost pixel in the low bit.
  auto flip = [](uint8 b) {
    uint8 r = 0;
    for (int i = 0; i < 8; i++)
      if (b & (1 << i))
        r |= static_cast<uint8>(0x80 >> i);
    return r;
  };
  char source[32];
  char mask[32];
  for (int i = 0; i < 32; i++) {
    source[i] = static_cast<char>(flip(data[4 + i]));
    mask[i] = static_cast<char>(flip(data[36 + i]));
  }
  ::Window root = RootWindow(c->display, c->screen);
  Pixmap sourceMap = XCreateBitmapFromData(c->display, root, source, 16, 16);
  Pixmap maskMap = XCreateBitmapFromData(c->display, root, mask, 16, 16);
  XColor black{};
  XColor white{};
  white.red = white.green = white.blue = 0xffff;
  unsigned int hotY = data[2] < 16 ? data[2] : 0;
  unsigned int hotX = data[3] < 16 ? data[3] : 0;
  ::Cursor cursor = XCreatePixmapCursor(c->display, sourceMap, maskMap, &black, &white, hotX, hotY);
  XFreePixmap(c->display, sourceMap);
  XFreePixmap(c->display, maskMap);
  c->imageCursors[key] = cursor;
  return cursor;
}

// Shows the cursor of the view under the pointer.
void UpdateCursor(Connection* c, XWindowState* w)
{
  const BCursor* wanted = be_testing::WindowCursor(w->window);
  ::Cursor cursor = None;
  if (wanted != nullptr && wanted->ID() == 0) {
    cursor = ImageCursor(c, wanted->Data());
  } else if (wanted != nullptr) {
    int shape = FontCursorShape(wanted->ID());
    if (shape >= 0) {
      auto known = c->fontCursors.find(shape);
      if (known != c->fontCursors.end()) {
        cursor = known->second;
      } else {
        cursor = XCreateFontCursor(c->display, static_cast<unsigned int>(shape));
        c->fontCursors[shape] = cursor;
      }
    }
  }
  if (cursor != w->cursor) {
    if (cursor == None)
      XUndefineCursor(c->display, w->id);
    else
      XDefineCursor(c->display, w->id, cursor);
    w->cursor = cursor;
  }
}

// Updates the window (queued messages, pending invalidations), then shows
// its pixels and cursor.
void Refresh(Connection* c, ::Window id)
{
  XWindowState* w = FindId(c, id);
  if (w == nullptr)
    return;
  WithWindow(w->window, [&](BWindowState* s) {
    s->window->DispatchPendingMessages();
    s->Update();
  });
  // The window may be gone now.
  w = FindId(c, id);
  if (w == nullptr)
    return;
  Present(c, w);
  UpdateCursor(c, w);
}

// A press outside an open menu closes it, as a person expects of a menu
// that pops up; the press does nothing else. True when a menu was closed.
bool CloseMenusOutside(Connection* c, XWindowState* pressed)
{
  std::vector<BMenu*> menus;
  for (XWindowState* w : c->windows) {
    if (w == pressed || w->window->Look() != B_NO_BORDER_WINDOW_LOOK)
      continue;
    if (BMenu* menu = dynamic_cast<BMenu*>(w->window->ChildAt(0)))
      menus.push_back(menu);
  }
  // Closing deletes the menu's window.
  for (BMenu* menu : menus)
    menu->Close();
  return !menus.empty();
}

uint32 ButtonsOf(unsigned int state)
{
  uint32 buttons = 0;
  if (state & Button1Mask)
    buttons |= B_PRIMARY_MOUSE_BUTTON;
  if (state & Button3Mask)
    buttons |= B_SECONDARY_MOUSE_BUTTON;
  if (state & Button2Mask)
    buttons |= B_TERTIARY_MOUSE_BUTTON;
  return buttons;
}

uint32 ButtonOf(unsigned int button)
{
  switch (button) {
    case Button1: return B_PRIMARY_MOUSE_BUTTON;
    case Button3: return B_SECONDARY_MOUSE_BUTTON;
    case Button2: return B_TERTIARY_MOUSE_BUTTON;
    default: return 0;  // wheel steps and extra buttons
  }
}

uint32 ModifiersOf(unsigned int state)
{
  uint32 modifiers = 0;
  if (state & ShiftMask)
    modifiers |= B_SHIFT_KEY;
  if (state & ControlMask)
    modifiers |= B_CONTROL_KEY;
  if (state & Mod1Mask)
    modifiers |= B_COMMAND_KEY;
  return modifiers;
}

// The UTF-8 bytes of a code point; 0 bytes for one that is not a character.
int32 EncodeUtf8(uint32 code, char* out)
{
  if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
    return 0;
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xc0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3f));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xe0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out[2] = static_cast<char>(0x80 | (code & 0x3f));
    return 3;
  }
  out[0] = static_cast<char>(0xf0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
  out[3] = static_cast<char>(0x80 | (code & 0x3f));
  return 4;
}

// The bytes a key gives: the layer's codes for the editing and moving keys,
// the character's UTF-8 bytes for the others.
int32 KeyBytes(XKeyEvent* event, char* out)
{
  char text[16];
  KeySym keysym = NoSymbol;
  int count = XLookupString(event, text, sizeof text, &keysym, nullptr);
  switch (keysym) {
    case XK_BackSpace: out[0] = B_BACKSPACE; return 1;
    case XK_Return:
    case XK_KP_Enter: out[0] = B_ENTER; return 1;
    case XK_Tab:
    case XK_ISO_Left_Tab: out[0] = B_TAB; return 1;
    case XK_Escape: out[0] = B_ESCAPE; return 1;
    case XK_Left:
    case XK_KP_Left: out[0] = B_LEFT_ARROW; return 1;
    case XK_Right:
    case XK_KP_Right: out[0] = B_RIGHT_ARROW; return 1;
    case XK_Up:
    case XK_KP_Up: out[0] = B_UP_ARROW; return 1;
    case XK_Down:
    case XK_KP_Down: out[0] = B_DOWN_ARROW; return 1;
    case XK_Delete:
    case XK_KP_Delete: out[0] = B_DELETE; return 1;
    case XK_Home:
    case XK_KP_Home: out[0] = B_HOME; return 1;
    case XK_End:
    case XK_KP_End: out[0] = B_END; return 1;
    case XK_Page_Up:
    case XK_KP_Page_Up: out[0] = B_PAGE_UP; return 1;
    case XK_Page_Down:
    case XK_KP_Page_Down: out[0] = B_PAGE_DOWN; return 1;
    default: break;
  }
  uint32 code = 0;
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
    code = static_cast<uint32>(keysym);  // Latin-1 key symbols are their characters
  else if ((keysym & 0xff000000) == 0x01000000)
    code = static_cast<uint32>(keysym & 0x00ffffff);
  else if (count == 1 && static_cast<uint8>(text[0]) < 0x80)
    code = static_cast<uint8>(text[0]);  // control combinations
  if (code != 0 && (event->state & ControlMask) && count == 1)
    code = static_cast<uint8>(text[0]);
  return EncodeUtf8(code, out);
}

void HandleEvent(Connection* c, XEvent* event)
{
  if (event->type == MappingNotify) {
    // The keyboard map changed (xdotool does that to type any character).
    XRefreshKeyboardMapping(&event->xmapping);
    return;
  }
  XWindowState* w = FindId(c, event->xany.window);
  if (w == nullptr)
    return;
  BWindow* window = w->window;
  switch (event->type) {
    case Expose:
      // The display lost what it showed there: put everything again.
      w->shown.clear();
      break;
    case MapNotify:
      w->mapped = true;
      w->shown.clear();
      if (!(window->Flags() & B_AVOID_FOCUS))
        XSetInputFocus(c->display, w->id, RevertToParent, CurrentTime);
      break;
    case UnmapNotify:
      w->mapped = false;
      break;
    case DestroyNotify:
      // Destroyed from outside: the window stays, off-screen, until it is
      // shown again.
      c->windows.erase(std::find(c->windows.begin(), c->windows.end(), w));
      delete w;
      break;
    case ConfigureNotify: {
      int32 width = event->xconfigure.width;
      int32 height = event->xconfigure.height;
      w->width = width;
      w->height = height;
      BRect bounds = window->Bounds();
      if (width != bounds.IntegerWidth() + 1 || height != bounds.IntegerHeight() + 1)
        WithWindow(window, [&](BWindowState*) { window->ResizeTo(width - 1, height - 1); });
      break;
    }
    case MotionNotify: {
      // Only the latest position counts.
      while (XCheckTypedWindowEvent(c->display, w->id, MotionNotify, event)) {
      }
      BPoint where(event->xmotion.x, event->xmotion.y);
      uint32 buttons = ButtonsOf(event->xmotion.state);
      WithWindow(window, [&](BWindowState* s) {
        // An entry has delivered this point already.
        if (where == s->pointer && buttons == s->buttons)
          return;
        s->buttons = buttons;
        s->DeliverMouseMoved(where);
      });
      break;
    }
    case EnterNotify:
    case LeaveNotify: {
      if (event->xcrossing.mode != NotifyNormal)
        break;
      // Leaving: the point is outside, so the view under the pointer gets
      // its exit.
      BPoint where(event->xcrossing.x, event->xcrossing.y);
      WithWindow(window, [&](BWindowState* s) { s->DeliverMouseMoved(where); });
      break;
    }
    case ButtonPress: {
      uint32 button = ButtonOf(event->xbutton.button);
      if (button == 0)
        break;
      if (CloseMenusOutside(c, w)) {
        w = FindId(c, event->xany.window);
        if (w != nullptr)
          w->swallowRelease = true;
        break;
      }
      XButtonEvent& b = event->xbutton;
      const bool again = b.button == w->lastButton && b.time - w->lastPress < 400
                         && abs(b.x - w->lastX) <= 4 && abs(b.y - w->lastY) <= 4;
      w->clicks = again ? w->clicks + 1 : 1;
      w->lastButton = b.button;
      w->lastPress = b.time;
      w->lastX = b.x;
      w->lastY = b.y;
      int32 clicks = w->clicks;
      uint32 held = ButtonsOf(b.state) | button;
      BPoint where(b.x, b.y);
      WithWindow(window, [&](BWindowState* s) { s->DeliverMouseDown(where, held, clicks); });
      break;
    }
    case ButtonRelease: {
      uint32 button = ButtonOf(event->xbutton.button);
      if (button == 0)
        break;
      if (w->swallowRelease) {
        w->swallowRelease = (ButtonsOf(event->xbutton.state) & ~button) != 0;
        break;
      }
      uint32 held = ButtonsOf(event->xbutton.state) & ~button;
      BPoint where(event->xbutton.x, event->xbutton.y);
      WithWindow(window, [&](BWindowState* s) {
        if (held == 0)
          s->DeliverMouseUp(where);
        else
          s->buttons = held;
      });
      break;
    }
    case KeyPress: {
      char bytes[8];
      int32 length = KeyBytes(&event->xkey, bytes);
      uint32 modifiers = ModifiersOf(event->xkey.state);
      if (length > 0)
        WithWindow(window, [&](BWindowState* s) { s->DeliverKey(bytes, length, modifiers); });
      break;
    }
    case FocusIn:
    case FocusOut: {
      if (event->xfocus.mode != NotifyNormal && event->xfocus.mode != NotifyWhileGrabbed)
        break;
      if (event->xfocus.detail == NotifyInferior || event->xfocus.detail == NotifyPointer)
        break;
      const bool active = event->type == FocusIn;
      WithWindow(window, [&](BWindowState* s) { s->SetActive(active); });
      break;
    }
    case ClientMessage:
      if (event->xclient.message_type == c->wmProtocols && event->xclient.format == 32
          && static_cast<Atom>(event->xclient.data.l[0]) == c->wmDeleteWindow) {
        // The close box: the window decides in QuitRequested.
        WithWindow(window, [&](BWindowState*) { window->PostMessage(B_QUIT_REQUESTED); });
      }
      break;
    default:
      break;
  }
}

void SetTitle(Connection* c, XWindowState* w)
{
  const char* title = w->window->Title();
  XStoreName(c->display, w->id, title);
  XChangeProperty(c->display, w->id, c->netWmName, c->utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title), static_cast<int>(strlen(title)));
}

void SetSizeHints(Connection* c, XWindowState* w)
{
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr)
    return;
  BRect frame = w->window->Frame();
  hints->flags = PPosition | PSize;
  hints->x = static_cast<int>(frame.left);
  hints->y = static_cast<int>(frame.top);
  hints->width = frame.IntegerWidth() + 1;
  hints->height = frame.IntegerHeight() + 1;
  uint32 flags = w->window->Flags();
  if (flags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE)) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = 1;
    hints->max_width = 1 << 15;
    hints->min_height = 1;
    hints->max_height = 1 << 15;
    if (flags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE))
      hints->min_width = hints->max_width = hints->width;
    if (flags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE))
      hints->min_height = hints->max_height = hints->height;
  }
  XSetWMNormalHints(c->display, w->id, hints);
  XFree(hints);
}

}  // namespace

void WindowShown(BWindow* window)
{
  if (window == nullptr || window->Contents() == nullptr)
    return;
  Connection* c = TheConnection(true);
  if (c == nullptr)
    return;
  XWindowState* w = Find(c, window);
  if (w == nullptr) {
    BRect frame = window->Frame();
    w = new XWindowState;
    w->window = window;
    w->width = frame.IntegerWidth() + 1;
    w->height = frame.IntegerHeight() + 1;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    // A window without a border (a menu that pops up) is placed and shown
    // as it is, without the window manager's frame.
    attributes.override_redirect = window->Look() == B_NO_BORDER_WINDOW_LOOK ? True : False;
    attributes.event_mask = ExposureMask | StructureNotifyMask | PointerMotionMask
                            | ButtonPressMask | ButtonReleaseMask | EnterWindowMask
                            | LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;
    w->id = XCreateWindow(c->display, RootWindow(c->display, c->screen),
                          static_cast<int>(frame.left), static_cast<int>(frame.top),
                          static_cast<unsigned int>(w->width), static_cast<unsigned int>(w->height),
                          0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixmap | CWBitGravity | CWEventMask | CWOverrideRedirect,
                          &attributes);
    if (w->id == 0) {
      delete w;
      return;
    }
    XSetWMProtocols(c->display, w->id, &c->wmDeleteWindow, 1);
    XWMHints* hints = XAllocWMHints();
    if (hints != nullptr) {
      hints->flags = InputHint | StateHint;
      hints->input = (window->Flags() & B_AVOID_FOCUS) ? False : True;
      hints->initial_state = NormalState;
      XSetWMHints(c->display, w->id, hints);
      XFree(hints);
    }
    SetSizeHints(c, w);
    SetTitle(c, w);
    c->windows.push_back(w);
  }
  XMapRaised(c->display, w->id);
  XFlush(c->display);
}

void WindowHidden(BWindow* window)
{
  Connection* c = TheConnection(false);
  XWindowState* w = Find(c, window);
  if (w == nullptr)
    return;
  XUnmapWindow(c->display, w->id);
  XFlush(c->display);
}

void WindowGone(BWindow* window)
{
  Connection* c = TheConnection(false);
  XWindowState* w = Find(c, window);
  if (w == nullptr)
    return;
  XDestroyWindow(c->display, w->id);
  XFlush(c->display);
  c->windows.erase(std::find(c->windows.begin(), c->windows.end(), w));
  delete w;
}

void WindowChanged(BWindow* window)
{
  Connection* c = TheConnection(false);
  XWindowState* w = Find(c, window);
  if (w == nullptr)
    return;
  SetTitle(c, w);
  SetSizeHints(c, w);
  BRect bounds = window->Bounds();
  int32 width = bounds.IntegerWidth() + 1;
  int32 height = bounds.IntegerHeight() + 1;
  if (width != w->width || height != w->height) {
    w->width = width;
    w->height = height;
    XResizeWindow(c->display, w->id, static_cast<unsigned int>(width),
                  static_cast<unsigned int>(height));
  }
  XFlush(c->display);
}

bool ReadPointer(BWindow* window, BPoint* where, uint32* buttons)
{
  Connection* c = TheConnection(false);
  XWindowState* w = Find(c, window);
  if (w == nullptr)
    return false;
  // A view tracking the pointer draws as it goes: show that first.
  Present(c, w);
  ::Window root;
  ::Window child;
  int rootX;
  int rootY;
  int x;
  int y;
  unsigned int mask;
  if (!XQueryPointer(c->display, w->id, &root, &child, &rootX, &rootY, &x, &y, &mask))
    return false;
  // The moves that led here are read now; they need no delivery later.
  XEvent skipped;
  while (XCheckTypedWindowEvent(c->display, w->id, MotionNotify, &skipped)) {
  }
  *where = BPoint(x, y);
  *buttons = ButtonsOf(mask);
  return true;
}

bool HandleEvents(bigtime_t timeout)
{
  Connection* c = TheConnection(false);
  if (c == nullptr || c->windows.empty())
    return false;
  XFlush(c->display);
  if (XPending(c->display) == 0 && timeout > 0) {
    pollfd fd{ConnectionNumber(c->display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(timeout / 1000));
  }
  // A bounded batch, so that a flood of events cannot hold the caller.
  for (int handled = 0; handled < 1000 && !sBroken && XPending(c->display) > 0; handled++) {
    XEvent event;
    XNextEvent(c->display, &event);
    HandleEvent(c, &event);
    c = TheConnection(false);
    if (c == nullptr)
      return false;
  }
  c = TheConnection(false);
  if (c == nullptr)
    return false;
  std::vector<::Window> ids;
  for (XWindowState* w : c->windows)
    ids.push_back(w->id);
  for (::Window id : ids)
    Refresh(c, id);
  XFlush(c->display);
  return !c->windows.empty();
}

bool HasWindows()
{
  Connection* c = TheConnection(false);
  return c != nullptr && !c->windows.empty();
}

unsigned long WindowId(BWindow* window)
{
  XWindowState* w = Find(TheConnection(false), window);
  return w != nullptr ? w->id : 0;
}

void CloseDisplay()
{
  Connection* c = TheConnection(false);
  if (c == nullptr)
    return;
  sConnection = nullptr;
  Drop(c, true);
}

}  // namespace x11
}  // namespace be_private

#else  // without X11: every window stays off-screen

namespace be_private {
namespace x11 {

void WindowShown(BWindow*) {}
void WindowHidden(BWindow*) {}
void WindowGone(BWindow*) {}
void WindowChanged(BWindow*) {}
bool ReadPointer(BWindow*, BPoint*, uint32*) { return false; }
bool HandleEvents(bigtime_t) { return false; }
bool HasWindows() { return false; }
unsigned long WindowId(BWindow*) { return 0; }
void CloseDisplay() {}

}  // namespace x11
}  // namespace be_private

#endif

namespace {

// While this library is loaded, BApplication::Run handles the display's
// events through it.
struct DisplayEventHandlerInstaller {
  DisplayEventHandlerInstaller() { be_private::SetDisplayEventHandler(be_private::x11::HandleEvents); }
  ~DisplayEventHandlerInstaller() { be_private::SetDisplayEventHandler(nullptr); }
} sDisplayEventHandlerInstaller;

}  // namespace
