// BTabView and BTab: pages behind a row of tabs. The tab view owns its tabs
// and each tab its page view. The selected tab's page is the only child of
// the container view, which fills the area below the tabs.
#ifndef _TAB_VIEW_H
#define _TAB_VIEW_H

#include <List.h>
#include <String.h>
#include <View.h>

class BTabView;

enum tab_position {
  B_TAB_FIRST = 999,
  B_TAB_FRONT,
  B_TAB_ANY
};

class BE_EXPORT BTab {
public:
  // The label is the view's name until SetLabel.
  BTab(BView* tabView = nullptr);
  // Deletes the page view.
  virtual ~BTab();

  const char* Label() const;
  virtual void SetLabel(const char* label);
  bool IsSelected() const { return fSelected; }
  // Puts the page into the owner's container view / takes it out.
  virtual void Select(BView* owner);
  virtual void Deselect();
  virtual void SetEnabled(bool enabled) { fEnabled = enabled; }
  bool IsEnabled() const { return fEnabled; }
  void MakeFocus(bool inFocus = true) { fFocus = inFocus; }
  bool IsFocus() const { return fFocus; }
  // Replaces (and deletes) the page view.
  virtual void SetView(BView* view);
  BView* View() const { return fView; }

  virtual void DrawFocusMark(BView* owner, BRect frame);
  virtual void DrawLabel(BView* owner, BRect frame);
  virtual void DrawTab(BView* owner, BRect frame, tab_position position, bool full = true);

private:
  BView* fView;
  BString fLabel;
  bool fSelected;
  bool fEnabled;
  bool fFocus;
};

class BE_EXPORT BTabView : public BView {
public:
  BTabView(BRect frame, const char* name, button_width width = B_WIDTH_AS_USUAL,
           uint32 resizingMode = B_FOLLOW_ALL,
           uint32 flags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP |
                          B_FRAME_EVENTS | B_NAVIGABLE);
  // Deletes the tabs and their pages.
  ~BTabView() override;

  // Shows the selected tab's page.
  void AttachedToWindow() override;
  // DrawBox(DrawTabs()): the tabs first, then the box with the frame of
  // the selected tab that DrawTabs returned.
  void Draw(BRect updateRect) override;
  // A click on a tab (as TabFrame places it) selects it.
  void MouseDown(BPoint where) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MakeFocus(bool focus = true) override;
  void FrameResized(float newWidth, float newHeight) override;

  // Makes the tab current: the old page leaves the container, the new one
  // joins it (keeping its own frame). An index without a tab does nothing.
  virtual void Select(int32 index);
  int32 Selection() const { return fSelection; }
  virtual void SetFocusTab(int32 tab, bool focus);
  int32 FocusTab() const { return fFocus; }

  // Draws every tab and returns the selected tab's frame.
  virtual BRect DrawTabs();
  virtual void DrawBox(BRect selectedTabFrame);
  // Tab i's frame, side by side from x 0, TabHeight() tall: the tabs share
  // the view's width equally (B_WIDTH_AS_USUAL), are all as wide as the
  // widest label plus 20 (B_WIDTH_FROM_WIDEST) or each its own label's
  // width plus 20 (B_WIDTH_FROM_LABEL).
  virtual BRect TabFrame(int32 index) const;

  // Adds a tab for the page (a new BTab when tab is null). The first tab
  // added becomes the selected one.
  virtual void AddTab(BView* target, BTab* tab = nullptr);
  // The removed tab (and its page) is the caller's.
  virtual BTab* RemoveTab(int32 index);
  virtual BTab* TabAt(int32 index) const;
  int32 CountTabs() const;
  int32 IndexOf(BTab* tab) const;
  BView* ViewForTab(int32 index) const;

  virtual void SetTabWidth(button_width width);
  button_width TabWidth() const { return fWidth; }
  virtual void SetTabHeight(float height);
  float TabHeight() const { return fTabHeight; }
  BView* ContainerView() const { return fContainer; }

private:
  void LayoutContainer();

  BList fTabs;
  BView* fContainer;
  float fTabHeight;
  int32 fSelection;
  int32 fFocus;
  button_width fWidth;
};

#endif
