// BScrollBar: a bar that scrolls its target view.
#ifndef _SCROLL_BAR_H
#define _SCROLL_BAR_H

#include <View.h>

// Declares a scroll bar that keeps a range, a current value, two step sizes and a proportion for
// one orientation. It works on the view held in fTarget, which SetTarget can exchange; BScrollView
// does so when its own target changes. The inline getters return the stored fields without asking
// the target.
class BE_EXPORT BScrollBar : public BView {
public:
  BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
             orientation direction);
  ~BScrollBar() override;

  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;

  // Changing the value scrolls the target to it.
  void SetValue(float value);
  float Value() const { return fValue; }
  void SetRange(float min, float max);
  void GetRange(float* min, float* max) const;
  void SetSteps(float smallStep, float largeStep);
  void GetSteps(float* smallStep, float* largeStep) const;
  void SetProportion(float proportion);
  float Proportion() const { return fProportion; }
  void SetTarget(BView* target);
  BView* Target() const { return fTarget; }
  orientation Orientation() const { return fOrientation; }

private:
  BView* fTarget;
  float fMin;
  float fMax;
  float fValue;
  float fSmallStep;
  float fLargeStep;
  float fProportion;
  orientation fOrientation;
};

#endif
