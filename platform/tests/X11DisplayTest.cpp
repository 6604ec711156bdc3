// The X11 back end on a private Xvfb server, driven by xdotool: what a
// shown window presents, and how the display's events reach its views.
#include "X11TestDisplay.h"

#include <AppDefs.h>
#include <Application.h>
#include <BeTesting.h>
#include <Cursor.h>
#include <InterfaceDefs.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <OS.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#if defined(ZU_HAVE_X11)

namespace {

const rgb_color kRed = {220, 30, 40, 255};
const rgb_color kBlue = {30, 60, 200, 255};
const rgb_color kGreen = {20, 180, 60, 255};

BPoint Center(BRect r)
{
  return BPoint(floorf((r.left + r.right) / 2), floorf((r.top + r.bottom) / 2));
}

bool SameColor(rgb_color a, rgb_color b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A view that paints itself in one colour and writes down what reaches it.
class Probe : public BView {
public:
  Probe(BRect frame, const char* name, rgb_color color, std::vector<std::string>* log)
    : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fLog(log)
  {
    SetViewColor(color);
  }

  void MouseDown(BPoint where) override
  {
    int32 pressed = 0;
    Window()->CurrentMessage()->FindInt32("buttons", &pressed);
    Note("down", where, static_cast<uint32>(pressed));
    BPoint at;
    uint32 buttons = 0;
    GetMouse(&at, &buttons);
    fHeldAtDown = static_cast<int32>(buttons);
    if (fTrack) {
      // Follow the pointer while the button is held, as a drag does.
      while (buttons != 0) {
        snooze(5000);
        GetMouse(&at, &buttons);
        if (buttons != 0)
          fLastDrag = at;
      }
    }
  }

  void MouseUp(BPoint where) override { Note("up", where, 0); }

  void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
  {
    static const char* const kNames[] = {"entered", "inside", "exited", "outside"};
    if (transit <= B_OUTSIDE_VIEW)
      Note(kNames[transit], where, 0);
    SetViewCursor(fCursor);
  }

  void Note(const char* what, BPoint where, uint32 buttons)
  {
    std::string line = std::string(Name()) + " " + what + " " +
                       std::to_string(static_cast<int>(where.x)) + "," +
                       std::to_string(static_cast<int>(where.y));
    if (buttons != 0)
      line += " b" + std::to_string(buttons);
    fLog->push_back(line);
  }

  std::vector<std::string>* fLog;
  bool fTrack = false;
  BPoint fLastDrag{-1, -1};
  int32 fHeldAtDown = -1;  // what GetMouse said in the last MouseDown
  const BCursor* fCursor = B_CURSOR_SYSTEM_DEFAULT;
};

// A window that records its activations and whether it was asked to quit.
class TestWindow : public BWindow {
public:
  TestWindow(BRect frame, bool* quitAsked = nullptr)
    : BWindow(frame, "test", B_TITLED_WINDOW, 0), fQuitAsked(quitAsked)
  {
  }

  bool QuitRequested() override
  {
    if (fQuitAsked != nullptr)
      *fQuitAsked = true;
    return true;
  }

  bool* fQuitAsked;
};

class X11DisplayTest : public testing::Test {
protected:
  void SetUp() override
  {
    std::string missing = x11test::Server::Missing();
    if (!missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_TRUE(fServer.Start());
  }

  void TearDown() override { fServer.Stop(); }

  // Shows the window and waits until the display shows what it holds.
  unsigned long ShowAndWait(BWindow* window)
  {
    window->Show();
    unsigned long id = be_private::x11::WindowId(window);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(window); }));
    return id;
  }

  // Whether a screenshot of the X window equals the window's contents.
  bool Matches(BWindow* window)
  {
    x11test::Picture shot;
    if (!fServer.Screenshot(be_private::x11::WindowId(window), &shot))
      return false;
    BRect bounds = window->Bounds();
    if (shot.width != bounds.IntegerWidth() + 1 || shot.height != bounds.IntegerHeight() + 1)
      return false;
    for (int32 y = 0; y < shot.height; y++) {
      for (int32 x = 0; x < shot.width; x++) {
        if (!SameColor(shot.At(x, y), be_testing::PixelAt(window, x, y)))
          return false;
      }
    }
    return true;
  }

  bool Xdotool(const std::vector<std::string>& args) { return fServer.Xdotool(args); }

  x11test::Server fServer;
};

TEST_F(X11DisplayTest, ShownWindowPresentsItsContentsAndRepaintsWhatWasCovered)
{
  std::vector<std::string> log;
  BWindow* window = new BWindow(BRect(40, 40, 239, 159), "colours", B_TITLED_WINDOW, 0);
  window->Lock();
  window->AddChild(new Probe(BRect(0, 0, 99, 119), "left", kRed, &log));
  window->AddChild(new Probe(BRect(100, 0, 199, 119), "right", kBlue, &log));
  window->Unlock();
  unsigned long id = ShowAndWait(window);
  x11test::Picture shot;
  ASSERT_TRUE(fServer.Screenshot(id, &shot));
  EXPECT_TRUE(SameColor(shot.At(10, 10), kRed));
  EXPECT_TRUE(SameColor(shot.At(150, 100), kBlue));
  // The X window sits at the window's frame and bears its title.
  const std::string window_id = std::to_string(id);
  EXPECT_NE(fServer.XdotoolOutput({"getwindowgeometry", window_id}).find("Position: 40,40"),
            std::string::npos);
  EXPECT_EQ(fServer.XdotoolOutput({"getwindowname", window_id}), "colours\n");
  window->Lock();
  window->SetTitle("Farben \xC3\xBC");
  window->Unlock();
  EXPECT_TRUE(fServer.PumpUntil([&] {
    return fServer.XdotoolOutput({"getwindowname", window_id}) == "Farben \xC3\xBC\n";
  })) << fServer.XdotoolOutput({"getwindowname", window_id});

  // A window over it and away again: the uncovered part must be put again,
  // or the cover's green stays on the display.
  BWindow* cover = new BWindow(BRect(80, 60, 179, 139), "cover", B_TITLED_WINDOW, 0);
  cover->Lock();
  cover->AddChild(new Probe(cover->Bounds(), "cover", kGreen, &log));
  cover->Unlock();
  ShowAndWait(cover);
  cover->Lock();
  cover->Quit();
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(window); }));

  // Pixels drawn later reach the display without an exposure.
  window->Lock();
  window->ChildAt(0)->SetViewColor(kGreen);
  window->ChildAt(0)->Invalidate();
  window->Unlock();
  EXPECT_TRUE(fServer.PumpUntil([&] {
    x11test::Picture now;
    return fServer.Screenshot(id, &now) && SameColor(now.At(10, 10), kGreen);
  }));
  EXPECT_TRUE(Matches(window));

  // Resizing the window resizes the X window.
  window->Lock();
  window->ResizeTo(149, 79);
  window->Unlock();
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(window); }));
  window->Lock();
  window->Quit();
}

TEST_F(X11DisplayTest, PointerEventsReachTheViewsWithTheirTransits)
{
  std::vector<std::string> log;
  BWindow* window = new BWindow(BRect(40, 40, 239, 159), "pointer", B_TITLED_WINDOW, 0);
  window->Lock();
  Probe* left = new Probe(BRect(0, 0, 99, 119), "left", kRed, &log);
  Probe* right = new Probe(BRect(100, 0, 199, 119), "right", kBlue, &log);
  right->fCursor = new BCursor(B_CURSOR_ID_RESIZE_EAST_WEST);
  window->AddChild(left);
  window->AddChild(right);
  window->Unlock();
  std::string id = std::to_string(ShowAndWait(window));

  struct Step {
    std::vector<std::string> xdotool;
    std::vector<std::string> expected;
    BCursorID cursor;  // what the window shows afterwards
    int32 heldAtDown;  // what GetMouse told the view in MouseDown (-1: not asked)
  };
  const BCursorID normal = B_CURSOR_ID_SYSTEM_DEFAULT;
  const BCursorID resize = B_CURSOR_ID_RESIZE_EAST_WEST;
  const Step steps[] = {
    {{"mousemove", "--window", id, "30", "20"}, {"left entered 30,20"}, normal, -1},
    {{"mousemove", "--window", id, "35", "25"}, {"left inside 35,25"}, normal, -1},
    {{"mousemove", "--window", id, "130", "25"}, {"left exited 130,25", "right entered 30,25"},
     resize, -1},
    // GetMouse inside MouseDown reads the button held on the display.
    {{"mousedown", "1"}, {"right down 30,25 b1"}, resize, B_PRIMARY_MOUSE_BUTTON},
    {{"mouseup", "1"}, {"right up 30,25"}, resize, -1},
    {{"click", "3"}, {"right down 30,25 b2", "right up 30,25"}, resize, -1},
    // Leaving the window: the view under the pointer gets its exit.
    {{"mousemove", "500", "400"}, {"right exited 360,360"}, normal, -1},
  };
  // The shapes the display shows for each cursor the window asked for.
  std::map<BCursorID, std::string> shapes;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.expected.front());
    log.clear();
    right->fHeldAtDown = -1;
    ASSERT_TRUE(Xdotool(step.xdotool));
    EXPECT_TRUE(fServer.PumpUntil([&] { return log.size() >= step.expected.size(); }));
    fServer.Pump(100);
    EXPECT_EQ(log, step.expected);
    EXPECT_EQ(be_testing::WindowCursor(window)->ID(), step.cursor);
    const std::string shape = x11test::DisplayedCursor(fServer.Display());
    if (!shape.empty()) {
      auto known = shapes.emplace(step.cursor, shape).first;
      EXPECT_EQ(known->second, shape) << "the display shows another cursor";
    }
    if (step.heldAtDown >= 0) {
      EXPECT_EQ(right->fHeldAtDown, step.heldAtDown);
    }
  }
  EXPECT_EQ(be_testing::PointerButtons(window), 0u);
#if defined(ZU_HAVE_XFIXES)
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_NE(shapes[normal], shapes[resize]);
#endif
  window->Lock();
  const BCursor* cursor = right->fCursor;
  window->Quit();
  delete cursor;
}

TEST_F(X11DisplayTest, GetMouseFollowsTheRealPointerDuringADrag)
{
  std::vector<std::string> log;
  BWindow* window = new BWindow(BRect(40, 40, 239, 159), "drag", B_TITLED_WINDOW, 0);
  window->Lock();
  Probe* probe = new Probe(window->Bounds(), "area", kRed, &log);
  probe->fTrack = true;
  window->AddChild(probe);
  window->Unlock();
  std::string id = std::to_string(ShowAndWait(window));

  // xdotool presses, drags and releases while the view's MouseDown loop
  // polls GetMouse; the view sees the moves although no event is handled.
  pid_t pid = x11test::Start({"xdotool", "mousemove", "--window", id, "20", "20", "mousedown", "1",
                              "sleep", "0.3", "mousemove", "--window", id, "150", "70", "sleep",
                              "0.3", "mouseup", "1"});
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(fServer.PumpUntil([&] {
    return std::find(log.begin(), log.end(), "area up 150,70") != log.end();
  }));
  EXPECT_EQ(x11test::Wait(pid), 0);
  EXPECT_EQ(probe->fLastDrag, BPoint(150, 70));
  // The moves the loop has read are not delivered again afterwards.
  auto down = std::find(log.begin(), log.end(), "area down 20,20 b1");
  ASSERT_NE(down, log.end());
  EXPECT_EQ(std::vector<std::string>(down + 1, log.end()),
            std::vector<std::string>{"area up 150,70"});
  window->Lock();
  window->Quit();
}

TEST_F(X11DisplayTest, KeysGoToTheFocusedTextControl)
{
  BWindow* window = new BWindow(BRect(40, 40, 239, 99), "keys", B_TITLED_WINDOW, 0);
  window->Lock();
  BTextControl* field = new BTextControl(BRect(10, 10, 189, 30), "field", "Width", "", nullptr);
  window->AddChild(field);
  window->Unlock();
  std::string id = std::to_string(ShowAndWait(window));

  // A click on the entry gives it the focus; the keys then edit its text.
  BRect entry = field->TextView()->ConvertToScreen(field->TextView()->Bounds());
  ASSERT_TRUE(Xdotool({"mousemove", "--window", id, std::to_string(int(entry.left) + 5),
                       std::to_string(int(entry.top) + 5), "click", "1"}));
  EXPECT_TRUE(fServer.PumpUntil([&] { return field->TextView()->IsFocus(); }));
  struct Case {
    std::vector<std::string> xdotool;
    const char* text;
  };
  const Case cases[] = {
    {{"type", "12a"}, "12a"},
    {{"key", "BackSpace"}, "12"},
    {{"type", "--", "-7"}, "12-7"},
    {{"key", "Left", "Left", "Delete"}, "127"},
    {{"key", "End", "Return"}, "127"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Xdotool(c.xdotool));
    EXPECT_TRUE(fServer.PumpUntil([&] { return BString(field->Text()) == c.text; }))
      << "text is \"" << field->Text() << "\"";
  }
  // What was typed is on the display too.
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(window); }));
  window->Lock();
  window->Quit();
}

TEST_F(X11DisplayTest, AMenuFieldOpensItsMenuInAWindowOfItsOwnAndAClickChooses)
{
  BWindow* window = new BWindow(BRect(100, 100, 299, 159), "menus", B_TITLED_WINDOW, 0);
  window->Lock();
  BPopUpMenu* menu = new BPopUpMenu("sizes");
  for (const char* label : {"Small", "Medium", "Large"})
    menu->AddItem(new BMenuItem(label, nullptr));
  menu->ItemAt(0)->SetMarked(true);
  BMenuField* field = new BMenuField(BRect(10, 10, 189, 30), "size", "Size", menu);
  window->AddChild(field);
  window->Unlock();
  unsigned long id = ShowAndWait(window);

  const BPoint corner = field->ConvertToScreen(field->MenuFrame().LeftTop());
  ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(id), std::to_string(int(corner.x) + 5),
                       std::to_string(int(corner.y) + 5), "click", "1"}));
  EXPECT_TRUE(fServer.PumpUntil([&] { return field->IsMenuOpen(); }));
  BWindow* popup = menu->Window();
  ASSERT_NE(popup, nullptr);
  // The menu is on the display, just below the field, and shows its items.
  unsigned long popupId = be_private::x11::WindowId(popup);
  ASSERT_NE(popupId, 0u);
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(popup); }));
  EXPECT_GT(popup->Frame().top, window->Frame().top + corner.y);
  EXPECT_TRUE(x11test::PlacedWithoutManager(fServer.Display(), popupId));
  EXPECT_FALSE(x11test::PlacedWithoutManager(fServer.Display(), id));

  const BPoint large = Center(menu->ItemAt(2)->Frame());
  ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(popupId),
                       std::to_string(int(large.x)), std::to_string(int(large.y)), "click", "1"}));
  EXPECT_TRUE(fServer.PumpUntil([&] { return !field->IsMenuOpen(); }));
  ASSERT_NE(menu->FindMarked(), nullptr);
  EXPECT_STREQ(menu->FindMarked()->Label(), "Large");
  fServer.Pump(100);
  EXPECT_EQ(be_private::x11::WindowId(popup), 0u);

  // A press outside the open menu closes it and does nothing else: on the
  // field it does not open the menu again.
  const std::string x = std::to_string(int(corner.x) + 5);
  const std::string y = std::to_string(int(corner.y) + 5);
  struct Press {
    const char* where;
    std::string x, y;
  };
  const Press presses[] = {{"the window", "5", "50"}, {"the field", x, y}};
  for (const Press& press : presses) {
    SCOPED_TRACE(press.where);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(id), x, y, "click", "1"}));
    ASSERT_TRUE(fServer.PumpUntil([&] { return field->IsMenuOpen(); }));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(id), press.x, press.y, "click", "1"}));
    EXPECT_TRUE(fServer.PumpUntil([&] { return !field->IsMenuOpen(); }));
    fServer.Pump(100);
    EXPECT_FALSE(field->IsMenuOpen());
    EXPECT_STREQ(menu->FindMarked()->Label(), "Large");
  }
  window->Lock();
  window->Quit();
}

TEST_F(X11DisplayTest, FocusOnTheDisplayActivatesTheWindow)
{
  BWindow* first = new BWindow(BRect(20, 20, 119, 99), "first", B_TITLED_WINDOW, 0);
  BWindow* second = new BWindow(BRect(200, 20, 299, 99), "second", B_TITLED_WINDOW, 0);
  unsigned long firstId = ShowAndWait(first);
  unsigned long secondId = ShowAndWait(second);
  // The last window shown takes the focus on the display too.
  EXPECT_TRUE(fServer.PumpUntil([&] { return second->IsActive() && !first->IsActive(); }));
  for (int round = 0; round < 2; round++) {
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", std::to_string(firstId)}));
    EXPECT_TRUE(fServer.PumpUntil([&] { return first->IsActive(); }));
    EXPECT_FALSE(second->IsActive());
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", std::to_string(secondId)}));
    EXPECT_TRUE(fServer.PumpUntil([&] { return second->IsActive(); }));
    EXPECT_FALSE(first->IsActive());
  }
  first->Lock();
  first->Quit();
  second->Lock();
  second->Quit();
}

TEST_F(X11DisplayTest, TheCloseBoxAsksTheWindowAndEndsTheApplication)
{
  BApplication app("application/x-vnd.zu-x11-test");
  bool asked = false;
  TestWindow* window = new TestWindow(BRect(20, 20, 119, 99), &asked);
  unsigned long id = ShowAndWait(window);

  // What a window manager sends when the close box is pressed.
  ASSERT_TRUE(x11test::SendCloseRequest(fServer.Display(), id));

  // Run returns once the window is gone from the display (or the alarm
  // ends the test).
  alarm(30);
  app.Run();
  alarm(0);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(be_private::x11::HasWindows());
}

TEST_F(X11DisplayTest, LosingTheDisplayLeavesTheWindowsOffScreen)
{
  std::vector<std::string> log;
  BWindow* window = new BWindow(BRect(40, 40, 139, 89), "lost", B_TITLED_WINDOW, 0);
  window->Lock();
  Probe* probe = new Probe(window->Bounds(), "area", kRed, &log);
  window->AddChild(probe);
  window->Unlock();
  ShowAndWait(window);
  fServer.Kill();

  // The program goes on: events end, the window draws off-screen, and new
  // windows stay off-screen.
  EXPECT_TRUE(fServer.PumpUntil([] { return !be_private::x11::HandleEvents(0); }));
  EXPECT_EQ(be_private::x11::WindowId(window), 0u);
  window->Lock();
  probe->SetViewColor(kBlue);
  BPoint where;
  uint32 buttons = 7;
  probe->GetMouse(&where, &buttons);
  EXPECT_EQ(buttons, 0u);
  window->Unlock();
  be_testing::Redraw(window);
  EXPECT_TRUE(SameColor(be_testing::PixelAt(window, 10, 10), kBlue));
  BWindow* later = new BWindow(BRect(0, 0, 49, 49), "later", B_TITLED_WINDOW, 0);
  later->Show();
  EXPECT_EQ(be_private::x11::WindowId(later), 0u);
  later->Lock();
  later->Quit();
  window->Lock();
  window->Quit();
}

// On a display of 16-bit colour, every pixel is converted: the screenshot
// holds the window's colours cut down to 5, 6 and 5 bits.
TEST(X11DisplayDepth, ContentsAreConvertedForADisplayOfAnotherDepth)
{
  std::string missing = x11test::Server::Missing();
  if (!missing.empty())
    GTEST_SKIP() << missing;
  x11test::Server server;
  ASSERT_TRUE(server.Start(16));
  std::vector<std::string> log;
  BWindow* window = new BWindow(BRect(40, 40, 139, 89), "depth", B_TITLED_WINDOW, 0);
  window->Lock();
  window->AddChild(new Probe(BRect(0, 0, 49, 49), "left", kRed, &log));
  window->AddChild(new Probe(BRect(50, 0, 99, 49), "right", kBlue, &log));
  window->Unlock();
  window->Show();
  const unsigned long id = be_private::x11::WindowId(window);
  ASSERT_NE(id, 0u);
  auto close = [](rgb_color shot, rgb_color want) {
    // 5 bits keep a channel within 255 / 31 / 2 + 1 of its value.
    return abs(shot.red - want.red) <= 5 && abs(shot.green - want.green) <= 3 &&
           abs(shot.blue - want.blue) <= 5;
  };
  x11test::Picture shot;
  EXPECT_TRUE(server.PumpUntil([&] {
    return server.Screenshot(id, &shot) && close(shot.At(10, 10), kRed) &&
           close(shot.At(80, 40), kBlue);
  })) << "at (10, 10): " << int(shot.At(10, 10).red) << "," << int(shot.At(10, 10).green) << ","
      << int(shot.At(10, 10).blue);
  window->Lock();
  window->Quit();
}

TEST(X11DisplayOff, WithoutDisplayWindowsStayOffScreen)
{
  const char* old = getenv("DISPLAY");
  std::string saved = old != nullptr ? old : "";
  unsetenv("DISPLAY");
  BWindow* window = new BWindow(BRect(0, 0, 49, 49), "off", B_TITLED_WINDOW, 0);
  window->Show();
  EXPECT_EQ(be_private::x11::WindowId(window), 0u);
  EXPECT_FALSE(be_private::x11::HandleEvents(0));
  BApplication app("application/x-vnd.zu-x11-test");
  app.Run();  // nothing to wait for
  be_testing::Redraw(window);
  EXPECT_TRUE(SameColor(be_testing::PixelAt(window, 10, 10), ui_color(B_PANEL_BACKGROUND_COLOR)));
  window->Lock();
  window->Quit();
  if (old != nullptr)
    setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace

#endif
