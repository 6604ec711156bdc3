// RECT: the property row of a rectangle, shown but not edited.
//
// The row reads a BRect under its property name, shows its left, top, width
// and height, and renders it as a BRect constructor expression. It has no
// control and never adds its value to a property message.
#include <Message.h>
#include <Rect.h>
#include <String.h>
#include <View.h>

#include <VPropertie.h>

namespace {

const rgb_color kTextColor = {0, 0, 0, 255};

}  // namespace

class RECT : public VPropertie {
public:
  RECT();
  virtual ~RECT();

  virtual void Draw(BView* view, BRect frame, bool complete);
  virtual void SetProperties(BMessage* msg);
  virtual void Properties(BMessage* msg);
  virtual BString ValueAsString(BMessage* msg, int32 index);

private:
  BRect rect;
};

RECT::RECT()
  : VPropertie(),
    rect(0, 0, 0, 0)
{
}

RECT::~RECT()
{
}

void RECT::Draw(BView* view, BRect frame, bool)
{
  if (view == NULL)
    return;
  // No validity test: a right edge left of the left one gives a negative
  // width.
  BString text;
  text << "x : " << rect.left << "  y : " << rect.top
       << "  w : " << (rect.right - rect.left) << "  h : " << (rect.bottom - rect.top);
  view->SetLowColor(view->HighColor());
  view->SetHighColor(kTextColor);
  view->DrawString(text.String(), BPoint(frame.left + 5, frame.top + 15));
}

void RECT::SetProperties(BMessage* msg)
{
  if (msg == NULL)
    return;
  BRect found;
  if (msg->FindRect(PropertyName(), ValueIndex(), &found) == B_OK)
    rect = found;
}

void RECT::Properties(BMessage*)
{
}

BString RECT::ValueAsString(BMessage* msg, int32 index)
{
  BString text;
  BRect found;
  if (msg != NULL && msg->FindRect(PropertyName(), index, &found) == B_OK)
    text << "BRect(" << found.left << "," << found.top << "," << found.right << ","
         << found.bottom << ")";
  return text;
}

extern "C" V_PROPERTIE_EXPORT VPropertie* instantiate_VPropertie()
{
  return new RECT;
}
