/*
 * Paints one status field: two edge columns on the right, the panel fill, then the text. Its
 * position and height come from CStatusView::AddItem, which writes them as a friend.
 */
#include "CStatusItem.h"

#include <InterfaceDefs.h>
#include <View.h>

CStatusItem::CStatusItem(const char* name, const char* text, float width)
  : fName(name), fText(text), left(0), top(0), width(width), height(0)
{
}

CStatusItem::~CStatusItem()
{
}

void CStatusItem::SetText(const char* text)
{
  fText.SetTo(text);
}

void CStatusItem::DrawItem(BView* owner, BRect frame)
{
  if (owner == NULL)
    return;
  const rgb_color panel = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_NO_TINT);
  const rgb_color black = {0, 0, 0, 255};

  owner->SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
  owner->StrokeLine(BPoint(frame.right - 1, frame.top), BPoint(frame.right - 1, frame.bottom));
  owner->SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
  owner->StrokeLine(BPoint(frame.right, frame.top), BPoint(frame.right, frame.bottom));

  // Keeps the fill off the two edge columns: a field from x 1 to 101 has them at 100 and 101 and
  // is filled up to 99.
  frame.right -= 2;
  owner->SetHighColor(panel);
  owner->FillRect(frame, B_SOLID_HIGH);

  // Not truncated: a long text runs on and the next field paints over it.
  owner->SetHighColor(black);
  owner->SetLowColor(panel);
  if (fText.Length() > 0)
    owner->DrawString(fText.String(), BPoint(frame.left + 10, frame.bottom - 2));
}
