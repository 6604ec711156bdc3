/*
 * Draws a labelled button that shows a menu's current choice and opens that menu in a borderless
 * window just below the button. MenuFrame works out the button's rectangle from the font, the
 * divider and the text of MenuLabel; Draw paints into that rectangle and MouseDown tests clicks
 * against it, so what is seen and what reacts stay the same. The menu's fOpen flag tells whether a
 * click opens or closes, and keys take the same path as clicks.
 */
#include <MenuField.h>

#include <MenuItem.h>
#include <ViewPrivate.h>
#include <Window.h>

#include <math.h>

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
  : BMenuField(frame, name, label, menu, false, resizingMode, flags)
{
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
                       uint32 resizingMode, uint32 flags)
  : BView(frame, name, resizingMode, flags),
    fMenu(menu),
    fLabel(label),
    fDivider(0),
    fEnabled(true),
    fFixedSize(fixedSize)
{
  // The label is drawn at x 3, so 6 extra pixels leave a gap on both sides: a width of 40.7 gives
  // a divider of 46. Without a label it stays 0 and Draw skips the label.
  if (label != nullptr && label[0] != '\0')
    fDivider = floorf(StringWidth(label) + 6);
  if (fMenu != nullptr)
    fMenu->fField = this;
  SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

BMenuField::~BMenuField()
{
  // Closing comes first, while the menu still exists and knows its field; the back pointer is then
  // cleared so that the menu's destruction can't reach a half-destroyed field.
  if (fMenu != nullptr) {
    fMenu->Close();
    fMenu->fField = nullptr;
    delete fMenu;
  }
}

void BMenuField::AttachedToWindow()
{
  // The parent is known only once the view is attached. A transparent parent has no colour to
  // copy, so the panel colour from the constructor stays.
  if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
    SetViewColor(Parent()->ViewColor());
    SetLowColor(Parent()->ViewColor());
  }
  BView::AttachedToWindow();
}

BRect BMenuField::MenuFrame() const
{
  font_height height;
  GetFontHeight(&height);
  BRect bounds = Bounds();
  // Text height plus 7: ascent 9.2 and descent 2.5 give 12 + 7 = 19, so the button covers rows 1
  // to 19. A lower field cuts this to its own height.
  float buttonHeight = ceilf(height.ascent + height.descent) + 7;
  if (buttonHeight > bounds.Height())
    buttonHeight = bounds.Height();
  BRect frame(fDivider + 1, 1, bounds.right - 1, 1 + buttonHeight - 1);
  if (!fFixedSize) {
    // The 30 pixels cover the borders, the text's indent and the arrow. With divider 50 and a text
    // 40.3 wide, the right edge is 50 + 1 + 41 + 30 = 122; Draw then has 49 pixels for text, so
    // nothing is truncated.
    float wanted = fDivider + 1 + ceilf(StringWidth(MenuLabel())) + 30;
    if (wanted < frame.right)
      frame.right = wanted;
  }
  // A divider beyond the field's right edge would give an invalid rectangle; it shrinks to a
  // single column instead.
  if (frame.right < frame.left)
    frame.right = frame.left;
  return frame;
}

const char* BMenuField::MenuLabel() const
{
  if (fMenu == nullptr)
    return "";
  if (fMenu->IsLabelFromMarked()) {
    BMenuItem* marked = fMenu->FindMarked();
    if (marked != nullptr)
      return marked->Label();
  }
  return fMenu->Name();
}

bool BMenuField::IsMenuOpen() const
{
  return fMenu != nullptr && fMenu->fOpen;
}

void BMenuField::Draw(BRect)
{
  rgb_color panel = ViewColor();
  if (panel == B_TRANSPARENT_COLOR)
    panel = ui_color(B_PANEL_BACKGROUND_COLOR);
  rgb_color saveHigh = HighColor();
  font_height height;
  GetFontHeight(&height);
  bool enabled = IsEnabled() && (fMenu == nullptr || fMenu->IsEnabled());
  rgb_color text = enabled ? ui_color(B_CONTROL_TEXT_COLOR)
                           : tint_color(ui_color(B_CONTROL_TEXT_COLOR), B_LIGHTEN_1_TINT);
  BRect button = MenuFrame();
  // Centres the text over the button's pixel rows, hence Height() + 1.
  float baseline = floorf(button.top + (button.Height() + 1 + height.ascent - height.descent) / 2 + 0.5f);

  if (fDivider > 0 && fLabel.Length() > 0) {
    SetLowColor(panel);
    SetHighColor(text);
    DrawString(fLabel.String(), BPoint(3, baseline));
  }

  // A raised button: light top-left, shadow bottom-right, a dark outline.
  SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
  StrokeRect(button);
  BRect inner = button.InsetByCopy(1, 1);
  SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
  StrokeLine(inner.LeftBottom(), inner.LeftTop());
  StrokeLine(inner.LeftTop(), inner.RightTop());
  SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
  StrokeLine(BPoint(inner.left + 1, inner.bottom), inner.RightBottom());
  StrokeLine(inner.RightBottom(), BPoint(inner.right, inner.top + 1));
  inner.InsetBy(1, 1);
  SetHighColor(tint_color(panel, B_LIGHTEN_1_TINT));
  FillRect(inner);

  SetLowColor(tint_color(panel, B_LIGHTEN_1_TINT));
  SetHighColor(text);
  BString label(MenuLabel());
  BFont font;
  GetFont(&font);
  // The text starts 4 pixels in and the arrow 10 before the right edge, so taking off 18 leaves 4
  // between them. A very narrow button would make the width negative, hence the floor of 0.
  font.TruncateString(&label, B_TRUNCATE_END, fmaxf(0, inner.Width() - 18));
  DrawString(label.String(), BPoint(inner.left + 4, baseline));

  // The arrow that says the button opens a menu.
  float x = inner.right - 10;
  float y = floorf(inner.top + inner.Height() / 2 - 1);
  FillTriangle(BPoint(x, y), BPoint(x + 6, y), BPoint(x + 3, y + 3));
  if (IsFocus()) {
    SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
    StrokeLine(BPoint(inner.left + 4, baseline + 2),
               BPoint(inner.left + 4 + StringWidth(label.String()), baseline + 2));
  }
  SetLowColor(panel);
  SetHighColor(saveHigh);
}

void BMenuField::MouseDown(BPoint where)
{
  if (fMenu == nullptr || !fEnabled || !fMenu->IsEnabled() || !MenuFrame().Contains(where))
    return;
  if (IsMenuOpen()) {
    fMenu->Close();
    return;
  }
  BWindow* window = Window();
  if (window == nullptr)
    return;
  BPoint corner = ConvertToScreen(MenuFrame().LeftBottom());
  corner += window->Frame().LeftTop();
  BWindow* menuWindow = new BWindow(BRect(corner.x, corner.y + 1, corner.x + 10, corner.y + 11), "menu",
                                    B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
                                    B_AVOID_FOCUS | B_NOT_MOVABLE | B_NOT_RESIZABLE);
  // The window stays locked until it is filled, sized and shown. Its 10 by 10 size is only a
  // placeholder for the ResizeTo below.
  menuWindow->Lock();
  menuWindow->AddChild(fMenu);
  fMenu->fOpen = true;
  // Mark the chosen value as the pointer would find it.
  BMenuItem* marked = fMenu->FindMarked();
  // Every item is set, not just the marked one, so a highlight left from an earlier opening goes
  // away. With nothing marked, all are cleared.
  for (int32 i = 0; i < fMenu->CountItems(); i++)
    fMenu->ItemAt(i)->Select(fMenu->ItemAt(i) == marked);
  BRect menuBounds = fMenu->Bounds();
  menuWindow->ResizeTo(menuBounds.Width(), menuBounds.Height());
  menuWindow->Show();
  menuWindow->Unlock();
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
  if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER || bytes[0] == B_DOWN_ARROW)) {
    // The button's top-left corner counts as inside it, so this passes MouseDown's hit test and
    // obeys the same enabled checks; pressing the key with the menu open closes it.
    MouseDown(MenuFrame().LeftTop());
    return;
  }
  BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focus)
{
  if (focus == IsFocus())
    return;
  BView::MakeFocus(focus);
  Invalidate();
}

void BMenuField::SetLabel(const char* label)
{
  fLabel.SetTo(label);
  Invalidate();
}

const char* BMenuField::Label() const
{
  return fLabel.String();
}

void BMenuField::SetEnabled(bool on)
{
  if (on == fEnabled)
    return;
  fEnabled = on;
  Invalidate();
}

void BMenuField::SetDivider(float xCoordinate)
{
  // Written as a negated test so that NaN, which fails every comparison, becomes 0 as negative
  // values do.
  if (!(xCoordinate >= 0))
    xCoordinate = 0;
  fDivider = xCoordinate;
  Invalidate();
}
