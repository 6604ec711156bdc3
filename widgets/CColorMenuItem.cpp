/*
 * Draws a menu item in layers: the platform's item, a grey fill when selected, the label, then a
 * bevelled colour swatch. GetContentSize remembers the item's menu and font height; Draw and
 * DrawContent both fetch their view through DrawingView, which renews the two when the item sits
 * in another menu. SwatchFrame and LabelLocation derive all positions from that font height, so
 * swatch and label scale together.
 */
#include "CColorMenuItem.h"

#include <Menu.h>

#include <cmath>

const rgb_color CColorMenuItem::kSelectedBackground = {156, 156, 156, 255};
const rgb_color CColorMenuItem::kBevelLight = {220, 220, 220, 255};
const rgb_color CColorMenuItem::kBevelDark = {110, 110, 110, 255};

namespace {

const rgb_color kDefaultSwatch = {0, 0, 0, 255};

}  // namespace

// The swatch frame starts as an invalid rectangle and gets its real place in Draw.
CColorMenuItem::CColorMenuItem(rgb_color color, const char* label, BMessage* message,
                               char shortcut, uint32 modifiers)
  : BMenuItem(label, message, shortcut, modifiers),
    fColor(color),
    fFontHeight({0, 0, 0}),
    fMenuView(NULL),
    fSwatchFrame(0, 0, -1, -1)
{
}

CColorMenuItem::CColorMenuItem(const char* label, BMessage* message, char shortcut,
                               uint32 modifiers)
  : CColorMenuItem(kDefaultSwatch, label, message, shortcut, modifiers)
{
}

CColorMenuItem::~CColorMenuItem()
{
}

void CColorMenuItem::SetRectColor(rgb_color color)
{
  fColor = color;
}

void CColorMenuItem::SetRectColor(int red, int green, int blue, int alpha)
{
  // The mask wraps and does not clamp: 256 becomes 0 and -1 becomes 255.
  fColor.red = static_cast<uint8>(red & 0xff);
  fColor.green = static_cast<uint8>(green & 0xff);
  fColor.blue = static_cast<uint8>(blue & 0xff);
  fColor.alpha = static_cast<uint8>(alpha & 0xff);
}

BRect CColorMenuItem::SwatchFrame(BRect itemFrame, const font_height& height)
{
  // Truncation keeps the square on whole pixels. With ascent 10, descent 3 and an item frame at
  // (0, 0), side is 10, left is 12 (from 12.5) and top is 3, giving (12, 3, 22, 13).
  const float side = std::trunc(height.ascent);
  const float left = itemFrame.left + std::trunc(1.25f * height.ascent);
  const float top = itemFrame.top + std::trunc(height.descent);
  return BRect(left, top, left + side, top + side);
}

BPoint CColorMenuItem::LabelLocation(BPoint contentLocation, const font_height& height)
{
  // DrawString takes a baseline, hence the full ascent added to y.
  return BPoint(contentLocation.x + 1.5f * height.ascent, contentLocation.y + height.ascent);
}

void CColorMenuItem::GetContentSize(float* width, float* height)
{
  BMenuItem::GetContentSize(width, height);
  fMenuView = Menu();
  if (fMenuView != NULL)
    fMenuView->GetFontHeight(&fFontHeight);
}

BView* CColorMenuItem::DrawingView()
{
  // The remembered menu may be gone when the item has moved since it was
  // measured; the current menu is then the one to draw into.
  BMenu* menu = Menu();
  // The font height is read again only when the menu differs, so repeated drawing in one menu
  // costs just a comparison.
  if (fMenuView != menu) {
    fMenuView = menu;
    if (fMenuView != NULL)
      fMenuView->GetFontHeight(&fFontHeight);
  }
  return fMenuView;
}

void CColorMenuItem::DrawContent()
{
  BView* view = DrawingView();
  if (view == NULL)
    return;
  const char* label = Label();
  if (label != NULL && label[0] != '\0')
    view->DrawString(label, LabelLocation(ContentLocation(), fFontHeight));
}

void CColorMenuItem::Draw()
{
  BMenuItem::Draw();
  BView* view = DrawingView();
  if (view == NULL)
    return;

  const BRect frame = Frame();
  fSwatchFrame = SwatchFrame(frame, fFontHeight);

  // The view is the menu itself, shared with its other items, so both colours are put back at the
  // end.
  const rgb_color savedHigh = view->HighColor();
  const rgb_color savedLow = view->LowColor();
  view->SetHighColor(kSelectedBackground);
  if (IsSelected()) {
    view->FillRect(frame, B_SOLID_HIGH);
    view->SetLowColor(kSelectedBackground);
  }

  // The label needs the menu's own text colour again. The low colour stays at the selection grey
  // while selected, so the glyph edges blend with the fill.
  view->SetHighColor(savedHigh);
  DrawContent();

  view->SetHighColor(fColor);
  view->FillRect(fSwatchFrame, B_SOLID_HIGH);

  const BRect& s = fSwatchFrame;
  // The array holds at most the number of lines announced here; raise it when adding an AddLine
  // call. The bevel lies on the swatch's outermost pixels and so has to follow its fill.
  view->BeginLineArray(4);
  view->SetHighColor(kBevelLight);
  view->AddLine(BPoint(s.left, s.top), BPoint(s.right, s.top), kBevelLight);
  view->AddLine(BPoint(s.left, s.top), BPoint(s.left, s.bottom), kBevelLight);
  view->SetHighColor(kBevelDark);
  view->AddLine(BPoint(s.right, s.top), BPoint(s.right, s.bottom), kBevelDark);
  view->AddLine(BPoint(s.left, s.bottom), BPoint(s.right, s.bottom), kBevelDark);
  view->EndLineArray();

  view->SetHighColor(savedHigh);
  view->SetLowColor(savedLow);
}
