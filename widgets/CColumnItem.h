// CColumnItem: one titled column of a CColumnView header.
#ifndef _C_COLUMN_ITEM_H
#define _C_COLUMN_ITEM_H

#include "GUIBrimelExport.h"

#include <Rect.h>
#include <String.h>

class BView;

class GUIBRIMEL_EXPORT CColumnItem {
public:
  // `name` is kept for the owner's use; `title` is drawn and sets the
  // column's minimum width (its width + 20).
  CColumnItem(const char* name, const char* title);
  virtual ~CColumnItem();

  // Draws the title cell into `owner` within `frame`: a raised bevel, the
  // panel fill and the title with its baseline 2 pixels above the inner
  // bottom, 10 pixels in from the inner left.
  virtual void DrawItem(BView* owner, BRect frame);

  const char* Name() const { return fName.String(); }
  const char* Title() const { return fTitle.String(); }

private:
  BString fName;
  BString fTitle;
};

#endif
