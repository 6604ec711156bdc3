/*
 * Holds the state that controls share (label, value, enabled and tracking) and turns a user's
 * action into a message. Setters return early when nothing changes and otherwise invalidate the
 * view, so drawing follows the state. User input sets the value first and then calls Invoke, which
 * adds that value to a copy of the message and hands it to BInvoker.
 */
#include <Control.h>

#include <Window.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
  : BView(frame, name, resizingMode, flags),
    BInvoker(message, nullptr, nullptr),
    fLabel(label),
    fValue(B_CONTROL_OFF),
    fEnabled(true),
    fTracking(false)
{
  // These colours hold until AttachedToWindow finds a parent with a colour to take over.
  SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

BControl::~BControl() {}

void BControl::AttachedToWindow()
{
  // A target chosen before attaching is kept. A transparent parent has no colour to pass on, so
  // the control then keeps its own.
  if (Target() == nullptr)
    SetTarget(Window());
  if (Parent() != nullptr) {
    rgb_color color = Parent()->ViewColor();
    if (color != B_TRANSPARENT_COLOR) {
      SetViewColor(color);
      SetLowColor(color);
    }
  }
  BView::AttachedToWindow();
}

void BControl::MakeFocus(bool focus)
{
  if (focus == IsFocus())
    return;
  // The base class changes the focus first, so the redraw asked for next shows the new state.
  BView::MakeFocus(focus);
  Invalidate();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
  // Only a single space or enter byte toggles. Other keys, and these two while the control is
  // disabled, go on to BView.
  if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && fEnabled) {
    SetValue(fValue != B_CONTROL_OFF ? B_CONTROL_OFF : B_CONTROL_ON);
    Invoke();
    return;
  }
  BView::KeyDown(bytes, numBytes);
}

void BControl::MouseDown(BPoint where)
{
  BView::MouseDown(where);
}

void BControl::MouseUp(BPoint where)
{
  BView::MouseUp(where);
}

void BControl::MessageReceived(BMessage* message)
{
  BView::MessageReceived(message);
}

void BControl::SetLabel(const char* label)
{
  // A null label counts as empty, so setting null on an empty label redraws nothing.
  if (fLabel == (label != nullptr ? label : ""))
    return;
  fLabel.SetTo(label);
  Invalidate();
}

const char* BControl::Label() const
{
  return fLabel.String();
}

void BControl::SetValue(int32 value)
{
  // Setting a value sends no message; callers that act for the user call Invoke themselves.
  if (value == fValue)
    return;
  fValue = value;
  Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
  if (enabled == fEnabled)
    return;
  fEnabled = enabled;
  Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
  if (message == nullptr)
    message = Message();
  if (message == nullptr)
    return B_BAD_VALUE;
  // The fields go into a copy. Added to the stored message, they would pile up with each call,
  // because the Add functions append to a name that exists.
  BMessage copy(*message);
  copy.AddInt64("when", system_time());
  copy.AddPointer("source", this);
  copy.AddInt32("be:value", fValue);
  return BInvoker::Invoke(&copy);
}
