/*
 * Gives a property row its default behaviour: it paints the background, leaves the value to the
 * virtual Draw, and holds the name, index and flags that subclasses use. Update sizes the row
 * before DrawItem paints it. Selecting or unselecting the base row clears the changed flag and
 * asks for a redraw, and the message hooks do nothing until a subclass overrides them.
 */
#include "VPropertie.h"

#include <InterfaceDefs.h>
#include <View.h>

const float VPropertie::kMinimumHeight = 26.0f;

VPropertie::VPropertie()
  : BListItem(),
    fPropertyName(""),
    fValueIndex(0),
    fChanged(false),
    fFitsControlToRow(false)
{
}

VPropertie::~VPropertie()
{
}

void VPropertie::DrawItem(BView* owner, BRect frame, bool complete)
{
  if (owner == NULL)
    return;

  // Draw may change both colours, so they are kept here and put back once it returns.
  const rgb_color oldHigh = owner->HighColor();
  const rgb_color oldLow = owner->LowColor();

  // The row's background: the owner's view colour (its low colour when
  // the view is transparent), or the selection colour.
  rgb_color background = owner->ViewColor();
  if (background == B_TRANSPARENT_COLOR)
    background = owner->LowColor();
  if (IsSelected())
    background = SelectedRowColor();
  owner->SetHighColor(background);
  owner->FillRect(frame, B_SOLID_HIGH);

  // Editors take the current high colour as the colour their text is
  // smoothed against.
  Draw(owner, frame, complete);

  owner->SetHighColor(oldHigh);
  owner->SetLowColor(oldLow);
}

rgb_color VPropertie::SelectedRowColor()
{
  return tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_2_TINT);
}

void VPropertie::Update(BView* owner, const BFont* font)
{
  // The base call sets the height from the font, so the minimum is applied after it; a taller font
  // keeps its own height.
  BListItem::Update(owner, font);
  if (Height() < kMinimumHeight)
    SetHeight(kMinimumHeight);
}

void VPropertie::Draw(BView*, BRect, bool)
{
}

void VPropertie::SelectItem(BView* owner, BRect frame)
{
  fChanged = false;
  if (owner != NULL)
    owner->Invalidate(frame);
}

void VPropertie::UnSelectItem(BView* owner, BRect frame)
{
  fChanged = false;
  if (owner != NULL)
    owner->Invalidate(frame);
}

void VPropertie::SetProperties(BMessage*)
{
}

void VPropertie::Properties(BMessage*)
{
}

BString VPropertie::ValueAsString(BMessage*, int32)
{
  return BString("");
}

void VPropertie::SetPropertyName(const char* name)
{
  // A null name gives an empty string.
  fPropertyName.SetTo(name);
}

const char* VPropertie::PropertyName() const
{
  return fPropertyName.String();
}

void VPropertie::SetValueIndex(int32 index)
{
  fValueIndex = index;
}

int32 VPropertie::ValueIndex() const
{
  return fValueIndex;
}

bool VPropertie::IsChanged() const
{
  return fChanged;
}

bool VPropertie::FitsControlToRow() const
{
  return fFitsControlToRow;
}
