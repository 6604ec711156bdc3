/*
 * Keeps a row of status fields and paints them over a panel-coloured bar. AddItem fixes each
 * field's place once, from the last field and the bar's bounds at that moment, and Draw later
 * hands every field the rectangle stored then.
 */
#include "CStatusView.h"

#include "CStatusItem.h"

#include <InterfaceDefs.h>

namespace {

const uint32 kFollowBottomEdge = 0x3234;  // B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM
const uint32 kStatusFlags = 0x20000000;   // B_WILL_DRAW

}  // namespace

CStatusView::CStatusView(BRect frame, const char* name)
  : BView(frame, name, kFollowBottomEdge, kStatusFlags), fItems(20)
{
  SetViewColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_NO_TINT));
}

CStatusView::~CStatusView()
{
}

bool CStatusView::AddItem(CStatusItem* item)
{
  if (item == NULL)
    return false;

  float x = 0;
  // Only the last field counts: the first goes to x 1, and after one of width 100 the next starts
  // at 102. Removing the last field frees its place for the next one added.
  if (CStatusItem* last = static_cast<CStatusItem*>(fItems.LastItem()))
    x = last->left + last->width;
  x += 1;

  const BRect bounds = Bounds();
  item->left = x;
  item->top = bounds.top;
  item->height = bounds.bottom - bounds.top;
  return fItems.AddItem(item);
}

CStatusItem* CStatusView::ItemAt(int32 index)
{
  return static_cast<CStatusItem*>(fItems.ItemAt(index));
}

int32 CStatusView::IndexOf(CStatusItem* item)
{
  return fItems.IndexOf(item);
}

CStatusItem* CStatusView::RemoveItem(int32 index)
{
  return static_cast<CStatusItem*>(fItems.RemoveItem(index));
}

int32 CStatusView::CountItems()
{
  return fItems.CountItems();
}

void CStatusView::Draw(BRect)
{
  BRect inner = Bounds();
  // The fill has to come first, since the fields are drawn on top of it.
  inner.InsetBy(1, 1);
  SetHighColor(ViewColor());
  FillRect(inner, B_SOLID_HIGH);

  // The count is read again on every turn: a field's DrawItem may change
  // the bar.
  for (int32 i = 0; i < fItems.CountItems(); i++) {
    CStatusItem* item = static_cast<CStatusItem*>(fItems.ItemAt(i));
    if (item != NULL)
      item->DrawItem(this, item->Frame());
  }
}
