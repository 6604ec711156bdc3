// The testing interface of the platform layer: what a user's hand and eye
// would do with an off-screen window. Tests and tools use it to deliver
// mouse and key events, script the pointer that GetMouse reports, run the
// update cycle, read pixels and cursors, and save pictures.
//
// Points given to the event functions are in window coordinates (for a
// bitmap that accepts views, in the bitmap's coordinates). Every function
// locks the window for the time of the call; events for a window that has
// been deleted (a menu window closed by a choice, say) are dropped.
#ifndef _BE_TESTING_H
#define _BE_TESTING_H

#include <Bitmap.h>
#include <Cursor.h>
#include <MenuItem.h>
#include <OS.h>
#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>
#include <String.h>
#include <View.h>
#include <Window.h>

#include <vector>

// Every function of the testing interface is exported; the attribute is
// given by a pragma because not every compiler takes it on a namespace.
#pragma GCC visibility push(default)
namespace be_testing {

// Mouse events. MouseDown and MouseUp go to the view under the point and
// move the pointer there first (with the transits that gives). MouseMoved
// moves the pointer: the view it leaves gets B_EXITED_VIEW, the view it
// enters B_ENTERED_VIEW, the view it stays in B_INSIDE_VIEW. Queued
// messages are dispatched after each event.
void MouseDown(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
               int32 clicks = 1);
void MouseUp(BWindow* window, BPoint where);
void MouseMoved(BWindow* window, BPoint where);
// A press and a release at the point.
void Click(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON);
// Calls the view's MouseMoved with exactly this transit (where in the
// view's coordinates), as the window would.
void SendMouseMoved(BView* view, BPoint where, uint32 transit);
// Where the window thinks the pointer is, and the buttons held.
BPoint PointerLocation(BWindow* window);
uint32 PointerButtons(BWindow* window);

// Keys go to the window's focus view: every character of the UTF-8 text
// becomes one KeyDown (and KeyUp).
void TypeText(BWindow* window, const char* text);
// One key with a code from InterfaceDefs.h (B_BACKSPACE, B_ENTER, ...),
// with modifiers (B_SHIFT_KEY, ...). B_TAB moves the focus to the next
// navigable view, with B_SHIFT_KEY to the previous one.
void PressKey(BWindow* window, char key, uint32 modifiers = 0);

// A scripted pointer: each GetMouse call (of any view) takes the next step
// and reports its point (converted to the calling view) and buttons. Once
// the steps are used up, GetMouse reports the last point with no button
// held, so that tracking loops end. While a script is set, snooze advances
// a scripted clock instead of sleeping, and system_time reads that clock.
struct MouseStep {
  BPoint where;  // window coordinates
  uint32 buttons;
};
void ScriptMouse(BWindow* window, const std::vector<MouseStep>& steps);
// Removes the script (and goes back to the real clock).
void EndMouseScript();
// How many steps GetMouse has taken since ScriptMouse.
int32 ScriptedReads();
// The scripted clock (microseconds since ScriptMouse). The times at which
// GetMouse took each step, on that clock.
bigtime_t ScriptedClock();
// How many times snooze has been called since ScriptMouse.
int32 ScriptedSnoozes();
std::vector<bigtime_t> ScriptedReadTimes();

// Updates: draws every view with a pending invalidation (erasing it with
// its view colour first) and dispatches queued messages. Invalidate the
// window's whole area first with InvalidateAll.
void RunUpdate(BWindow* window);
void RunUpdate(BBitmap* bitmap);
void InvalidateAll(BWindow* window);
// Draws every view of the window (or bitmap) now: InvalidateAll + RunUpdate.
void Redraw(BWindow* window);
void Redraw(BBitmap* bitmap);
// Hands out the looper's queued messages.
void DispatchMessages(BLooper* looper);
// How many times Draw of the view has been called by updates.
int32 DrawCount(const BView* view);

// Pixels. Coordinates outside the picture read as (0, 0, 0, 0).
rgb_color PixelAt(const BBitmap* bitmap, int32 x, int32 y);
rgb_color PixelAt(BWindow* window, int32 x, int32 y);
// A pixel of the view, in the view's coordinates.
rgb_color PixelAt(const BView* view, BPoint where);

// Pictures as PNG files (RGBA, 8 bits a channel). The view form saves the
// view's frame as it appears in the window. B_OK, B_BAD_VALUE for a null
// object or path, B_ERROR (or an errno-based status) when writing fails.
status_t SavePNG(const BBitmap* bitmap, const char* path);
status_t SavePNG(BWindow* window, const char* path);
status_t SavePNG(const BView* view, const char* path);

// Cursors: what the view set with SetViewCursor (B_CURSOR_SYSTEM_DEFAULT
// when it set none), and what the window shows (the cursor of the view
// under the pointer).
const BCursor* ViewCursor(const BView* view);
const BCursor* WindowCursor(BWindow* window);
// How many times the view has called SetViewCursor.
int32 CursorSetCount(const BView* view);

// Texts drawn by a view, in the order drawn, since the last ClearDrawnStrings.
struct DrawnString {
  BString text;
  BPoint where;  // the baseline origin, in the view's coordinates
  rgb_color high;
  rgb_color low;
};
std::vector<DrawnString> DrawnStrings(const BView* view);
// The last text the view drew ("" when none).
BString LastDrawnString(const BView* view);
void ClearDrawnStrings(const BView* view);

// Menus: highlight an item as the pointer would (the item's IsSelected
// becomes true and the menu is redrawn when in a window).
void SelectMenuItem(BMenuItem* item, bool selected = true);

// The window the testing interface or the window system makes active.
BWindow* ActiveWindow();

// Programs started by BRoster::Launch: wait until one ends (B_OK and its
// exit status; B_BAD_VALUE when Launch did not start it or it was waited
// for already), or until all of them have ended.
status_t WaitForLaunch(team_id team, int* exitStatus = nullptr);
void WaitForAllLaunches();

}  // namespace be_testing
#pragma GCC visibility pop

#endif
