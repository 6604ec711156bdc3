// LONG: the property row of a signed 32-bit integer.
//
// The value travels in property messages as an int32 under the row's
// property name, is shown in decimal, is edited in a text control and is
// rendered as source text in decimal.
//
// The control's text is read as a decimal number: optional white space, an
// optional sign and digits; whatever follows the digits is ignored, so
// " 17abc" reads 17. A text that holds no number, or a number outside the
// 32-bit range, is no value at all: the row keeps its previous value and
// reports no change.
#include <Message.h>
#include <String.h>
#include <TextControl.h>
#include <View.h>

#include <VPropertie.h>

namespace {

const rgb_color kTextColor = {0, 0, 0, 255};

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the number at the start of `text` into `value`. Returns false, and
// leaves `value` alone, when there is no number or it does not fit an int32.
bool ReadInt32(const char* text, int32* value)
{
  if (text == NULL)
    return false;
  const char* p = text;
  while (IsBlank(*p))
    p++;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    p++;
  }
  if (*p < '0' || *p > '9')
    return false;

  // The magnitude is capped one past the largest one allowed, so that long
  // runs of digits cannot overflow it.
  const int64 limit = negative ? INT64_C(2147483648) : INT64_C(2147483647);
  int64 magnitude = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > limit)
      return false;
  }
  *value = static_cast<int32>(negative ? -magnitude : magnitude);
  return true;
}

BString Decimal(int32 value)
{
  BString text;
  text << static_cast<int>(value);
  return text;
}

}  // namespace

class LONG : public VPropertie {
public:
  LONG();
  virtual ~LONG();

  virtual void Draw(BView* view, BRect frame, bool complete);
  virtual void SelectItem(BView* owner, BRect frame);
  virtual void UnSelectItem(BView* owner, BRect frame);
  virtual void SetProperties(BMessage* msg);
  virtual void Properties(BMessage* msg);
  virtual BString ValueAsString(BMessage* msg, int32 index);

private:
  int32 value;
  BTextControl* textControl;
};

LONG::LONG()
  : VPropertie(),
    value(0),
    textControl(NULL)
{
  textControl = new BTextControl(BRect(0, 0, 10, 10), "long-editor", NULL, "", NULL,
    B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
  fFitsControlToRow = true;
}

LONG::~LONG()
{
  // A row deleted while it is selected still has its control in the owner.
  if (BView* parent = textControl->Parent())
    parent->RemoveChild(textControl);
  delete textControl;
}

void LONG::Draw(BView* view, BRect frame, bool)
{
  if (view == NULL)
    return;
  view->SetLowColor(view->HighColor());
  view->SetHighColor(kTextColor);
  view->DrawString(Decimal(value).String(), BPoint(frame.left + 5, frame.top + 15));
}

void LONG::SelectItem(BView* owner, BRect frame)
{
  if (owner == NULL)
    return;
  const float w = frame.right - frame.left;
  const float h = frame.bottom - frame.top;

  if (BView* parent = textControl->Parent())
    parent->RemoveChild(textControl);
  owner->AddChild(textControl);
  textControl->ResizeTo(w - 6, h - 5);
  textControl->MoveTo(frame.left + 3, frame.top + 2);
  if (BView* entry = textControl->ChildAt(0)) {
    entry->MoveTo(3, 3);
    entry->ResizeTo(w - 12, h - 10);
  }
  textControl->MakeFocus(true);
  textControl->SetText(Decimal(value).String());
}

void LONG::UnSelectItem(BView*, BRect)
{
  int32 number = value;
  if (ReadInt32(textControl->Text(), &number)) {
    fChanged = number != value;
    value = number;
  } else {
    fChanged = false;
  }

  if (BView* parent = textControl->Parent())
    parent->RemoveChild(textControl);
}

void LONG::Properties(BMessage* msg)
{
  if (msg != NULL)
    msg->AddInt32(PropertyName(), value);
}

void LONG::SetProperties(BMessage* msg)
{
  if (msg == NULL)
    return;
  int32 number;
  if (msg->FindInt32(PropertyName(), ValueIndex(), &number) == B_OK)
    value = number;
}

BString LONG::ValueAsString(BMessage* msg, int32 index)
{
  int32 number;
  if (msg != NULL && msg->FindInt32(PropertyName(), index, &number) == B_OK)
    return Decimal(number);
  return BString("");
}

extern "C" V_PROPERTIE_EXPORT VPropertie* instantiate_VPropertie()
{
  return new LONG;
}
