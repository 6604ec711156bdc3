// CStatusItem: one fixed-width field of a CStatusView.
#ifndef _C_STATUS_ITEM_H
#define _C_STATUS_ITEM_H

#include "GUIBrimelExport.h"

#include <Rect.h>
#include <String.h>

class BView;
class CStatusView;

class GUIBRIMEL_EXPORT CStatusItem {
public:
  // `name` is kept for the owner's use; `text` is shown in the field,
  // which is `width` pixels wide.
  CStatusItem(const char* name, const char* text, float width);
  virtual ~CStatusItem();

  // Draws the field into `owner` within `frame`: the panel fill, the text
  // with its baseline 2 pixels above the bottom and 10 in from the left,
  // and a shadow and a highlight column at the right end.
  virtual void DrawItem(BView* owner, BRect frame);

  // Replaces the text. The bar does not redraw by itself: invalidate it
  // (or the field's Frame()) to show the new text.
  void SetText(const char* text);
  const char* Text() const { return fText.String(); }
  const char* Name() const { return fName.String(); }
  float Width() const { return width; }
  // The field's rectangle in its bar; valid once the item has been added.
  BRect Frame() const { return BRect(left, top, left + width, top + height); }

private:
  friend class CStatusView;

  BString fName;
  BString fText;
  float left;
  float top;
  float width;
  float height;
};

#endif
