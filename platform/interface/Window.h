// BWindow: a looper with a tree of views drawn into an off-screen 32-bit
// bitmap (the window's contents). No display is needed; a window system
// back end can present the contents and feed events.
#ifndef _WINDOW_H
#define _WINDOW_H

#include <Looper.h>
#include <Rect.h>
#include <View.h>

class BBitmap;
class BWindowState;

enum window_type {
  B_UNTYPED_WINDOW = 0,
  B_TITLED_WINDOW = 1,
  B_MODAL_WINDOW = 3,
  B_DOCUMENT_WINDOW = 11,
  B_BORDERED_WINDOW = 20,
  B_FLOATING_WINDOW = 21
};

enum window_look {
  B_BORDERED_WINDOW_LOOK = 20,
  B_NO_BORDER_WINDOW_LOOK = 19,
  B_TITLED_WINDOW_LOOK = 1,
  B_DOCUMENT_WINDOW_LOOK = 11,
  B_MODAL_WINDOW_LOOK = 3,
  B_FLOATING_WINDOW_LOOK = 7
};

enum window_feel {
  B_NORMAL_WINDOW_FEEL = 0,
  B_MODAL_APP_WINDOW_FEEL = 1,
  B_MODAL_SUBSET_WINDOW_FEEL = 2,
  B_MODAL_ALL_WINDOW_FEEL = 3,
  B_FLOATING_APP_WINDOW_FEEL = 4,
  B_FLOATING_SUBSET_WINDOW_FEEL = 5,
  B_FLOATING_ALL_WINDOW_FEEL = 6
};

// Window flags.
enum {
  B_NOT_MOVABLE = 0x00000001,
  B_NOT_CLOSABLE = 0x00000020,
  B_NOT_ZOOMABLE = 0x00000040,
  B_NOT_MINIMIZABLE = 0x00004000,
  B_NOT_RESIZABLE = 0x00000002,
  B_NOT_H_RESIZABLE = 0x00000004,
  B_NOT_V_RESIZABLE = 0x00000008,
  B_AVOID_FRONT = 0x00000080,
  B_AVOID_FOCUS = 0x00002000,
  B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
  B_OUTLINE_RESIZE = 0x00001000,
  B_NO_WORKSPACE_ACTIVATION = 0x00000100,
  B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
  B_ASYNCHRONOUS_CONTROLS = 0x00080000,
  B_QUIT_ON_WINDOW_CLOSE = 0x00100000
};

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

class BE_EXPORT BWindow : public BLooper {
public:
  // The frame is the content area in screen coordinates; the window's
  // bounds are (0, 0, frame width, frame height). A new window is hidden.
  BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
          uint32 workspace = B_CURRENT_WORKSPACE);
  BWindow(BRect frame, const char* title, window_type type, uint32 flags,
          uint32 workspace = B_CURRENT_WORKSPACE);
  // Deletes the views of the window.
  ~BWindow() override;

  // Hooks.
  virtual void WindowActivated(bool active);
  virtual void FrameMoved(BPoint newPosition);
  virtual void FrameResized(float newWidth, float newHeight);
  virtual void Show();
  virtual void Hide();
  bool IsHidden() const;
  void Quit() override;
  bool QuitRequested() override;
  void MessageReceived(BMessage* message) override;
  void DispatchMessage(BMessage* message, BHandler* handler) override;

  // The views at the top of the window.
  void AddChild(BView* child, BView* before = nullptr);
  bool RemoveChild(BView* child);
  int32 CountChildren() const;
  BView* ChildAt(int32 index) const;
  BView* FindView(const char* name) const;
  // The deepest visible view under the point (window coordinates).
  BView* FindView(BPoint point) const;
  BView* CurrentFocus() const;

  BRect Bounds() const;
  BRect Frame() const;
  void MoveBy(float dx, float dy);
  void MoveTo(BPoint where);
  void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
  void ResizeBy(float dw, float dh);
  void ResizeTo(float width, float height);

  const char* Title() const;
  void SetTitle(const char* title);
  window_look Look() const;
  window_feel Feel() const;
  status_t SetLook(window_look look);
  status_t SetFeel(window_feel feel);
  uint32 Flags() const;
  status_t SetFlags(uint32 flags);

  // At most one window is active at a time; Show activates a window.
  void Activate(bool active = true);
  bool IsActive() const;

  // Draws every view with a pending invalidation now.
  void UpdateIfNeeded();
  bool NeedsUpdate() const;
  void Flush() const {}
  void Sync() const {}
  void DisableUpdates();
  void EnableUpdates();

  // The window's contents (also for windows that belong to a bitmap).
  BBitmap* Contents() const;

private:
  friend class BBitmap;
  friend class BView;
  friend class BViewState;
  friend class BWindowState;
  // A window that draws into the bitmap's bits (for BBitmap).
  BWindow(BBitmap* bitmap);
  void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags);

  BWindowState* fState;
};

#endif
