// CColumnView: a header bar that gives a list view in a scroll view titled,
// resizable columns.
#ifndef _C_COLUMN_VIEW_H
#define _C_COLUMN_VIEW_H

#include "GUIBrimelExport.h"

#include <List.h>
#include <View.h>

class BCursor;
class BListView;
class CColumnItem;

/*
  Geometry, in header coordinates (H = Bounds().bottom, 16 once laid out):

    row 0 and row H: dark lines across the whole width
    x 0..10        leading cell (shadow at x 10 and row H-1, panel fill)
    L(0) = 11      first column; L(i+1) = R(i) + 1
    x = L(i)       separator of column i, rows 1..H-1
    L(i)+1..R(i)   title cell of column i
    R(i)-6..R(i)+6 resize band of column i
    R(last)+1..    filler cell up to the right edge

  The header does not draw the list's rows; rows read ColumnFrame() to line
  up with the titles.
*/
class GUIBRIMEL_EXPORT CColumnView : public BView {
public:
  // Takes ownership of `cursor` (may be null: the pointer is then never
  // changed). With `fixedColumns` the columns cannot be resized; with
  // `stretchLastColumn` the last title cell reaches the right edge.
  CColumnView(const char* name, BCursor* cursor, bool fixedColumns, bool stretchLastColumn);
  // Deletes the column frames and the cursor; the items and the list view
  // belong to their creators.
  virtual ~CColumnView();

  // On the first attachment into a BScrollView the header lays itself out
  // along the top of the scroll view's interior and pushes the scroll
  // view's first child, when it is a BListView, down by its height.
  virtual void AttachedToWindow();
  virtual void Draw(BRect updateRect);
  // Shows the resize cursor over a resize band of the active window.
  virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
  // Drags the edge of the column under the pointer until the buttons are
  // released, polling the pointer every 15 ms.
  virtual void MouseDown(BPoint where);

  // Appends a column at least as wide as its title + 20. The header keeps
  // a pointer to `item` but does not own it. False for a null item.
  bool AddItem(CColumnItem* item, float width);
  // The lowest index whose resize band holds `point`, or -1.
  int32 InColumnResizeArea(BPoint point);
  // Moves the right edge of `column` to `point.x` (whole pixels) and the
  // columns to its right with it; ignored when the column would not stay
  // wider than its title + 20. -1 when there is no such column, else 0.
  int32 ResizeColumnTo(BPoint& point, int32& column);

  // Read access for rows that draw in line with the header.
  int32 CountColumns() const;
  // The column at `index`, or null.
  CColumnItem* ColumnAt(int32 index) const;
  // The frame of column `index` in header coordinates; an invalid
  // rectangle (0, 0, -1, -1) when there is none.
  BRect ColumnFrame(int32 index) const;
  // The list view found at the first attachment, or null.
  BListView* TargetListView() const { return fTarget; }

private:
  BList fColumns;
  BList fFrames;
  bool stretchLastColumn;
  bool fixedColumns;
  bool fFirstAttachment;
  BCursor* fResizeCursor;
  BListView* fTarget;
};

#endif
