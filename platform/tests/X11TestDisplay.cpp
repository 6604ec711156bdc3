// The part of the test display that speaks to the X server itself (kept
// apart from the tests: Xlib's macros clash with GoogleTest's names).
#include "X11TestDisplay.h"

#if defined(ZU_HAVE_X11)

#include <X11/Xlib.h>
#if defined(ZU_HAVE_XFIXES)
#include <X11/extensions/Xfixes.h>
#endif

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

std::string DisplayedCursor(const std::string& name)
{
#if defined(ZU_HAVE_XFIXES)
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr)
    return "";
  std::string shape;
  int events;
  int errors;
  if (XFixesQueryExtension(display, &events, &errors)) {
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
      // The size, the hot spot and a hash of the pixels tell cursors apart.
      unsigned long hash = 5381;
      for (int i = 0; i < image->width * image->height; i++)
        hash = hash * 33 + image->pixels[i];
      shape = std::to_string(image->width) + "x" + std::to_string(image->height) + "@" +
              std::to_string(image->xhot) + "," + std::to_string(image->yhot) + "#" +
              std::to_string(hash);
      XFree(image);
    }
  }
  XCloseDisplay(display);
  return shape;
#else
  (void)name;
  return "";
#endif
}

}  // namespace x11test

#endif
