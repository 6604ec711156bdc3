/*
 * Pairs a drawn label with an entry view that does the editing. The entry is a BTextView with a
 * pointer back to its control: Enter invokes the control, a focus change repaints the control's
 * frame, and a text change goes through EntryChanged, which sends the modification message if
 * there is one. In the other direction the control forwards text, focus, text alignment and
 * enabled state to the entry. fDivider splits the width between label and entry, so changing it
 * moves the entry.
 */
#include <TextControl.h>

#include <Window.h>

#include <math.h>

// The entry of a text control: one line, Enter invokes the control, and
// every change is reported to it.
class BTextControlEntry : public BTextView {
public:
  BTextControlEntry(BRect frame, BTextControl* control)
    : BTextView(frame, "_input_", BRect(2, 1, frame.Width() - 2, frame.Height() - 1),
                B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM, B_WILL_DRAW | B_FRAME_EVENTS),
      fControl(control)
  {
  }

  void KeyDown(const char* bytes, int32 numBytes) override
  {
    if (numBytes == 1 && bytes[0] == B_ENTER) {
      fControl->Invoke();
      // With everything selected, the next character typed replaces the text just confirmed.
      SelectAll();
      return;
    }
    // BTextView::KeyDown would insert a tab character, so the key stops here.
    if (numBytes == 1 && bytes[0] == B_TAB)
      return;
    BTextView::KeyDown(bytes, numBytes);
  }

  void FrameResized(float width, float height) override
  {
    // Keeps the margins from the constructor, 2 pixels at the sides and 1 above and below, when
    // the entry changes size.
    SetTextRect(BRect(2, 1, width - 2, height - 1));
  }

  void MakeFocus(bool focus) override
  {
    BTextView::MakeFocus(focus);
    fControl->Invalidate();
  }

  void TextChanged() override { fControl->EntryChanged(); }

private:
  BTextControl* fControl;
};

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
                           BMessage* message, uint32 resizingMode, uint32 flags)
  : BControl(frame, name, label, message, resizingMode, flags),
    fText(nullptr),
    fModificationMessage(nullptr),
    fDivider(0),
    fLabelAlign(B_ALIGN_LEFT)
{
  if (label != nullptr && label[0] != '\0')
    fDivider = floorf(StringWidth(label) + 6);
  BRect bounds = Bounds();
  BRect entry(fDivider + 3, 3, bounds.right - 3, bounds.bottom - 3);
  if (entry.right < entry.left)
    entry.right = entry.left;
  if (entry.bottom < entry.top)
    entry.bottom = entry.top;
  fText = new BTextControlEntry(entry, this);
  // This already reaches EntryChanged through the entry's TextChanged, but fModificationMessage is
  // still null, so the initial text is not reported.
  fText->SetText(initialText);
  AddChild(fText);
}

BTextControl::~BTextControl()
{
  // The control owns this message. The entry needs no delete, since BView deletes its children.
  delete fModificationMessage;
}

void BTextControl::AttachedToWindow()
{
  BControl::AttachedToWindow();
}

void BTextControl::Draw(BRect)
{
  rgb_color panel = ViewColor();
  if (panel == B_TRANSPARENT_COLOR)
    panel = ui_color(B_PANEL_BACKGROUND_COLOR);
  rgb_color saveHigh = HighColor();
  BRect frame = fText->Frame().InsetByCopy(-2, -2);

  // A sunken frame around the entry; the focus shows in the navigation
  // colour.
  bool focus = fText->IsFocus();
  SetHighColor(focus ? ui_color(B_KEYBOARD_NAVIGATION_COLOR) : tint_color(panel, B_DARKEN_2_TINT));
  StrokeLine(frame.LeftBottom(), frame.LeftTop());
  StrokeLine(frame.LeftTop(), frame.RightTop());
  SetHighColor(focus ? ui_color(B_KEYBOARD_NAVIGATION_COLOR) : tint_color(panel, B_LIGHTEN_MAX_TINT));
  StrokeLine(BPoint(frame.left + 1, frame.bottom), frame.RightBottom());
  StrokeLine(frame.RightBottom(), BPoint(frame.right, frame.top + 1));
  frame.InsetBy(1, 1);
  SetHighColor(IsEnabled() ? tint_color(panel, B_DARKEN_4_TINT) : tint_color(panel, B_DARKEN_2_TINT));
  StrokeRect(frame);

  if (fDivider > 0 && Label()[0] != '\0') {
    font_height height;
    GetFontHeight(&height);
    BRect entry = fText->Frame();
    // Repeats the entry's own calculation, a text rect top of 1 plus the rounded-up ascent, so
    // that with equal fonts the label and the text share a baseline.
    float baseline = entry.top + 1 + ceilf(height.ascent);
    float x = 3;
    // With a divider of 80 and a label 40 wide, x is 3 for left, 37 for right and 20 for centre.
    if (fLabelAlign == B_ALIGN_RIGHT)
      x = fDivider - 3 - StringWidth(Label());
    else if (fLabelAlign == B_ALIGN_CENTER)
      x = (fDivider - StringWidth(Label())) / 2;
    SetLowColor(panel);
    SetHighColor(IsEnabled() ? ui_color(B_CONTROL_TEXT_COLOR)
                             : tint_color(ui_color(B_CONTROL_TEXT_COLOR), B_LIGHTEN_1_TINT));
    DrawString(Label(), BPoint(x, baseline));
  }
  SetHighColor(saveHigh);
}

void BTextControl::MouseDown(BPoint where)
{
  if (!IsEnabled())
    return;
  // This serves clicks on the label and the margins; the entry handles those on itself and places
  // the caret.
  if (!fText->Frame().Contains(where))
    fText->MakeFocus(true);
}

void BTextControl::MakeFocus(bool focus)
{
  fText->MakeFocus(focus);
  if (focus)
    fText->SelectAll();
}

void BTextControl::FrameResized(float, float) {}

void BTextControl::SetEnabled(bool enabled)
{
  BControl::SetEnabled(enabled);
  fText->MakeEditable(enabled);
  // The entry fills behind its text with its view colour, so a disabled one takes on the control's
  // background.
  fText->SetViewColor(enabled ? ui_color(B_DOCUMENT_BACKGROUND_COLOR) : ViewColor());
  fText->Invalidate();
}

void BTextControl::SetLabel(const char* label)
{
  BControl::SetLabel(label);
}

void BTextControl::SetText(const char* text)
{
  fText->SetText(text);
}

const char* BTextControl::Text() const
{
  return fText->Text();
}

void BTextControl::SetDivider(float xCoordinate)
{
  // The negated test also turns NaN into 0.
  if (!(xCoordinate >= 0))
    xCoordinate = 0;
  // The entry moves by the shift and loses the same width, which keeps its right edge in place.
  // Going from 46 to 60 shifts by 14: an entry from 49 to 196 becomes 63 to 196. The width stops
  // at 0.
  float shift = xCoordinate - fDivider;
  fDivider = xCoordinate;
  BRect entry = fText->Frame();
  fText->MoveTo(entry.left + shift, entry.top);
  fText->ResizeTo(fmaxf(0, entry.Width() - shift), entry.Height());
  Invalidate();
}

void BTextControl::SetAlignment(alignment forLabel, alignment forText)
{
  fLabelAlign = forLabel;
  fText->SetAlignment(forText);
  Invalidate();
}

void BTextControl::GetAlignment(alignment* forLabel, alignment* forText) const
{
  if (forLabel != nullptr)
    *forLabel = fLabelAlign;
  if (forText != nullptr)
    *forText = fText->Alignment();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
  delete fModificationMessage;
  fModificationMessage = message;
}

void BTextControl::EntryChanged()
{
  // Text set by the program comes through here too, so a handler that answers the message by
  // calling SetText causes another one.
  if (fModificationMessage != nullptr)
    Invoke(fModificationMessage);
}
