// BOOL: the property row of a boolean.
//
// The value travels in property messages as a bool under the row's property
// name, is shown as "true" or "false", is edited with a check box and is
// rendered as source text as "true" or "false".
#include <CheckBox.h>
#include <Message.h>
#include <String.h>
#include <View.h>

#include <VPropertie.h>

namespace {

const rgb_color kTextColor = {0, 0, 0, 255};

const char* BoolText(bool value)
{
  return value ? "true" : "false";
}

}  // namespace

class BOOL : public VPropertie {
public:
  BOOL();
  virtual ~BOOL();

  virtual void Draw(BView* view, BRect frame, bool complete);
  virtual void SelectItem(BView* owner, BRect frame);
  virtual void UnSelectItem(BView* owner, BRect frame);
  virtual void SetProperties(BMessage* msg);
  virtual void Properties(BMessage* msg);
  virtual BString ValueAsString(BMessage* msg, int32 index);

private:
  bool value;
  BCheckBox* checkBox;
};

BOOL::BOOL()
  : VPropertie(),
    value(false),
    checkBox(NULL)
{
  checkBox = new BCheckBox(BRect(0, 0, 10, 10), "boolean-check", "boolean", NULL,
    B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
  fFitsControlToRow = true;
}

BOOL::~BOOL()
{
  // A row deleted while it is selected still has its check box in the owner.
  if (BView* parent = checkBox->Parent())
    parent->RemoveChild(checkBox);
  delete checkBox;
}

void BOOL::Draw(BView* view, BRect frame, bool)
{
  if (view == NULL)
    return;
  view->SetLowColor(view->HighColor());
  view->SetHighColor(kTextColor);
  view->DrawString(BoolText(value), BPoint(frame.left + 5, frame.top + 15));
}

void BOOL::SelectItem(BView* owner, BRect frame)
{
  if (owner == NULL)
    return;
  const float w = frame.right - frame.left;
  const float h = frame.bottom - frame.top;

  if (BView* parent = checkBox->Parent())
    parent->RemoveChild(checkBox);
  owner->AddChild(checkBox);
  checkBox->ResizeTo(w - 6, h - 5);
  checkBox->MoveTo(frame.left + 3, frame.top + 2);
  checkBox->SetViewColor(owner->HighColor());
  checkBox->SetLowColor(owner->HighColor());
  checkBox->SetValue(value ? 1 : 0);
}

void BOOL::UnSelectItem(BView*, BRect)
{
  const bool ticked = checkBox->Value() != 0;
  fChanged = ticked != value;
  value = ticked;

  if (BView* parent = checkBox->Parent())
    parent->RemoveChild(checkBox);
}

void BOOL::Properties(BMessage* msg)
{
  if (msg != NULL)
    msg->AddBool(PropertyName(), value);
}

void BOOL::SetProperties(BMessage* msg)
{
  if (msg == NULL)
    return;
  bool found;
  if (msg->FindBool(PropertyName(), ValueIndex(), &found) == B_OK)
    value = found;
}

BString BOOL::ValueAsString(BMessage* msg, int32 index)
{
  bool found;
  if (msg != NULL && msg->FindBool(PropertyName(), index, &found) == B_OK)
    return BString(BoolText(found));
  return BString("");
}

extern "C" V_PROPERTIE_EXPORT VPropertie* instantiate_VPropertie()
{
  return new BOOL;
}
