// CMenuItem: a menu item whose left end is shaded with a 13-pixel gradient
// from near white into the menu's background colour while unselected.
#ifndef _C_MENU_ITEM_H
#define _C_MENU_ITEM_H

#include "GUIBrimelExport.h"

#include <GraphicsDefs.h>
#include <MenuItem.h>

class GUIBRIMEL_EXPORT CMenuItem : public BMenuItem {
public:
  CMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
  virtual ~CMenuItem();

  // The platform's item drawing, then, unless selected, the gradient:
  // column j (0..12) from the item's left edge gets the menu's view colour
  // + (13 - j) steps, a step being (255 - channel) / 13 in whole numbers.
  virtual void Draw();

  // Brings the per-channel steps up to date for the base colour; does
  // nothing when they were computed for the same red, green and blue.
  void ComputeColorSteps();

  static const int32 kGradientWidth = 13;

private:
  BRect fGradientFrame;
  rgb_color fSavedHighColor;
  rgb_color fComputedFor;
  rgb_color fBaseColor;
  rgb_color fRunningColor;
  uint8 fRedStep;
  uint8 fGreenStep;
  uint8 fBlueStep;
  bool fStepsComputed;
};

#endif
