/*
 * Runs a menu: it owns its items, gives each a frame, tracks the highlight and carries out the
 * choice. DoLayout measures the items and sets the frames that drawing and hit testing use. Mouse
 * release, Enter and Space all lead to ChooseItem, which marks, invokes and then closes. Links to
 * the menu above, the item that opens this one and a menu field let enabled state and labels
 * travel between them, and they have to be cleared whenever either side goes.
 */
#include <Menu.h>

#include <MenuField.h>
#include <MenuItem.h>
#include <ViewPrivate.h>
#include <Window.h>

#include <math.h>
#include <string.h>

// A matrix layout is turned into a column, so DoLayout has just two cases, column and row. fPad
// holds left, top, right and bottom, in that order.
BMenu::BMenu(const char* name, menu_layout layout)
  : BView(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
    fItems(20),
    fSuper(nullptr),
    fSuperitem(nullptr),
    fField(nullptr),
    fPad{14, 2, 14, 2},
    fLayout(layout == B_ITEMS_IN_MATRIX ? B_ITEMS_IN_COLUMN : layout),
    fRadioMode(false),
    fLabelFromMarked(false),
    fEnabled(true),
    fLayoutValid(false),
    fResizeToFit(true),
    fOpen(false)
{
  SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
  SetLowColor(ui_color(B_MENU_BACKGROUND_COLOR));
}

BMenu::~BMenu()
{
  if (fOpen)
    Close();
  // Items are taken from the end, so none has to move, and each loses its link to the menu before
  // it is deleted.
  while (fItems.CountItems() > 0) {
    BMenuItem* item = static_cast<BMenuItem*>(fItems.RemoveItem(fItems.CountItems() - 1));
    item->fMenu = nullptr;
    delete item;
  }
  // The item that opens this menu may outlive it and must not keep a dangling pointer. The
  // comparison leaves an item alone that has since been given another submenu.
  if (fSuperitem != nullptr && fSuperitem->fSubmenu == this)
    fSuperitem->fSubmenu = nullptr;
  // A menu deleted behind its field's back leaves the field without one.
  if (fField != nullptr && fField->fMenu == this)
    fField->fMenu = nullptr;
}

void BMenu::AttachedToWindow()
{
  BView::AttachedToWindow();
  // Changes made without a window only mark the layout as out of date, so it is worked out here.
  DoLayout();
}

void BMenu::DetachedFromWindow()
{
  // Clearing the highlight keeps a menu that is shown again from starting with the old item lit.
  for (int32 i = 0; i < CountItems(); i++)
    ItemAt(i)->Select(false);
  BView::DetachedFromWindow();
}

void BMenu::InvalidateLayout()
{
  fLayoutValid = false;
  if (Window() != nullptr)
    DoLayout();
}

// Measures the items, sets their frames and, if allowed, resizes the view and its open window to
// match.
void BMenu::DoLayout()
{
  // Every item is measured before it is placed.
  int32 count = CountItems();
  float widest = 0;
  float shortcutRoom = 0;
  float* widths = new float[count > 0 ? count : 1];
  float* heights = new float[count > 0 ? count : 1];
  for (int32 i = 0; i < count; i++) {
    BMenuItem* item = ItemAt(i);
    float w = 0, h = 0;
    item->GetContentSize(&w, &h);
    widths[i] = w;
    heights[i] = h;
    if (w > widest)
      widest = w;
    // One item with a shortcut or a submenu reserves this room for the whole column, so the right
    // edge stays common.
    if (item->Shortcut() != 0 || item->Submenu() != nullptr)
      shortcutRoom = 16;
  }
  float menuWidth = 0;
  float menuHeight = 0;
  if (fLayout == B_ITEMS_IN_COLUMN) {
    // A widest item of 50.5 with margins of 14 and 14 and shortcut room gives 94.5, rounded up to
    // 95; the frames then run from 0 to 94.
    menuWidth = ceilf(fPad[0] + widest + fPad[2] + shortcutRoom);
    // A menu that keeps its own size stretches its items across a wider view, but never makes them
    // narrower than their content.
    if (!fResizeToFit && Bounds().Width() + 1 > menuWidth)
      menuWidth = Bounds().Width() + 1;
    float y = 0;
    for (int32 i = 0; i < count; i++) {
      // Whole heights keep the rows on pixel borders: 12.4 + 2 + 2 becomes 17, so the first row
      // covers 0 to 16 and the next starts at 17.
      float h = ceilf(heights[i] + fPad[1] + fPad[3]);
      ItemAt(i)->fFrame = BRect(0, y, menuWidth - 1, y + h - 1);
      y += h;
    }
    menuHeight = y;
  } else {
    float x = 0;
    float tallest = 0;
    for (int32 i = 0; i < count; i++)
      tallest = fmaxf(tallest, heights[i]);
    // In a row the items share the tallest height, while each keeps its own width: content of 30.2
    // + 16 becomes 47 pixels.
    float h = ceilf(tallest + fPad[1] + fPad[3]);
    for (int32 i = 0; i < count; i++) {
      float w = ceilf(widths[i] + 16);
      ItemAt(i)->fFrame = BRect(x, 0, x + w - 1, h - 1);
      x += w;
    }
    menuWidth = x;
    menuHeight = h;
  }
  delete[] widths;
  delete[] heights;
  fLayoutValid = true;
  // Draw calls this method too, so the view is resized only when its size really differs. BRect's
  // width is right minus left, one less than the pixel count, hence the - 1. An empty menu keeps
  // its size.
  if (fResizeToFit && menuWidth > 0 && menuHeight > 0
      && (Bounds().Width() != menuWidth - 1 || Bounds().Height() != menuHeight - 1)) {
    ResizeTo(menuWidth - 1, menuHeight - 1);
    if (fOpen && Window() != nullptr)
      Window()->ResizeTo(menuWidth - 1, menuHeight - 1);
  }
}

void BMenu::Draw(BRect updateRect)
{
  // Labels can change without InvalidateLayout, as ItemMarked does with the superitem's, so the
  // frames are renewed before they are used.
  DoLayout();
  for (int32 i = 0; i < CountItems(); i++) {
    BMenuItem* item = ItemAt(i);
    if (item->Frame().Intersects(updateRect))
      item->Draw();
  }
}

// Disabled items and separators are found too; callers must filter them.
BMenuItem* BMenu::ItemUnder(BPoint where) const
{
  for (int32 i = 0; i < CountItems(); i++) {
    BMenuItem* item = ItemAt(i);
    if (item->Frame().Contains(where))
      return item;
  }
  return nullptr;
}

void BMenu::MouseDown(BPoint where)
{
  BMenuItem* item = ItemUnder(where);
  // With no item under the pointer nothing matches, so every highlight is cleared.
  for (int32 i = 0; i < CountItems(); i++)
    ItemAt(i)->Select(ItemAt(i) == item && item->IsEnabled());
}

// The item under the pointer at release counts, even if the press began on another.
void BMenu::MouseUp(BPoint where)
{
  BMenuItem* item = ItemUnder(where);
  if (item != nullptr)
    ChooseItem(item);
}

void BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
  // Leaving the view counts as being over no item, which removes the highlight.
  BMenuItem* item = transit == B_EXITED_VIEW || transit == B_OUTSIDE_VIEW ? nullptr : ItemUnder(where);
  for (int32 i = 0; i < CountItems(); i++) {
    BMenuItem* each = ItemAt(i);
    each->Select(each == item && item->IsEnabled() && dynamic_cast<BSeparatorItem*>(item) == nullptr);
  }
}

void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
  if (numBytes != 1)
    return;
  int32 count = CountItems();
  int32 current = -1;
  for (int32 i = 0; i < count; i++)
    if (ItemAt(i)->IsSelected())
      current = i;
  switch (bytes[0]) {
    case B_UP_ARROW:
    case B_DOWN_ARROW: {
      int32 step = bytes[0] == B_DOWN_ARROW ? 1 : -1;
      for (int32 n = 0, i = current; n < count; n++) {
        // Adding count keeps the remainder from going negative: in a menu of four, up from item 0
        // gives (0 - 1 + 4) % 4 = 3. Down with nothing selected starts at item 0.
        i = (i + step + count) % count;
        BMenuItem* item = ItemAt(i);
        // Disabled items and separators are stepped over. The loop makes at most one round, so a
        // menu with nothing to choose keeps its highlight as it was.
        if (item->IsEnabled() && dynamic_cast<BSeparatorItem*>(item) == nullptr) {
          for (int32 j = 0; j < count; j++)
            ItemAt(j)->Select(j == i);
          break;
        }
      }
      break;
    }
    case B_ENTER:
    case B_SPACE:
      if (current >= 0)
        ChooseItem(ItemAt(current));
      break;
    case B_ESCAPE:
      Close();
      break;
    default:
      break;
  }
}

void BMenu::GetPreferredSize(float* width, float* height)
{
  bool valid = fResizeToFit;
  // Asking for a size must not change it, so resizing is switched off around the layout and then
  // put back.
  fResizeToFit = false;
  DoLayout();
  fResizeToFit = valid;
  BRect all;
  // The first frame replaces the invalid starting rectangle, and later ones are joined to it. An
  // empty menu reports 0 by 0.
  for (int32 i = 0; i < CountItems(); i++)
    all = all.IsValid() ? (all | ItemAt(i)->Frame()) : ItemAt(i)->Frame();
  if (width != nullptr)
    *width = all.IsValid() ? all.Width() : 0;
  if (height != nullptr)
    *height = all.IsValid() ? all.Height() : 0;
}

bool BMenu::AddItem(BMenuItem* item)
{
  return AddItem(item, CountItems());
}

// An item belongs to one menu at a time, so one that already has a menu is refused. On failure the
// item stays with the caller; on success the menu deletes it in the end.
bool BMenu::AddItem(BMenuItem* item, int32 index)
{
  if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
    return false;
  if (!fItems.AddItem(item, index))
    return false;
  item->fMenu = this;
  // The submenu needs this link for IsEnabled to look upwards.
  if (item->Submenu() != nullptr)
    item->Submenu()->fSuper = this;
  // An item that arrives marked takes the mark from the others, which keeps a radio menu to one.
  if (fRadioMode && item->IsMarked())
    ItemMarked(item);
  InvalidateLayout();
  Invalidate();
  return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
  if (submenu == nullptr)
    return false;
  BMenuItem* item = new BMenuItem(submenu);
  if (!AddItem(item)) {
    // The submenu is detached first, so that deleting the wrapper leaves it with the caller.
    item->fSubmenu = nullptr;
    delete item;
    return false;
  }
  return true;
}

bool BMenu::AddSeparatorItem()
{
  BMenuItem* item = new BSeparatorItem;
  if (!AddItem(item)) {
    delete item;
    return false;
  }
  return true;
}

// Hands the item back to the caller without menu, highlight or frame, so AddItem will accept it
// again. A bad index gives null.
BMenuItem* BMenu::RemoveItem(int32 index)
{
  BMenuItem* item = static_cast<BMenuItem*>(fItems.RemoveItem(index));
  if (item == nullptr)
    return nullptr;
  item->fMenu = nullptr;
  item->fSelected = false;
  item->fFrame = BRect();
  if (item->Submenu() != nullptr)
    item->Submenu()->fSuper = nullptr;
  InvalidateLayout();
  Invalidate();
  return item;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
  int32 index = IndexOf(item);
  if (index < 0)
    return false;
  return RemoveItem(index) != nullptr;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
  if (index < 0 || count < 0 || index + count > CountItems())
    return false;
  for (int32 i = 0; i < count; i++) {
    // The following items move up, so the same index serves each time. Without deleteItems the
    // caller must already hold the pointers, since they aren't returned.
    BMenuItem* item = RemoveItem(index);
    if (deleteItems)
      delete item;
  }
  return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
  return static_cast<BMenuItem*>(fItems.ItemAt(index));
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
  BMenuItem* item = ItemAt(index);
  return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::CountItems() const
{
  return fItems.CountItems();
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
  return fItems.IndexOf(item);
}

int32 BMenu::IndexOf(BMenu* submenu) const
{
  for (int32 i = 0; i < CountItems(); i++)
    if (ItemAt(i)->Submenu() == submenu)
      return i;
  return -1;
}

// Searches depth first: an item's own label is compared, then its whole submenu, before the next
// item.
BMenuItem* BMenu::FindItem(const char* label) const
{
  if (label == nullptr)
    return nullptr;
  for (int32 i = 0; i < CountItems(); i++) {
    BMenuItem* item = ItemAt(i);
    if (strcmp(item->Label(), label) == 0)
      return item;
    if (item->Submenu() != nullptr)
      if (BMenuItem* found = item->Submenu()->FindItem(label))
        return found;
  }
  return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
  for (int32 i = 0; i < CountItems(); i++) {
    BMenuItem* item = ItemAt(i);
    // Items without a message are passed over, so their command can't match by accident.
    if (item->Message() != nullptr && item->Command() == command)
      return item;
    if (item->Submenu() != nullptr)
      if (BMenuItem* found = item->Submenu()->FindItem(command))
        return found;
  }
  return nullptr;
}

BMenuItem* BMenu::FindMarked()
{
  for (int32 i = 0; i < CountItems(); i++)
    if (ItemAt(i)->IsMarked())
      return ItemAt(i);
  return nullptr;
}

int32 BMenu::FindMarkedIndex()
{
  // Without a marked item this looks up null, which the list never holds, so the result is -1.
  return IndexOf(FindMarked());
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
  for (int32 i = 0; i < CountItems(); i++) {
    status_t status = ItemAt(i)->SetTarget(target);
    // The first failure ends the loop; items before it keep the new target.
    if (status != B_OK)
      return status;
  }
  return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
  if (enabled == fEnabled)
    return;
  // The value is stored before it is passed on, so a call that comes back with the same value ends
  // at the test above.
  fEnabled = enabled;
  if (fSuperitem != nullptr)
    fSuperitem->SetEnabled(enabled);
  Invalidate();
  if (fField != nullptr)
    fField->Invalidate();
}

// A menu counts as enabled only if every menu above it is, whatever its own flag says.
bool BMenu::IsEnabled() const
{
  return fEnabled && (fSuper == nullptr || fSuper->IsEnabled());
}

// Taking the label from the marked item needs radio mode, so leaving radio mode ends both;
// SetLabelFromMarked switches radio mode on for the same reason.
void BMenu::SetRadioMode(bool on)
{
  fRadioMode = on;
  if (!on)
    fLabelFromMarked = false;
}

void BMenu::SetLabelFromMarked(bool on)
{
  fLabelFromMarked = on;
  if (on)
    fRadioMode = true;
}

void BMenu::SetItemMargins(float left, float top, float right, float bottom)
{
  fPad[0] = left;
  fPad[1] = top;
  fPad[2] = right;
  fPad[3] = bottom;
  InvalidateLayout();
}

void BMenu::GetItemMargins(float* left, float* top, float* right, float* bottom) const
{
  if (left != nullptr)
    *left = fPad[0];
  if (top != nullptr)
    *top = fPad[1];
  if (right != nullptr)
    *right = fPad[2];
  if (bottom != nullptr)
    *bottom = fPad[3];
}

// Keeps the mark unique in radio mode and carries the marked label to the superitem and the field.
void BMenu::ItemMarked(BMenuItem* item)
{
  if (fRadioMode) {
    for (int32 i = 0; i < CountItems(); i++) {
      BMenuItem* other = ItemAt(i);
      if (other != item && other->fMarked) {
        // The flag is cleared directly, as the item losing its mark needs no round of its own
        // through this method.
        other->fMarked = false;
        Invalidate(other->Frame());
      }
    }
  }
  if (fLabelFromMarked) {
    if (fSuperitem != nullptr)
      fSuperitem->fLabel.SetTo(item->Label());
    if (fField != nullptr)
      fField->Invalidate();
  }
}

void BMenu::ChooseItem(BMenuItem* item)
{
  if (item == nullptr || !item->IsEnabled() || dynamic_cast<BSeparatorItem*>(item) != nullptr)
    return;
  // An item that opens a submenu can't be chosen itself, and the menu stays open.
  if (item->Submenu() != nullptr)
    return;
  // The mark is set before the message goes out, so the menu already shows the new choice when the
  // message is sent. Items without a message are still marked and still close the menu.
  if (fRadioMode)
    item->SetMarked(true);
  if (item->Message() != nullptr)
    item->Invoke();
  if (fField != nullptr)
    fField->Invalidate();
  Close();
}

void BMenu::Close()
{
  if (!fOpen)
    return;
  // Cleared first, so a second call while the window is going away returns at once.
  fOpen = false;
  BWindow* window = Window();
  if (window == nullptr)
    return;
  window->Lock();
  // The menu is taken out before the window quits, so it isn't deleted along with it and can be
  // opened again. The window pointer was fetched earlier because the menu has none after this.
  window->RemoveChild(this);
  // Inside one of the menu window's own events the window goes once the
  // event is over.
  window->Quit();
}
