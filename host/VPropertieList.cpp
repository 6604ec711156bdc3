/*
 * Keeps the edit of one row in step with the list's selection and layout. BeginEdit records the
 * row and the frame its control is given, and EndEdit passes that same frame to UnSelectItem.
 * Selection changes switch rows, while adding, removing and resizing go through FollowEditedRow,
 * which restarts an edit whose row has moved. LoadRows and StoreRows suspend the edit while they
 * go through the rows.
 */
#include "VPropertieList.h"

#include <Message.h>

VPropertieList::VPropertieList(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
  : BListView(frame, name, B_SINGLE_SELECTION_LIST, resizingMode, flags),
    fEdited(NULL),
    fEditFrame()
{
}

VPropertieList::~VPropertieList()
{
  // The edited row must still exist here, since EndEdit calls it. An override of RowChanged in a
  // derived class is no longer reached at this point.
  EndEdit();
}

void VPropertieList::SelectionChanged()
{
  const int32 index = CurrentSelection();
  VPropertie* selected = index >= 0 ? dynamic_cast<VPropertie*>(ItemAt(index)) : NULL;
  // Selecting the edited row again at an unchanged frame leaves its edit undisturbed.
  if (selected != fEdited || (selected != NULL && ItemFrame(index) != fEditFrame)) {
    EndEdit();
    if (selected != NULL)
      BeginEdit(selected, index);
  }
  BListView::SelectionChanged();
}

void VPropertieList::BeginEdit(VPropertie* row, int32 index)
{
  fEdited = row;
  fEditFrame = ItemFrame(index);
  SetHighColor(VPropertie::SelectedRowColor());
  row->SelectItem(this, fEditFrame);
}

void VPropertieList::EndEdit()
{
  VPropertie* row = fEdited;
  if (row == NULL)
    return;
  // Cleared before the row's hook and RowChanged run, so a call from them back into EndEdit finds
  // no edit and returns.
  fEdited = NULL;
  row->UnSelectItem(this, fEditFrame);
  if (row->IsChanged()) {
    // The new value is drawn in place of the control.
    Invalidate(fEditFrame);
    RowChanged(row);
  }
}

void VPropertieList::FollowEditedRow(bool resized)
{
  if (fEdited == NULL)
    return;
  const int32 index = IndexOf(fEdited);
  if (index < 0 || !fEdited->IsSelected()) {
    EndEdit();
    return;
  }
  const BRect frame = ItemFrame(index);
  if (frame == fEditFrame)
    return;
  // A list narrowed from 200 to 150 pixels changes just the right edge of its rows, which does not
  // count as a move.
  const bool moved = frame.left != fEditFrame.left || frame.top != fEditFrame.top;
  if (moved || (resized && fEdited->FitsControlToRow())) {
    VPropertie* row = fEdited;
    EndEdit();
    BeginEdit(row, index);
  }
}

bool VPropertieList::AddItem(BListItem* item)
{
  const bool added = BListView::AddItem(item);
  FollowEditedRow(false);
  return added;
}

bool VPropertieList::AddItem(BListItem* item, int32 index)
{
  const bool added = BListView::AddItem(item, index);
  FollowEditedRow(false);
  return added;
}

BListItem* VPropertieList::RemoveItem(int32 index)
{
  // Removing the edited row deselects it, which ends its edit.
  BListItem* item = BListView::RemoveItem(index);
  FollowEditedRow(false);
  return item;
}

bool VPropertieList::RemoveItem(BListItem* item)
{
  const int32 index = IndexOf(item);
  return index >= 0 && RemoveItem(index) != NULL;
}

void VPropertieList::FrameResized(float newWidth, float newHeight)
{
  BListView::FrameResized(newWidth, newHeight);
  FollowEditedRow(true);
}

VPropertie* VPropertieList::EditedRow() const
{
  return fEdited;
}

void VPropertieList::LoadRows(BMessage* msg)
{
  if (msg == NULL)
    return;
  VPropertie* edited = fEdited;
  EndEdit();
  for (int32 i = 0; i < CountItems(); i++) {
    if (VPropertie* row = dynamic_cast<VPropertie*>(ItemAt(i)))
      row->SetProperties(msg);
  }
  Invalidate();
  // RowChanged may have taken the row out of the list during EndEdit, so it is looked up again.
  if (edited != NULL && IndexOf(edited) >= 0)
    BeginEdit(edited, IndexOf(edited));
}

void VPropertieList::StoreRows(BMessage* msg)
{
  if (msg == NULL)
    return;
  VPropertie* edited = fEdited;
  EndEdit();
  for (int32 i = 0; i < CountItems(); i++) {
    if (VPropertie* row = dynamic_cast<VPropertie*>(ItemAt(i)))
      row->Properties(msg);
  }
  if (edited != NULL && IndexOf(edited) >= 0)
    BeginEdit(edited, IndexOf(edited));
}

void VPropertieList::RowChanged(VPropertie*)
{
}
