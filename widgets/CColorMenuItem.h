// CColorMenuItem: a menu item with a small bevelled colour swatch in front
// of its label.
#ifndef _C_COLOR_MENU_ITEM_H
#define _C_COLOR_MENU_ITEM_H

#include "GUIBrimelExport.h"

#include <Font.h>
#include <MenuItem.h>

class BView;

class GUIBRIMEL_EXPORT CColorMenuItem : public BMenuItem {
public:
  CColorMenuItem(rgb_color color, const char* label, BMessage* message, char shortcut = 0,
                 uint32 modifiers = 0);
  // The swatch is opaque black.
  CColorMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
  virtual ~CColorMenuItem();

  // The platform's content size, unchanged; remembers the menu and its
  // font height for drawing.
  virtual void GetContentSize(float* width, float* height);
  // The label, moved right by 1.5 ascents to make room for the swatch.
  virtual void DrawContent();
  // The platform's item drawing, the selection background, the label and
  // the swatch.
  virtual void Draw();

  // Neither call redraws the item. The second keeps the low 8 bits of
  // each argument.
  void SetRectColor(rgb_color color);
  void SetRectColor(int red, int green, int blue, int alpha);
  rgb_color RectColor() const { return fColor; }

  // The swatch of an item with frame `itemFrame` in a font of `height`: a
  // square of side trunc(ascent), trunc(1.25 ascent) in from the left and
  // trunc(descent) down from the top.
  static BRect SwatchFrame(BRect itemFrame, const font_height& height);
  // Where the label's baseline starts, given the content location.
  static BPoint LabelLocation(BPoint contentLocation, const font_height& height);

  static const rgb_color kSelectedBackground;
  static const rgb_color kBevelLight;
  static const rgb_color kBevelDark;

private:
  // The view to draw into: the menu measured in GetContentSize, or the
  // item's current menu when it was never measured there.
  BView* DrawingView();

  rgb_color fColor;
  font_height fFontHeight;
  BView* fMenuView;
  BRect fSwatchFrame;
};

#endif
