// The X11 back end: a shown window gets a real X window on the display that
// DISPLAY names, the window's contents appear in it, and the display's
// events become the window's mouse, key, activation and exposure events.
//
// Every function does nothing (and answers false, 0 or null) when the layer
// was built without X11, when DISPLAY is unset or empty, or when the display
// cannot be opened: the windows then stay off-screen, as always.
//
// The layer runs no thread of its own: events are handled by whoever calls
// HandleEvents (BApplication::Run, a test), and by GetMouse while a view
// tracks the pointer.
#ifndef ZU_BE_X11_DISPLAY_H
#define ZU_BE_X11_DISPLAY_H

#include <OS.h>
#include <Point.h>
#include <SupportDefs.h>

class BWindow;

namespace be_private {
namespace x11 {

// Hooks of BWindow.
void WindowShown(BWindow* window);    // it became visible: map its X window
void WindowHidden(BWindow* window);   // it was hidden: unmap it
void WindowGone(BWindow* window);     // it is being deleted
void WindowChanged(BWindow* window);  // its title or size changed

// For GetMouse outside a pointer script: shows what the window holds now
// and reads the real pointer (window coordinates) and buttons. False, with
// nothing changed, when the window has no X window.
bool ReadPointer(BWindow* window, BPoint* where, uint32* buttons);

// Handles the events of the display, waiting up to `timeout` microseconds
// for the first one when none is pending, then updates and shows every X
// window. False when no window is on the display.
BE_EXPORT bool HandleEvents(bigtime_t timeout);
// Whether any window has an X window now.
BE_EXPORT bool HasWindows();
// The X window of a window (0 when it has none).
BE_EXPORT unsigned long WindowId(BWindow* window);
// Closes the connection; the windows that had X windows stay off-screen
// until they are shown again.
BE_EXPORT void CloseDisplay();

}  // namespace x11
}  // namespace be_private

#endif
