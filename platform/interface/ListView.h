// BListView: a column of BListItems, one under the other, with a
// selection. The list does not own its items.
#ifndef _LIST_VIEW_H
#define _LIST_VIEW_H

#include <Invoker.h>
#include <List.h>
#include <ListItem.h>
#include <View.h>

enum list_view_type {
  B_SINGLE_SELECTION_LIST,
  B_MULTIPLE_SELECTION_LIST
};

class BE_EXPORT BListView : public BView, public BInvoker {
public:
  BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
  ~BListView() override;

  void AttachedToWindow() override;
  // Calls DrawItem of every item whose frame meets the update rectangle.
  void Draw(BRect updateRect) override;
  // A click selects the item under it (and, with two clicks, invokes).
  void MouseDown(BPoint where) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void FrameResized(float newWidth, float newHeight) override;
  void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

  virtual bool AddItem(BListItem* item);
  virtual bool AddItem(BListItem* item, int32 index);
  virtual bool RemoveItem(BListItem* item);
  virtual BListItem* RemoveItem(int32 index);
  virtual bool RemoveItems(int32 index, int32 count);
  void MakeEmpty();
  BListItem* ItemAt(int32 index) const;
  BListItem* FirstItem() const;
  BListItem* LastItem() const;
  int32 IndexOf(BListItem* item) const;
  int32 IndexOf(BPoint point) const;
  int32 CountItems() const;
  bool IsEmpty() const;
  bool HasItem(BListItem* item) const;

  // Rows lie one under the other from the top; a row is its item's Height
  // plus one pixel tall.
  BRect ItemFrame(int32 index) const;
  void InvalidateItem(int32 index);
  void ScrollToSelection();

  void Select(int32 index, bool extend = false);
  void Select(int32 from, int32 to, bool extend = false);
  void Deselect(int32 index);
  void DeselectAll();
  bool IsItemSelected(int32 index) const;
  int32 CurrentSelection(int32 index = 0) const;
  list_view_type ListType() const { return fType; }
  virtual void SelectionChanged();
  void SetSelectionMessage(BMessage* message);
  BMessage* SelectionMessage() const { return fSelectionMessage; }
  void SetInvocationMessage(BMessage* message) { SetMessage(message); }

private:
  void UpdateItems(int32 from);

  BList fItems;
  BMessage* fSelectionMessage;
  list_view_type fType;
  int32 fAnchor;
};

#endif
