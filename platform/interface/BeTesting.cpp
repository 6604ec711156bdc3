/*
 * Drives windows from test code and reads back what they did. Simulated mouse, key and update
 * events go through WithWindow, which holds the window's lock while the event is delivered. A
 * mouse script instead answers pointer reads: ScriptMouse installs the steps and starts the
 * scripted clock, TakeScriptedStep hands them out one by one, and EndMouseScript stops both. The
 * remaining functions read pixels, cursors, drawn strings and counters from the window and view
 * state, or pass the call on to be_private.
 */
#include <BeTesting.h>

#include <Clock.h>
#include <FontEngine.h>
#include <LaunchPrivate.h>
#include <PngWriter.h>
#include <ViewPrivate.h>

#include <mutex>
#include <string.h>

using namespace be_private;

namespace {

// The one mouse script, shared by all windows and guarded by lock. It applies to reads for window
// only while active is set. next never exceeds the number of steps, while times gains an entry for
// each scripted read, also after the steps are used up.
struct Script {
  std::mutex lock;
  BWindow* window = nullptr;
  std::vector<be_testing::MouseStep> steps;
  size_t next = 0;
  std::vector<bigtime_t> times;
  bool active = false;
};

Script& TheScript()
{
  // Never deleted, so the script stays usable while other static objects are being destroyed.
  static Script* script = new Script;
  return *script;
}

// Runs an event under the window's lock; the window may be gone after it.
// A window that no longer exists gets nothing.
template <typename F>
void WithWindow(BWindow* window, F event)
{
  // The pointer may refer to a deleted window, so WindowAlive has to come before any use of it.
  if (window == nullptr || !WindowAlive(window) || !window->Lock())
    return;
  BWindowState* state = BWindowState::Of(window);
  event(state);
  // The window is unlocked only when Settle returns true; otherwise it is not touched again.
  if (state->Settle())
    window->Unlock();
}

}  // namespace

namespace be_private {

// Returns false, with step unchanged, when no script is active for this window. With two steps, a
// third call gives the second step's position again with buttons 0; next stays at 2 and
// ScriptedReads reports 3.
bool TakeScriptedStep(BWindow* window, be_testing::MouseStep* step)
{
  Script& script = TheScript();
  std::lock_guard<std::mutex> guard(script.lock);
  if (!script.active || script.window != window)
    return false;
  // The script's lock is held here and is not recursive, so the clock functions must not call back
  // into functions that take it.
  script.times.push_back(ScriptedClockNow());
  if (script.next < script.steps.size()) {
    *step = script.steps[script.next++];
    return true;
  }
  // Used up: the pointer rests where it was last, with no button held.
  step->where = script.steps.empty() ? BWindowState::Of(window)->pointer : script.steps.back().where;
  step->buttons = 0;
  return true;
}

}  // namespace be_private

namespace be_testing {

void MouseDown(BWindow* window, BPoint where, uint32 buttons, int32 clicks)
{
  WithWindow(window, [&](BWindowState* s) { s->DeliverMouseDown(where, buttons, clicks); });
}

void MouseUp(BWindow* window, BPoint where)
{
  WithWindow(window, [&](BWindowState* s) { s->DeliverMouseUp(where); });
}

void MouseMoved(BWindow* window, BPoint where)
{
  WithWindow(window, [&](BWindowState* s) { s->DeliverMouseMoved(where); });
}

void Click(BWindow* window, BPoint where, uint32 buttons)
{
  MouseDown(window, where, buttons, 1);
  // The press may have closed the window (a menu choice, say); a window
  // that is gone gets no release.
  MouseUp(window, where);
}

void SendMouseMoved(BView* view, BPoint where, uint32 transit)
{
  if (view == nullptr)
    return;
  // A view that is attached to no window has a null Window(), which WithWindow ignores.
  WithWindow(view->Window(), [&](BWindowState* s) { s->SendMouseMoved(view, where, transit); });
}

BPoint PointerLocation(BWindow* window)
{
  return window != nullptr ? BWindowState::Of(window)->pointer : BPoint();
}

uint32 PointerButtons(BWindow* window)
{
  return window != nullptr ? BWindowState::Of(window)->buttons : 0;
}

void TypeText(BWindow* window, const char* text)
{
  if (text == nullptr)
    return;
  const char* cursor = text;
  const char* end = text + strlen(text);
  // Each code point is one key event, carrying as many bytes as NextCodePoint stepped over. The
  // window is checked and locked anew each time, so if a key closes it, the rest of the text is
  // dropped.
  while (cursor < end) {
    const char* start = cursor;
    NextCodePoint(&cursor, end);
    BString character(start, static_cast<int32>(cursor - start));
    WithWindow(window, [&](BWindowState* s) { s->DeliverKey(character.String(), character.Length(), 0); });
  }
}

void PressKey(BWindow* window, char key, uint32 modifiers)
{
  // The key is passed as one byte without a terminating NUL, so the length of 1 has to be
  // respected.
  WithWindow(window, [&](BWindowState* s) { s->DeliverKey(&key, 1, modifiers); });
}

// Replaces any earlier script and forgets its read times, so the counts start from zero.
void ScriptMouse(BWindow* window, const std::vector<MouseStep>& steps)
{
  Script& script = TheScript();
  std::lock_guard<std::mutex> guard(script.lock);
  script.window = window;
  script.steps = steps;
  script.next = 0;
  script.times.clear();
  script.active = true;
  StartScriptedClock();
}

void EndMouseScript()
{
  Script& script = TheScript();
  std::lock_guard<std::mutex> guard(script.lock);
  // The times are kept, so ScriptedReads and ScriptedReadTimes still answer after the script has
  // ended, until the next ScriptMouse.
  script.active = false;
  script.window = nullptr;
  script.steps.clear();
  StopScriptedClock();
}

int32 ScriptedReads()
{
  Script& script = TheScript();
  std::lock_guard<std::mutex> guard(script.lock);
  return static_cast<int32>(script.times.size());
}

bigtime_t ScriptedClock()
{
  return ScriptedClockNow();
}

int32 ScriptedSnoozes()
{
  return ScriptedSnoozeCount();
}

std::vector<bigtime_t> ScriptedReadTimes()
{
  Script& script = TheScript();
  std::lock_guard<std::mutex> guard(script.lock);
  return script.times;
}

void RunUpdate(BWindow* window)
{
  WithWindow(window, [&](BWindowState* s) {
    // Pending messages come first, so that what they invalidate can be drawn by the same update.
    s->window->DispatchPendingMessages();
    s->Update();
  });
}

void RunUpdate(BBitmap* bitmap)
{
  if (bitmap != nullptr)
    RunUpdate(bitmap->Window());
}

void InvalidateAll(BWindow* window)
{
  WithWindow(window, [&](BWindowState* s) { s->AddDirty(s->BoundsPixels()); });
}

void Redraw(BWindow* window)
{
  // Everything is marked dirty first, since the update that follows works from the dirty area.
  InvalidateAll(window);
  RunUpdate(window);
}

void Redraw(BBitmap* bitmap)
{
  if (bitmap != nullptr)
    Redraw(bitmap->Window());
}

void DispatchMessages(BLooper* looper)
{
  if (looper != nullptr)
    looper->DispatchPendingMessages();
}

int32 DrawCount(const BView* view)
{
  return view != nullptr ? BViewState::Of(view)->drawCount : 0;
}

rgb_color PixelAt(const BBitmap* bitmap, int32 x, int32 y)
{
  if (bitmap == nullptr)
    return make_color(0, 0, 0, 0);
  Surface surface;
  surface.bits = static_cast<uint8*>(bitmap->Bits());
  // Bounds are inclusive: a bitmap from 0 to 9 has an integer width of 9 and 10 pixels per row.
  // Without bits the surface is given as 0 by 0.
  surface.width = bitmap->Bits() != nullptr ? bitmap->Bounds().IntegerWidth() + 1 : 0;
  surface.height = bitmap->Bits() != nullptr ? bitmap->Bounds().IntegerHeight() + 1 : 0;
  surface.bytesPerRow = bitmap->BytesPerRow();
  return ReadPixel(surface, x, y);
}

rgb_color PixelAt(BWindow* window, int32 x, int32 y)
{
  if (window == nullptr)
    return make_color(0, 0, 0, 0);
  return ReadPixel(BWindowState::Of(window)->GetSurface(), x, y);
}

rgb_color PixelAt(const BView* view, BPoint where)
{
  if (view == nullptr || view->Window() == nullptr)
    return make_color(0, 0, 0, 0);
  BPoint screen = view->ConvertToScreen(where);
  // The screen position is used directly as a position in the window's pixels, with no offset
  // between the two.
  return PixelAt(view->Window(), PixelOf(screen.x), PixelOf(screen.y));
}

status_t SavePNG(const BBitmap* bitmap, const char* path)
{
  if (bitmap == nullptr || bitmap->Bits() == nullptr)
    return B_BAD_VALUE;
  Surface surface;
  surface.bits = static_cast<uint8*>(bitmap->Bits());
  surface.width = bitmap->Bounds().IntegerWidth() + 1;
  surface.height = bitmap->Bounds().IntegerHeight() + 1;
  surface.bytesPerRow = bitmap->BytesPerRow();
  // PixelRect includes its right and bottom edges, so a width of 10 gives 0 to 9.
  return WritePng(surface, PixelRect{0, 0, surface.width - 1, surface.height - 1},
                  bitmap->ColorSpace() == B_RGB32, path);
}

status_t SavePNG(BWindow* window, const char* path)
{
  if (window == nullptr)
    return B_BAD_VALUE;
  return SavePNG(window->Contents(), path);
}

status_t SavePNG(const BView* view, const char* path)
{
  if (view == nullptr || view->Window() == nullptr)
    return B_BAD_VALUE;
  BWindowState* state = BWindowState::Of(view->Window());
  BBitmap* contents = state->bitmap;
  // Only the view's area is written, but from the whole window's pixels, so whatever else was
  // drawn there shows up too.
  PixelRect area = PixelsOf(view->ConvertToScreen(view->Bounds()));
  return WritePng(state->GetSurface(), area, contents->ColorSpace() == B_RGB32, path);
}

const BCursor* ViewCursor(const BView* view)
{
  if (view == nullptr || BViewState::Of(view)->cursor == nullptr)
    return B_CURSOR_SYSTEM_DEFAULT;
  return BViewState::Of(view)->cursor;
}

const BCursor* WindowCursor(BWindow* window)
{
  if (window == nullptr)
    return B_CURSOR_SYSTEM_DEFAULT;
  // With no view under the pointer the argument is null, and ViewCursor answers with the system
  // default.
  return ViewCursor(BWindowState::Of(window)->underPointer);
}

int32 CursorSetCount(const BView* view)
{
  return view != nullptr ? BViewState::Of(view)->cursorSets : 0;
}

std::vector<DrawnString> DrawnStrings(const BView* view)
{
  if (view == nullptr)
    return {};
  const std::deque<DrawnString>& drawn = BViewState::Of(view)->drawn;
  // The result is a copy, so later drawing or ClearDrawnStrings does not change it.
  return std::vector<DrawnString>(drawn.begin(), drawn.end());
}

BString LastDrawnString(const BView* view)
{
  if (view == nullptr || BViewState::Of(view)->drawn.empty())
    return BString();
  // The caller gets an empty string both for a view with nothing recorded and for one whose last
  // string was empty.
  return BViewState::Of(view)->drawn.back().text;
}

void ClearDrawnStrings(const BView* view)
{
  if (view != nullptr)
    BViewState::Of(view)->drawn.clear();
}

void SelectMenuItem(BMenuItem* item, bool selected)
{
  if (item != nullptr)
    item->Highlight(selected);
}

BWindow* ActiveWindow()
{
  // The qualification is needed: the bare name would find this function and recurse.
  return be_private::ActiveWindow();
}

status_t WaitForLaunch(team_id team, int* exitStatus)
{
  // Blocks until the program ends, and works once for each id that BRoster::Launch gave.
  return be_private::WaitForLaunched(team, exitStatus);
}

void WaitForAllLaunches()
{
  be_private::WaitForAllLaunched();
}

}  // namespace be_testing
