// Off-screen drawing for the widget tests: views are added to a bitmap
// that accepts views, drawn through its window's update, and read back
// pixel by pixel.
#ifndef WIDGETS_TESTS_CANVAS_H
#define WIDGETS_TESTS_CANVAS_H

#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <ostream>

// An opaque colour as the tests compare it: red, green, blue.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};

inline void PrintTo(const Rgb& c, std::ostream* os)
{
  *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb Grey(int v)
{
  return Rgb{v, v, v};
}

// The panel colour and its tints as the widgets use them.
const Rgb kPanel = Grey(216);
const Rgb kWhite = Grey(255);
const Rgb kShadow = Grey(152);  // 216 * (2 - 1.295), rounded down
const Rgb kDark = Grey(96);     // 216 * (2 - 1.555), rounded down

class Canvas {
public:
  // A canvas of width by height pixels, cleared to a colour no widget
  // uses, so that unpainted pixels show.
  Canvas(int width, int height)
    : fBitmap(BRect(0, 0, width - 1, height - 1), B_BITMAP_ACCEPTS_VIEWS, B_RGB32),
      fWidth(width),
      fHeight(height)
  {
    Clear();
  }

  // The bitmap's window owns the views added to it.
  template <typename V>
  V* Add(V* view)
  {
    fBitmap.Lock();
    fBitmap.AddChild(view);
    fBitmap.Unlock();
    return view;
  }

  BWindow* Window() const { return fBitmap.Window(); }
  BBitmap& Bitmap() { return fBitmap; }

  // Fills every pixel with the marker colour 1, 2, 3.
  void Clear()
  {
    uint8* bits = static_cast<uint8*>(fBitmap.Bits());
    for (int y = 0; y < fHeight; y++)
      for (int x = 0; x < fWidth; x++) {
        uint8* p = bits + y * fBitmap.BytesPerRow() + x * 4;
        p[0] = 3;
        p[1] = 2;
        p[2] = 1;
        p[3] = 255;
      }
  }

  // Invalidates the view and runs the window's update.
  void Redraw(BView* view)
  {
    fBitmap.Lock();
    view->Invalidate();
    fBitmap.Window()->UpdateIfNeeded();
    fBitmap.Unlock();
  }

  // Calls the view's Draw directly, without the update's erasing.
  void DrawOnly(BView* view)
  {
    fBitmap.Lock();
    view->Draw(view->Bounds());
    fBitmap.Unlock();
  }

  // The pixel at bitmap coordinates (x, y).
  Rgb At(int x, int y) const
  {
    const uint8* p =
      static_cast<const uint8*>(fBitmap.Bits()) + y * fBitmap.BytesPerRow() + x * 4;
    return Rgb{p[2], p[1], p[0]};
  }

  // True when some pixel of the rectangle differs from `background`.
  bool HasInk(int left, int top, int right, int bottom, Rgb background) const
  {
    for (int y = top; y <= bottom; y++)
      for (int x = left; x <= right; x++)
        if (At(x, y) != background)
          return true;
    return false;
  }

  // The lowest row of the rectangle with a pixel other than `background`,
  // or -1.
  int LowestInkRow(int left, int top, int right, int bottom, Rgb background) const
  {
    for (int y = bottom; y >= top; y--)
      if (HasInk(left, y, right, y, background))
        return y;
    return -1;
  }

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }

private:
  BBitmap fBitmap;
  int fWidth;
  int fHeight;
};

const Rgb kUnpainted = Rgb{1, 2, 3};

#endif
