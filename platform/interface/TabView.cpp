/*
 * Shows one page at a time behind a row of tabs. A click or an arrow key leads to
 * BTabView::Select, which has the old BTab take its page out of the container and the new one put
 * its page in, then asks for a redraw. TabFrame is the shared source of tab geometry: drawing, hit
 * testing and the focus mark use it. fSelection is an index into fTabs, so RemoveTab has to adjust
 * it when the list shrinks. If the first tab is added before there is a window, AttachedToWindow
 * makes the selection.
 */
#include <TabView.h>

#include <Window.h>

#include <math.h>

// BTab

BTab::BTab(BView* tabView) : fView(tabView), fSelected(false), fEnabled(true), fFocus(false) {}

BTab::~BTab()
{
  // The page is detached first, so that no parent is left with a pointer to a deleted view.
  if (fView != nullptr) {
    fView->RemoveSelf();
    delete fView;
  }
}

const char* BTab::Label() const
{
  if (fLabel.Length() == 0 && fView != nullptr)
    return fView->Name();
  return fLabel.String();
}

void BTab::SetLabel(const char* label)
{
  fLabel.SetTo(label);
}

void BTab::Select(BView* owner)
{
  fSelected = true;
  if (fView == nullptr || owner == nullptr)
    return;
  BTabView* tabView = dynamic_cast<BTabView*>(owner);
  // Inside a BTabView the page goes into the container; any other owner takes it directly as a
  // child.
  BView* container = tabView != nullptr ? tabView->ContainerView() : owner;
  if (container == nullptr)
    container = owner;
  // Selecting the current tab again comes through here too; the test keeps its page from being
  // taken out and put back.
  if (fView->Parent() != container) {
    fView->RemoveSelf();
    container->AddChild(fView);
  }
}

void BTab::Deselect()
{
  fSelected = false;
  if (fView != nullptr)
    fView->RemoveSelf();
}

void BTab::SetView(BView* view)
{
  if (view == fView)
    return;
  // The old page's parent is noted before the page is deleted, because it tells where the new page
  // belongs. With no parent the new page waits for Select.
  BView* parent = nullptr;
  if (fView != nullptr) {
    parent = fView->Parent();
    fView->RemoveSelf();
    delete fView;
  }
  fView = view;
  if (fView != nullptr && parent != nullptr && fSelected)
    parent->AddChild(fView);
}

void BTab::DrawFocusMark(BView* owner, BRect frame)
{
  if (owner == nullptr)
    return;
  float width = owner->StringWidth(Label());
  float x = floorf(frame.left + (frame.Width() - width) / 2);
  float y = frame.bottom - 3;
  rgb_color saveHigh = owner->HighColor();
  owner->SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
  owner->StrokeLine(BPoint(x, y), BPoint(x + width, y));
  owner->SetHighColor(saveHigh);
}

void BTab::DrawLabel(BView* owner, BRect frame)
{
  if (owner == nullptr)
    return;
  font_height height;
  owner->GetFontHeight(&height);
  float width = owner->StringWidth(Label());
  float x = frame.left + (frame.Width() - width) / 2;
  // Centres ascent and descent together. In a frame 22 tall from y 0, with ascent 10 and descent
  // 3, (22 + 10 - 3) / 2 is 14.5, which rounds to a baseline of 15.
  float y = floorf(frame.top + (frame.Height() + height.ascent - height.descent) / 2 + 0.5f);
  rgb_color saveHigh = owner->HighColor();
  owner->SetHighColor(fEnabled ? ui_color(B_CONTROL_TEXT_COLOR)
                               : tint_color(owner->LowColor(), B_DISABLED_LABEL_TINT));
  owner->DrawString(Label(), BPoint(x, y));
  owner->SetHighColor(saveHigh);
}

void BTab::DrawTab(BView* owner, BRect frame, tab_position position, bool)
{
  if (owner == nullptr)
    return;
  rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
  rgb_color saveHigh = owner->HighColor();
  rgb_color saveLow = owner->LowColor();
  bool front = position == B_TAB_FRONT;
  BRect r = frame;
  // Tabs at the back start 2 pixels lower, which makes the front one stand out.
  if (!front)
    r.top += 2;
  rgb_color fill = front ? panel : tint_color(panel, B_DARKEN_1_TINT);
  owner->SetHighColor(fill);
  owner->FillRect(BRect(r.left + 1, r.top + 1, r.right - 1, r.bottom));
  owner->SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
  owner->StrokeLine(BPoint(r.left, r.bottom), BPoint(r.left, r.top + 1));
  owner->StrokeLine(BPoint(r.left + 1, r.top), BPoint(r.right - 1, r.top));
  owner->SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
  owner->StrokeLine(BPoint(r.right, r.top + 1), BPoint(r.right, r.bottom));
  // DrawLabel takes the tint of a disabled label from the low colour, so that must be the tab's
  // fill before the call.
  owner->SetLowColor(fill);
  DrawLabel(owner, r);
  owner->SetHighColor(saveHigh);
  owner->SetLowColor(saveLow);
}

// BTabView

BTabView::BTabView(BRect frame, const char* name, button_width width, uint32 resizingMode, uint32 flags)
  : BView(frame, name, resizingMode, flags),
    fTabs(20),
    fContainer(nullptr),
    fTabHeight(0),
    fSelection(0),
    fFocus(-1),
    fWidth(width)
{
  SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  font_height height;
  GetFontHeight(&height);
  // Needed before LayoutContainer, which places the container below this height. Ascent 10,
  // descent 3 and leading 1 give 22.
  fTabHeight = ceilf(height.ascent + height.descent + height.leading) + 8;
  fContainer = new BView(BRect(), "view container", B_FOLLOW_ALL, B_FRAME_EVENTS);
  fContainer->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  LayoutContainer();
  AddChild(fContainer);
}

BTabView::~BTabView()
{
  // This body runs before BView's destructor destroys the container, so each BTab can still detach
  // its page and delete it once.
  while (fTabs.CountItems() > 0)
    delete static_cast<BTab*>(fTabs.RemoveItem(fTabs.CountItems() - 1));
}

void BTabView::LayoutContainer()
{
  BRect bounds = Bounds();
  BRect frame(2, fTabHeight + 2, bounds.right - 2, bounds.bottom - 2);
  // A view too small for tabs and margins gives the container zero width or height instead of an
  // inverted frame. Normally, bounds reaching 199, 99 with 22 pixel tabs give 2, 24, 197, 97.
  if (frame.right < frame.left)
    frame.right = frame.left;
  if (frame.bottom < frame.top)
    frame.bottom = frame.top;
  fContainer->MoveTo(frame.LeftTop());
  fContainer->ResizeTo(frame.Width(), frame.Height());
}

void BTabView::AttachedToWindow()
{
  BView::AttachedToWindow();
  if (TabAt(fSelection) != nullptr)
    Select(fSelection);
}

void BTabView::Draw(BRect)
{
  DrawBox(DrawTabs());
}

BRect BTabView::DrawTabs()
{
  for (int32 i = 0; i < CountTabs(); i++) {
    tab_position position = i == fSelection ? B_TAB_FRONT : (i == 0 ? B_TAB_FIRST : B_TAB_ANY);
    TabAt(i)->DrawTab(this, TabFrame(i), position, true);
  }
  // The selected tab again, over its neighbours' edges.
  if (TabAt(fSelection) != nullptr) {
    TabAt(fSelection)->DrawTab(this, TabFrame(fSelection), B_TAB_FRONT, true);
    if (IsFocus() && fFocus >= 0 && TabAt(fFocus) != nullptr)
      TabAt(fFocus)->DrawFocusMark(this, TabFrame(fFocus));
  }
  return TabFrame(fSelection);
}

void BTabView::DrawBox(BRect selectedTabFrame)
{
  BRect bounds = Bounds();
  rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
  rgb_color saveHigh = HighColor();
  float top = selectedTabFrame.IsValid() ? selectedTabFrame.bottom : fTabHeight;
  SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
  StrokeLine(BPoint(bounds.left, top), BPoint(bounds.right - 1, top));
  StrokeLine(BPoint(bounds.left, top), BPoint(bounds.left, bounds.bottom - 1));
  SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
  StrokeLine(BPoint(bounds.right, top), bounds.RightBottom());
  StrokeLine(BPoint(bounds.left, bounds.bottom), bounds.RightBottom());
  // Without tabs, TabFrame still returns a valid rect of width 0, so the TabAt test is what keeps
  // the gap from being drawn.
  if (selectedTabFrame.IsValid() && TabAt(fSelection) != nullptr) {
    // The box opens under the selected tab.
    SetHighColor(panel);
    StrokeLine(BPoint(selectedTabFrame.left + 1, top), BPoint(selectedTabFrame.right - 1, top));
  }
  SetHighColor(saveHigh);
}

BRect BTabView::TabFrame(int32 index) const
{
  int32 count = CountTabs();
  if (index < 0 || index >= count)
    return BRect(0, 0, 0, fTabHeight);
  float left = 0;
  float width = 0;
  switch (fWidth) {
    case B_WIDTH_FROM_WIDEST: {
      for (int32 i = 0; i < count; i++)
        width = fmaxf(width, StringWidth(TabAt(i)->Label()) + 20);
      left = index * width;
      break;
    }
    // Each tab starts where the labels before it end. With labels 30 and 50 wide, tab 0 covers x 0
    // to 49 and tab 1 covers 50 to 119.
    case B_WIDTH_FROM_LABEL:
      for (int32 i = 0; i < index; i++)
        left += StringWidth(TabAt(i)->Label()) + 20;
      width = StringWidth(TabAt(index)->Label()) + 20;
      break;
    default:
      // The index test above guarantees a count of at least 1. Width() is one less than the pixel
      // count: 299 with 3 tabs gives 100 each, so tab 1 spans x 100 to 199.
      width = (Bounds().Width() + 1) / count;
      left = index * width;
      break;
  }
  return BRect(left, 0, left + width - 1, fTabHeight);
}

void BTabView::MouseDown(BPoint where)
{
  for (int32 i = 0; i < CountTabs(); i++) {
    if (TabFrame(i).Contains(where)) {
      // A hit on a disabled tab ends the search without changing the selection.
      if (TabAt(i)->IsEnabled()) {
        Select(i);
        if (IsFocus())
          SetFocusTab(i, true);
      }
      return;
    }
  }
}

void BTabView::KeyDown(const char* bytes, int32 numBytes)
{
  if (numBytes == 1 && (bytes[0] == B_LEFT_ARROW || bytes[0] == B_RIGHT_ARROW)) {
    int32 next = fSelection + (bytes[0] == B_LEFT_ARROW ? -1 : 1);
    // Beyond either end there is no tab, so the selection stays put and does not wrap; the key is
    // used up all the same.
    if (TabAt(next) != nullptr) {
      Select(next);
      SetFocusTab(next, true);
    }
    return;
  }
  BView::KeyDown(bytes, numBytes);
}

void BTabView::MakeFocus(bool focus)
{
  BView::MakeFocus(focus);
  SetFocusTab(fSelection, focus);
}

void BTabView::FrameResized(float, float)
{
  LayoutContainer();
  Invalidate();
}

void BTabView::Select(int32 index)
{
  BTab* tab = TabAt(index);
  if (tab == nullptr)
    return;
  BTab* current = TabAt(fSelection);
  // When RemoveTab calls in, the selected slot already holds the tab being selected, so there is
  // nothing to deselect.
  if (current != nullptr && current != tab)
    current->Deselect();
  fSelection = index;
  tab->Select(this);
  Invalidate();
}

void BTabView::SetFocusTab(int32 tab, bool focus)
{
  if (focus) {
    if (TabAt(tab) == nullptr)
      return;
    fFocus = tab;
  } else if (fFocus == tab) {
    fFocus = -1;
  }
  Invalidate(BRect(Bounds().left, 0, Bounds().right, fTabHeight));
}

void BTabView::AddTab(BView* target, BTab* tab)
{
  // A tab passed without a target keeps the page it already has; with a target, SetView deletes
  // the tab's former page.
  if (tab == nullptr)
    tab = new BTab(target);
  else if (target != nullptr)
    tab->SetView(target);
  fTabs.AddItem(tab);
  if (CountTabs() == 1 && Window() != nullptr)
    Select(0);
  Invalidate();
}

BTab* BTabView::RemoveTab(int32 index)
{
  BTab* tab = static_cast<BTab*>(fTabs.RemoveItem(index));
  if (tab == nullptr)
    return nullptr;
  // When the selected tab goes, the next one slides into its index and is shown; if there is none,
  // the one before it takes over. With 3 tabs and 2 selected, removing 2 selects 1. Removing 0
  // also turns the selection into 1, but there the same tab has just moved down.
  bool wasSelected = index == fSelection;
  tab->Deselect();
  if (index < fSelection)
    fSelection--;
  if (wasSelected) {
    if (fSelection >= CountTabs())
      fSelection = CountTabs() - 1;
    // An empty row rests at 0, the index the next tab added will get.
    if (fSelection < 0)
      fSelection = 0;
    if (TabAt(fSelection) != nullptr && Window() != nullptr)
      Select(fSelection);
  }
  if (fFocus >= CountTabs())
    fFocus = CountTabs() - 1;
  Invalidate();
  return tab;
}

BTab* BTabView::TabAt(int32 index) const
{
  return static_cast<BTab*>(fTabs.ItemAt(index));
}

int32 BTabView::CountTabs() const
{
  return fTabs.CountItems();
}

int32 BTabView::IndexOf(BTab* tab) const
{
  return fTabs.IndexOf(tab);
}

BView* BTabView::ViewForTab(int32 index) const
{
  BTab* tab = TabAt(index);
  return tab != nullptr ? tab->View() : nullptr;
}

void BTabView::SetTabWidth(button_width width)
{
  fWidth = width;
  Invalidate();
}

void BTabView::SetTabHeight(float height)
{
  // Written this way round so that NaN is refused along with negative heights.
  if (!(height >= 0))
    return;
  fTabHeight = height;
  LayoutContainer();
  Invalidate();
}
