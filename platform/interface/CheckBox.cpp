/*
 * Draws a tick box with its label and turns a click into a change of value followed by a message.
 * MouseDown only starts tracking; MouseUp decides, and a release outside the view drops the click.
 * The new value goes through BControl::SetValue, which asks for the redraw, and then Invoke sends
 * it. BoxFrame derives the box from the font, and Draw places both the tick and the label relative
 * to it.
 */
#include <CheckBox.h>

#include <math.h>

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizingMode, uint32 flags)
  : BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox() {}

BRect BCheckBox::BoxFrame() const
{
  font_height height;
  GetFontHeight(&height);
  // With an ascent of 9.3 the box is 11 pixels. In a view of height 17 (18 pixel rows) top is
  // floor(3.5) = 3, which gives the frame (1, 3, 11, 13), both edges included.
  float size = floorf(height.ascent) + 2;
  float top = floorf((Bounds().Height() - size + 1) / 2);
  // A view lower than the box would give a negative top; the box then starts at the upper edge and
  // is cut off below.
  if (top < 0)
    top = 0;
  return BRect(1, top, size, top + size - 1);
}

void BCheckBox::Draw(BRect)
{
  BRect box = BoxFrame();
  rgb_color panel = ViewColor();
  // The shades below are tints of the panel colour, so a transparent view needs a real colour in
  // its place.
  if (panel == B_TRANSPARENT_COLOR)
    panel = ui_color(B_PANEL_BACKGROUND_COLOR);
  rgb_color shadow = tint_color(panel, B_DARKEN_2_TINT);
  rgb_color light = tint_color(panel, B_LIGHTEN_MAX_TINT);
  rgb_color dark = tint_color(panel, B_DARKEN_4_TINT);
  rgb_color saveHigh = HighColor();

  // A sunken box: shadow top-left, light bottom-right, a dark inner frame
  // around a white inside.
  SetHighColor(shadow);
  StrokeLine(box.LeftBottom(), box.LeftTop());
  StrokeLine(box.LeftTop(), box.RightTop());
  SetHighColor(light);
  // The light lines start one pixel in, so the bottom-left and top-right corners keep the shadow
  // colour.
  StrokeLine(BPoint(box.left + 1, box.bottom), box.RightBottom());
  StrokeLine(box.RightBottom(), BPoint(box.right, box.top + 1));
  BRect inner = box.InsetByCopy(1, 1);
  SetHighColor(IsEnabled() ? dark : shadow);
  StrokeRect(inner);
  inner.InsetBy(1, 1);
  SetHighColor(IsEnabled() ? ui_color(B_DOCUMENT_BACKGROUND_COLOR) : panel);
  FillRect(inner);
  // Any value but B_CONTROL_OFF shows the tick, not just B_CONTROL_ON.
  if (Value() != B_CONTROL_OFF) {
    // The tick: a cross of two thick diagonals.
    BRect mark = inner.InsetByCopy(1, 1);
    SetHighColor(IsEnabled() ? ui_color(B_CONTROL_TEXT_COLOR) : shadow);
    StrokeLine(mark.LeftTop(), mark.RightBottom());
    StrokeLine(mark.LeftBottom(), mark.RightTop());
    // The same two diagonals again, moved one pixel to the right and cut to stay within the mark,
    // make the strokes thick.
    StrokeLine(BPoint(mark.left + 1, mark.top), BPoint(mark.right, mark.bottom - 1));
    StrokeLine(BPoint(mark.left + 1, mark.bottom), BPoint(mark.right, mark.top + 1));
  }

  font_height height;
  GetFontHeight(&height);
  // Centres the text on the box and rounds to a whole pixel. For a box 11 high at top 3, ascent 9
  // and descent 2, this is floor(3 + 9 + 0.5) = 12.
  float baseline = floorf(box.top + (box.Height() + 1 + height.ascent - height.descent) / 2 + 0.5f);
  SetLowColor(panel);
  SetHighColor(IsEnabled() ? ui_color(B_CONTROL_TEXT_COLOR)
                           : tint_color(ui_color(B_CONTROL_TEXT_COLOR), B_LIGHTEN_1_TINT));
  float x = box.right + 5;
  DrawString(Label(), BPoint(x, baseline));
  if (IsFocus()) {
    SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
    StrokeLine(BPoint(x, baseline + 2), BPoint(x + StringWidth(Label()), baseline + 2));
  }
  SetHighColor(saveHigh);
}

void BCheckBox::MouseDown(BPoint)
{
  if (!IsEnabled())
    return;
  SetTracking(true);
  // Asks for pointer events wherever the pointer goes, so that a release outside the view still
  // arrives and ends the tracking.
  SetMouseEventMask(B_POINTER_EVENTS);
}

void BCheckBox::MouseUp(BPoint where)
{
  // A release without a press that began here, or after a press on a disabled box, is ignored.
  if (!IsTracking())
    return;
  SetTracking(false);
  if (Bounds().Contains(where)) {
    // The value changes before Invoke, which copies the current value into the message.
    SetValue(Value() != B_CONTROL_OFF ? B_CONTROL_OFF : B_CONTROL_ON);
    Invoke();
  }
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
  BControl::KeyDown(bytes, numBytes);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
  font_height fh;
  GetFontHeight(&fh);
  // Matches the layout in Draw: the label starts at box + 5, and one more pixel is left after it.
  // The height is that of the box or the text line, whichever is larger, plus 2. Either pointer
  // may be null.
  float box = floorf(fh.ascent) + 2;
  if (width != nullptr)
    *width = ceilf(box + 6 + StringWidth(Label()));
  if (height != nullptr)
    *height = ceilf(fmaxf(box, fh.ascent + fh.descent + fh.leading) + 2);
}
