// Rasterising into a 32-bit surface (blue, green, red, alpha bytes): pixel
// rectangles, lines, patterns, text coverage and drawing modes, clipped to
// a rectangle of pixels.
#ifndef ZU_BE_PAINTER_H
#define ZU_BE_PAINTER_H

#include <GraphicsDefs.h>
#include <Rect.h>

namespace be_private {

struct PixelRect {
  int32 left, top, right, bottom;  // inclusive; empty when left > right or top > bottom

  bool IsEmpty() const { return left > right || top > bottom; }
  bool Contains(int32 x, int32 y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  PixelRect Intersect(const PixelRect& o) const;
  PixelRect Union(const PixelRect& o) const;
};

// The pixel a coordinate falls on: the nearest whole number.
int32 PixelOf(float coordinate);
// The pixels an inclusive rectangle covers.
PixelRect PixelsOf(BRect rect);
BRect RectOf(const PixelRect& pixels);

struct Surface {
  uint8* bits = nullptr;
  int32 width = 0;
  int32 height = 0;
  int32 bytesPerRow = 0;
};

class Painter {
public:
  Painter(const Surface& surface, PixelRect clip, int32 patternOriginX, int32 patternOriginY);

  void SetColors(rgb_color high, rgb_color low) { fHigh = high; fLow = low; }
  void SetMode(drawing_mode mode) { fMode = mode; }
  void SetPattern(const pattern& p) { fPattern = p; }

  // Pixels in surface coordinates.
  void FillPixels(PixelRect rect);
  void Line(int32 x0, int32 y0, int32 x1, int32 y1);
  void Span(int32 y, int32 x0, int32 x1);
  void Plot(int32 x, int32 y);
  // One pixel of text with the coverage (0 to 255): the high colour blended
  // with the low colour (B_OP_COPY) or with the pixel (other modes).
  void PlotCoverage(int32 x, int32 y, uint8 coverage);
  // Copies a pixel colour as is (for bitmaps drawn into the surface).
  void PutColor(int32 x, int32 y, rgb_color color);

private:
  void Paint(uint8* pixel, bool high);
  void Write(uint8* pixel, rgb_color color);

  Surface fSurface;
  PixelRect fClip;
  int32 fOriginX;
  int32 fOriginY;
  rgb_color fHigh;
  rgb_color fLow;
  drawing_mode fMode;
  pattern fPattern;
};

rgb_color ReadPixel(const Surface& surface, int32 x, int32 y);

}  // namespace be_private

#endif
