// BRect: a rectangle given by its four edges. The edges are inclusive: a
// rectangle (0, 0, 9, 9) covers 10 by 10 pixels, its Width() is 9.
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

#include <math.h>

// Holds four public edges and does plain arithmetic on them; nothing is sorted or checked, so a
// rectangle can become invalid and callers test IsValid where it matters. The By and To methods
// change the rectangle in place, the Self forms also return it for chaining, and the Copy forms
// leave it alone and return a changed copy.
class BE_EXPORT BRect {
public:
  float left;
  float top;
  float right;
  float bottom;

  // The default rectangle is invalid: (0, 0, -1, -1).
  BRect() : left(0), top(0), right(-1), bottom(-1) {}
  BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  BRect(BPoint leftTop, BPoint rightBottom)
    : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

  void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

  BPoint LeftTop() const { return BPoint(left, top); }
  BPoint RightBottom() const { return BPoint(right, bottom); }
  BPoint LeftBottom() const { return BPoint(left, bottom); }
  BPoint RightTop() const { return BPoint(right, top); }
  // The corner setters move two edges and leave the other two, so the size changes; OffsetTo moves
  // the whole rectangle.
  void SetLeftTop(BPoint p) { left = p.x; top = p.y; }
  void SetRightBottom(BPoint p) { right = p.x; bottom = p.y; }
  void SetLeftBottom(BPoint p) { left = p.x; bottom = p.y; }
  void SetRightTop(BPoint p) { right = p.x; top = p.y; }

  // Moves each edge inwards by x and y (outwards for negative values).
  void InsetBy(float x, float y) { left += x; right -= x; top += y; bottom -= y; }
  void InsetBy(BPoint p) { InsetBy(p.x, p.y); }
  BRect& InsetBySelf(float x, float y) { InsetBy(x, y); return *this; }
  BRect InsetByCopy(float x, float y) const { BRect r(*this); r.InsetBy(x, y); return r; }
  void OffsetBy(float x, float y) { left += x; right += x; top += y; bottom += y; }
  void OffsetBy(BPoint p) { OffsetBy(p.x, p.y); }
  BRect& OffsetBySelf(float x, float y) { OffsetBy(x, y); return *this; }
  BRect OffsetByCopy(float x, float y) const { BRect r(*this); r.OffsetBy(x, y); return r; }
  // Right and bottom come first because they need the old left and top: (2, 2, 5, 5) moved to (10,
  // 10) gives right 5 + 8 = 13.
  void OffsetTo(float x, float y) { right += x - left; bottom += y - top; left = x; top = y; }
  void OffsetTo(BPoint p) { OffsetTo(p.x, p.y); }
  BRect OffsetToCopy(float x, float y) const { BRect r(*this); r.OffsetTo(x, y); return r; }

  // The intersection and the smallest rectangle holding both.
  BRect operator&(BRect other) const;
  BRect operator|(BRect other) const;
  bool operator==(BRect other) const
  {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
  bool operator!=(BRect other) const { return !(*this == other); }

  // Equal edges are valid: such a rectangle has width 0 but covers one pixel column.
  bool IsValid() const { return left <= right && top <= bottom; }
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  // Rounds up, so a width of 9.2 gives 10.
  int32 IntegerWidth() const { return static_cast<int32>(ceilf(right - left)); }
  int32 IntegerHeight() const { return static_cast<int32>(ceilf(bottom - top)); }

  // Edges count as inside.
  bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
  bool Contains(BRect r) const
  {
    // Compares edges only; an invalid rectangle is not turned away here, unlike in Intersects.
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  bool Intersects(BRect r) const;
};

#endif
