// Colours, patterns, colour spaces and drawing modes.
#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

// An 8 by 8 bit mask. A set bit paints the high colour, a clear one the
// low colour. Row y of a view uses data[y % 8]; in each byte the most
// significant bit is column x % 8 == 0. The pattern is anchored at the
// origin (0, 0) of the view's own coordinate system.
struct pattern {
  uint8 data[8];
};

extern BE_EXPORT const pattern B_SOLID_HIGH;
extern BE_EXPORT const pattern B_MIXED_COLORS;
extern BE_EXPORT const pattern B_SOLID_LOW;

inline bool operator==(const pattern& a, const pattern& b)
{
  for (int i = 0; i < 8; i++)
    if (a.data[i] != b.data[i])
      return false;
  return true;
}

struct rgb_color {
  uint8 red;
  uint8 green;
  uint8 blue;
  uint8 alpha;

  rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
  {
    red = r; green = g; blue = b; alpha = a;
    return *this;
  }
  bool operator==(const rgb_color& other) const
  {
    return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
  }
  bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

inline rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
  rgb_color color = {red, green, blue, alpha};
  return color;
}

// The colour that marks a view colour as "do not erase".
extern BE_EXPORT const rgb_color B_TRANSPARENT_COLOR;
#define B_TRANSPARENT_32_BIT B_TRANSPARENT_COLOR

// Pixel layouts. B_RGB32 and B_RGBA32 store each pixel as four bytes in
// the order blue, green, red, alpha; they are the layouts this layer draws.
enum color_space {
  B_NO_COLOR_SPACE = 0x0000,
  B_RGB32 = 0x0008,
  B_RGBA32 = 0x2008,
  B_RGB24 = 0x0003,
  B_RGB16 = 0x0005,
  B_RGB15 = 0x0010,
  B_CMAP8 = 0x0004,
  B_GRAY8 = 0x0002,
  B_GRAY1 = 0x0001
};

enum drawing_mode {
  B_OP_COPY,
  B_OP_OVER,
  B_OP_ERASE,
  B_OP_INVERT,
  B_OP_ADD,
  B_OP_SUBTRACT,
  B_OP_BLEND,
  B_OP_MIN,
  B_OP_MAX,
  B_OP_SELECT,
  B_OP_ALPHA
};

#endif
