// CStatusView: a status bar of fixed-width fields, laid out left to right
// in the order they are added.
#ifndef _C_STATUS_VIEW_H
#define _C_STATUS_VIEW_H

#include "GUIBrimelExport.h"

#include <List.h>
#include <View.h>

class CStatusItem;

class GUIBRIMEL_EXPORT CStatusView : public BView {
public:
  // Keeps its height, stays at the bottom of its parent and follows its
  // width. The background is the panel colour.
  CStatusView(BRect frame, const char* name);
  // The items are not deleted: they belong to their creator.
  virtual ~CStatusView();

  // Paints the bar and every field.
  virtual void Draw(BRect updateRect);

  // Places `item` one pixel after the last field, with the bar's current
  // top and height, and appends it. The bar keeps a pointer to `item` but
  // does not own it. False for a null item. Does not redraw.
  virtual bool AddItem(CStatusItem* item);
  // The item at `index`, or null.
  virtual CStatusItem* ItemAt(int32 index);
  // The index of `item`, or -1.
  virtual int32 IndexOf(CStatusItem* item);

  // Takes the item out of the bar and returns it (null when out of range).
  // The other fields keep their places; the removed one leaves a gap.
  CStatusItem* RemoveItem(int32 index);
  int32 CountItems();

private:
  BList fItems;
};

#endif
