// BTextControl: a label and a one-line text entry. The entry is a
// BTextView and the control's first child (ChildAt(0)); it sits right of
// the divider.
#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <Control.h>
#include <TextView.h>

class BE_EXPORT BTextControl : public BControl {
public:
  BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
               BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BTextControl() override;

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  // Focus goes to the text entry.
  void MakeFocus(bool focus = true) override;
  void FrameResized(float newWidth, float newHeight) override;
  void SetEnabled(bool enabled) override;
  void SetLabel(const char* label) override;

  virtual void SetText(const char* text);
  const char* Text() const;
  BTextView* TextView() const { return fText; }

  // The x where the text entry begins; 0 makes the label take no room.
  virtual void SetDivider(float xCoordinate);
  float Divider() const { return fDivider; }
  void SetAlignment(alignment forLabel, alignment forText);
  void GetAlignment(alignment* forLabel, alignment* forText) const;
  // Sent (when set) at every change of the text.
  void SetModificationMessage(BMessage* message);
  BMessage* ModificationMessage() const { return fModificationMessage; }

private:
  friend class BTextControlEntry;
  void EntryChanged();

  BTextView* fText;
  BMessage* fModificationMessage;
  float fDivider;
  alignment fLabelAlign;
};

#endif
