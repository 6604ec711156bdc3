/*
 * Keeps the state of a menu's entries, measures and paints them, and sends their messages. The
 * menu supplies the item's fMenu and fFrame; the setters change a flag or text and then ask that
 * menu to repaint, or to lay out again where the size may change. Draw paints the background and
 * mark, puts the pen at ContentLocation and calls DrawContent, so a subclass can replace the
 * content alone. Without a menu the setters still work, but drawing does nothing.
 */
#include <MenuItem.h>

#include <Menu.h>
#include <Window.h>

#include <math.h>
#include <string.h>

namespace {

// Room at the item's left for the mark, and at its right.
const float kLeftMargin = 14;
const float kRightMargin = 14;
const float kTopMargin = 2;

}  // namespace

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
  : BInvoker(message, nullptr, nullptr),
    fLabel(label),
    fSubmenu(nullptr),
    fMenu(nullptr),
    fModifiers(modifiers),
    fShortcut(shortcut),
    fMarked(false),
    fEnabled(true),
    fSelected(false)
{
}

// The label is taken from the submenu's name once, here; a null submenu gives an empty label. The
// submenu gets a pointer back to this item, which deletes it in the destructor.
BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
  : BInvoker(message, nullptr, nullptr),
    fLabel(submenu != nullptr ? submenu->Name() : ""),
    fSubmenu(submenu),
    fMenu(nullptr),
    fModifiers(0),
    fShortcut(0),
    fMarked(false),
    fEnabled(true),
    fSelected(false)
{
  if (submenu != nullptr) {
    submenu->fSuperitem = this;
  }
}

BMenuItem::~BMenuItem()
{
  // The item leaves its menu first, so that the menu's list doesn't keep a pointer to a deleted
  // item.
  if (fMenu != nullptr)
    fMenu->RemoveItem(this);
  delete fSubmenu;
}

void BMenuItem::SetLabel(const char* label)
{
  fLabel.SetTo(label);
  if (fMenu != nullptr) {
    // A new label can change the width of the whole menu, so everything is laid out and repainted,
    // not just this item's frame.
    fMenu->InvalidateLayout();
    fMenu->Invalidate();
  }
}

const char* BMenuItem::Label() const
{
  return fLabel.String();
}

void BMenuItem::SetEnabled(bool enabled)
{
  if (fEnabled == enabled)
    return;
  fEnabled = enabled;
  if (fMenu != nullptr)
    fMenu->Invalidate(fFrame);
}

bool BMenuItem::IsEnabled() const
{
  // A disabled menu disables its items without touching their own flags, which count again once
  // the menu is enabled.
  return fEnabled && (fMenu == nullptr || fMenu->IsEnabled());
}

void BMenuItem::SetMarked(bool marked)
{
  if (marked == fMarked)
    return;
  // The flag is set before the menu is told, so ItemMarked already finds this item marked.
  fMarked = marked;
  if (fMenu != nullptr) {
    if (marked)
      fMenu->ItemMarked(this);
    fMenu->Invalidate(fFrame);
  }
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
  fShortcut = shortcut;
  fModifiers = modifiers;
  if (fMenu != nullptr)
    fMenu->InvalidateLayout();
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
  if (modifiers != nullptr)
    *modifiers = fModifiers;
  return fShortcut;
}

BPoint BMenuItem::ContentLocation() const
{
  return BPoint(fFrame.left + kLeftMargin, fFrame.top + kTopMargin);
}

void BMenuItem::Draw()
{
  BMenu* menu = fMenu;
  if (menu == nullptr)
    return;
  rgb_color background = menu->ViewColor();
  // A disabled item keeps its selected flag but is not painted as selected.
  bool selected = fSelected && IsEnabled();
  if (selected)
    background = ui_color(B_MENU_SELECTION_BACKGROUND_COLOR);
  menu->SetLowColor(background);
  menu->SetHighColor(background);
  menu->FillRect(fFrame);

  rgb_color text = selected ? ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR) : ui_color(B_MENU_ITEM_TEXT_COLOR);
  if (!IsEnabled())
    text = tint_color(menu->ViewColor(), B_DISABLED_LABEL_TINT);
  font_height height;
  menu->GetFontHeight(&height);

  if (fMarked) {
    // A tick in the left margin.
    float mid = floorf(fFrame.top + (fFrame.Height()) / 2 + 0.5f);
    float x = fFrame.left + 3;
    menu->SetHighColor(text);
    // Two strokes one pixel apart make the tick thicker. It ends 10 pixels from the item's left,
    // inside the 14 pixel margin.
    menu->StrokeLine(BPoint(x, mid), BPoint(x + 2, mid + 2));
    menu->StrokeLine(BPoint(x + 2, mid + 2), BPoint(x + 7, mid - 3));
    menu->StrokeLine(BPoint(x, mid - 1), BPoint(x + 2, mid + 1));
    menu->StrokeLine(BPoint(x + 2, mid + 1), BPoint(x + 7, mid - 4));
  }

  // DrawContent relies on this colour and pen position, and the tick may have changed the pen.
  menu->SetHighColor(text);
  menu->MovePenTo(ContentLocation());
  DrawContent();

  if (fShortcut != 0) {
    char shortcut[3] = {'^', fShortcut, '\0'};
    // Aligned to the right: with the right edge at 100 and a text 12 wide, it starts at 100 - 7 -
    // 12 = 81.
    float x = fFrame.right - kRightMargin / 2 - menu->StringWidth(shortcut);
    menu->SetHighColor(text);
    menu->DrawString(shortcut, BPoint(x, ContentLocation().y + ceilf(height.ascent)));
  }
  if (fSubmenu != nullptr) {
    float mid = floorf(fFrame.top + fFrame.Height() / 2 + 0.5f);
    float x = fFrame.right - 8;
    menu->SetHighColor(text);
    menu->FillTriangle(BPoint(x, mid - 3), BPoint(x + 3, mid), BPoint(x, mid + 3));
  }
  // A selected item has left the selection colour as the low colour; this puts the menu's own
  // back.
  menu->SetLowColor(menu->ViewColor());
}

void BMenuItem::DrawContent()
{
  BMenu* menu = fMenu;
  if (menu == nullptr)
    return;
  font_height height;
  menu->GetFontHeight(&height);
  BPoint pen = menu->PenLocation();
  menu->DrawString(fLabel.String(), BPoint(pen.x, pen.y + ceilf(height.ascent)));
}

void BMenuItem::GetContentSize(float* width, float* height)
{
  BMenu* menu = fMenu;
  // Without a menu there is no font to measure with, so the size is 0 by 0.
  float w = 0, h = 0;
  if (menu != nullptr) {
    font_height fh;
    menu->GetFontHeight(&fh);
    w = ceilf(menu->StringWidth(fLabel.String()));
    // Ascent and descent are rounded up separately because DrawContent puts the baseline at the
    // rounded ascent: 9.2 and 2.3 need 10 + 3 = 13, where rounding the sum would give 12.
    h = ceilf(fh.ascent) + ceilf(fh.descent);
  }
  if (width != nullptr)
    *width = w;
  if (height != nullptr)
    *height = h;
}

void BMenuItem::TruncateLabel(float maxWidth, char* newLabel)
{
  if (newLabel == nullptr)
    return;
  BString label(fLabel);
  BFont font;
  if (fMenu != nullptr)
    fMenu->GetFont(&font);
  font.TruncateString(&label, B_TRUNCATE_END, maxWidth);
  // The caller's buffer holds the label's length plus room for the
  // ellipsis.
  snprintf(newLabel, static_cast<size_t>(fLabel.Length()) + 3, "%s", label.String());
}

void BMenuItem::Highlight(bool on)
{
  Select(on);
}

void BMenuItem::Select(bool selected)
{
  if (selected == fSelected)
    return;
  fSelected = selected;
  if (fMenu != nullptr)
    fMenu->Invalidate(fFrame);
}

status_t BMenuItem::Invoke(BMessage* message)
{
  if (!IsEnabled())
    return B_ERROR;
  // Marking comes before the message check, so an item without a message still becomes the marked
  // one, although the call returns B_BAD_VALUE.
  if (fMenu != nullptr && fMenu->IsRadioMode())
    SetMarked(true);
  if (message == nullptr)
    message = Message();
  if (message == nullptr)
    return B_BAD_VALUE;
  // The extra fields go into a copy; added to the item's own message, they would pile up with each
  // call.
  BMessage copy(*message);
  copy.AddInt64("when", system_time());
  copy.AddPointer("source", this);
  if (fMenu != nullptr)
    copy.AddInt32("index", fMenu->IndexOf(this));
  return BInvoker::Invoke(&copy);
}

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr) {}

BSeparatorItem::~BSeparatorItem() {}

// Does nothing, so the enabled flag keeps the value from the constructor.
void BSeparatorItem::SetEnabled(bool) {}

void BSeparatorItem::Draw()
{
  BMenu* menu = Menu();
  if (menu == nullptr)
    return;
  BRect frame = Frame();
  rgb_color background = menu->ViewColor();
  menu->SetHighColor(background);
  menu->FillRect(frame);
  // A dark line with a light one just below looks like a groove: a frame with top 20 and height 8
  // gets them at 24 and 25.
  float y = floorf(frame.top + frame.Height() / 2);
  menu->SetHighColor(tint_color(background, B_DARKEN_2_TINT));
  menu->StrokeLine(BPoint(frame.left + 1, y), BPoint(frame.right - 1, y));
  menu->SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
  menu->StrokeLine(BPoint(frame.left + 1, y + 1), BPoint(frame.right - 1, y + 1));
}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
  // No width of its own, so a separator never makes the menu wider.
  if (width != nullptr)
    *width = 0;
  if (height != nullptr)
    *height = 4;
}
