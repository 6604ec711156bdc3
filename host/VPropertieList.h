// VPropertieList: the host's property list, a list view of property rows.
//
// The list starts and ends the editing of its rows as its selection
// changes: the row that becomes selected gets SelectItem (and shows its
// control over its frame), the row that loses the selection gets
// UnSelectItem, and a row whose value changed is reported to RowChanged.
// Before SelectItem the list's high colour is set to the colour of a
// selected row, which editors take as their control's background.
//
// The list does not own its rows (the host deletes them, after taking them
// out of the list). Rows that are not VPropertie items are shown but never
// edited.
#ifndef _V_PROPERTIE_LIST_H
#define _V_PROPERTIE_LIST_H

#include "BrimelExport.h"

#include <ListView.h>

#include "VPropertie.h"

class BMessage;

class BRIMEL_EXPORT VPropertieList : public BListView {
public:
  VPropertieList(BRect frame, const char* name,
                 uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                 uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
  // Ends the edit in progress.
  ~VPropertieList() override;

  // Ends the edit of the row that lost the selection and starts the edit of
  // the row that gained it.
  void SelectionChanged() override;

  // A row that moves while it is edited has its control laid out again:
  // the edit is ended (and a change reported) and started again over the
  // row's new frame. A resize that leaves the row's top-left corner where
  // it was does so only for rows whose control fits the row.
  bool AddItem(BListItem* item) override;
  bool AddItem(BListItem* item, int32 index) override;
  BListItem* RemoveItem(int32 index) override;
  bool RemoveItem(BListItem* item) override;
  void FrameResized(float newWidth, float newHeight) override;

  // The row being edited, or null.
  VPropertie* EditedRow() const;

  // Ends the edit in progress, if any, as if the row lost the selection;
  // the row stays selected, without its control, until the selection
  // changes again.
  void EndEdit();

  // SetProperties of every row with `msg`, and Properties of every row
  // into `msg`, in list order. The edit in progress is ended first (so that
  // what is being typed counts) and started again afterwards. A null
  // message is ignored.
  void LoadRows(BMessage* msg);
  void StoreRows(BMessage* msg);

  // Called when an edit ended with a changed value (the row's IsChanged()
  // is true). The list does nothing with it; a host stores the row's value.
  virtual void RowChanged(VPropertie* row);

private:
  void BeginEdit(VPropertie* row, int32 index);
  void FollowEditedRow(bool resized);

  VPropertie* fEdited;
  BRect fEditFrame;
};

#endif
