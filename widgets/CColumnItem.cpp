/*
 * Paints one header cell into a view supplied by the caller: bevel, panel fill, then title. It
 * leaves the view's high colour black and its low colour at the panel tint.
 */
#include "CColumnItem.h"

#include <InterfaceDefs.h>
#include <View.h>

CColumnItem::CColumnItem(const char* name, const char* title)
  : fName(name), fTitle(title)
{
}

CColumnItem::~CColumnItem()
{
}

void CColumnItem::DrawItem(BView* owner, BRect frame)
{
  if (owner == NULL)
    return;
  const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
  const rgb_color black = {0, 0, 0, 255};

  owner->SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
  owner->StrokeLine(BPoint(frame.left, frame.top), BPoint(frame.right - 1, frame.top));
  owner->StrokeLine(BPoint(frame.left, frame.top), BPoint(frame.left, frame.bottom));
  owner->SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
  owner->StrokeLine(BPoint(frame.left + 1, frame.bottom), BPoint(frame.right, frame.bottom));
  owner->StrokeLine(BPoint(frame.right, frame.top), BPoint(frame.right, frame.bottom));

  BRect inner = frame;
  // The inset keeps the fill off the bevel lines. A frame from x 12 to 71 gives an inner left of
  // 13, so the title starts at x 23.
  inner.InsetBy(1, 1);
  owner->SetHighColor(tint_color(panel, B_NO_TINT));
  owner->FillRect(inner, B_SOLID_HIGH);

  owner->SetHighColor(black);
  owner->SetLowColor(tint_color(panel, B_NO_TINT));
  if (fTitle.Length() > 0)
    owner->DrawString(fTitle.String(), BPoint(inner.left + 10, inner.bottom - 2));
}
