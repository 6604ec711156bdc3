// The update cycle: what an update erases, it draws again.
#include <BeTesting.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

namespace {

const rgb_color kPanel = {216, 216, 216, 255};
const rgb_color kInk = {10, 20, 30, 255};

// Fills itself with ink.
class InkView : public BView {
public:
  InkView(BRect frame, const char* name) : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW) {}
  void Draw(BRect) override
  {
    SetHighColor(kInk);
    FillRect(Bounds());
  }
};

bool Same(rgb_color a, rgb_color b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Two marked parts far apart make the parent erase the box around both; a
// view inside that box but outside both parts must be drawn again too.
TEST(Update, RedrawsTheViewsBetweenTwoMarkedParts)
{
  struct Case {
    const char* name;
    BRect first;   // the two views invalidated, in the parent
    BRect second;
    BRect between;  // a view neither of them covers
  };
  const Case cases[] = {
    {"side by side", BRect(0, 0, 19, 9), BRect(80, 0, 99, 9), BRect(40, 0, 59, 9)},
    {"diagonal", BRect(80, 0, 99, 9), BRect(0, 40, 19, 49), BRect(0, 0, 19, 9)},
    {"nested in a bar", BRect(70, 2, 95, 8), BRect(10, 40, 90, 49), BRect(4, 2, 60, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BWindow* window = new BWindow(BRect(0, 0, 99, 49), "update", B_TITLED_WINDOW, 0);
    window->Lock();
    BView* parent = new BView(window->Bounds(), "parent", B_FOLLOW_NONE, B_WILL_DRAW);
    parent->SetViewColor(kPanel);
    window->AddChild(parent);
    BView* first = new InkView(c.first, "first");
    BView* second = new InkView(c.second, "second");
    BView* between = new InkView(c.between, "between");
    parent->AddChild(first);
    parent->AddChild(second);
    parent->AddChild(between);
    window->Show();
    be_testing::Redraw(window);
    ASSERT_TRUE(Same(be_testing::PixelAt(between, BPoint(2, 2)), kInk));

    first->Invalidate();
    second->Invalidate();
    be_testing::RunUpdate(window);
    const BRect b = between->Bounds();
    EXPECT_TRUE(Same(be_testing::PixelAt(between, BPoint(b.right / 2, b.bottom / 2)), kInk));
    EXPECT_TRUE(Same(be_testing::PixelAt(first, BPoint(2, 2)), kInk));
    EXPECT_TRUE(Same(be_testing::PixelAt(second, BPoint(2, 2)), kInk));
    window->Quit();
  }
}

}  // namespace
