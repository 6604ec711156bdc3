// The testing interface: mouse events with transits, the scripted pointer,
// keys to the focus, cursors and window activation.
#include <BeTesting.h>
#include <Cursor.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One callback as a view received it. Presses, releases and keys store transit 0, and keys also
// store a default point, so whole logs can be compared with ==.
struct Event {
  std::string view;
  std::string kind;
  BPoint where;
  uint32 transit;
  bool operator==(const Event& o) const
  {
    return view == o.view && kind == o.kind && where == o.where && transit == o.transit;
  }
};

// Lets gtest print readable events when two logs differ.
std::ostream& operator<<(std::ostream& out, const Event& e)
{
  return out << e.view << " " << e.kind << " (" << e.where.x << "," << e.where.y << ") " << e.transit;
}

// Appends each callback to a log owned by the test. Several views share one log, so it also shows
// the order of events across views; it must outlive them.
class Recorder : public BView {
public:
  Recorder(BRect frame, const char* name, std::vector<Event>* log)
    : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fLog(log)
  {
  }
  void MouseDown(BPoint where) override { fLog->push_back({Name(), "down", where, 0}); }
  void MouseUp(BPoint where) override { fLog->push_back({Name(), "up", where, 0}); }
  void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
  {
    fLog->push_back({Name(), "moved", where, transit});
  }
  void KeyDown(const char* bytes, int32 numBytes) override
  {
    // The length comes from numBytes, so a character of several bytes stays together in one entry.
    fLog->push_back({Name(), std::string("key ") + std::string(bytes, static_cast<size_t>(numBytes)), BPoint(), 0});
  }

private:
  std::vector<Event>* fLog;
};

class EventsFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    window = new BWindow(BRect(0, 0, 99, 49), "events", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    window->Lock();
    left = new Recorder(BRect(0, 0, 49, 49), "left", &log);
    right = new Recorder(BRect(50, 0, 99, 49), "right", &log);
    inner = new Recorder(BRect(10, 10, 19, 19), "inner", &log);
    window->AddChild(left);
    window->AddChild(right);
    // The frame of inner is relative to left. As left starts at (0,0), inner covers window points
    // 10 to 19 on both axes.
    left->AddChild(inner);
    window->Unlock();
  }
  void TearDown() override
  {
    // The script is ended before the window goes, so no scripted pointer carries over into the
    // next test.
    be_testing::EndMouseScript();
    window->Lock();
    // Quit needs the lock held and destroys the window with its child views, so there is no Unlock
    // or delete after it.
    window->Quit();
  }
  BWindow* window = nullptr;
  Recorder* left = nullptr;
  Recorder* right = nullptr;
  Recorder* inner = nullptr;
  std::vector<Event> log;
};

TEST_F(EventsFixture, MovesGiveEnteredInsideAndExitedTransits)
{
  be_testing::MouseMoved(window, BPoint(5, 5));
  be_testing::MouseMoved(window, BPoint(6, 5));
  // Entering the child counts as leaving the parent: left gets its exit first, then inner gets (12
  // - 10, 13 - 10) = (2,3).
  be_testing::MouseMoved(window, BPoint(12, 13));
  be_testing::MouseMoved(window, BPoint(60, 5));
  // This point is outside the window. The view last under the pointer still gets its exit, in its
  // own coordinates: 200 - 50 = 150.
  be_testing::MouseMoved(window, BPoint(200, 5));
  std::vector<Event> expected = {
    {"left", "moved", BPoint(5, 5), B_ENTERED_VIEW},
    {"left", "moved", BPoint(6, 5), B_INSIDE_VIEW},
    {"left", "moved", BPoint(12, 13), B_EXITED_VIEW},
    {"inner", "moved", BPoint(2, 3), B_ENTERED_VIEW},
    {"inner", "moved", BPoint(50, -5), B_EXITED_VIEW},
    {"right", "moved", BPoint(10, 5), B_ENTERED_VIEW},
    {"right", "moved", BPoint(150, 5), B_EXITED_VIEW},
  };
  EXPECT_EQ(log, expected);

  // A transit can also be handed over exactly.
  log.clear();
  // The point is already in the view's coordinates and arrives unchanged, with no hit test and no
  // matching enter event.
  be_testing::SendMouseMoved(right, BPoint(1, 2), B_INSIDE_VIEW);
  EXPECT_EQ(log, (std::vector<Event>{{"right", "moved", BPoint(1, 2), B_INSIDE_VIEW}}));
}

TEST_F(EventsFixture, PressAndReleaseGoToTheViewUnderThePointer)
{
  // The click first moves the pointer, so right sees an enter before the press. Window x 55
  // becomes 5 in the view.
  be_testing::Click(window, BPoint(55, 7));
  std::vector<Event> expected = {
    {"right", "moved", BPoint(5, 7), B_ENTERED_VIEW},
    {"right", "down", BPoint(5, 7), 0},
    {"right", "up", BPoint(5, 7), 0},
  };
  EXPECT_EQ(log, expected);
  EXPECT_EQ(be_testing::PointerLocation(window), BPoint(55, 7));
  EXPECT_EQ(be_testing::PointerButtons(window), 0u);
  // Between press and release the pointer holds the button.
  be_testing::MouseDown(window, BPoint(55, 7), B_SECONDARY_MOUSE_BUTTON);
  EXPECT_EQ(be_testing::PointerButtons(window), static_cast<uint32>(B_SECONDARY_MOUSE_BUTTON));
  window->Lock();
  BPoint where;
  uint32 buttons = 0;
  right->GetMouse(&where, &buttons);
  window->Unlock();
  EXPECT_EQ(where, BPoint(5, 7));
  EXPECT_EQ(buttons, static_cast<uint32>(B_SECONDARY_MOUSE_BUTTON));
}

TEST_F(EventsFixture, GetMouseFollowsTheScriptAndSnoozeAdvancesItsClock)
{
  be_testing::ScriptMouse(window, {{BPoint(20, 5), B_PRIMARY_MOUSE_BUTTON},
                                   {BPoint(30, 6), B_PRIMARY_MOUSE_BUTTON},
                                   {BPoint(45, 7), B_PRIMARY_MOUSE_BUTTON}});
  // A tracking loop as the widgets write it: read, act, sleep 15 ms.
  window->Lock();
  std::vector<BPoint> seen;
  // The bound keeps a script that never releases the button from hanging the test.
  for (int guard = 0; guard < 100; guard++) {
    BPoint where;
    uint32 buttons = 0;
    inner->GetMouse(&where, &buttons, true);
    if (buttons == 0)
      break;
    seen.push_back(where);
    snooze(15000);
  }
  window->Unlock();
  // The points come in the inner view's coordinates; the loop ends when
  // the script runs out.
  EXPECT_EQ(seen, (std::vector<BPoint>{BPoint(10, -5), BPoint(20, -4), BPoint(35, -3)}));
  // Three reads return points and a fourth finds the button up. The loop breaks before sleeping
  // again, hence three snoozes of 15000 and a clock of 45000.
  EXPECT_EQ(be_testing::ScriptedReads(), 4);
  EXPECT_EQ(be_testing::ScriptedReadTimes(), (std::vector<bigtime_t>{0, 15000, 30000, 45000}));
  EXPECT_EQ(be_testing::ScriptedClock(), 45000);
  EXPECT_EQ(be_testing::ScriptedSnoozes(), 3);
}

TEST_F(EventsFixture, KeysGoToTheFocusView)
{
  // No view has the focus yet, so the key reaches nobody.
  be_testing::TypeText(window, "x");
  EXPECT_TRUE(log.empty());
  window->Lock();
  inner->MakeFocus(true);
  EXPECT_TRUE(inner->IsFocus());
  EXPECT_EQ(window->CurrentFocus(), inner);
  window->Unlock();
  // The second character is two bytes in UTF-8 and must arrive as one KeyDown, not two.
  be_testing::TypeText(window, "a\xc3\xa9");
  be_testing::PressKey(window, B_BACKSPACE);
  EXPECT_EQ(log, (std::vector<Event>{{"inner", "key a", BPoint(), 0},
                                     {"inner", "key \xc3\xa9", BPoint(), 0},
                                     {"inner", "key \b", BPoint(), 0}}));
  window->Lock();
  right->MakeFocus(true);
  // The window has one focus view, so giving it to right takes it from inner.
  EXPECT_FALSE(inner->IsFocus());
  window->Unlock();
}

TEST_F(EventsFixture, CursorsAndActivation)
{
  BCursor resize(B_CURSOR_ID_RESIZE_EAST_WEST);
  EXPECT_EQ(be_testing::ViewCursor(left), B_CURSOR_SYSTEM_DEFAULT);
  window->Lock();
  left->SetViewCursor(&resize, true);
  window->Unlock();
  // The cursor is compared by address, so the view must hold the very object it was given.
  EXPECT_EQ(be_testing::ViewCursor(left), &resize);
  EXPECT_EQ(be_testing::CursorSetCount(left), 1);
  be_testing::MouseMoved(window, BPoint(3, 3));
  EXPECT_EQ(be_testing::WindowCursor(window), &resize);
  be_testing::MouseMoved(window, BPoint(70, 3));
  // Right has no cursor of its own, so the window falls back to the default once the pointer
  // leaves left.
  EXPECT_EQ(be_testing::WindowCursor(window), B_CURSOR_SYSTEM_DEFAULT);
  window->Lock();
  // The cursor is a local that dies before TearDown destroys the view, so the view must let go of
  // it here.
  left->SetViewCursor(B_CURSOR_SYSTEM_DEFAULT);
  window->Unlock();

  EXPECT_FALSE(window->IsActive());
  window->Lock();
  window->Show();
  EXPECT_TRUE(window->IsActive());
  BWindow* other = new BWindow(BRect(0, 0, 9, 9), "other", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  other->Activate(true);
  EXPECT_TRUE(other->IsActive());
  EXPECT_FALSE(window->IsActive());
  EXPECT_EQ(be_testing::ActiveWindow(), other);
  // The window is already inactive, so deactivating it must not disturb the other one.
  window->Activate(false);
  EXPECT_TRUE(other->IsActive());
  other->Lock();
  other->Quit();
  // Closing the active window leaves none active; activation does not pass back to the first
  // window.
  EXPECT_EQ(be_testing::ActiveWindow(), nullptr);
  window->Unlock();
}

TEST(Events, AWindowClosedByAPressGetsNoRelease)
{
  // Local classes cannot use automatic variables of the enclosing function, so the flags are
  // static. They also remain readable after the window is gone.
  static bool released = false;
  static bool gone = false;
  class Closer : public BView {
  public:
    Closer() : BView(BRect(0, 0, 9, 9), "closer", B_FOLLOW_NONE, 0) {}
    // Quit destroys the window and this view while the handler is still running, so nothing here
    // may touch members afterwards.
    void MouseDown(BPoint) override { Window()->Quit(); }
    void MouseUp(BPoint) override { released = true; }
  };
  class Watched : public BWindow {
  public:
    Watched() : BWindow(BRect(0, 0, 9, 9), "watched", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0) {}
    ~Watched() override { gone = true; }
  };
  BWindow* window = new Watched;
  window->Lock();
  window->AddChild(new Closer);
  window->Unlock();
  // The press ends in Quit, so the click must notice that its window has gone and drop the
  // release.
  be_testing::Click(window, BPoint(5, 5));
  EXPECT_TRUE(gone);
  EXPECT_FALSE(released);
  be_testing::MouseMoved(window, BPoint(1, 1));  // dropped, not a crash
}

}  // namespace
