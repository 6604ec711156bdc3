// QDOT: the property row of a point, shown but not edited.
//
// The row reads a BPoint under its property name, shows its coordinates,
// and renders it as a BPoint constructor expression. It has no control and
// never adds its value to a property message.
#include <Message.h>
#include <Point.h>
#include <String.h>
#include <View.h>

#include <VPropertie.h>

namespace {

const rgb_color kTextColor = {0, 0, 0, 255};

}  // namespace

class QDOT : public VPropertie {
public:
  QDOT();
  virtual ~QDOT();

  virtual void Draw(BView* view, BRect frame, bool complete);
  virtual void SetProperties(BMessage* msg);
  virtual void Properties(BMessage* msg);
  virtual BString ValueAsString(BMessage* msg, int32 index);

private:
  BPoint point;
};

QDOT::QDOT()
  : VPropertie(),
    point(0, 0)
{
}

QDOT::~QDOT()
{
}

void QDOT::Draw(BView* view, BRect frame, bool)
{
  if (view == NULL)
    return;
  BString text;
  text << "x : " << point.x << "  y : " << point.y;
  view->SetLowColor(view->HighColor());
  view->SetHighColor(kTextColor);
  view->DrawString(text.String(), BPoint(frame.left + 5, frame.top + 15));
}

void QDOT::SetProperties(BMessage* msg)
{
  if (msg == NULL)
    return;
  BPoint found;
  if (msg->FindPoint(PropertyName(), ValueIndex(), &found) == B_OK)
    point = found;
}

void QDOT::Properties(BMessage*)
{
}

BString QDOT::ValueAsString(BMessage* msg, int32 index)
{
  BString text;
  BPoint found;
  if (msg != NULL && msg->FindPoint(PropertyName(), index, &found) == B_OK)
    text << "BPoint(" << found.x << "," << found.y << ")";
  return text;
}

extern "C" V_PROPERTIE_EXPORT VPropertie* instantiate_VPropertie()
{
  return new QDOT;
}
