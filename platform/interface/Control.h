// BControl: a view with a label, a value and a message it sends when the
// user changes it.
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <Message.h>
#include <String.h>
#include <View.h>

enum {
  B_CONTROL_OFF = 0,
  B_CONTROL_ON = 1
};

class BE_EXPORT BControl : public BView, public BInvoker {
public:
  BControl(BRect frame, const char* name, const char* label, BMessage* message,
           uint32 resizingMode, uint32 flags);
  ~BControl() override;

  // Sets the target to the window when none is set, and takes the
  // parent's view colour as view and low colour.
  void AttachedToWindow() override;
  void MakeFocus(bool focus = true) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void MessageReceived(BMessage* message) override;

  virtual void SetLabel(const char* label);
  const char* Label() const;
  // Changing the value redraws the control.
  virtual void SetValue(int32 value);
  int32 Value() const { return fValue; }
  void SetValueNoUpdate(int32 value) { fValue = value; }
  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const { return fEnabled; }

  // Adds "when" (int64), "source" (pointer) and "be:value" (int32).
  status_t Invoke(BMessage* message = nullptr) override;

protected:
  bool IsTracking() const { return fTracking; }
  void SetTracking(bool state) { fTracking = state; }

private:
  BString fLabel;
  int32 fValue;
  bool fEnabled;
  bool fTracking;
};

#endif
