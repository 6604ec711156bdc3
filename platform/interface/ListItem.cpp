/*
 * Keeps the size and state of a list row and draws the text variety. Update turns the owner's font
 * into a row height and a baseline offset, and DrawItem relies on both, so Update has to run
 * before the first drawing. Items hold no pointer to their view: changing one only alters its
 * fields, and redrawing is left to the caller.
 */
#include <ListItem.h>

#include <Font.h>
#include <View.h>

#include <math.h>

// Width and height stay 0 until Update or the setters fill them in.
BListItem::BListItem(uint32 outlineLevel, bool expanded)
  : fWidth(0), fHeight(0), fLevel(outlineLevel), fSelected(false), fEnabled(true), fExpanded(expanded)
{
}

BListItem::~BListItem() {}

status_t BListItem::Archive(BMessage*, bool) const
{
  return B_OK;
}

status_t BListItem::Perform(uint32, void*)
{
  return B_ERROR;
}

void BListItem::_ReservedArchivable1() {}
void BListItem::_ReservedArchivable2() {}
void BListItem::_ReservedArchivable3() {}
void BListItem::_ReservedListItem1() {}
void BListItem::_ReservedListItem2() {}

void BListItem::SetEnabled(bool enabled)
{
  fEnabled = enabled;
}

void BListItem::Update(BView* owner, const BFont* font)
{
  if (owner != nullptr)
    fWidth = owner->Bounds().Width();
  if (font != nullptr) {
    font_height height;
    font->GetHeight(&height);
    // Rounding up keeps the row a whole number of pixels: ascent 9.3, descent 2.4 and leading 0.6
    // add up to 12.3, which gives 13 + 1 = 14.
    fHeight = ceilf(height.ascent + height.descent + height.leading) + 1;
  }
}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
  : BListItem(outlineLevel, expanded), fText(text), fBaselineOffset(0)
{
}

BStringItem::~BStringItem() {}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
  if (owner == nullptr)
    return;
  rgb_color high = owner->HighColor();
  rgb_color background = owner->ViewColor();
  // The transparent colour is a marker and can't serve as a base for tinting or filling, so the
  // low colour stands in.
  if (background == B_TRANSPARENT_COLOR)
    background = owner->LowColor();
  if (IsSelected())
    background = tint_color(background, B_HIGHLIGHT_BACKGROUND_TINT);
  // An unselected row drawn without complete paints only its text and counts on the background
  // being there already.
  if (IsSelected() || complete) {
    owner->SetHighColor(background);
    owner->FillRect(frame);
  }
  owner->SetLowColor(background);
  // The disabled colour derives from the row's background, so it follows the selection: on white
  // it is 255 * 0.593, so 151; on a selected white row the background is 179 and the text 106.
  owner->SetHighColor(IsEnabled() ? ui_color(B_DOCUMENT_TEXT_COLOR)
                                  : tint_color(background, B_DISABLED_LABEL_TINT));
  // DrawString takes the baseline, not the top of the text. Each outline level indents by 10, so
  // level 2 starts 24 from the left edge.
  owner->DrawString(fText.String(), BPoint(frame.left + 4 + OutlineLevel() * 10,
                                           frame.top + fBaselineOffset));
  owner->SetHighColor(high);
}

void BStringItem::Update(BView* owner, const BFont* font)
{
  BListItem::Update(owner, font);
  if (font != nullptr) {
    font_height height;
    font->GetHeight(&height);
    // Half the leading goes above the text: ascent 9.3 and leading 3 put the baseline 10 + 1 = 11
    // below the top.
    fBaselineOffset = ceilf(height.ascent) + floorf(height.leading / 2);
  }
}

void BStringItem::SetText(const char* text)
{
  fText.SetTo(text);
}

const char* BStringItem::Text() const
{
  return fText.String();
}
