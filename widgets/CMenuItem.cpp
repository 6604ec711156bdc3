/*
 * Shades the left end of an unselected menu item after the platform has drawn it. Draw takes the
 * menu's view colour as the base, ComputeColorSteps turns it into one step per channel, and the
 * running colour grows by that step for each line.
 */
#include "CMenuItem.h"

#include <Menu.h>

CMenuItem::CMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
  : BMenuItem(label, message, shortcut, modifiers),
    fGradientFrame(0, 0, -1, -1),
    fSavedHighColor({0, 0, 0, 255}),
    fComputedFor({0, 0, 0, 0}),
    fBaseColor({255, 255, 255, 255}),
    fRunningColor({255, 255, 255, 255}),
    fRedStep(0),
    fGreenStep(0),
    fBlueStep(0),
    fStepsComputed(false)
{
}

CMenuItem::~CMenuItem()
{
}

void CMenuItem::ComputeColorSteps()
{
  // The flag forces the first computation even for a black base, which equals the initial
  // fComputedFor. Alpha plays no part in the steps.
  if (fStepsComputed && fBaseColor.red == fComputedFor.red
      && fBaseColor.green == fComputedFor.green && fBaseColor.blue == fComputedFor.blue)
    return;

  // Whole steps, so that 13 of them never carry a channel past 255.
  fRedStep = static_cast<uint8>((255 - fBaseColor.red) / kGradientWidth);
  // A channel of 216 gives 39 / 13 = 3 and ends at 255; 200 gives 55 / 13 = 4 and ends at 252.
  fGreenStep = static_cast<uint8>((255 - fBaseColor.green) / kGradientWidth);
  fBlueStep = static_cast<uint8>((255 - fBaseColor.blue) / kGradientWidth);
  fComputedFor = fBaseColor;
  fStepsComputed = true;
}

void CMenuItem::Draw()
{
  BMenuItem::Draw();
  if (IsSelected())
    return;
  BMenu* menu = Menu();
  if (menu == NULL)
    return;

  fSavedHighColor = menu->HighColor();
  fBaseColor = menu->ViewColor();
  fRunningColor = fBaseColor;
  ComputeColorSteps();

  const BRect frame = Frame();
  fGradientFrame = frame;
  // With k running from 13 down to 1, this offset puts the lines at frame.left + 12 down to
  // frame.left.
  fGradientFrame.left -= 1;

  // Drawn from the inside out: each line one step lighter than the last.
  for (int32 k = kGradientWidth; k >= 1; k--) {
    fRunningColor.red = static_cast<uint8>(fRunningColor.red + fRedStep);
    fRunningColor.green = static_cast<uint8>(fRunningColor.green + fGreenStep);
    fRunningColor.blue = static_cast<uint8>(fRunningColor.blue + fBlueStep);
    menu->SetHighColor(fRunningColor);
    menu->StrokeLine(BPoint(fGradientFrame.left + k, frame.top),
                     BPoint(fGradientFrame.left + k, frame.bottom));
  }

  menu->SetHighColor(fSavedHighColor);
}
