/*
 * Supplies the constant patterns, the marker colour, a fixed palette and the arithmetic for
 * tinting. ui_color is a plain lookup that keeps no state, so a colour can't be changed at run
 * time. tint_color sends red, green and blue one by one through TintChannel and passes alpha
 * around it.
 */
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>

#include <math.h>

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
// 0xaa is 10101010 and 0x55 is 01010101, so neighbouring rows are shifted by one pixel and give a
// checkerboard.
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};

rgb_color ui_color(color_which which)
{
  switch (which) {
    case B_PANEL_BACKGROUND_COLOR:
    case B_MENU_BACKGROUND_COLOR:
    case B_CONTROL_BACKGROUND_COLOR:
      return make_color(216, 216, 216);
    case B_WINDOW_TAB_COLOR:
      return make_color(255, 203, 0);
    case B_WINDOW_INACTIVE_TAB_COLOR:
      return make_color(232, 232, 232);
    case B_KEYBOARD_NAVIGATION_COLOR:
    case B_NAVIGATION_PULSE_COLOR:
      return make_color(0, 0, 229);
    case B_DESKTOP_COLOR:
      return make_color(51, 102, 152);
    case B_MENU_SELECTION_BACKGROUND_COLOR:
      return make_color(115, 120, 184);
    case B_MENU_SELECTED_ITEM_TEXT_COLOR:
    case B_SHINE_COLOR:
    case B_DOCUMENT_BACKGROUND_COLOR:
      return make_color(255, 255, 255);
    case B_MENU_SELECTED_BORDER_COLOR:
      return make_color(96, 96, 96);
    case B_CONTROL_HIGHLIGHT_COLOR:
      return make_color(102, 152, 203);
    case B_CONTROL_BORDER_COLOR:
      return make_color(160, 160, 160);
    case B_TOOLTIP_BACKGROUND_COLOR:
      return make_color(255, 255, 208);
    case B_SUCCESS_COLOR:
      return make_color(0, 255, 0);
    case B_FAILURE_COLOR:
      return make_color(255, 0, 0);
    case B_WINDOW_INACTIVE_TEXT_COLOR:
      return make_color(80, 80, 80);
    // Text colours such as B_DOCUMENT_TEXT_COLOR and B_MENU_ITEM_TEXT_COLOR have no case of their
    // own and get their black here.
    default:
      return make_color(0, 0, 0);
  }
}

namespace {

// Darkening 216 by 1.147 gives 216 * 0.853 = 184.248, so 184; lightening 100 by 0.59 gives 100 +
// 155 * 0.41 = 163.55, so 163.
uint8 TintChannel(uint8 c, float tint)
{
  double value;
  if (tint < 1.0f)
    value = c + (255.0 - c) * (1.0 - static_cast<double>(tint));
  else
    value = c * (2.0 - static_cast<double>(tint));
  // The tint constants are floats; a small allowance keeps products that
  // are whole numbers in exact arithmetic from falling just below them.
  value = floor(value + 1e-4);
  // A tint above 2 makes the value negative. The negated test also catches NaN, which must not
  // reach the cast.
  if (!(value >= 0))
    return 0;
  // Only a tint below 0 can push a channel past 255.
  if (value > 255)
    return 255;
  return static_cast<uint8>(value);
}

}  // namespace

rgb_color tint_color(rgb_color color, float tint)
{
  if (tint == 1.0f)
    return color;
  return make_color(TintChannel(color.red, tint), TintChannel(color.green, tint),
                    TintChannel(color.blue, tint), color.alpha);
}
