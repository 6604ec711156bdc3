/*
 * Keeps a value within a range, shows it as a thumb and scrolls a target view to match. Clicks and
 * range changes go through SetValue, which clamps, repaints and then scrolls the target along the
 * bar's own axis.
 */
#include <ScrollBar.h>

#include <math.h>

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
  : BView(frame, name,
          direction == B_VERTICAL ? (B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM) : (B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM),
          B_WILL_DRAW | B_FRAME_EVENTS),
    fTarget(target),
    fMin(min),
    fMax(max > min ? max : min),
    fValue(min),
    fSmallStep(1),
    fLargeStep(10),
    fProportion(0),
    fOrientation(direction)
{
  SetViewColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT));
}

BScrollBar::~BScrollBar() {}

void BScrollBar::Draw(BRect)
{
  BRect bounds = Bounds();
  rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
  SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
  StrokeRect(bounds);
  // The thumb: its length follows the proportion, its place the value.
  float length = fOrientation == B_VERTICAL ? bounds.Height() - 2 : bounds.Width() - 2;
  // A proportion outside 0 to 1, or 0 itself, gives a quarter of the track. The thumb is at least
  // 8 pixels long unless the track is shorter.
  float thumb = fmaxf(8, fProportion > 0 && fProportion <= 1 ? length * fProportion : length / 4);
  if (thumb > length)
    thumb = length;
  float range = fMax - fMin;
  // The thumb travels only the track it doesn't cover: track 100, thumb 25, range 0 to 200 and
  // value 50 give 50 / 200 * 75 = 18.75. An empty range would divide by zero, so it gives 0.
  float position = range > 0 ? (fValue - fMin) / range * (length - thumb) : 0;
  BRect knob = fOrientation == B_VERTICAL
                   ? BRect(bounds.left + 1, bounds.top + 1 + position, bounds.right - 1,
                           bounds.top + position + thumb)
                   : BRect(bounds.left + 1 + position, bounds.top + 1, bounds.left + position + thumb,
                           bounds.bottom - 1);
  SetHighColor(panel);
  FillRect(knob);
  SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
  StrokeLine(knob.LeftBottom(), knob.LeftTop());
  StrokeLine(knob.LeftTop(), knob.RightTop());
  SetHighColor(tint_color(panel, B_DARKEN_3_TINT));
  StrokeLine(BPoint(knob.left + 1, knob.bottom), knob.RightBottom());
  StrokeLine(knob.RightBottom(), BPoint(knob.right, knob.top + 1));
}

void BScrollBar::MouseDown(BPoint where)
{
  BRect bounds = Bounds();
  // The bar's middle decides the direction, not the thumb's place.
  bool before = fOrientation == B_VERTICAL ? where.y < bounds.top + bounds.Height() / 2
                                           : where.x < bounds.left + bounds.Width() / 2;
  SetValue(fValue + (before ? -fLargeStep : fLargeStep));
}

void BScrollBar::SetValue(float value)
{
  if (value < fMin)
    value = fMin;
  if (value > fMax)
    value = fMax;
  // NaN passes both clamps and is caught here, as it differs from itself. An unchanged value
  // neither repaints nor scrolls.
  if (!(value == value) || value == fValue)
    return;
  fValue = value;
  Invalidate();
  if (fTarget != nullptr) {
    BRect bounds = fTarget->Bounds();
    if (fOrientation == B_VERTICAL)
      fTarget->ScrollTo(bounds.left, value);
    else
      fTarget->ScrollTo(value, bounds.top);
  }
}

void BScrollBar::SetRange(float min, float max)
{
  fMin = min;
  fMax = max > min ? max : min;
  // The old value now lies outside the range, so SetValue clamps it and scrolls the target too.
  if (fValue < fMin || fValue > fMax)
    SetValue(fValue);
  Invalidate();
}

void BScrollBar::GetRange(float* min, float* max) const
{
  if (min != nullptr)
    *min = fMin;
  if (max != nullptr)
    *max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
  fSmallStep = smallStep;
  fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
  if (smallStep != nullptr)
    *smallStep = fSmallStep;
  if (largeStep != nullptr)
    *largeStep = fLargeStep;
}

void BScrollBar::SetProportion(float proportion)
{
  fProportion = proportion;
  Invalidate();
}

void BScrollBar::SetTarget(BView* target)
{
  // The new target isn't scrolled until the value next changes.
  fTarget = target;
}
