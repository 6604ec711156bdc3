// The part of the test display that speaks to the X server itself (kept
// apart from the tests: Xlib's macros clash with GoogleTest's names).
#include "X11TestDisplay.h"

#if defined(ZU_HAVE_X11)

#include <X11/Xlib.h>

namespace x11test {

bool SendCloseRequest(const std::string& name, unsigned long window)
{
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr)
    return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return sent != 0;
}

bool PlacedWithoutManager(const std::string& name, unsigned long window)
{
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr)
    return false;
  XWindowAttributes attributes{};
  bool placed = XGetWindowAttributes(display, window, &attributes) != 0
                && attributes.override_redirect == True;
  XCloseDisplay(display);
  return placed;
}

}  // namespace x11test

#endif
