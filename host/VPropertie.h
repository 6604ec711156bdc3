// VPropertie: one row of the host's property list.
//
// A property row shows the value of one property of a designed window or
// view, lets the user edit it while the row is selected, moves it in and out
// of the host's property messages and renders it as source text. Each kind
// of property has its own subclass, built as an add-on (see
// VPropertieAddOn.h); the host owns every row and deletes it through the
// virtual destructor.
//
// A row is used from the thread of the window that holds the list view, with
// that window locked.
#ifndef _V_PROPERTIE_H
#define _V_PROPERTIE_H

#include "BrimelExport.h"

#include <GraphicsDefs.h>
#include <ListItem.h>
#include <String.h>

class BFont;
class BMessage;
class BView;

class BRIMEL_EXPORT VPropertie : public BListItem {
public:
  VPropertie();
  virtual ~VPropertie();

  // The list view's hooks. DrawItem paints the row's background (the
  // selection colour when the row is selected) and then calls Draw with the
  // owner's high colour set to that background, so that the value's text is
  // smoothed against it; the owner's colours are restored afterwards.
  // Update gives the row the owner's width and a height of at least
  // kMinimumHeight, enough for the value's text and an editor's control.
  virtual void DrawItem(BView* owner, BRect frame, bool complete = false);
  virtual void Update(BView* owner, const BFont* font);

  // Paints the value in `frame` of `view`. The base draws nothing.
  virtual void Draw(BView* view, BRect frame, bool complete);

  // The row becomes the edited one. An editor shows its control as a child
  // of `owner` over `frame`. The base has no control: it clears the changed
  // flag and asks `owner` to redraw the row.
  virtual void SelectItem(BView* owner, BRect frame);

  // Editing ends. An editor reads its control back, sets the changed flag
  // and removes the control from `owner`. The base clears the changed flag
  // and asks `owner` to redraw the row.
  virtual void UnSelectItem(BView* owner, BRect frame);

  // Loads the value from `msg` (field PropertyName(), index ValueIndex()).
  // A null message is ignored; a missing field, or one of another type,
  // leaves the value unchanged. The base does nothing.
  virtual void SetProperties(BMessage* msg);

  // Adds the current value to `msg` under PropertyName(). A null message is
  // ignored. The base adds nothing.
  virtual void Properties(BMessage* msg);

  // Value number `index` of the row's field in `msg`, as source text; ""
  // when the message, the field or that value is missing. The base returns
  // "".
  virtual BString ValueAsString(BMessage* msg, int32 index);

  // The name of the field that holds the value in property messages.
  void SetPropertyName(const char* name);
  const char* PropertyName() const;

  // The index at which SetProperties reads the field; 0 by default.
  void SetValueIndex(int32 index);
  int32 ValueIndex() const;

  // Whether the last UnSelectItem changed the value. The host reads it after
  // editing ends to know whether to store the row back into its messages.
  bool IsChanged() const;

  // Whether the editor sizes its control to the row frame it is given.
  // When the list is resized while such a row is edited, the list lays the
  // control out again (see VPropertieList). Editors whose control has a
  // fixed size, and rows without a control, leave it false.
  bool FitsControlToRow() const;

  // The background of a selected row: the panel colour darkened by
  // B_DARKEN_2_TINT.
  static rgb_color SelectedRowColor();

  // The least height of a row, in pixels.
  static const float kMinimumHeight;

protected:
  BString fPropertyName;
  int32 fValueIndex;
  bool fChanged;
  bool fFitsControlToRow;

private:
  VPropertie(const VPropertie&) = delete;
  VPropertie& operator=(const VPropertie&) = delete;
};

// The entry point every property add-on exports, with C linkage, under the
// name "instantiate_VPropertie". It returns a new row made with the row's
// default constructor; the caller owns it.
typedef VPropertie* (*instantiate_VPropertie_func)();

#define V_PROPERTIE_ENTRY_POINT "instantiate_VPropertie"

// Marks an add-on's entry point for export from its image:
//   extern "C" V_PROPERTIE_EXPORT VPropertie* instantiate_VPropertie();
#define V_PROPERTIE_EXPORT __attribute__((visibility("default")))

#endif
