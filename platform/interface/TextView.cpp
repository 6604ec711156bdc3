/*
 * Edits and draws UTF-8 text with one selection, drawing the whole string in a single call.
 * fSelStart and fSelEnd are byte offsets into fText and are equal when there is just a caret.
 * Typing and Insert end in ReplaceSelection and removals in Delete; both, like SetText, then set
 * the caret, ask for a redraw and call TextChanged, which subclasses override to follow changes.
 * fEditable is tested for keys, clicks and the caret but not in Insert, Delete or SetText, so the
 * program can still change a read-only text.
 */
#include <TextView.h>

#include <FontEngine.h>
#include <Window.h>

#include <algorithm>
#include <math.h>
#include <string.h>

namespace {

// The offset of the character before / after offset in UTF-8 text.
int32 PreviousChar(const BString& text, int32 offset)
{
  if (offset <= 0)
    return 0;
  offset--;
  // Continuation bytes have the form 10xxxxxx and are stepped over. In the bytes 61 c3 a9, an "a"
  // and an "é", offset 3 goes to 2 and then to 1, where the "é" starts.
  while (offset > 0 && (static_cast<uint8>(text.ByteAt(offset)) & 0xc0) == 0x80)
    offset--;
  return offset;
}

int32 NextChar(const BString& text, int32 offset)
{
  if (offset >= text.Length())
    return text.Length();
  const char* cursor = text.String() + offset;
  be_private::NextCodePoint(&cursor, text.String() + text.Length());
  return static_cast<int32>(cursor - text.String());
}

}  // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags)
  : BView(frame, name, resizingMode, flags),
    fTextRect(textRect),
    fSelStart(0),
    fSelEnd(0),
    fMaxBytes(0x7fffffff),
    fAlignment(B_ALIGN_LEFT),
    fEditable(true),
    fSelectable(true)
{
  SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
  SetLowColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
  SetHighColor(ui_color(B_DOCUMENT_TEXT_COLOR));
}

BTextView::~BTextView() {}

void BTextView::AttachedToWindow()
{
  BView::AttachedToWindow();
}

void BTextView::Draw(BRect)
{
  font_height height;
  GetFontHeight(&height);
  float width = StringWidth(fText.String());
  float x = fTextRect.left;
  // In a text rect from x 2 to 102, a text 60 wide starts at 42 when right aligned and at 22 when
  // centred.
  if (fAlignment == B_ALIGN_RIGHT)
    x = fTextRect.right - width;
  else if (fAlignment == B_ALIGN_CENTER)
    x = fTextRect.left + (fTextRect.Width() - width) / 2;
  float baseline = fTextRect.top + ceilf(height.ascent);
  rgb_color background = ViewColor();
  if (background == B_TRANSPARENT_COLOR)
    background = LowColor();
  rgb_color text = HighColor();

  // The caret also needs an active window, whereas a selection stays highlighted as long as the
  // view has the focus.
  bool focused = IsFocus() && Window() != nullptr && Window()->IsActive();
  if (fSelStart != fSelEnd && IsFocus()) {
    float from = x + StringWidth(fText.String(), fSelStart);
    float to = x + StringWidth(fText.String(), fSelEnd);
    SetHighColor(tint_color(background, B_HIGHLIGHT_BACKGROUND_TINT));
    FillRect(BRect(from, fTextRect.top, to - 1, baseline + ceilf(height.descent)));
    SetHighColor(text);
  }
  SetLowColor(background);
  DrawString(fText.String(), BPoint(x, baseline));
  if (focused && fEditable && fSelStart == fSelEnd) {
    float caret = floorf(x + StringWidth(fText.String(), fSelStart) + 0.5f);
    SetHighColor(ui_color(B_DOCUMENT_TEXT_COLOR));
    StrokeLine(BPoint(caret, baseline - ceilf(height.ascent)), BPoint(caret, baseline + ceilf(height.descent) - 1));
  }
  SetHighColor(text);
}

void BTextView::MouseDown(BPoint where)
{
  if (!fSelectable && !fEditable)
    return;
  MakeFocus(true);
  // The caret goes to the character boundary nearest the click; the
  // widths are added up character by character.
  float x = fTextRect.left;
  int32 best = 0;
  float bestDistance = fabsf(where.x - x);
  for (int32 offset = 0; offset < fText.Length();) {
    int32 next = NextChar(fText, offset);
    x += StringWidth(fText.String() + offset, next - offset);
    float distance = fabsf(where.x - x);
    if (distance < bestDistance) {
      best = next;
      bestDistance = distance;
    }
    offset = next;
  }
  Select(best, best);
}

void BTextView::ReplaceSelection(const char* text, int32 length)
{
  int32 start = std::min(fSelStart, fSelEnd);
  int32 end = std::max(fSelStart, fSelEnd);
  // The selected bytes are about to go, so they count as free. With a limit of 10 and 8 bytes of
  // text, 3 of them selected, there is room for 5.
  int32 room = fMaxBytes - (fText.Length() - (end - start));
  if (length > room)
    length = std::max(0, room);
  fText.Remove(start, end - start);
  fText.Insert(text, length, start);
  // Text and caret are both settled before TextChanged, so an override that reads them sees the
  // new state.
  fSelStart = fSelEnd = start + length;
  Invalidate();
  TextChanged();
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
  if (bytes == nullptr || numBytes <= 0)
    return;
  int32 start = std::min(fSelStart, fSelEnd);
  int32 end = std::max(fSelStart, fSelEnd);
  switch (bytes[0]) {
    case B_BACKSPACE:
      if (!fEditable)
        return;
      // A bare caret takes in the character before it. At the start of the text the range stays
      // empty and Delete does nothing.
      if (start == end)
        start = PreviousChar(fText, start);
      Delete(start, end);
      return;
    case B_DELETE:
      if (!fEditable)
        return;
      if (start == end)
        end = NextChar(fText, end);
      Delete(start, end);
      return;
    case B_LEFT_ARROW:
      // An existing selection collapses to its start without moving further; B_RIGHT_ARROW does
      // the same towards the end.
      Select(start == end ? PreviousChar(fText, start) : start, start == end ? PreviousChar(fText, start) : start);
      return;
    case B_RIGHT_ARROW:
      Select(start == end ? NextChar(fText, end) : end, start == end ? NextChar(fText, end) : end);
      return;
    case B_HOME:
      Select(0, 0);
      return;
    case B_END:
      Select(fText.Length(), fText.Length());
      return;
    case B_UP_ARROW:
    case B_DOWN_ARROW:
    case B_PAGE_UP:
    case B_PAGE_DOWN:
    case B_ESCAPE:
    case B_INSERT:
    case B_FUNCTION_KEY:
      return;
    default:
      break;
  }
  if (!fEditable)
    return;
  // The cast matters where char is signed: a UTF-8 lead byte such as 0xc3 would otherwise compare
  // as negative and be dropped as a control character.
  if (static_cast<uint8>(bytes[0]) < 0x20 && bytes[0] != B_TAB && bytes[0] != B_ENTER)
    return;
  ReplaceSelection(bytes, numBytes);
}

void BTextView::MakeFocus(bool focus)
{
  // Clicks ask for the focus each time, so an unchanged state returns early and saves a redraw.
  if (focus == IsFocus())
    return;
  BView::MakeFocus(focus);
  Invalidate();
}

void BTextView::FrameResized(float, float) {}

void BTextView::SetText(const char* text)
{
  // A null text becomes length 0, as strlen must not be given null.
  SetText(text, text != nullptr ? static_cast<int32>(strlen(text)) : 0);
}

void BTextView::SetText(const char* text, int32 length)
{
  fText.SetTo(text, std::min(length, fMaxBytes));
  // The caret goes behind the new text, since the old offsets may lie past its end. TextChanged
  // follows even if the text is the same as before.
  fSelStart = fSelEnd = fText.Length();
  Invalidate();
  TextChanged();
}

const char* BTextView::Text() const
{
  return fText.String();
}

int32 BTextView::TextLength() const
{
  return fText.Length();
}

void BTextView::Insert(const char* text)
{
  if (text != nullptr)
    ReplaceSelection(text, static_cast<int32>(strlen(text)));
}

void BTextView::Insert(int32 offset, const char* text, int32 length)
{
  if (text == nullptr || length <= 0)
    return;
  length = be_private::BoundedLength(text, length);
  offset = std::max(0, std::min(offset, fText.Length()));
  // Collapsing the selection first makes ReplaceSelection a plain insertion; what was selected
  // before stays in the text.
  fSelStart = fSelEnd = offset;
  ReplaceSelection(text, length);
}

void BTextView::Delete()
{
  Delete(fSelStart, fSelEnd);
}

void BTextView::Delete(int32 start, int32 finish)
{
  // Offsets may be out of range or in reverse order. In a text of 5 bytes, Delete(8, 2) becomes 5
  // and 2, is swapped, and removes bytes 2 to 4.
  start = std::max(0, std::min(start, fText.Length()));
  finish = std::max(0, std::min(finish, fText.Length()));
  if (start > finish)
    std::swap(start, finish);
  // An empty range must not report a change, so TextChanged is skipped.
  if (start == finish)
    return;
  fText.Remove(start, finish - start);
  fSelStart = fSelEnd = start;
  Invalidate();
  TextChanged();
}

void BTextView::Select(int32 start, int32 finish)
{
  // Clamping and swapping keep 0 <= fSelStart <= fSelEnd <= Length(), which Draw relies on when it
  // measures up to both offsets. The offsets are not moved to character boundaries, so callers
  // pass ones that are.
  start = std::max(0, std::min(start, fText.Length()));
  finish = std::max(0, std::min(finish, fText.Length()));
  if (start > finish)
    std::swap(start, finish);
  fSelStart = start;
  fSelEnd = finish;
  Invalidate();
}

void BTextView::SelectAll()
{
  Select(0, fText.Length());
}

void BTextView::GetSelection(int32* start, int32* finish) const
{
  if (start != nullptr)
    *start = fSelStart;
  if (finish != nullptr)
    *finish = fSelEnd;
}

void BTextView::MakeEditable(bool editable)
{
  fEditable = editable;
  Invalidate();
}

void BTextView::SetAlignment(alignment flag)
{
  fAlignment = flag;
  Invalidate();
}

void BTextView::SetTextRect(BRect rect)
{
  fTextRect = rect;
  Invalidate();
}

void BTextView::SetMaxBytes(int32 max)
{
  if (max < 0)
    max = 0;
  fMaxBytes = max;
  // A lower limit cuts existing text at once, and the selection must follow or it would point past
  // the end. Cutting 10 bytes to 4 turns a selection of 2 to 8 into 2 to 4.
  if (fText.Length() > max) {
    fText.Truncate(max);
    fSelStart = std::min(fSelStart, max);
    fSelEnd = std::min(fSelEnd, max);
    Invalidate();
    TextChanged();
  }
}

// Does nothing by itself; BTextControlEntry overrides it to tell its control.
void BTextView::TextChanged() {}
