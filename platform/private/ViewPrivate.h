// The inner state of views and windows, shared by the interface kit's
// sources and the testing interface.
#ifndef ZU_BE_VIEW_PRIVATE_H
#define ZU_BE_VIEW_PRIVATE_H

#include <Bitmap.h>
#include <BeTesting.h>
#include <Cursor.h>
#include <Font.h>
#include <Painter.h>
#include <View.h>
#include <Window.h>

#include <deque>
#include <vector>

struct BDrawState {
  rgb_color high;
  rgb_color low;
  drawing_mode mode;
  float penSize;
  BPoint pen;
  BFont font;
};

class BViewState {
public:
  explicit BViewState(BView* view) : view(view) {}

  BView* view;
  BRect frame;           // in the parent's coordinates
  BPoint origin;         // the bounds' left-top (the scroll position)
  uint32 resizingMode = 0;
  uint32 flags = 0;
  BView* parent = nullptr;
  BWindow* window = nullptr;
  std::vector<BView*> children;
  int32 hideCount = 0;
  bool isTop = false;
  // Whether AttachedToWindow and AllAttached have run for the current
  // window; a view added from inside a hook is told only once.
  bool attachedCalled = false;
  bool allAttachedCalled = false;

  BDrawState draw;
  rgb_color viewColor;
  std::vector<BDrawState> stack;

  struct Line {
    BPoint start, end;
    rgb_color color;
  };
  std::vector<Line> lines;
  bool inLineArray = false;

  const BCursor* cursor = nullptr;
  int32 cursorSets = 0;
  uint32 eventMask = 0;
  int32 drawCount = 0;
  std::deque<be_testing::DrawnString> drawn;

  // The window coordinates of the view's point (0, 0).
  BPoint Offset() const;
  // The pixels of the window where the view may draw: its bounds, within
  // every parent, empty while it or a parent is hidden or it is in no
  // window.
  be_private::PixelRect VisiblePixels() const;
  be_private::Painter MakePainter(const pattern& p) const;
  void Record(const char* text, int32 length, BPoint where);

  // Tree helpers.
  void Attach(BWindow* window);
  void Detach();
  void InvalidateFrame();
  void FollowParent(float dw, float dh);

  static BViewState* Of(const BView* view) { return view->fState; }
};

class BWindowState {
public:
  BWindow* window = nullptr;
  BBitmap* bitmap = nullptr;      // the contents
  bool ownsBitmap = true;
  BView* top = nullptr;
  BString title;
  window_look look = B_TITLED_WINDOW_LOOK;
  window_feel feel = B_NORMAL_WINDOW_FEEL;
  uint32 flags = 0;
  BRect frame;
  int32 showLevel = 1;   // hidden while above 0
  BView* focus = nullptr;
  std::vector<be_private::PixelRect> dirty;
  int32 updatesDisabled = 0;
  bool inUpdate = false;
  be_private::PixelRect updateClip{0, 0, -1, -1};

  BPoint pointer{-1, -1};
  uint32 buttons = 0;
  BView* underPointer = nullptr;
  BView* mouseCapture = nullptr;
  int32 dispatchDepth = 0;
  bool quitPending = false;

  be_private::Surface GetSurface() const;
  be_private::PixelRect BoundsPixels() const;
  void AddDirty(be_private::PixelRect rect);
  // Draws the dirty parts: erases each view with its view colour and calls
  // its Draw. Returns whether anything was drawn.
  bool Update();
  // The window forgets a view that leaves it.
  void Forget(BView* view);

  // Events as the window system delivers them, in window coordinates.
  void DeliverMouseMoved(BPoint where);
  void DeliverMouseDown(BPoint where, uint32 buttons, int32 clicks);
  void DeliverMouseUp(BPoint where);
  // B_TAB moves the focus to the next navigable view (B_SHIFT_KEY: the
  // previous one), unless the focus is a text view that takes tabs.
  void DeliverKey(const char* bytes, int32 length, uint32 modifiers);
  void Navigate(bool backwards);
  void SendMouseMoved(BView* view, BPoint where, uint32 transit);
  void SetActive(bool active);
  // After an event: a Quit called meanwhile takes effect (the window is
  // deleted; returns false then), queued messages are dispatched.
  bool Settle();

  static BWindowState* Of(const BWindow* window) { return window->fState; }
};

namespace be_private {

// The next step of the pointer script for a GetMouse in the window; false
// when no script is set.
bool TakeScriptedStep(BWindow* window, be_testing::MouseStep* step);

// The active window (null when none).
BWindow* ActiveWindow();

// Whether the window exists (has been made and not yet deleted).
bool WindowAlive(const BWindow* window);

}  // namespace be_private

#endif
