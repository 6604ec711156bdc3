// BScrollView: a frame around a target view, with optional scroll bars.
// The target is the scroll view's first child, placed inside the border;
// the scroll view takes the target's frame grown by the border and the
// bars.
#ifndef _SCROLL_VIEW_H
#define _SCROLL_VIEW_H

#include <ScrollBar.h>
#include <View.h>

class BE_EXPORT BScrollView : public BView {
public:
  BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = 0, bool horizontal = false, bool vertical = false,
              border_style border = B_FANCY_BORDER);
  ~BScrollView() override;

  void Draw(BRect updateRect) override;

  BView* Target() const { return fTarget; }
  void SetTarget(BView* target);
  BScrollBar* ScrollBar(orientation direction) const;
  void SetBorder(border_style border);
  border_style Border() const { return fBorder; }
  // The border's width in pixels: 2 fancy, 1 plain, 0 none.
  float BorderSize() const;

private:
  BView* fTarget;
  BScrollBar* fHorizontal;
  BScrollBar* fVertical;
  border_style fBorder;
};

#endif
