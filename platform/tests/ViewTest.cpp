// Drawing semantics of views in an off-screen bitmap: inclusive lines and
// fills, patterns, clipping, text and the update cycle.
#include <BeTesting.h>
#include <Bitmap.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <png.h>
#include <string.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Draws through views into off-screen bitmaps and reads the pixels back, so that raster, clipping,
// text, update and layout results are checked exactly; no window here is ever shown. The fixture
// tests share one bitmap that stays locked for the whole test and holds a white canvas view, and
// they often compare rows of pixels as strings. The plain tests build their own bitmaps, windows
// or view trees instead. Drawing on the canvas takes effect at once, while tests of the update
// cycle invalidate under the lock, release it, call RunUpdate and only then look at draw counts
// and pixels.
rgb_color Rgb(uint8 r, uint8 g, uint8 b)
{
  return make_color(r, g, b, 255);
}

// Doubles as the background marker: Row() and the text tests take a pixel of another colour for
// paint.
const rgb_color kWhite = {255, 255, 255, 255};
// The three channels differ, so a swapped byte order shows up when the raw bits are compared.
const rgb_color kInk = {10, 20, 30, 255};

// Draws nothing by itself; counts its updates.
class CountingView : public BView {
public:
  CountingView(BRect frame, const char* name, uint32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP)
    : BView(frame, name, mode, B_WILL_DRAW)
  {
  }
  // Since nothing is painted here, the pixels found after an update are those the update itself
  // erased with the view colour.
  void Draw(BRect update) override
  {
    draws++;
    lastUpdate = update;
  }
  int draws = 0;
  // Holds the rectangle of the latest Draw only, in the view's own coordinates; an earlier one is
  // overwritten.
  BRect lastUpdate;
};

// A 40 by 30 bitmap with one view covering it, cleared to white.
class ViewFixture : public ::testing::Test {
protected:
  // The lock taken here is held until TearDown, because views may only draw while their owner is
  // locked. White is the high colour just for clearing; the tests start with ink.
  void SetUp() override
  {
    // Bounds are inclusive, so 0..39 by 0..29 gives 40 by 30 pixels. The last argument lets the
    // bitmap accept child views.
    bitmap = new BBitmap(BRect(0, 0, 39, 29), B_RGB32, true);
    view = new BView(bitmap->Bounds(), "canvas", B_FOLLOW_ALL, B_WILL_DRAW);
    bitmap->AddChild(view);
    bitmap->Lock();
    view->SetHighColor(kWhite);
    view->FillRect(view->Bounds());
    view->SetHighColor(kInk);
  }
  // Releases the lock from SetUp. The view is not deleted separately, since the bitmap owns the
  // views added to it.
  void TearDown() override
  {
    bitmap->Unlock();
    delete bitmap;
  }
  rgb_color At(int32 x, int32 y) const { return be_testing::PixelAt(bitmap, x, y); }
  // The painted pixels of a row, as a string of '#' and '.'.
  std::string Row(int32 y, int32 from, int32 to) const
  {
    // Both ends are included, so the string has to - from + 1 characters. A partly covered,
    // anti-aliased pixel also counts as '#'.
    std::string row;
    for (int32 x = from; x <= to; x++)
      row += At(x, y) == kWhite ? '.' : '#';
    return row;
  }

  BBitmap* bitmap = nullptr;
  BView* view = nullptr;
};

TEST_F(ViewFixture, FillRectCoversBothEdgesAndStoresBlueGreenRedAlpha)
{
  // Columns 2..11 and rows 3..12 are painted, 10 by 10 pixels. The four white probes below lie one
  // pixel beyond the right, bottom, left and top edge.
  view->FillRect(BRect(2, 3, 11, 12));
  EXPECT_EQ(At(2, 3), kInk);
  EXPECT_EQ(At(11, 12), kInk);
  EXPECT_EQ(At(12, 12), kWhite);
  EXPECT_EQ(At(11, 13), kWhite);
  EXPECT_EQ(At(1, 3), kWhite);
  EXPECT_EQ(At(2, 2), kWhite);
  const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
  // Byte offset of pixel (2, 3), the left-top corner of the fill: 3 * 160 + 2 * 4 = 488.
  const uint8* pixel = bits + 3 * bitmap->BytesPerRow() + 2 * 4;
  EXPECT_EQ(pixel[0], 30);
  EXPECT_EQ(pixel[1], 20);
  EXPECT_EQ(pixel[2], 10);
  EXPECT_EQ(pixel[3], 255);
  // 40 pixels of 4 bytes make 160, so the rows carry no padding.
  EXPECT_EQ(bitmap->BytesPerRow(), 160);
  EXPECT_EQ(bitmap->BitsLength(), 160 * 30);
}

TEST_F(ViewFixture, LinesPaintBothEndPoints)
{
  // Covers a line drawn forwards, one drawn backwards, one of a single point and a vertical one.
  // The vertical line has to stay last: it crosses rows 1 to 3 in column 7, where the other cases
  // expect white.
  struct Case {
    BPoint from, to;
    int32 row;
    const char* expected;  // columns 0..9 of the row
  } cases[] = {
    {BPoint(2, 1), BPoint(6, 1), 1, "..#####..."},
    {BPoint(6, 2), BPoint(2, 2), 2, "..#####..."},
    {BPoint(4, 3), BPoint(4, 3), 3, "....#....."},
    {BPoint(7, 0), BPoint(7, 9), 5, ".......#.."},
  };
  for (const Case& c : cases) {
    view->StrokeLine(c.from, c.to);
    EXPECT_EQ(Row(c.row, 0, 9), c.expected) << "row " << c.row;
  }
  EXPECT_EQ(At(7, 0), kInk);
  EXPECT_EQ(At(7, 9), kInk);
  EXPECT_EQ(At(7, 10), kWhite);
  // A diagonal touches exactly one pixel per row, end points included.
  view->StrokeLine(BPoint(20, 10), BPoint(25, 15));
  // The row string starts at column 19, one left of the line. For i = 2, row 12 has three dots,
  // the pixel at column 22 and four more dots, eight characters in all.
  for (int32 i = 0; i <= 5; i++)
    EXPECT_EQ(Row(10 + i, 19, 26), std::string(static_cast<size_t>(i + 1), '.') + "#" +
                                       std::string(static_cast<size_t>(6 - i), '.'));
}

TEST_F(ViewFixture, FractionalCoordinatesRoundToTheNearestPixel)
{
  // 0.4 rounds to 0 and 2.6 to 3, so columns 0..3 are painted.
  view->FillRect(BRect(0.4f, 0, 2.6f, 0));
  EXPECT_EQ(Row(0, 0, 4), "####.");
  // A half rounds up: both edges go from 1.5 to 2, and the rectangle is still one pixel wide.
  view->FillRect(BRect(1.5f, 1, 1.5f, 1));
  EXPECT_EQ(Row(1, 0, 4), "..#..");
}

TEST_F(ViewFixture, MixedColorsIsACheckerboardAnchoredAtTheViewOrigin)
{
  // The pattern paints its off pixels in the low colour; with white they read as '.' in Row().
  view->SetLowColor(kWhite);
  view->FillRect(BRect(0, 0, 7, 3), B_MIXED_COLORS);
  EXPECT_EQ(Row(0, 0, 7), "#.#.#.#.");
  EXPECT_EQ(Row(1, 0, 7), ".#.#.#.#");
  EXPECT_EQ(Row(2, 0, 7), "#.#.#.#.");
  // A vertical line takes every other pixel; the neighbouring column is
  // offset by one row.
  view->StrokeLine(BPoint(10, 0), BPoint(10, 5), B_MIXED_COLORS);
  // A pixel takes the high colour where x + y is even. Column 11 therefore starts with the low
  // colour at y = 0 and gets its ink on the odd rows.
  view->StrokeLine(BPoint(11, 0), BPoint(11, 5), B_MIXED_COLORS);
  for (int32 y = 0; y <= 5; y++) {
    EXPECT_EQ(At(10, y) == kInk, y % 2 == 0) << y;
    EXPECT_EQ(At(11, y) == kInk, y % 2 == 1) << y;
  }
  // The phase follows the view, not the bitmap: a child at (3, 0) paints
  // its own (0, 0) in the high colour.
  BView* child = new BView(BRect(3, 20, 10, 25), "child", B_FOLLOW_NONE, B_WILL_DRAW);
  view->AddChild(child);
  child->SetHighColor(kInk);
  child->SetLowColor(kWhite);
  child->FillRect(child->Bounds(), B_MIXED_COLORS);
  // The child's origin is at (3, 20) of the bitmap, where x + y is odd. A pattern anchored to the
  // bitmap would begin this row with '.'.
  EXPECT_EQ(Row(20, 3, 10), "#.#.#.#.");
  // Solid low paints the low colour.
  child->SetLowColor(Rgb(1, 2, 3));
  // Two neighbouring pixels are checked because a checkerboard would colour only one of them low.
  // Row 1 of the child is row 21 of the bitmap.
  child->FillRect(BRect(0, 1, 1, 1), B_SOLID_LOW);
  EXPECT_EQ(At(3, 21), Rgb(1, 2, 3));
  EXPECT_EQ(At(4, 21), Rgb(1, 2, 3));
}

TEST_F(ViewFixture, DrawingIsClippedToTheViewAndItsParents)
{
  // Outer covers 5..14 of the bitmap both ways. Inner would reach from 10 to 34, so only 10..14 of
  // it can be painted.
  BView* outer = new BView(BRect(5, 5, 14, 14), "outer", B_FOLLOW_NONE, B_WILL_DRAW);
  BView* inner = new BView(BRect(5, 5, 29, 29), "inner", B_FOLLOW_NONE, B_WILL_DRAW);
  view->AddChild(outer);
  outer->AddChild(inner);
  inner->SetHighColor(kInk);
  inner->FillRect(BRect(-100, -100, 100, 100));
  // inner starts at (10, 10) of the bitmap and is cut by outer at 14.
  EXPECT_EQ(Row(12, 8, 16), "..#####..");
  EXPECT_EQ(At(12, 9), kWhite);
  EXPECT_EQ(At(12, 10), kInk);
  EXPECT_EQ(At(12, 14), kInk);
  EXPECT_EQ(At(12, 15), kWhite);
  // Lines far outside are clipped as well.
  inner->SetHighColor(Rgb(0, 200, 0));
  // Row 2 of inner is row 12 of the bitmap. Green tells this line from the ink that the fill has
  // already left there.
  inner->StrokeLine(BPoint(-1000000, 2), BPoint(1000000, 2));
  EXPECT_EQ(At(9, 12), kWhite);
  EXPECT_EQ(At(10, 12), Rgb(0, 200, 0));
  EXPECT_EQ(At(14, 12), Rgb(0, 200, 0));
  EXPECT_EQ(At(15, 12), kWhite);
  inner->SetHighColor(kInk);
  // A hidden view paints nothing.
  inner->Hide();
  // Row 13 still holds the ink of the first fill, as the green line covered row 12 only. Red at
  // (12, 13) would mean that the hidden view had painted.
  inner->SetHighColor(Rgb(200, 0, 0));
  inner->FillRect(inner->Bounds());
  EXPECT_EQ(At(12, 13), kInk);
}

// Compares all 1200 pixels of the bitmap with a prediction worked out from the shape and the clip,
// so a missing pixel fails as surely as one too many.
TEST_F(ViewFixture, FillsAndStraightLinesPaintExactlyTheirPixelsInsideTheClip)
{
  // The child covers pixels 10..19 both ways; each shape is given in its
  // coordinates, and the pixels expected are the shape's, cut to 0..9.
  struct Case {
    BRect rect;
    bool line;  // a line from the left-top to the right-bottom corner
  } cases[] = {
    {BRect(2, 3, 5, 6), false},    {BRect(-4, 2, 3, 4), false},   {BRect(7, -3, 14, 2), false},
    {BRect(-8, 1, -1, 4), false},  {BRect(10, 1, 14, 4), false},  {BRect(1, -9, 4, -1), false},
    {BRect(1, 10, 4, 12), false},  {BRect(-5, -5, 15, 15), false}, {BRect(4, 4, 3, 3), false},
    {BRect(-20, 5, 30, 5), true},  {BRect(-20, 5, -1, 5), true},  {BRect(11, 5, 30, 5), true},
    {BRect(3, -20, 3, 30), true},  {BRect(3, 10, 3, 30), true},   {BRect(3, -30, 3, -1), true},
  };
  BView* child = new BView(BRect(10, 10, 19, 19), "clip", B_FOLLOW_NONE, B_WILL_DRAW);
  view->AddChild(child);
  child->SetHighColor(kInk);
  for (const Case& c : cases) {
    // Each shape starts on white. The loop relies on the parent's fill reaching the pixels under
    // the child too, or ink of the previous shape would be counted.
    view->SetHighColor(kWhite);
    view->FillRect(view->Bounds());
    if (c.line)
      child->StrokeLine(c.rect.LeftTop(), c.rect.RightBottom());
    else
      child->FillRect(c.rect);
    for (int32 y = 0; y < 30; y++) {
      for (int32 x = 0; x < 40; x++) {
        // Translates the bitmap pixel into the child's coordinates. For the rectangle (-4, 2, 3,
        // 4), columns 0..3 and rows 2..4 remain after clipping, which are pixels 10..13 by 12..14
        // of the bitmap.
        float lx = x - 10.0f, ly = y - 10.0f;
        bool inClip = lx >= 0 && lx <= 9 && ly >= 0 && ly <= 9;
        // The same test serves the lines, because each is horizontal or vertical and equals a
        // rectangle one pixel thick. For the inverted rectangle (4, 4, 3, 3) no pixel passes, so
        // nothing may be painted.
        bool inShape = lx >= c.rect.left && lx <= c.rect.right && ly >= c.rect.top && ly <= c.rect.bottom;
        ASSERT_EQ(At(x, y) == kInk, inClip && inShape)
          << "shape " << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom
          << " pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(ViewFixture, ShapesFarBeyondTheViewPaintOnlyWhatCrossesIt)
{
  // Floats near 1e8 are 8 apart, so clipping must not let rounding shift the line: the pixels from
  // (0, 0) to (29, 29) have to lie exactly on the diagonal.
  view->StrokeLine(BPoint(-1e8f, -1e8f), BPoint(1e8f, 1e8f));
  for (int32 y = 0; y < 30; y++)
    for (int32 x = 0; x < 40; x++)
      ASSERT_EQ(At(x, y) == kInk, x == y) << x << "," << y;
  view->SetHighColor(kWhite);
  view->FillRect(view->Bounds());
  // The outlines lie far outside; the view is deep inside the shapes.
  view->SetHighColor(kInk);
  view->StrokeEllipse(BRect(-1e8f, -1e8f, 1e8f, 1e8f));
  view->StrokeRoundRect(BRect(-1e8f, -1e8f, 1e8f, 1e8f), 1e7f, 1e7f);
  view->StrokeRect(BRect(-1e8f, -1e8f, 1e8f, 1e8f));
  EXPECT_EQ(Row(15, 0, 39), std::string(40, '.'));
  // The same bounds as the outline before, but filled: now the whole view lies inside the painted
  // area.
  view->FillEllipse(BRect(-1e8f, -1e8f, 1e8f, 1e8f));
  EXPECT_EQ(Row(15, 0, 39), std::string(40, '#'));
  // A small ellipse's outline is closed and hollow.
  view->SetHighColor(kWhite);
  view->FillRect(view->Bounds());
  view->SetHighColor(kInk);
  // The centre is (7, 5). Row 5 meets the outline at columns 2 and 12 only, and column 7 meets it
  // at rows 2 and 8.
  view->StrokeEllipse(BRect(2, 2, 12, 8));
  EXPECT_EQ(Row(5, 0, 14), "..#.........#..");
  EXPECT_EQ(At(7, 2), kInk);
  EXPECT_EQ(At(7, 8), kInk);
  EXPECT_EQ(At(7, 5), kWhite);
}

TEST_F(ViewFixture, LineArrayDrawsEachLineInItsColourAndKeepsTheHighColour)
{
  // The count is the number of lines the array has room for. AddLine only collects lines with
  // their colours; EndLineArray paints them, which is why the first probe is still white.
  view->BeginLineArray(2);
  view->AddLine(BPoint(0, 0), BPoint(3, 0), Rgb(220, 220, 220));
  view->AddLine(BPoint(0, 1), BPoint(3, 1), Rgb(110, 110, 110));
  EXPECT_EQ(At(0, 0), kWhite);  // nothing before the end of the array
  view->EndLineArray();
  EXPECT_EQ(At(3, 0), Rgb(220, 220, 220));
  EXPECT_EQ(At(3, 1), Rgb(110, 110, 110));
  EXPECT_EQ(view->HighColor(), kInk);
}

TEST_F(ViewFixture, TextIsBlendedWithTheLowColourNotWithThePixels)
{
  view->SetHighColor(Rgb(0, 0, 0));
  // Red over a white canvas separates the two ways of blending: mixing with the pixels underneath
  // would leave green and blue above 0.
  view->SetLowColor(Rgb(255, 0, 0));
  view->DrawString("Hamburg", BPoint(2, 15));
  // Every painted pixel lies between the low colour and the high colour:
  // red falls with the coverage, green and blue stay 0 although the
  // pixels underneath were white.
  int painted = 0, partial = 0;
  for (int32 y = 0; y < 30; y++) {
    for (int32 x = 0; x < 40; x++) {
      rgb_color c = At(x, y);
      if (c == kWhite)
        continue;
      painted++;
      EXPECT_EQ(c.green, 0) << x << "," << y;
      EXPECT_EQ(c.blue, 0) << x << "," << y;
      // Red 0 is full ink and 255 is the bare low colour; a value in between is a partly covered
      // pixel.
      if (c.red != 0 && c.red != 255)
        partial++;
    }
  }
  EXPECT_GT(painted, 20);
  EXPECT_GT(partial, 0);  // anti-aliased edges
  // Nothing below the descent of the glyphs nor above the ascent.
  EXPECT_EQ(Row(20, 0, 39), std::string(40, '.'));
  EXPECT_EQ(Row(4, 0, 39), std::string(40, '.'));
  EXPECT_EQ(be_testing::LastDrawnString(view), "Hamburg");
  // The record keeps the baseline point and the low colour of each drawn string, and one
  // DrawString call must leave one entry.
  std::vector<be_testing::DrawnString> drawn = be_testing::DrawnStrings(view);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].where, BPoint(2, 15));
  EXPECT_EQ(drawn[0].low, Rgb(255, 0, 0));
  // The pen ends after the text.
  EXPECT_FLOAT_EQ(view->PenLocation().x, 2 + view->StringWidth("Hamburg"));
}

TEST_F(ViewFixture, TextWithBaselineAtThePoint)
{
  view->SetHighColor(Rgb(0, 0, 0));
  view->SetLowColor(kWhite);
  view->DrawString("H", BPoint(5, 12));
  // A capital H stands on the baseline: ink on row 12 - 1, none on row 12.
  bool above = false, on = false;
  // Scans ten columns, as the exact position of the stems depends on the font. One inked pixel on
  // row 11 is enough, while a single one on row 12 fails the test.
  for (int32 x = 4; x < 14; x++) {
    above = above || At(x, 11) != kWhite;
    on = on || At(x, 12) != kWhite;
  }
  EXPECT_TRUE(above);
  EXPECT_FALSE(on);
}

TEST(Bitmap, UnsupportedSpacesAndBoundsGiveNoBits)
{
  // One unsupported colour space, an empty width, a negative height and a size whose bytes do not
  // fit 32 bits: 100001 * 100001 * 4 is about 40 billion.
  struct Case {
    BRect bounds;
    color_space space;
  } cases[] = {
    {BRect(0, 0, 9, 9), B_CMAP8},
    {BRect(0, 0, -1, 9), B_RGB32},
    {BRect(0, 0, 9, -5), B_RGBA32},
    {BRect(0, 0, 100000, 100000), B_RGB32},
  };
  for (const Case& c : cases) {
    BBitmap bitmap(c.bounds, c.space, true);
    EXPECT_EQ(bitmap.InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(bitmap.Bits(), nullptr);
    EXPECT_EQ(bitmap.BitsLength(), 0);
    EXPECT_EQ(bitmap.Window(), nullptr);
    // There is no window behind a bitmap that failed to initialise, so there is nothing to lock,
    // and PixelAt answers with all zeros instead of reading.
    EXPECT_FALSE(bitmap.Lock());
    EXPECT_EQ(be_testing::PixelAt(&bitmap, 0, 0), make_color(0, 0, 0, 0));
  }
  // The smallest valid bitmap: bounds 0..0 are one pixel, hence 4 bytes, whereas a right edge of
  // -1 above means no columns at all.
  BBitmap one(BRect(0, 0, 0, 0), B_RGBA32);
  EXPECT_EQ(one.InitCheck(), B_OK);
  EXPECT_EQ(one.BitsLength(), 4);
}

TEST(View, UpdateErasesWithTheViewColourAndDrawsOnlyDirtyViews)
{
  BBitmap bitmap(BRect(0, 0, 49, 19), B_RGB32, true);
  CountingView* left = new CountingView(BRect(0, 0, 24, 19), "left");
  CountingView* right = new CountingView(BRect(25, 0, 49, 19), "right");
  left->SetViewColor(Rgb(1, 1, 1));
  right->SetViewColor(Rgb(2, 2, 2));
  bitmap.AddChild(left);
  bitmap.AddChild(right);
  // Nothing was invalidated by hand: newly added views are dirty as a whole, so the first update
  // draws each of them once.
  be_testing::RunUpdate(&bitmap);
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(right->draws, 1);
  // Columns 24 and 25 are the two sides of the seam, so an erase that reaches one pixel too far
  // shows here.
  EXPECT_EQ(be_testing::PixelAt(&bitmap, 24, 5), Rgb(1, 1, 1));
  EXPECT_EQ(be_testing::PixelAt(&bitmap, 25, 5), Rgb(2, 2, 2));

  bitmap.Lock();
  // Only left becomes dirty. Right must keep its count, and Draw must receive just this rectangle,
  // not the full bounds.
  left->Invalidate(BRect(2, 3, 4, 5));
  bitmap.Unlock();
  be_testing::RunUpdate(&bitmap);
  EXPECT_EQ(left->draws, 2);
  EXPECT_EQ(right->draws, 1);
  EXPECT_EQ(left->lastUpdate, BRect(2, 3, 4, 5));
  // The update before has used up the dirty region, so running another one draws nothing.
  be_testing::RunUpdate(&bitmap);
  EXPECT_EQ(left->draws, 2);

  // Hidden views are not drawn; showing one asks for its update.
  bitmap.Lock();
  right->Hide();
  // Invalidating a hidden view must not lead to a Draw; the count is still 1 after the update.
  right->Invalidate();
  bitmap.Unlock();
  be_testing::RunUpdate(&bitmap);
  EXPECT_EQ(right->draws, 1);
  bitmap.Lock();
  right->Show();
  bitmap.Unlock();
  // No Invalidate follows Show, so the second draw comes from showing the view.
  be_testing::RunUpdate(&bitmap);
  EXPECT_EQ(right->draws, 2);
}

TEST(View, DrawDuringUpdateIsClippedToTheUpdate)
{
  class Painter : public BView {
  public:
    Painter() : BView(BRect(0, 0, 19, 19), "painter", B_FOLLOW_NONE, B_WILL_DRAW)
    {
      // A transparent view colour switches off erasing, so the pixels change only through Draw.
      SetViewColor(B_TRANSPARENT_COLOR);
    }
    // Ignores the update rectangle and fills the whole view on purpose: only the clipping can keep
    // the paint inside the invalid part.
    void Draw(BRect) override
    {
      SetHighColor(make_color(9, 9, 9));
      FillRect(Bounds());
    }
  };
  BBitmap bitmap(BRect(0, 0, 19, 19), B_RGB32, true);
  Painter* painter = new Painter;
  bitmap.AddChild(painter);
  be_testing::RunUpdate(&bitmap);
  // The first update has painted the whole bitmap. Zeroing the bits makes the pixels written by
  // the second update stand out.
  memset(bitmap.Bits(), 0, static_cast<size_t>(bitmap.BitsLength()));
  bitmap.Lock();
  painter->Invalidate(BRect(5, 5, 6, 6));
  bitmap.Unlock();
  be_testing::RunUpdate(&bitmap);
  EXPECT_EQ(be_testing::PixelAt(&bitmap, 5, 5), Rgb(9, 9, 9));
  EXPECT_EQ(be_testing::PixelAt(&bitmap, 6, 6), Rgb(9, 9, 9));
  EXPECT_EQ(be_testing::PixelAt(&bitmap, 7, 6), make_color(0, 0, 0, 0));
  EXPECT_EQ(be_testing::PixelAt(&bitmap, 4, 5), make_color(0, 0, 0, 0));
}

TEST(View, ChildrenFollowTheirResizingModes)
{
  // The parent grows by 20 and 10. Following the right or bottom edge moves the child by the full
  // amount, 10 to 30 and 10 to 20; centring moves it by half, to 20 and 15; following both edges
  // stretches it. B_FOLLOW_NONE behaves like left and top.
  struct Case {
    uint32 mode;
    BRect expected;
  } cases[] = {
    {B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 19, 19)},
    {B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(30, 20, 39, 29)},
    {B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 39, 19)},
    {B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, BRect(10, 20, 39, 29)},
    {B_FOLLOW_ALL, BRect(10, 10, 39, 29)},
    {B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(20, 15, 29, 24)},
    {B_FOLLOW_NONE, BRect(10, 10, 19, 19)},
  };
  for (const Case& c : cases) {
    // Each mode gets a fresh parent, so no resize adds to an earlier one. The parent lives on the
    // stack and deletes its child, which therefore must come from the heap.
    BView parent(BRect(0, 0, 49, 39), "parent", B_FOLLOW_NONE, 0);
    BView* child = new BView(BRect(10, 10, 19, 19), "child", c.mode, 0);
    parent.AddChild(child);
    parent.ResizeBy(20, 10);
    EXPECT_EQ(child->Frame(), c.expected) << std::hex << c.mode;
  }
  // Grandchildren follow their own parent in turn.
  BView parent(BRect(0, 0, 49, 39), "parent", B_FOLLOW_NONE, 0);
  BView* child = new BView(BRect(0, 0, 49, 39), "child", B_FOLLOW_ALL, 0);
  BView* grandchild = new BView(BRect(40, 0, 49, 9), "grandchild", B_FOLLOW_RIGHT | B_FOLLOW_TOP, 0);
  parent.AddChild(child);
  child->AddChild(grandchild);
  // ResizeTo takes the distance to the last pixel, so 59 means 60 columns. The parent and the
  // child grow by 10, and the grandchild moves from 40 to 50 with the child's right edge.
  parent.ResizeTo(59, 39);
  EXPECT_EQ(grandchild->Frame(), BRect(50, 0, 59, 9));
}

TEST(View, WindowResizeCarriesViewsAndKeepsThePixels)
{
  BWindow* window = new BWindow(BRect(0, 0, 29, 19), "resize", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  window->Lock();
  BView* bar = new BView(BRect(0, 15, 29, 19), "bar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW);
  bar->SetViewColor(Rgb(0, 0, 200));
  window->AddChild(bar);
  window->Unlock();
  // Paints the window at its old size first, so that the resize meets existing contents.
  be_testing::Redraw(window);
  window->Lock();
  // The window grows by 20 and 10. The bar keeps its 5 rows, moving from 15..19 to 25..29, and
  // stretches to column 49.
  window->ResizeTo(49, 29);
  EXPECT_EQ(window->Bounds(), BRect(0, 0, 49, 29));
  EXPECT_EQ(bar->Frame(), BRect(0, 25, 49, 29));
  window->Unlock();
  be_testing::RunUpdate(window);
  EXPECT_EQ(be_testing::PixelAt(window, 49, 29), Rgb(0, 0, 200));
  EXPECT_EQ(be_testing::PixelAt(window, 0, 25), Rgb(0, 0, 200));
  EXPECT_EQ(be_testing::PixelAt(window, 49, 0), ui_color(B_PANEL_BACKGROUND_COLOR));
  EXPECT_EQ(be_testing::PixelAt(window, 49, 24), ui_color(B_PANEL_BACKGROUND_COLOR));
  // Column 50 is just past the right edge; PixelAt gives all zeros outside the contents.
  EXPECT_EQ(be_testing::PixelAt(window, 50, 29), make_color(0, 0, 0, 0));
  // Quit has to be called with the window locked. It destroys the window and its views, so no
  // Unlock follows.
  window->Lock();
  window->Quit();
}

TEST_F(ViewFixture, ScrollingMovesWhatTheViewDraws)
{
  BView* child = new BView(BRect(10, 10, 19, 19), "scrolled", B_FOLLOW_NONE, B_WILL_DRAW);
  view->AddChild(child);
  // Scrolling moves the bounds, not the frame: the child still covers 10..19 of the bitmap but now
  // shows its own columns 5..14.
  child->ScrollTo(5, 0);
  EXPECT_EQ(child->Bounds(), BRect(5, 0, 14, 9));
  child->SetHighColor(kInk);
  child->FillRect(BRect(5, 0, 5, 0));
  EXPECT_EQ(At(10, 10), kInk);
  // Columns 0..4 would land on 5..9 of the bitmap, left of the child. The row is read from column
  // 5 on so that paint escaping there is found.
  child->FillRect(BRect(0, 1, 4, 1));  // scrolled out of sight
  EXPECT_EQ(Row(11, 5, 20), std::string(16, '.'));
  EXPECT_EQ(child->ConvertToScreen(BPoint(5, 0)), BPoint(10, 10));
}

TEST(View, TreeAndCoordinates)
{
  BWindow* window = new BWindow(BRect(100, 100, 199, 199), "tree", B_TITLED_WINDOW_LOOK,
                                B_NORMAL_WINDOW_FEEL, 0);
  window->Lock();
  BView* top = new BView(BRect(10, 10, 89, 89), "top", B_FOLLOW_NONE, 0);
  BView* a = new BView(BRect(5, 5, 20, 20), "a", B_FOLLOW_NONE, 0);
  BView* b = new BView(BRect(0, 0, 4, 4), "b", B_FOLLOW_NONE, 0);
  window->AddChild(top);
  top->AddChild(a);
  // The second argument is the sibling to insert before, so b comes first although it was added
  // last.
  top->AddChild(b, a);
  // A view added directly to a window has no parent view, even though it is attached.
  EXPECT_EQ(top->Parent(), nullptr);
  EXPECT_EQ(a->Parent(), top);
  EXPECT_EQ(a->Window(), window);
  EXPECT_EQ(top->ChildAt(0), b);
  EXPECT_EQ(top->ChildAt(1), a);
  EXPECT_EQ(top->ChildAt(2), nullptr);
  EXPECT_EQ(top->CountChildren(), 2);
  EXPECT_EQ(window->FindView("a"), a);
  EXPECT_EQ(top->FindView("b"), b);
  EXPECT_EQ(window->FindView("missing"), nullptr);
  // Adds the origins of a and top: 1 + 5 + 10 = 16 and 2 + 5 + 10 = 17. The window's own position
  // of 100 is not part of the result.
  EXPECT_EQ(a->ConvertToScreen(BPoint(1, 2)), BPoint(16, 17));
  EXPECT_EQ(a->ConvertFromScreen(BPoint(16, 17)), BPoint(1, 2));
  EXPECT_EQ(window->FindView(BPoint(16, 17)), a);
  // In window coordinates b covers 10..14, so this point hits the child; (50, 50) lies outside
  // both children and yields top itself.
  EXPECT_EQ(window->FindView(BPoint(11, 11)), b);
  EXPECT_EQ(window->FindView(BPoint(50, 50)), top);
  EXPECT_EQ(a->Bounds(), BRect(0, 0, 15, 15));

  // Removing a view detaches it and hands it back to the caller, hence the delete below. A second
  // removal finds no such child and returns false.
  EXPECT_TRUE(top->RemoveChild(a));
  EXPECT_FALSE(top->RemoveChild(a));
  EXPECT_EQ(a->Window(), nullptr);
  EXPECT_EQ(a->Parent(), nullptr);
  delete a;
  window->Quit();
}

TEST(View, AttachAndDetachHooksRunInTreeOrder)
{
  // Static because the member functions of a local class cannot use the automatic variables of the
  // enclosing function. It is therefore cleared before each scenario.
  static std::vector<std::string> log;
  class Hooked : public BView {
  public:
    Hooked(const char* name) : BView(BRect(0, 0, 9, 9), name, B_FOLLOW_NONE, 0) {}
    void AttachedToWindow() override { log.push_back(std::string("attached ") + Name()); }
    void AllAttached() override { log.push_back(std::string("all ") + Name()); }
    void DetachedFromWindow() override { log.push_back(std::string("detached ") + Name()); }
  };
  log.clear();
  BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32, true);
  Hooked* parent = new Hooked("parent");
  parent->AddChild(new Hooked("child"));
  // The child was added while its parent had no window, so its hooks run only now.
  // AttachedToWindow goes from parent to child, AllAttached from child to parent, and
  // DetachedFromWindow from parent to child again.
  bitmap.AddChild(parent);
  bitmap.RemoveChild(parent);
  // RemoveChild has passed the ownership back, so the parent is deleted here, and its child with
  // it.
  delete parent;
  EXPECT_EQ(log, (std::vector<std::string>{"attached parent", "attached child", "all child", "all parent",
                                            "detached parent", "detached child"}));

  // A view that adds a child from its own hook (as a tab view puts its
  // page in): the child is told once.
  class Adopting : public Hooked {
  public:
    Adopting() : Hooked("adopting") {}
    void AttachedToWindow() override
    {
      Hooked::AttachedToWindow();
      // At this point the view is already attached, so the new child could be notified both by
      // this call and by the walk over the children that is still under way. The expected log
      // allows one notification.
      AddChild(new Hooked("late"));
    }
  };
  log.clear();
  Adopting* adopting = new Adopting;
  bitmap.AddChild(adopting);
  EXPECT_EQ(log, (std::vector<std::string>{"attached adopting", "attached late", "all late", "all adopting"}));
}

// Reads a PNG into RGBA rows.
bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8>* rgba)
{
  // The simplified libpng interface expects a zeroed structure with its version set before the
  // first call.
  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return false;
  // The format has to be chosen before the buffer is sized, because PNG_IMAGE_SIZE depends on it:
  // 20 by 10 pixels in RGBA take 800 bytes.
  image.format = PNG_FORMAT_RGBA;
  rgba->resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, so pixel x of the first row starts at byte 4 * x.
  bool ok = png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr) != 0;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return ok;
}

TEST(View, SavesBitmapsWindowsAndViewsAsPng)
{
  // A writable array, because mkdtemp replaces the X characters in place; afterwards it holds the
  // name of the new directory.
  char dir[] = "/tmp/zu-png-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string base(dir);

  BWindow* window = new BWindow(BRect(0, 0, 19, 9), "png", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  window->Lock();
  BView* view = new BView(BRect(10, 0, 19, 9), "right", B_FOLLOW_NONE, B_WILL_DRAW);
  view->SetViewColor(Rgb(0, 128, 255));
  window->AddChild(view);
  window->Unlock();
  be_testing::Redraw(window);

  int width = 0, height = 0;
  std::vector<uint8> rgba;
  ASSERT_EQ(be_testing::SavePNG(window, (base + "/window.png").c_str()), B_OK);
  ASSERT_TRUE(ReadPng(base + "/window.png", &width, &height, &rgba));
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 10);
  // Left half: the panel colour; right half: the view colour; opaque.
  EXPECT_EQ(std::vector<uint8>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8>{216, 216, 216, 255}));
  // Byte 40 is pixel 10 of the first row, the first column of the view.
  EXPECT_EQ(std::vector<uint8>(rgba.begin() + 40, rgba.begin() + 44), (std::vector<uint8>{0, 128, 255, 255}));

  // Saving a view writes its own area only: the picture is 10 wide and begins with the view
  // colour, not with the panel.
  ASSERT_EQ(be_testing::SavePNG(view, (base + "/view.png").c_str()), B_OK);
  ASSERT_TRUE(ReadPng(base + "/view.png", &width, &height, &rgba));
  EXPECT_EQ(width, 10);
  EXPECT_EQ(std::vector<uint8>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8>{0, 128, 255, 255}));

  // The directory does not exist, so the file cannot be created and an error must come back.
  EXPECT_NE(be_testing::SavePNG(window, (base + "/missing/dir.png").c_str()), B_OK);
  // The cast picks the overload for windows, as a bare nullptr would not say which one is meant.
  EXPECT_EQ(be_testing::SavePNG(static_cast<BWindow*>(nullptr), (base + "/x.png").c_str()), B_BAD_VALUE);
  window->Lock();
  window->Quit();
  // rmdir removes only an empty directory, so both pictures have to go first.
  unlink((base + "/window.png").c_str());
  unlink((base + "/view.png").c_str());
  rmdir(dir);
}

}  // namespace
