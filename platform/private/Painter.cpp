/*
 * Draws into a 32-bit surface through a clip rectangle that the constructor cuts to the surface.
 * Fills, spans and lines all end in Plot, which uses the pattern to choose the high or low colour,
 * and Paint then combines that colour with the pixel by the drawing mode. PlotCoverage and
 * PutColor bypass the pattern and do their own blending. Colours, mode and pattern are state that
 * applies to later calls, so they must be set before drawing. The painter only borrows the
 * surface's pixels, which must outlive it.
 */
#include <Painter.h>

#include <algorithm>
#include <math.h>
#include <stdlib.h>

namespace be_private {

// Disjoint rectangles need no special case: columns 0 to 4 and 10 to 20 give left 10 and right 4,
// which IsEmpty reports as empty.
PixelRect PixelRect::Intersect(const PixelRect& o) const
{
  return PixelRect{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                   std::min(bottom, o.bottom)};
}

// Empty rectangles are left out, since their corners would stretch the result: {0, 0, -1, -1}
// would pull it to the origin.
PixelRect PixelRect::Union(const PixelRect& o) const
{
  if (IsEmpty())
    return o;
  if (o.IsEmpty())
    return *this;
  return PixelRect{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                   std::max(bottom, o.bottom)};
}

int32 PixelOf(float coordinate)
{
  // Only NaN differs from itself. It has no integer value, so it becomes 0.
  if (!(coordinate == coordinate))
    return 0;
  // Halves round up: 2.5 gives 3 and -2.5 gives -2. The limits below keep the conversion to int32
  // defined for huge or infinite values.
  double value = floor(static_cast<double>(coordinate) + 0.5);
  if (value > 1e8)
    return 100000000;
  if (value < -1e8)
    return -100000000;
  return static_cast<int32>(value);
}

PixelRect PixelsOf(BRect rect)
{
  return PixelRect{PixelOf(rect.left), PixelOf(rect.top), PixelOf(rect.right), PixelOf(rect.bottom)};
}

BRect RectOf(const PixelRect& pixels)
{
  return BRect(pixels.left, pixels.top, pixels.right, pixels.bottom);
}

Painter::Painter(const Surface& surface, PixelRect clip, int32 patternOriginX, int32 patternOriginY)
  : fSurface(surface),
    fClip(clip.Intersect(PixelRect{0, 0, surface.width - 1, surface.height - 1})),
    fOriginX(patternOriginX),
    fOriginY(patternOriginY),
    fHigh(make_color(0, 0, 0)),
    fLow(make_color(255, 255, 255)),
    fMode(B_OP_COPY),
    fPattern(B_SOLID_HIGH)
{
  // With an empty clip every drawing method stops before it touches the null pointer.
  if (fSurface.bits == nullptr)
    fClip = PixelRect{0, 0, -1, -1};
}

void Painter::Write(uint8* pixel, rgb_color color)
{
  pixel[0] = color.blue;
  pixel[1] = color.green;
  pixel[2] = color.red;
  pixel[3] = color.alpha;
}

namespace {

rgb_color Read(const uint8* pixel)
{
  return make_color(pixel[2], pixel[1], pixel[0], pixel[3]);
}

// The bias follows the direction of change because integer division truncates towards zero. From 0
// to 255 by 128 gives 32767 / 255 = 128; from 200 to 100 by 51 gives -5227 / 255 = -20, so 180.
uint8 Mix(uint8 from, uint8 to, uint32 amount)
{
  // from + (to - from) * amount / 255, rounded.
  int32 value = from + ((static_cast<int32>(to) - from) * static_cast<int32>(amount) + (to >= from ? 127 : -127)) / 255;
  return static_cast<uint8>(std::min(255, std::max(0, value)));
}

// Alpha is mixed too, but the callers here replace it with their own choice afterwards.
rgb_color MixColor(rgb_color from, rgb_color to, uint32 amount)
{
  return make_color(Mix(from.red, to.red, amount), Mix(from.green, to.green, amount),
                    Mix(from.blue, to.blue, amount), Mix(from.alpha, to.alpha, amount));
}

}  // namespace

// high is the pattern bit of the pixel. Over, erase, invert and alpha leave the pixel alone where
// the bit is clear; the other modes listed apply the low colour there. A mode without a case
// changes nothing.
void Painter::Paint(uint8* pixel, bool high)
{
  rgb_color color = high ? fHigh : fLow;
  rgb_color old = Read(pixel);
  switch (fMode) {
    case B_OP_COPY:
    case B_OP_SELECT:
      Write(pixel, color);
      break;
    case B_OP_OVER:
      if (high)
        Write(pixel, fHigh);
      break;
    case B_OP_ERASE:
      if (high)
        Write(pixel, fLow);
      break;
    case B_OP_INVERT:
      if (high)
        Write(pixel, make_color(255 - old.red, 255 - old.green, 255 - old.blue, old.alpha));
      break;
    case B_OP_ADD:
      // The sums are computed as int and capped at 255 before they are narrowed, so bright colours
      // saturate and do not wrap around. The old alpha is kept.
      Write(pixel, make_color(std::min(255, old.red + color.red), std::min(255, old.green + color.green),
                              std::min(255, old.blue + color.blue), old.alpha));
      break;
    case B_OP_SUBTRACT:
      Write(pixel, make_color(std::max(0, old.red - color.red), std::max(0, old.green - color.green),
                              std::max(0, old.blue - color.blue), old.alpha));
      break;
    case B_OP_BLEND:
      Write(pixel, make_color((old.red + color.red) / 2, (old.green + color.green) / 2,
                              (old.blue + color.blue) / 2, old.alpha));
      break;
    case B_OP_MIN:
      Write(pixel, make_color(std::min(old.red, color.red), std::min(old.green, color.green),
                              std::min(old.blue, color.blue), old.alpha));
      break;
    case B_OP_MAX:
      Write(pixel, make_color(std::max(old.red, color.red), std::max(old.green, color.green),
                              std::max(old.blue, color.blue), old.alpha));
      break;
    case B_OP_ALPHA:
      if (high) {
        // The high colour's alpha is the weight of the blend, and the pixel then keeps the larger
        // of the two alphas.
        rgb_color mixed = MixColor(old, fHigh, fHigh.alpha);
        mixed.alpha = std::max(old.alpha, fHigh.alpha);
        Write(pixel, mixed);
      }
      break;
  }
}

void Painter::Plot(int32 x, int32 y)
{
  if (!fClip.Contains(x, y))
    return;
  int32 px = x - fOriginX;
  int32 py = y - fOriginY;
  // The remainder of a negative number is negative, so 8 is added and reduced again: -3 gives 5.
  // This keeps the pattern continuous to the left of and above its origin. Bit 0x80 is the
  // leftmost column.
  uint8 row = fPattern.data[((py % 8) + 8) % 8];
  bool high = (row & (0x80 >> (((px % 8) + 8) % 8))) != 0;
  Paint(fSurface.bits + static_cast<long>(y) * fSurface.bytesPerRow + x * 4, high);
}

void Painter::Span(int32 y, int32 x0, int32 x1)
{
  if (y < fClip.top || y > fClip.bottom)
    return;
  // The ends may come in either order. Clipping them before the loop keeps a very long span as
  // cheap as its visible part.
  if (x0 > x1)
    std::swap(x0, x1);
  x0 = std::max(x0, fClip.left);
  x1 = std::min(x1, fClip.right);
  for (int32 x = x0; x <= x1; x++)
    Plot(x, y);
}

void Painter::FillPixels(PixelRect rect)
{
  PixelRect r = rect.Intersect(fClip);
  if (r.IsEmpty())
    return;
  for (int32 y = r.top; y <= r.bottom; y++)
    Span(y, r.left, r.right);
}

void Painter::Line(int32 x0, int32 y0, int32 x1, int32 y1)
{
  if (y0 == y1) {
    Span(y0, x0, x1);
    return;
  }
  // With horizontal and vertical lines dealt with here, dx and dy are both nonzero below, so
  // length is never 0 as a divisor.
  if (x0 == x1) {
    int32 top = std::max(std::min(y0, y1), fClip.top);
    int32 bottom = std::min(std::max(y0, y1), fClip.bottom);
    for (int32 y = top; y <= bottom; y++)
      Plot(x0, y);
    return;
  }
  // A line wholly on one side of the clip paints nothing.
  if ((x0 < fClip.left && x1 < fClip.left) || (x0 > fClip.right && x1 > fClip.right)
      || (y0 < fClip.top && y1 < fClip.top) || (y0 > fClip.bottom && y1 > fClip.bottom))
    return;
  // One pixel per step along the longer axis, the other coordinate rounded
  // to the nearest pixel of the ideal line. Only the steps whose
  // coordinate on the longer axis lies inside the clip are walked, so a
  // line between far-away points costs no more than one across the clip.
  int64 dx = static_cast<int64>(x1) - x0;
  int64 dy = static_cast<int64>(y1) - y0;
  bool xMajor = llabs(dx) >= llabs(dy);
  int64 from = xMajor ? x0 : y0;
  int64 to = xMajor ? x1 : y1;
  int64 major = xMajor ? dx : dy;
  int64 minor = xMajor ? dy : dx;
  int64 minorStart = xMajor ? y0 : x0;
  int64 low = xMajor ? fClip.left : fClip.top;
  int64 high = xMajor ? fClip.right : fClip.bottom;
  int64 length = llabs(major);
  int64 step = major > 0 ? 1 : -1;
  // Division that rounds down for negative results too, where C++ truncates: -3 / 2 gives -2.
  // Lines going up or left thus round the same way as the others.
  auto floorDiv = [](int64 a, int64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); };
  // The walk goes upwards in m even when the line runs backwards; step turns m into the distance
  // from the start point.
  int64 first = std::max(std::min(from, to), low);
  int64 last = std::min(std::max(from, to), high);
  for (int64 m = first; m <= last; m++) {
    int64 t = (m - from) * step;  // steps from the start, 0..length
    // Adds half a pixel and rounds down. From (0, 0) to (4, 2), t = 1 gives (4 + 4) / 8 = 1 and t
    // = 2 gives (8 + 4) / 8 = 1. The result can still lie outside the clip, where Plot drops it.
    int64 n = minorStart + floorDiv(2 * t * minor + length, 2 * length);
    if (xMajor)
      Plot(static_cast<int32>(m), static_cast<int32>(n));
    else
      Plot(static_cast<int32>(n), static_cast<int32>(m));
  }
}

void Painter::PlotCoverage(int32 x, int32 y, uint8 coverage)
{
  if (!fClip.Contains(x, y) || coverage == 0)
    return;
  uint8* pixel = fSurface.bits + static_cast<long>(y) * fSurface.bytesPerRow + x * 4;
  // In copy mode the old pixel has no influence: edges fade into the low colour whatever lies
  // below. In every mode coverage alone is the blend weight, and the high colour's alpha affects
  // only the stored alpha.
  rgb_color base = fMode == B_OP_COPY ? fLow : Read(pixel);
  rgb_color color = MixColor(base, fHigh, coverage);
  color.alpha = fMode == B_OP_COPY ? fHigh.alpha : std::max(base.alpha, fHigh.alpha);
  Write(pixel, color);
}

void Painter::PutColor(int32 x, int32 y, rgb_color color)
{
  if (!fClip.Contains(x, y))
    return;
  uint8* pixel = fSurface.bits + static_cast<long>(y) * fSurface.bytesPerRow + x * 4;
  // Alpha mode weights the colour by its own alpha, over skips only fully transparent colours, and
  // all other modes overwrite the pixel.
  if (fMode == B_OP_ALPHA || fMode == B_OP_OVER) {
    if (fMode == B_OP_OVER && color.alpha == 0)
      return;
    if (fMode == B_OP_ALPHA) {
      rgb_color old = Read(pixel);
      rgb_color mixed = MixColor(old, color, color.alpha);
      mixed.alpha = std::max(old.alpha, color.alpha);
      Write(pixel, mixed);
      return;
    }
  }
  Write(pixel, color);
}

// Bound only by the surface and not by a painter's clip; outside it the result is zero in all four
// channels.
rgb_color ReadPixel(const Surface& surface, int32 x, int32 y)
{
  if (surface.bits == nullptr || x < 0 || y < 0 || x >= surface.width || y >= surface.height)
    return make_color(0, 0, 0, 0);
  return Read(surface.bits + static_cast<long>(y) * surface.bytesPerRow + x * 4);
}

}  // namespace be_private
