// Constants and helpers shared by the interface kit: system colours and
// tints, keys, borders, alignment, button widths and truncation modes.
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include <GraphicsDefs.h>
#include <Rect.h>

// Character codes of special keys as KeyDown receives them.
enum {
  B_BACKSPACE = 0x08,
  B_RETURN = 0x0a,
  B_ENTER = 0x0a,
  B_SPACE = 0x20,
  B_TAB = 0x09,
  B_ESCAPE = 0x1b,
  B_LEFT_ARROW = 0x1c,
  B_RIGHT_ARROW = 0x1d,
  B_UP_ARROW = 0x1e,
  B_DOWN_ARROW = 0x1f,
  B_INSERT = 0x05,
  B_DELETE = 0x7f,
  B_HOME = 0x01,
  B_END = 0x04,
  B_PAGE_UP = 0x0b,
  B_PAGE_DOWN = 0x0c,
  B_FUNCTION_KEY = 0x10
};

// Modifier keys.
enum {
  B_SHIFT_KEY = 0x00000001,
  B_COMMAND_KEY = 0x00000002,
  B_CONTROL_KEY = 0x00000004,
  B_CAPS_LOCK = 0x00000008,
  B_OPTION_KEY = 0x00000040,
  B_MENU_KEY = 0x00000080
};

// Mouse buttons, as GetMouse and the mouse hooks report them.
enum {
  B_PRIMARY_MOUSE_BUTTON = 0x01,
  B_SECONDARY_MOUSE_BUTTON = 0x02,
  B_TERTIARY_MOUSE_BUTTON = 0x04
};

enum border_style { B_PLAIN_BORDER, B_FANCY_BORDER, B_NO_BORDER };

enum orientation { B_HORIZONTAL, B_VERTICAL };

enum alignment { B_ALIGN_LEFT, B_ALIGN_RIGHT, B_ALIGN_CENTER };

enum button_width { B_WIDTH_AS_USUAL, B_WIDTH_FROM_WIDEST, B_WIDTH_FROM_LABEL };

// Modes of BFont::TruncateString.
enum {
  B_TRUNCATE_END = 0,
  B_TRUNCATE_BEGINNING = 1,
  B_TRUNCATE_MIDDLE = 2,
  B_TRUNCATE_SMART = 3
};

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

// The system colours ui_color knows.
enum color_which {
  B_PANEL_BACKGROUND_COLOR = 1,
  B_MENU_BACKGROUND_COLOR = 2,
  B_WINDOW_TAB_COLOR = 3,
  B_KEYBOARD_NAVIGATION_COLOR = 4,
  B_DESKTOP_COLOR = 5,
  B_MENU_SELECTION_BACKGROUND_COLOR = 6,
  B_MENU_ITEM_TEXT_COLOR = 7,
  B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
  B_MENU_SELECTED_BORDER_COLOR = 9,
  B_PANEL_TEXT_COLOR = 10,
  B_DOCUMENT_BACKGROUND_COLOR = 11,
  B_DOCUMENT_TEXT_COLOR = 12,
  B_CONTROL_BACKGROUND_COLOR = 13,
  B_CONTROL_TEXT_COLOR = 14,
  B_CONTROL_BORDER_COLOR = 15,
  B_CONTROL_HIGHLIGHT_COLOR = 16,
  B_NAVIGATION_PULSE_COLOR = 17,
  B_SHINE_COLOR = 18,
  B_SHADOW_COLOR = 19,
  B_TOOLTIP_BACKGROUND_COLOR = 20,
  B_TOOLTIP_TEXT_COLOR = 21,
  B_WINDOW_TEXT_COLOR = 22,
  B_WINDOW_INACTIVE_TAB_COLOR = 23,
  B_WINDOW_INACTIVE_TEXT_COLOR = 24,
  B_SUCCESS_COLOR = 100,
  B_FAILURE_COLOR = 101
};

// Tints for tint_color. Below 1 a colour is lightened towards white, above
// 1 darkened towards black.
#define B_LIGHTEN_MAX_TINT 0.0f
#define B_LIGHTEN_2_TINT 0.385f
#define B_LIGHTEN_1_TINT 0.590f
#define B_NO_TINT 1.0f
#define B_DARKEN_1_TINT 1.147f
#define B_DARKEN_2_TINT 1.295f
#define B_DARKEN_3_TINT 1.407f
#define B_DARKEN_4_TINT 1.555f
#define B_DARKEN_MAX_TINT 2.0f
#define B_DISABLED_LABEL_TINT B_DARKEN_3_TINT
#define B_HIGHLIGHT_BACKGROUND_TINT B_DARKEN_2_TINT
#define B_DISABLED_MARK_TINT B_LIGHTEN_2_TINT

// The colour of a system element; unknown elements are black.
BE_EXPORT rgb_color ui_color(color_which which);

// Tints a colour: for tint < 1 each of red, green and blue becomes
// c + (255 - c) * (1 - tint), for tint > 1 it becomes c * (2 - tint); the
// result is rounded down and kept within 0 to 255. Alpha is kept.
BE_EXPORT rgb_color tint_color(rgb_color color, float tint);

#endif
