// Drawing semantics of views in an off-screen bitmap: inclusive lines and
// fills, patterns, clipping, text and the update cycle.
#include <BeTesting.h>
#include <Bitmap.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

namespace {

rgb_color Rgb(uint8 r, uint8 g, uint8 b)
{
  return make_color(r, g, b, 255);
}

// A 40 by 30 bitmap with one view covering it, cleared to white.
class ViewFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    bitmap = new BBitmap(BRect(0, 0, 39, 29), B_RGB32, true);
    view = new BView(bitmap->Bounds(), "canvas", B_FOLLOW_ALL, B_WILL_DRAW);
    bitmap->AddChild(view);
    bitmap->Lock();
    view->SetHighColor(Rgb(255, 255, 255));
    view->FillRect(view->Bounds());
  }
  void TearDown() override
  {
    bitmap->Unlock();
    delete bitmap;
  }
  rgb_color At(int32 x, int32 y) const { return be_testing::PixelAt(bitmap, x, y); }

  BBitmap* bitmap = nullptr;
  BView* view = nullptr;
};

TEST_F(ViewFixture, FillRectCoversBothEdges)
{
  view->SetHighColor(Rgb(10, 20, 30));
  view->FillRect(BRect(2, 3, 11, 12));
  EXPECT_EQ(At(2, 3), Rgb(10, 20, 30));
  EXPECT_EQ(At(11, 12), Rgb(10, 20, 30));
  EXPECT_EQ(At(12, 12), Rgb(255, 255, 255));
  EXPECT_EQ(At(11, 13), Rgb(255, 255, 255));
  EXPECT_EQ(At(1, 3), Rgb(255, 255, 255));
  // Bytes in memory: blue, green, red, alpha.
  const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
  const uint8* pixel = bits + 3 * bitmap->BytesPerRow() + 2 * 4;
  EXPECT_EQ(pixel[0], 30);
  EXPECT_EQ(pixel[1], 20);
  EXPECT_EQ(pixel[2], 10);
  EXPECT_EQ(pixel[3], 255);
}

}  // namespace
