/*
 * Tests two kinds of menu item by drawing menus into a bitmap and reading the pixels back: one
 * with a gradient at its left edge, one with a colour swatch before its label. Plain platform
 * items serve as the reference for colour state and content size. The fixtures put items into a
 * menu and the menu on a canvas, and pixel tests redraw the bitmap before they read it.
 */
#include "CColorMenuItem.h"
#include "CMenuItem.h"

#include "Canvas.h"

#include <BeTesting.h>
#include <Menu.h>

#include <gtest/gtest.h>

namespace {

Rgb Colour(rgb_color c)
{
  return Rgb{c.red, c.green, c.blue};
}

// A menu in a bitmap, with a gradient item first and a plain item second.
class MenuTest : public ::testing::Test {
protected:
  MenuTest() : canvas(200, 120)
  {
    menu = new BMenu("menu");
    gradient = new CMenuItem("Open", nullptr, 0, 0);
    plain = new BMenuItem("Close", nullptr);
    menu->AddItem(gradient);
    menu->AddItem(plain);
    canvas.Add(menu);
  }

  void Draw() { be_testing::Redraw(&canvas.Bitmap()); }

  // The 13 gradient columns and the first column after them, on the item's
  // top row (above the label).
  std::vector<Rgb> LeftColumns(BMenuItem* item)
  {
    std::vector<Rgb> columns;
    const BRect frame = item->Frame();
    for (int j = 0; j <= 13; j++)
      columns.push_back(
        Colour(be_testing::PixelAt(menu, BPoint(frame.left + j, frame.top))));
    return columns;
  }

  // Builds the expected row: the grey falls by `step` per column from `first`, then `after`
  // follows. With 247 and 19 it runs 247, 228 and so on down to 247 - 12 * 19 = 19.
  static std::vector<Rgb> Ramp(int first, int step, Rgb after)
  {
    std::vector<Rgb> columns;
    for (int j = 0; j <= 12; j++)
      columns.push_back(Grey(first - j * step));
    columns.push_back(after);
    return columns;
  }

  Canvas canvas;
  BMenu* menu;
  CMenuItem* gradient;
  BMenuItem* plain;
};

TEST_F(MenuTest, GradientRunsFromNearWhiteIntoTheMenuColour)
{
  // The expected step is a thirteenth of the distance to white, cut to a whole number: (255 - 100)
  // / 13 gives 11. The first column lies 13 steps above the background, 100 + 143 = 243, so it
  // reaches 255 only when the division is exact, as for 216.
  struct Case {
    int background;
    int first;
    int step;
  } cases[] = {
    {216, 255, 3},
    {0, 247, 19},
    {255, 255, 0},  // white: steps of 0, nothing visible
    {100, 243, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    menu->SetViewColor(c.background, c.background, c.background);
    Draw();
    EXPECT_EQ(LeftColumns(gradient), Ramp(c.first, c.step, Grey(c.background)));
    // The plain item's columns are only the background.
    EXPECT_EQ(LeftColumns(plain), Ramp(c.background, 0, Grey(c.background)));
  }
}

TEST_F(MenuTest, ChannelsStepOnTheirOwn)
{
  menu->SetViewColor(0, 130, 255);
  Draw();
  const BRect frame = gradient->Frame();
  // Steps 19, 9 and 0: the edge column is 247, 247, 255.
  EXPECT_EQ(Colour(be_testing::PixelAt(menu, BPoint(frame.left, frame.top))),
            (Rgb{247, 247, 255}));
  // Column 12 is one step above the background in each channel: 0 + 19, 130 + 9, 255 + 0.
  EXPECT_EQ(Colour(be_testing::PixelAt(menu, BPoint(frame.left + 12, frame.top))),
            (Rgb{19, 139, 255}));
}

TEST_F(MenuTest, SelectedItemShowsNoGradientUntilUnselected)
{
  Draw();
  be_testing::SelectMenuItem(gradient, true);
  Draw();
  std::vector<Rgb> selected = LeftColumns(gradient);
  // Column 13 lies past the gradient, so columns equal to it show that no gradient was drawn,
  // whatever the selection colour is.
  for (int j = 0; j <= 13; j++)
    EXPECT_EQ(selected[j], selected[13]) << j;
  EXPECT_NE(selected[0], kWhite);

  be_testing::SelectMenuItem(gradient, false);
  Draw();
  EXPECT_EQ(LeftColumns(gradient), Ramp(255, 3, kPanel));
}

// Both items start from the same high colour, so a difference afterwards can only come from the
// gradient item's own drawing.
TEST_F(MenuTest, GradientLeavesTheHighColourAsThePlatformDrawingLeftIt)
{
  Draw();
  canvas.Bitmap().Lock();
  menu->SetHighColor(make_color(10, 20, 30));
  plain->Draw();
  const rgb_color afterPlain = menu->HighColor();
  menu->SetHighColor(make_color(10, 20, 30));
  gradient->Draw();
  const rgb_color afterGradient = menu->HighColor();
  canvas.Bitmap().Unlock();
  EXPECT_EQ(afterGradient, afterPlain);
}

TEST(ColorMenuItem, SetRectColorKeepsTheLowEightBits)
{
  // Values wrap modulo 256: 300 - 256 = 44, and -1 becomes 255. Alpha is treated like the other
  // channels.
  struct Case {
    int in;
    int stored;
  } cases[] = {{300, 44}, {255, 255}, {256, 0}, {-1, 255}, {0, 0}};
  for (const Case& c : cases) {
    CColorMenuItem item("swatch", nullptr);
    item.SetRectColor(c.in, c.in, c.in, c.in);
    EXPECT_EQ(item.RectColor(), make_color(c.stored, c.stored, c.stored, c.stored)) << c.in;
  }
  CColorMenuItem item("swatch", nullptr);
  EXPECT_EQ(item.RectColor(), make_color(0, 0, 0, 255));
  item.SetRectColor(300, 0, 0, 255);
  EXPECT_EQ(item.RectColor(), make_color(44, 0, 0, 255));
  CColorMenuItem red(make_color(200, 10, 10), "red", nullptr);
  EXPECT_EQ(red.RectColor(), make_color(200, 10, 10, 255));
}

TEST(ColorMenuItem, SwatchAndLabelGeometry)
{
  const font_height height = {9.6f, 2.4f, 0};
  // Side trunc(9.6) = 9; trunc(12) in from the left; trunc(2.4) down.
  EXPECT_EQ(CColorMenuItem::SwatchFrame(BRect(30, 40, 130, 55), height),
            BRect(42, 42, 51, 51));
  const BPoint label = CColorMenuItem::LabelLocation(BPoint(5, 3), height);
  // The label keeps its fraction, 1.5 * 9.6 = 14.4, while the swatch is cut to whole pixels.
  EXPECT_FLOAT_EQ(label.x, 5 + 14.4f);
  EXPECT_FLOAT_EQ(label.y, 3 + 9.6f);

  const font_height odd = {10.9f, 3.99f, 1};
  // The inset fits 1.25 ascents, trunc(13.625) = 13; ascent plus descent would give 14. The drop
  // is trunc(3.99) = 3 and the side trunc(10.9) = 10, which puts the far corner at 23, 13.
  EXPECT_EQ(CColorMenuItem::SwatchFrame(BRect(0, 0, 80, 16), odd), BRect(13, 3, 23, 13));
}

// Reads the protected content location.
class ExposedColorItem : public CColorMenuItem {
public:
  ExposedColorItem(rgb_color color, const char* label) : CColorMenuItem(color, label, nullptr) {}
  BPoint Content() const { return ContentLocation(); }
};

class ColorMenuTest : public ::testing::Test {
protected:
  ColorMenuTest() : canvas(200, 120)
  {
    menu = new BMenu("colours");
    green = new ExposedColorItem(make_color(0, 160, 0), "Green");
    blue = new CColorMenuItem(make_color(0, 0, 200), "Blue", nullptr);
    menu->AddItem(green);
    menu->AddItem(blue);
    canvas.Add(menu);
  }

  Rgb At(float x, float y) { return Colour(be_testing::PixelAt(menu, BPoint(x, y))); }

  Canvas canvas;
  BMenu* menu;
  ExposedColorItem* green;
  CColorMenuItem* blue;
};

TEST_F(ColorMenuTest, SwatchIsBevelledAndTheLabelMovedRight)
{
  be_testing::Redraw(&canvas.Bitmap());
  font_height height;
  menu->GetFontHeight(&height);
  for (CColorMenuItem* item : {static_cast<CColorMenuItem*>(green), blue}) {
    const BRect s = CColorMenuItem::SwatchFrame(item->Frame(), height);
    // Leaves room for a one-pixel bevel on each side and separate inner pixels to probe.
    ASSERT_GT(s.Width(), 3);
    const Rgb fill = Colour(item->RectColor());
    EXPECT_EQ(At(s.left, s.top), Grey(220));
    EXPECT_EQ(At(s.right - 1, s.top), Grey(220));
    EXPECT_EQ(At(s.left, s.bottom - 1), Grey(220));
    EXPECT_EQ(At(s.right, s.top), Grey(110));  // drawn after the light edges
    EXPECT_EQ(At(s.right, s.bottom), Grey(110));
    EXPECT_EQ(At(s.left + 1, s.bottom), Grey(110));
    EXPECT_EQ(At(s.left + 1, s.top + 1), fill);
    EXPECT_EQ(At(s.right - 1, s.bottom - 1), fill);
    // Just outside the swatch is the menu.
    EXPECT_EQ(At(s.left - 1, s.top + 2), Colour(menu->ViewColor()));
    EXPECT_EQ(At(s.right + 1, s.top + 2), Colour(menu->ViewColor()));
  }

  // The label starts 1.5 ascents right of the content location, its
  // baseline one ascent below it.
  const BPoint content = green->Content();
  // If the label were never drawn, the loop would check nothing; the flag turns that into a
  // failure.
  bool found = false;
  for (const be_testing::DrawnString& s : be_testing::DrawnStrings(menu)) {
    if (s.text != "Green")
      continue;
    found = true;
    EXPECT_FLOAT_EQ(s.where.x, content.x + 1.5f * height.ascent);
    EXPECT_FLOAT_EQ(s.where.y, content.y + height.ascent);
  }
  EXPECT_TRUE(found);
}

TEST_F(ColorMenuTest, SelectedItemIsFilledGreyUnderItsLabel)
{
  be_testing::SelectMenuItem(blue, true);
  // Drops labels recorded earlier, so only the redraw with the selection counts.
  be_testing::ClearDrawnStrings(menu);
  be_testing::Redraw(&canvas.Bitmap());
  const BRect f = blue->Frame();
  EXPECT_EQ(At(f.right - 2, f.top + 1), Grey(156));
  EXPECT_EQ(At(f.left + 1, f.bottom - 1), Grey(156));
  bool found = false;
  // Text is blended toward the low colour, so it must be the same grey as the fill.
  for (const be_testing::DrawnString& s : be_testing::DrawnStrings(menu))
    if (s.text == "Blue" && s.low == make_color(156, 156, 156))
      found = true;
  EXPECT_TRUE(found);
  // The unselected item keeps the menu colour.
  EXPECT_EQ(At(green->Frame().right - 2, green->Frame().top + 1), Colour(menu->ViewColor()));
}

// The item reports the platform's size for the same text, although its label starts 1.5 ascents
// further right.
TEST_F(ColorMenuTest, ContentSizeIsThePlatformsWithoutRoomForTheSwatch)
{
  BMenuItem* plain = new BMenuItem("Green", nullptr);
  menu->AddItem(plain);
  float width = 0, height = 0, plainWidth = 0, plainHeight = 0;
  canvas.Bitmap().Lock();
  green->GetContentSize(&width, &height);
  plain->GetContentSize(&plainWidth, &plainHeight);
  canvas.Bitmap().Unlock();
  EXPECT_GT(width, 0);
  EXPECT_EQ(width, plainWidth);
  EXPECT_EQ(height, plainHeight);
}

// An item that was never added to a menu has a null Menu(), so there is no view to draw in and
// both calls must return early.
TEST(ColorMenuItemAlone, DrawingOutsideAMenuTouchesNothing)
{
  CColorMenuItem item("loose", nullptr);
  item.DrawContent();
  item.Draw();
  // Both pairs start at -1, so they also match when neither call writes a size.
  float width = -1, height = -1;
  item.GetContentSize(&width, &height);
  BMenuItem plain("loose", nullptr);
  float plainWidth = -1, plainHeight = -1;
  plain.GetContentSize(&plainWidth, &plainHeight);
  EXPECT_EQ(width, plainWidth);
  EXPECT_EQ(height, plainHeight);
}

}  // namespace
