// BCheckBox: a box that is ticked or not, with its label to the right.
// A click (press and release inside) toggles it and invokes it.
#ifndef _CHECK_BOX_H
#define _CHECK_BOX_H

#include <Control.h>

class BE_EXPORT BCheckBox : public BControl {
public:
  BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BCheckBox() override;

  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void GetPreferredSize(float* width, float* height) override;

  // The frame of the box itself, in the check box's coordinates.
  BRect BoxFrame() const;
};

#endif
