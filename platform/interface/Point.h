// BPoint: a position in a view's or window's coordinate system.
#ifndef _POINT_H
#define _POINT_H

#include <SupportDefs.h>

class BRect;

class BE_EXPORT BPoint {
public:
  float x;
  float y;

  BPoint() : x(0), y(0) {}
  BPoint(float x, float y) : x(x), y(y) {}

  void Set(float newX, float newY) { x = newX; y = newY; }
  // Moves the point to the nearest position inside the rectangle.
  void ConstrainTo(BRect rect);

  BPoint operator+(const BPoint& other) const { return BPoint(x + other.x, y + other.y); }
  BPoint operator-(const BPoint& other) const { return BPoint(x - other.x, y - other.y); }
  BPoint operator-() const { return BPoint(-x, -y); }
  BPoint& operator+=(const BPoint& other) { x += other.x; y += other.y; return *this; }
  BPoint& operator-=(const BPoint& other) { x -= other.x; y -= other.y; return *this; }
  bool operator==(const BPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const BPoint& other) const { return !(*this == other); }
};

extern BE_EXPORT const BPoint B_ORIGIN;

#endif
