// CTabView: a tab view with flat tabs, a dotted grip on each tab and a
// bevelled page box that opens under the selected tab.
#ifndef _C_TAB_VIEW_H
#define _C_TAB_VIEW_H

#include "GUIBrimelExport.h"

#include <TabView.h>

/*
  Anatomy (tab frame T = TabFrame(i), tabs share their border column):

     T.left                     T.right
       |                          |
       +--------------------------+    row 0: highlight, selected tab only
       |:.:.|      label          |    grip: 4 dotted columns at T.left+1..+4
       |.:.:|                     |    fill: T inset by 1 (grey, or panel
       +----+---------------------+          for the selected tab)
    ---+  (box open under the     +--  row T.bottom+1: the box's top edge
       |   selected tab)              left column: highlight, right: dark
*/
class GUIBRIMEL_EXPORT CTabView : public BTabView {
public:
  // All arguments go unchanged to BTabView.
  CTabView(BRect frame, const char* name, button_width width, uint32 resizingMode,
           uint32 flags);
  virtual ~CTabView();

  // Makes the tab at `index` current. The new page is hidden, selected,
  // sized to the page it replaces, then shown. Takes the looper's lock for
  // the whole call, so it may be called from any thread. Does nothing when
  // no tab is current or no tab is at `index`.
  virtual void Select(int32 index);
  // Draws every tab; returns the selected tab's frame.
  virtual BRect DrawTabs();
  // Draws the bevelled box of the page area under the tabs.
  virtual void DrawBox(BRect selectedTabFrame);
  // Tabs sit side by side from x 0: equal shares of Bounds().right in
  // B_WIDTH_AS_USUAL, label width + 16 otherwise. With no tabs at all the
  // frame is (0, 0, 0, TabHeight()).
  virtual BRect TabFrame(int32 index) const;
  // Draws one tab's label centred right of the grip, in the label colour,
  // blended with the current high colour (the tab's fill).
  virtual void DrawLabel(int32 index);

  // Draws the dotted grip whose left edge is `frame.left`.
  void DrawRectOfPoint(BRect frame);

  static const rgb_color kUnselectedTabColor;
  static const rgb_color kGripLightColor;
  static const rgb_color kGripDarkColor;
};

#endif
