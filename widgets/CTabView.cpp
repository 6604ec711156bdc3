#include "CTabView.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <Looper.h>

const rgb_color CTabView::kUnselectedTabColor = {192, 192, 192, 255};
const rgb_color CTabView::kGripLightColor = {255, 255, 255, 255};
const rgb_color CTabView::kGripDarkColor = {100, 100, 100, 255};

namespace {

rgb_color Panel()
{
  return ui_color(B_PANEL_BACKGROUND_COLOR);
}

rgb_color Highlight()
{
  return tint_color(Panel(), B_LIGHTEN_MAX_TINT);
}

rgb_color DarkEdge()
{
  return tint_color(Panel(), B_DARKEN_4_TINT);
}

rgb_color LabelText()
{
  return tint_color(Panel(), B_DARKEN_MAX_TINT);
}

}  // namespace

CTabView::CTabView(BRect frame, const char* name, button_width width, uint32 resizingMode,
                   uint32 flags)
  : BTabView(frame, name, width, resizingMode, flags)
{
}

CTabView::~CTabView()
{
}

BRect CTabView::TabFrame(int32 index) const
{
  const int32 count = CountTabs();
  if (count <= 0)
    return BRect(0, 0, 0, TabHeight());

  const float share = Bounds().right / count;
  float width = share;
  BTab* tab = TabAt(index);
  if (tab != NULL && (TabWidth() == B_WIDTH_FROM_WIDEST || TabWidth() == B_WIDTH_FROM_LABEL))
    width = StringWidth(tab->Label() != NULL ? tab->Label() : "") + 16;

  // Each tab starts at its predecessor's right edge, through the virtual
  // call so that an override moves every later tab. Negative indices start
  // at 0; an index far past the last tab is reached by equal shares after
  // the first missing one, so the recursion stays as deep as the tab list.
  float left = 0;
  if (index > count)
    left = TabFrame(count).right + (index - count - 1) * share;
  else if (index > 0)
    left = TabFrame(index - 1).right;

  return BRect(left, 0, left + width, TabHeight());
}

BRect CTabView::DrawTabs()
{
  const int32 count = CountTabs();
  const int32 selection = Selection();
  for (int32 i = 0; i < count; i++) {
    BRect frame = TabFrame(i);
    const bool selected = i == selection;

    if (selected) {
      SetHighColor(Highlight());
      StrokeLine(BPoint(frame.left, 1), BPoint(frame.left, frame.bottom));
      StrokeLine(BPoint(frame.left + 1, 0), BPoint(frame.right - 1, 0));
    }
    SetHighColor(DarkEdge());
    StrokeLine(BPoint(frame.right, 1), BPoint(frame.right, frame.bottom));

    frame.InsetBy(1, 1);
    SetHighColor(selected ? Panel() : kUnselectedTabColor);
    FillRect(frame, B_SOLID_HIGH);

    // DrawLabel and the grip find the fill colour as the high colour.
    DrawLabel(i);
    DrawRectOfPoint(BRect(frame.left, frame.top + 1, frame.left + 4, frame.bottom - 1));
  }
  return TabFrame(selection);
}

void CTabView::DrawLabel(int32 index)
{
  BTab* tab = TabAt(index);
  if (tab == NULL)
    return;
  const char* label = tab->Label() != NULL ? tab->Label() : "";

  BFont font;
  GetFont(&font);
  const float size = font.Size();
  const float baseline = size + (TabHeight() - size) * 0.5f - 1;

  const BRect frame = TabFrame(index);
  SetLowColor(HighColor());
  SetHighColor(LabelText());

  // Centred in the part of the tab right of the 6-pixel grip strip.
  const float x = frame.left + 6 + ((frame.right - frame.left) - 6 - StringWidth(label)) * 0.5f;
  DrawString(label, BPoint(x, baseline));
}

void CTabView::DrawRectOfPoint(BRect frame)
{
  SetHighColor(kGripLightColor);
  StrokeLine(BPoint(frame.left + 1, frame.top), BPoint(frame.left + 1, frame.bottom - 2),
             B_MIXED_COLORS);
  SetHighColor(kGripDarkColor);
  StrokeLine(BPoint(frame.left + 2, frame.top + 1), BPoint(frame.left + 2, frame.bottom - 1),
             B_MIXED_COLORS);
  SetHighColor(kGripLightColor);
  StrokeLine(BPoint(frame.left + 3, frame.top), BPoint(frame.left + 3, frame.bottom - 2),
             B_MIXED_COLORS);
  SetHighColor(kGripDarkColor);
  StrokeLine(BPoint(frame.left + 4, frame.top + 1), BPoint(frame.left + 4, frame.bottom - 1),
             B_MIXED_COLORS);
}

void CTabView::DrawBox(BRect selectedTabFrame)
{
  const int32 selection = Selection();
  if (selection < 0)
    return;

  const BRect bounds = Bounds();
  const float y0 = selectedTabFrame.bottom + 1;

  SetHighColor(Highlight());
  StrokeLine(BPoint(0, y0), BPoint(0, bounds.bottom - 1));
  StrokeLine(BPoint(1, y0), BPoint(bounds.right - 1, y0));
  SetHighColor(DarkEdge());
  StrokeLine(BPoint(bounds.right, y0), BPoint(bounds.right, bounds.bottom));
  StrokeLine(BPoint(1, bounds.bottom), BPoint(bounds.right, bounds.bottom));

  // Open the top edge under the selected tab so that tab and page join.
  // Without tabs there is no tab to join, and the box stays closed.
  if (CountTabs() > 0) {
    const BRect selected = TabFrame(selection);
    SetHighColor(Panel());
    StrokeLine(BPoint(selected.left + 1, y0), BPoint(selected.right - 1, y0));
  }
}

void CTabView::Select(int32 index)
{
  // Looper() is null while the view is not in a window; then there is no
  // lock to take. A looper that cannot be locked (it is being deleted)
  // leaves the selection alone.
  const bool hasLooper = Looper() != NULL;
  if (hasLooper && !LockLooper())
    return;

  BTab* current = TabAt(Selection());
  BTab* next = TabAt(index);
  if (current != NULL && next != NULL) {
    BView* oldPage = current->View();
    BView* newPage = next->View();
    if (newPage != NULL)
      newPage->Hide();
    BTabView::Select(index);
    if (newPage != NULL) {
      if (oldPage != NULL) {
        const BRect old = oldPage->Bounds();
        newPage->ResizeTo(old.right - old.left, old.bottom - old.top);
      }
      newPage->Show();
    }
  }

  if (hasLooper)
    UnlockLooper();
}
