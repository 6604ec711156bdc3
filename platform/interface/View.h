// BView: a rectangle of a window (or of a bitmap that accepts views) that
// draws itself and answers the mouse and the keyboard. Views form a tree;
// a view's frame is in its parent's coordinates, its bounds in its own.
//
// Drawing goes straight into the window's off-screen bitmap, clipped to the
// part of the view that its parents leave visible (and, during an update,
// to the rectangle being updated). Coordinates address pixels: a point
// (x, y) is the pixel whose top-left corner is at x, y; fractional
// coordinates are rounded to the nearest pixel.
#ifndef _VIEW_H
#define _VIEW_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BBitmap;
class BCursor;
class BMessage;
class BWindow;
class BViewState;

// How a view follows its parent when the parent is resized. The left and
// right rules sit in bits 8-11 and 0-3, the top and bottom rules in bits
// 12-15 and 4-7.
enum {
  B_FOLLOW_NONE = 0,
  B_FOLLOW_LEFT = 0x0202,
  B_FOLLOW_RIGHT = 0x0404,
  B_FOLLOW_LEFT_RIGHT = 0x0204,
  B_FOLLOW_H_CENTER = 0x0505,
  B_FOLLOW_TOP = 0x1010,
  B_FOLLOW_BOTTOM = 0x3030,
  B_FOLLOW_TOP_BOTTOM = 0x1030,
  B_FOLLOW_V_CENTER = 0x5050,
  B_FOLLOW_ALL_SIDES = 0x1234,
  B_FOLLOW_ALL = 0x1234
};

// View flags.
enum {
  B_FULL_UPDATE_ON_RESIZE = 0x80000000U,
  B_WILL_DRAW = 0x20000000,
  B_PULSE_NEEDED = 0x10000000,
  B_NAVIGABLE_JUMP = 0x08000000,
  B_FRAME_EVENTS = 0x04000000,
  B_NAVIGABLE = 0x02000000,
  B_SUBPIXEL_PRECISE = 0x01000000,
  B_DRAW_ON_CHILDREN = 0x00800000,
  B_INPUT_METHOD_AWARE = 0x00400000
};

// Transit codes of MouseMoved.
enum {
  B_ENTERED_VIEW = 0,
  B_INSIDE_VIEW = 1,
  B_EXITED_VIEW = 2,
  B_OUTSIDE_VIEW = 3
};

// Event masks of SetMouseEventMask and SetEventMask.
enum {
  B_POINTER_EVENTS = 0x00000001,
  B_KEYBOARD_EVENTS = 0x00000002
};

enum {
  B_LOCK_WINDOW_FOCUS = 0x00000001,
  B_SUSPEND_VIEW_FOCUS = 0x00000002,
  B_NO_POINTER_HISTORY = 0x00000004,
  B_FULL_POINTER_HISTORY = 0x00000008
};

class BE_EXPORT BView : public BHandler {
public:
  BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
  // Deletes the children; the view must not be in a window or parent.
  ~BView() override;

  // Hooks.
  virtual void AttachedToWindow();
  virtual void AllAttached();
  virtual void DetachedFromWindow();
  virtual void AllDetached();
  virtual void Draw(BRect updateRect);
  virtual void DrawAfterChildren(BRect updateRect);
  virtual void MouseDown(BPoint where);
  virtual void MouseUp(BPoint where);
  virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
  virtual void KeyDown(const char* bytes, int32 numBytes);
  virtual void KeyUp(const char* bytes, int32 numBytes);
  virtual void FrameMoved(BPoint newPosition);
  virtual void FrameResized(float newWidth, float newHeight);
  virtual void WindowActivated(bool active);
  virtual void MakeFocus(bool focus = true);
  virtual void Pulse();
  virtual void GetPreferredSize(float* width, float* height);
  virtual void ResizeToPreferred();
  virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
  void MessageReceived(BMessage* message) override;

  // The tree.
  void AddChild(BView* child, BView* before = nullptr);
  bool RemoveChild(BView* child);
  bool RemoveSelf();
  int32 CountChildren() const;
  BView* ChildAt(int32 index) const;
  BView* NextSibling() const;
  BView* PreviousSibling() const;
  BView* Parent() const;
  BWindow* Window() const;
  // The first view of the subtree below this one with that name.
  BView* FindView(const char* name) const;

  // Geometry.
  BRect Bounds() const;
  BRect Frame() const;
  void MoveBy(float dx, float dy);
  void MoveTo(BPoint where);
  void MoveTo(float x, float y);
  void ResizeBy(float dw, float dh);
  void ResizeTo(float width, float height);
  void ScrollBy(float dx, float dy);
  void ScrollTo(BPoint where);
  void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
  uint32 ResizingMode() const;
  void SetResizingMode(uint32 mode);
  uint32 Flags() const;
  void SetFlags(uint32 flags);

  void ConvertToParent(BPoint* point) const;
  BPoint ConvertToParent(BPoint point) const;
  void ConvertFromParent(BPoint* point) const;
  BPoint ConvertFromParent(BPoint point) const;
  void ConvertToParent(BRect* rect) const;
  BRect ConvertToParent(BRect rect) const;
  void ConvertFromParent(BRect* rect) const;
  BRect ConvertFromParent(BRect rect) const;
  // "Screen" coordinates are those of the window's (or bitmap's) pixels.
  void ConvertToScreen(BPoint* point) const;
  BPoint ConvertToScreen(BPoint point) const;
  void ConvertFromScreen(BPoint* point) const;
  BPoint ConvertFromScreen(BPoint point) const;
  void ConvertToScreen(BRect* rect) const;
  BRect ConvertToScreen(BRect rect) const;
  void ConvertFromScreen(BRect* rect) const;
  BRect ConvertFromScreen(BRect rect) const;

  // Hide and Show nest: a view hidden twice needs two Show calls.
  virtual void Hide();
  virtual void Show();
  bool IsHidden() const;
  bool IsHidden(const BView* looking) const;
  bool IsFocus() const;

  // Asks for Draw of the rectangle at the next update.
  void Invalidate();
  void Invalidate(BRect rect);
  // Drawing is immediate; these exist for code that expects them.
  void Sync() const;
  void Flush() const;

  // Colours and state.
  void SetHighColor(rgb_color color);
  void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
  rgb_color HighColor() const;
  void SetLowColor(rgb_color color);
  void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
  rgb_color LowColor() const;
  // The colour the update erases the view with before Draw;
  // B_TRANSPARENT_COLOR leaves the pixels alone.
  virtual void SetViewColor(rgb_color color);
  void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
  rgb_color ViewColor() const;
  void SetDrawingMode(drawing_mode mode);
  drawing_mode DrawingMode() const;
  void SetPenSize(float size);
  float PenSize() const;
  void MovePenTo(BPoint point);
  void MovePenTo(float x, float y) { MovePenTo(BPoint(x, y)); }
  void MovePenBy(float dx, float dy);
  BPoint PenLocation() const;
  void PushState();
  void PopState();

  // Fonts.
  void GetFont(BFont* font) const;
  void SetFontSize(float size);
  void GetFontHeight(font_height* height) const;
  float StringWidth(const char* string) const;
  float StringWidth(const char* string, int32 length) const;

  // Drawing. Lines include both end points, rectangles all four edges.
  void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
  void StrokeLine(BPoint end, pattern p = B_SOLID_HIGH);
  void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
  void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
  void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
  void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
  void StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
  void FillTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
  void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
  void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
  // Text with its baseline starting at the point (the pen location when
  // none is given; the pen moves to the end of the text). The text is
  // painted in the high colour and its edges are blended with the low
  // colour (with B_OP_OVER: with the pixels underneath).
  void DrawString(const char* string, BPoint location);
  void DrawString(const char* string, int32 length, BPoint location);
  void DrawString(const char* string);
  void DrawString(const char* string, int32 length);
  void DrawBitmap(const BBitmap* bitmap, BPoint where);
  void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);

  // A batch of lines, each with its own colour, drawn at EndLineArray.
  void BeginLineArray(int32 count);
  void AddLine(BPoint start, BPoint end, rgb_color color);
  void EndLineArray();

  // The pointer in view coordinates and the buttons held down: where the
  // window's last event left it, or the next step of a pointer script of
  // the testing interface.
  void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
  // Sets the pointer image shown over the view. The cursor is referred to,
  // not copied: it must stay alive while the view shows it.
  void SetViewCursor(const BCursor* cursor, bool sync = true);
  void SetEventMask(uint32 mask, uint32 options = 0);
  status_t SetMouseEventMask(uint32 mask, uint32 options = 0);

private:
  friend class BWindow;
  friend class BViewState;
  BView(const BView&) = delete;
  BView& operator=(const BView&) = delete;

  BViewState* fState;
};

#endif
