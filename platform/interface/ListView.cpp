/*
 * Stacks items in rows from y = 0 and finds a row's place by adding up the heights before it, so
 * the heights must be current before drawing or hit testing. The selection is kept as a flag in
 * each item rather than in the list. Mouse and keyboard input end in Select or Deselect, which
 * invalidate the rows that changed and then call SelectionChanged to send a copy of the selection
 * message. Items are measured with the view's font once the view is in a window, and again when
 * its size or font changes.
 */
#include <ListView.h>

#include <Message.h>
#include <ScrollBar.h>
#include <Window.h>

#include <math.h>

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode, uint32 flags)
  : BView(frame, name, resizingMode, flags),
    fItems(20),
    fSelectionMessage(nullptr),
    fType(type),
    fAnchor(-1)
{
  SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
  SetLowColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
}

// Only the selection message is freed here; the items must be freed by whoever added them.
BListView::~BListView()
{
  delete fSelectionMessage;
}

// Measures the items again from the given row on; a negative row counts as 0. Without a window
// nothing happens, as AttachedToWindow measures them all later.
void BListView::UpdateItems(int32 from)
{
  if (Window() == nullptr)
    return;
  BFont font;
  GetFont(&font);
  for (int32 i = from < 0 ? 0 : from; i < CountItems(); i++)
    ItemAt(i)->Update(this, &font);
}

void BListView::AttachedToWindow()
{
  BView::AttachedToWindow();
  // A target set before attaching is kept; the window is only the default.
  if (Target() == nullptr)
    SetTarget(Window());
  UpdateItems(0);
}

void BListView::Draw(BRect updateRect)
{
  BRect bounds = Bounds();
  float y = 0;
  for (int32 i = 0; i < CountItems(); i++) {
    BListItem* item = ItemAt(i);
    // Both edges belong to the row: with a height of 14 the first row covers 0 to 14 and the next
    // starts at 15. ItemFrame and IndexOf use the same steps, so the three must change together.
    BRect frame(bounds.left, y, bounds.right, y + item->Height());
    // Rows only go downwards, so once one starts below the update rectangle no later one can meet
    // it.
    if (frame.top > updateRect.bottom)
      break;
    if (frame.Intersects(updateRect))
      item->DrawItem(this, frame, false);
    y = frame.bottom + 1;
  }
}

// Only y is compared, so a point beside the rows still finds one. Below the last row the result is
// -1.
int32 BListView::IndexOf(BPoint point) const
{
  float y = 0;
  for (int32 i = 0; i < CountItems(); i++) {
    float bottom = y + ItemAt(i)->Height();
    if (point.y >= y && point.y <= bottom)
      return i;
    y = bottom + 1;
  }
  return -1;
}

void BListView::MouseDown(BPoint where)
{
  int32 index = IndexOf(where);
  // Focus is taken before the row test, so a click on the empty area below the rows focuses the
  // list and leaves the selection as it is.
  if (!IsFocus() && (Flags() & B_NAVIGABLE))
    MakeFocus(true);
  if (index < 0)
    return;
  int32 clicks = 1;
  if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
    Window()->CurrentMessage()->FindInt32("clicks", &clicks);
  // The first click of a pair normally selects the row and the second invokes it. A double click
  // on a row that isn't selected falls through and selects it.
  if (clicks >= 2 && IsItemSelected(index)) {
    BMessage* message = Message();
    if (message != nullptr) {
      // The index goes into a copy; added to the stored message, it would pile up with each
      // invocation.
      BMessage copy(*message);
      copy.AddInt32("index", index);
      Invoke(&copy);
    }
    return;
  }
  bool extend = false;
  // Extending needs a multiple selection list and the command key held in the current message; a
  // single selection list ignores the key.
  if (fType == B_MULTIPLE_SELECTION_LIST && Window() != nullptr && Window()->CurrentMessage() != nullptr) {
    int32 modifiers = 0;
    Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
    extend = (modifiers & B_COMMAND_KEY) != 0;
  }
  // A command click toggles: it takes a selected row out of the selection and adds an unselected
  // one.
  if (extend && IsItemSelected(index))
    Deselect(index);
  else
    Select(index, extend);
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
  if (numBytes != 1) {
    BView::KeyDown(bytes, numBytes);
    return;
  }
  // With several rows selected this is the topmost one, and the keys below work from it; with none
  // it is -1.
  int32 current = CurrentSelection();
  switch (bytes[0]) {
    case B_UP_ARROW:
      if (current > 0)
        Select(current - 1);
      else if (current < 0 && CountItems() > 0)
        Select(0);
      break;
    case B_DOWN_ARROW:
      // Without a selection this picks row 0, since -1 + 1 = 0. In an empty list -1 < -1 fails and
      // nothing is selected.
      if (current < CountItems() - 1)
        Select(current + 1);
      break;
    case B_HOME:
      if (CountItems() > 0)
        Select(0);
      break;
    case B_END:
      if (CountItems() > 0)
        Select(CountItems() - 1);
      break;
    case B_ENTER:
    case B_SPACE:
      if (current >= 0 && Message() != nullptr) {
        BMessage copy(*Message());
        copy.AddInt32("index", current);
        Invoke(&copy);
      }
      break;
    default:
      BView::KeyDown(bytes, numBytes);
  }
}

void BListView::FrameResized(float, float)
{
  // Items store the view's width in Update, so a new size means measuring them again.
  UpdateItems(0);
}

void BListView::SetFont(const BFont* font, uint32 mask)
{
  // The base class must take the font first, because UpdateItems reads it back through GetFont.
  BView::SetFont(font, mask);
  UpdateItems(0);
  Invalidate();
}

bool BListView::AddItem(BListItem* item)
{
  return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 index)
{
  // An index equal to the count appends. The insertion comes last in the test, so a rejected
  // argument leaves the list unchanged.
  if (item == nullptr || index < 0 || index > CountItems() || !fItems.AddItem(item, index))
    return false;
  if (Window() != nullptr) {
    BFont font;
    GetFont(&font);
    item->Update(this, &font);
    // The rows from here down move; redrawing the view costs less than
    // finding where this row starts in a long list.
    Invalidate();
  }
  return true;
}

bool BListView::RemoveItem(BListItem* item)
{
  int32 index = IndexOf(item);
  return index >= 0 && RemoveItem(index) != nullptr;
}

// Takes the item out and hands it back deselected, ready for another list. SelectionChanged runs
// after the removal, so the index it reports fits the remaining rows.
BListItem* BListView::RemoveItem(int32 index)
{
  if (index < 0 || index >= CountItems())
    return nullptr;
  BListItem* item = static_cast<BListItem*>(fItems.RemoveItem(index));
  bool wasSelected = item->IsSelected();
  item->Deselect();
  Invalidate();
  if (wasSelected)
    SelectionChanged();
  return item;
}

bool BListView::RemoveItems(int32 index, int32 count)
{
  if (index < 0 || count < 0 || index + count > CountItems())
    return false;
  // Later rows move up after each removal, so the index stays the same: three rows from index 2
  // are the former rows 2, 3 and 4. Each selected one causes its own SelectionChanged.
  for (int32 i = 0; i < count; i++)
    RemoveItem(index);
  return true;
}

// The items outlive the list's hold on them, so their flags are cleared before the pointers go.
// However many were selected, SelectionChanged runs once.
void BListView::MakeEmpty()
{
  bool selected = CurrentSelection() >= 0;
  for (int32 i = 0; i < CountItems(); i++)
    ItemAt(i)->Deselect();
  fItems.MakeEmpty();
  Invalidate();
  if (selected)
    SelectionChanged();
}

// BList gives null for an index out of range; Deselect and IsItemSelected rely on that, as does
// LastItem on an empty list.
BListItem* BListView::ItemAt(int32 index) const
{
  return static_cast<BListItem*>(fItems.ItemAt(index));
}

BListItem* BListView::FirstItem() const
{
  return ItemAt(0);
}

BListItem* BListView::LastItem() const
{
  return ItemAt(CountItems() - 1);
}

int32 BListView::IndexOf(BListItem* item) const
{
  return fItems.IndexOf(item);
}

int32 BListView::CountItems() const
{
  return fItems.CountItems();
}

bool BListView::IsEmpty() const
{
  return fItems.IsEmpty();
}

bool BListView::HasItem(BListItem* item) const
{
  return fItems.HasItem(item);
}

// Two rows of height 14 put row 2 at y = 30, from 30 to 44. A bad index gives a default BRect,
// which is invalid, and callers test for that.
BRect BListView::ItemFrame(int32 index) const
{
  if (index < 0 || index >= CountItems())
    return BRect();
  float y = 0;
  for (int32 i = 0; i < index; i++)
    y += ItemAt(i)->Height() + 1;
  BRect bounds = Bounds();
  return BRect(bounds.left, y, bounds.right, y + ItemAt(index)->Height());
}

void BListView::InvalidateItem(int32 index)
{
  BRect frame = ItemFrame(index);
  if (frame.IsValid())
    Invalidate(frame);
}

// Scrolls no further than needed: a row above the view lands at its top, one below at its bottom.
// With bounds from 0 to 99, a row ending at 119 scrolls to 119 - 99 = 20.
void BListView::ScrollToSelection()
{
  BRect frame = ItemFrame(CurrentSelection());
  if (!frame.IsValid())
    return;
  BRect bounds = Bounds();
  if (frame.top < bounds.top)
    ScrollTo(bounds.left, frame.top);
  else if (frame.bottom > bounds.bottom)
    ScrollTo(bounds.left, frame.bottom - bounds.Height());
}

void BListView::Select(int32 index, bool extend)
{
  Select(index, index, extend);
}

// Selects the rows from through to, both included. A range that doesn't fit the list is ignored
// and keeps the old selection; a single selection list takes only the first row of the range.
void BListView::Select(int32 from, int32 to, bool extend)
{
  if (from < 0 || to < from || to >= CountItems())
    return;
  if (fType == B_SINGLE_SELECTION_LIST) {
    to = from;
    extend = false;
  }
  bool changed = false;
  if (!extend) {
    for (int32 i = 0; i < CountItems(); i++) {
      // Rows inside the new range are skipped, so those already selected neither flicker nor count
      // as a change.
      if ((i < from || i > to) && ItemAt(i)->IsSelected()) {
        ItemAt(i)->Deselect();
        InvalidateItem(i);
        changed = true;
      }
    }
  }
  for (int32 i = from; i <= to; i++) {
    if (!ItemAt(i)->IsSelected()) {
      ItemAt(i)->Select();
      InvalidateItem(i);
      changed = true;
    }
  }
  fAnchor = from;
  // One call covers the whole range, and selecting what is already selected sends nothing.
  if (changed)
    SelectionChanged();
}

void BListView::Deselect(int32 index)
{
  BListItem* item = ItemAt(index);
  if (item == nullptr || !item->IsSelected())
    return;
  item->Deselect();
  InvalidateItem(index);
  SelectionChanged();
}

void BListView::DeselectAll()
{
  bool changed = false;
  for (int32 i = 0; i < CountItems(); i++) {
    if (ItemAt(i)->IsSelected()) {
      ItemAt(i)->Deselect();
      InvalidateItem(i);
      changed = true;
    }
  }
  if (changed)
    SelectionChanged();
}

bool BListView::IsItemSelected(int32 index) const
{
  BListItem* item = ItemAt(index);
  return item != nullptr && item->IsSelected();
}

// Finds the selected row with the given rank. The countdown moves only on selected rows: with 2, 5
// and 7 selected, index 1 gives 5 and index 3 gives -1.
int32 BListView::CurrentSelection(int32 index) const
{
  if (index < 0)
    return -1;
  for (int32 i = 0; i < CountItems(); i++) {
    if (ItemAt(i)->IsSelected() && index-- == 0)
      return i;
  }
  return -1;
}

// The message carries the first selected row, or -1 when nothing is selected any more.
void BListView::SelectionChanged()
{
  if (fSelectionMessage != nullptr) {
    BMessage copy(*fSelectionMessage);
    copy.AddInt32("index", CurrentSelection());
    Invoke(&copy);
  }
}

// The list takes ownership of the message and frees the previous one. Null switches the
// notification off.
void BListView::SetSelectionMessage(BMessage* message)
{
  delete fSelectionMessage;
  fSelectionMessage = message;
}
