/*
 * Clamps points to rectangles and combines rectangles edge by edge.
 */
#include <Rect.h>

#include <algorithm>

const BPoint B_ORIGIN(0, 0);

void BPoint::ConstrainTo(BRect rect)
{
  x = std::max(std::min(x, rect.right), rect.left);
  y = std::max(std::min(y, rect.bottom), rect.top);
}

BRect BRect::operator&(BRect other) const
{
  // Rectangles that lie apart give an invalid result: (0, 0, 9, 9) and (20, 0, 29, 9) give (20, 0,
  // 9, 9).
  return BRect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
               std::min(bottom, other.bottom));
}

BRect BRect::operator|(BRect other) const
{
  return BRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
               std::max(bottom, other.bottom));
}

bool BRect::Intersects(BRect r) const
{
  if (!IsValid() || !r.IsValid())
    return false;
  // Sharing just an edge counts.
  return !(r.left > right || r.right < left || r.top > bottom || r.bottom < top);
}
