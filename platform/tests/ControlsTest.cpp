// Controls and containers as the widgets and editors use them.
#include <BeTesting.h>
#include <Bitmap.h>
#include <CheckBox.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <ScrollView.h>
#include <TabView.h>
#include <TextControl.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts controls into a 300 by 200 window, drives them with simulated keys and clicks, and checks
// state, sent messages and drawn pixels. The fixture gives each of its tests a shown window and
// ends it with Lock and Quit; the plain menu test draws into a bitmap instead. Views are built and
// changed while the window is locked, and the lock is released before be_testing delivers input or
// redraws. Handlers that record messages are removed from the window before they are deleted.
class WindowFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    window = new BWindow(BRect(0, 0, 299, 199), "controls", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    window->Lock();
    window->Show();
    window->Unlock();
  }
  void TearDown() override
  {
    window->Lock();
    window->Quit();
  }
  BWindow* window = nullptr;
};

TEST_F(WindowFixture, TypingIntoATextControlChangesItsText)
{
  window->Lock();
  BTextControl* control = new BTextControl(BRect(0, 0, 10, 10), "long-editor", nullptr, "", nullptr,
                                           B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
  // The editable part is a child view that the control creates itself. It is this view, not the
  // control, that holds the focus.
  BTextView* entry = dynamic_cast<BTextView*>(control->ChildAt(0));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry, control->TextView());
  window->AddChild(control);
  control->ResizeTo(120, 20);
  control->MoveTo(10, 10);
  entry->MoveTo(3, 3);
  entry->ResizeTo(108, 15);
  control->MakeFocus(true);
  EXPECT_TRUE(entry->IsFocus());
  control->SetText("12");
  window->Unlock();

  // The text appears after "12", so SetText has left the caret at the end.
  be_testing::TypeText(window, "34");
  EXPECT_STREQ(control->Text(), "1234");
  // Backspace leaves "123", Home moves the caret to the front, and the typed " -" goes before the
  // digits. The caret is then at index 2, so Delete below takes the 1.
  be_testing::PressKey(window, B_BACKSPACE);
  be_testing::PressKey(window, B_HOME);
  be_testing::TypeText(window, " -");
  EXPECT_STREQ(control->Text(), " -123");
  be_testing::PressKey(window, B_DELETE);
  EXPECT_STREQ(control->Text(), " -23");

  // Every change sends the modification message; Enter invokes.
  struct Counter : public BHandler {
    void MessageReceived(BMessage* message) override { whats.push_back(message->what); }
    std::vector<uint32> whats;
  };
  window->Lock();
  Counter* counter = new Counter;
  window->AddHandler(counter);
  control->SetTarget(counter);
  control->SetMessage(new BMessage(1));
  control->SetModificationMessage(new BMessage(2));
  window->Unlock();
  be_testing::TypeText(window, "9");
  be_testing::PressKey(window, B_ENTER);
  // The typed 9 sends the modification message 2, then Enter sends the invocation message 1. The 9
  // lands at index 2, where the caret was left.
  EXPECT_EQ(counter->whats, (std::vector<uint32>{2, 1}));
  EXPECT_STREQ(control->Text(), " -923");
  window->Lock();
  // With the modification message taken away first, resetting the text cannot send one to the
  // counter, which is deleted next.
  control->SetModificationMessage(nullptr);
  control->SetText(" -23");
  window->RemoveHandler(counter);
  delete counter;
  window->Unlock();

  be_testing::Redraw(window);
  EXPECT_EQ(be_testing::LastDrawnString(entry), " -23");
  // A click puts the caret at the nearest character boundary.
  be_testing::Click(window, entry->ConvertToScreen(BPoint(2, 5)));
  be_testing::TypeText(window, "<");
  // One pixel past the end of the space. After "<" has been inserted in front, everything moves
  // right by its width, so the click below adds that width and hits the boundary before the minus
  // sign.
  float afterSpace = entry->TextRect().left + entry->StringWidth(" ") + 1;
  be_testing::Click(window, entry->ConvertToScreen(BPoint(afterSpace + entry->StringWidth("<"), 5)));
  be_testing::TypeText(window, ">");
  EXPECT_STREQ(control->Text(), "< >-23");
  window->Lock();
  control->RemoveSelf();
  delete control;
  window->Unlock();
}

TEST_F(WindowFixture, AClickTogglesACheckBoxAndInvokesIt)
{
  struct Target : public BHandler {
    void MessageReceived(BMessage* message) override
    {
      // Stays -1 if the message carries no value, which the comparison below would reveal.
      int32 value = -1;
      message->FindInt32("be:value", &value);
      values.push_back(value);
    }
    std::vector<int32> values;
  };
  window->Lock();
  Target* target = new Target;
  window->AddHandler(target);
  BCheckBox* box = new BCheckBox(BRect(20, 20, 120, 40), "boolean-check", "boolean", new BMessage(7));
  window->AddChild(box);
  box->SetTarget(target);
  EXPECT_EQ(box->Value(), B_CONTROL_OFF);
  window->Unlock();

  be_testing::Click(window, BPoint(30, 30));
  EXPECT_EQ(box->Value(), B_CONTROL_ON);
  be_testing::Click(window, BPoint(30, 30));
  EXPECT_EQ(box->Value(), B_CONTROL_OFF);
  // Each click sends the value after the change, so the first reports 1 and the second 0.
  EXPECT_EQ(target->values, (std::vector<int32>{1, 0}));
  // Released outside: no change.
  be_testing::MouseDown(window, BPoint(30, 30));
  be_testing::MouseUp(window, BPoint(250, 150));
  EXPECT_EQ(box->Value(), B_CONTROL_OFF);

  // The tick shows in the box.
  window->Lock();
  box->SetValue(B_CONTROL_ON);
  window->Unlock();
  be_testing::RunUpdate(window);
  // Shrinking by three pixels on each side keeps the frame of the box out of the picture, so a
  // black pixel in the middle belongs to the tick.
  BRect inside = box->BoxFrame().InsetByCopy(3, 3);
  BPoint middle((inside.left + inside.right) / 2, (inside.top + inside.bottom) / 2);
  EXPECT_EQ(be_testing::PixelAt(box, middle), make_color(0, 0, 0));
  window->Lock();
  window->RemoveHandler(target);
  delete target;
  window->Unlock();
}

TEST_F(WindowFixture, TabMovesTheFocusThroughNavigableViews)
{
  window->Lock();
  BTextControl* text = new BTextControl(BRect(0, 0, 100, 20), "text", "Name", "", nullptr);
  BCheckBox* box = new BCheckBox(BRect(0, 30, 100, 50), "box", "check", nullptr);
  // Lacks B_NAVIGABLE, so the Tab key has to pass over it on the way from the check box to the
  // menu field.
  BView* plain = new BView(BRect(0, 60, 100, 80), "plain", B_FOLLOW_NONE, B_WILL_DRAW);
  BMenuField* field = new BMenuField(BRect(0, 90, 100, 110), "field", "", new BPopUpMenu("menu"));
  BTextView* notes = new BTextView(BRect(0, 120, 100, 140), "notes", BRect(0, 0, 100, 20), B_FOLLOW_NONE,
                                   B_WILL_DRAW | B_NAVIGABLE);
  window->AddChild(text);
  window->AddChild(box);
  window->AddChild(plain);
  window->AddChild(field);
  window->AddChild(notes);
  window->Unlock();

  struct Step {
    uint32 modifiers;
    BView* expected;
  } steps[] = {
    {0, text->TextView()}, {0, box}, {0, field}, {0, notes},
  };
  for (const Step& step : steps) {
    be_testing::PressKey(window, B_TAB, step.modifiers);
    EXPECT_EQ(window->CurrentFocus(), step.expected) << window->CurrentFocus()->Name();
  }
  // A text view of its own takes the tab as text.
  be_testing::PressKey(window, B_TAB);
  EXPECT_EQ(window->CurrentFocus(), notes);
  EXPECT_STREQ(notes->Text(), "\t");
  window->Lock();
  // Tab cannot leave the notes view, as just shown, so the focus is set directly before going
  // backwards.
  box->MakeFocus(true);
  window->Unlock();
  be_testing::PressKey(window, B_TAB, B_SHIFT_KEY);
  EXPECT_EQ(window->CurrentFocus(), text->TextView());
  // Going back from the first navigable view wraps around to the last one.
  be_testing::PressKey(window, B_TAB, B_SHIFT_KEY);
  EXPECT_EQ(window->CurrentFocus(), notes);
}

TEST(Menu, RadioModeMarksOneItemAndItemsAreMeasuredBeforeTheyDraw)
{
  // Static because the member functions of a local class cannot use the ordinary local variables
  // of the function around it.
  static std::vector<std::string> log;
  class Item : public BMenuItem {
  public:
    Item(const char* label) : BMenuItem(label, nullptr) {}
    void GetContentSize(float* width, float* height) override
    {
      log.push_back(std::string("size ") + Label());
      BMenuItem::GetContentSize(width, height);
    }
    void Draw() override
    {
      log.push_back(std::string("draw ") + Label());
      BMenuItem::Draw();
    }
  };
  BPopUpMenu* menu = new BPopUpMenu("MEnuField", true, true, B_ITEMS_IN_COLUMN);
  EXPECT_TRUE(menu->IsRadioMode());
  EXPECT_TRUE(menu->IsLabelFromMarked());
  Item* first = new Item("first");
  Item* second = new Item("second");
  ASSERT_TRUE(menu->AddItem(first));
  ASSERT_TRUE(menu->AddItem(second));
  // The item is already in the menu, so adding it again is refused.
  EXPECT_FALSE(menu->AddItem(first));
  EXPECT_EQ(first->Menu(), menu);
  first->SetMarked(true);
  second->SetMarked(true);
  // In radio mode, marking the second item takes the mark off the first without a call for it.
  EXPECT_FALSE(first->IsMarked());
  EXPECT_EQ(menu->FindMarked(), second);
  EXPECT_EQ(menu->IndexOf(second), 1);

  BBitmap bitmap(BRect(0, 0, 199, 99), B_RGB32, true);
  bitmap.AddChild(menu);
  // Drops anything logged while the menu was attached, so the entries below come from the redraw
  // alone.
  log.clear();
  be_testing::Redraw(&bitmap);
  // Every item is measured before the first one draws.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], "size first");
  EXPECT_EQ(log[1], "size second");
  EXPECT_EQ(log[2], "draw first");
  EXPECT_EQ(log[3], "draw second");
  // Items lie in a column, the content inside the frame.
  EXPECT_EQ(first->Frame().left, 0);
  // The edges of a BRect are inclusive, so the next row starts one pixel below the bottom of the
  // one before.
  EXPECT_EQ(second->Frame().top, first->Frame().bottom + 1);
  EXPECT_EQ(first->Frame().Width(), second->Frame().Width());
  EXPECT_TRUE(first->Frame().Contains(BPoint(first->Frame().left + 14, first->Frame().top + 2)));
  // The menu's background is its view colour.
  EXPECT_EQ(menu->ViewColor(), ui_color(B_MENU_BACKGROUND_COLOR));
  // A point close to the right edge, away from the short label, so the pixel shows the background.
  // The same point is read again after the selection.
  EXPECT_EQ(be_testing::PixelAt(&bitmap, static_cast<int32>(first->Frame().right) - 1, 1),
            ui_color(B_MENU_BACKGROUND_COLOR));
  be_testing::SelectMenuItem(first);
  EXPECT_TRUE(first->IsSelected());
  be_testing::RunUpdate(&bitmap);
  EXPECT_EQ(be_testing::PixelAt(&bitmap, static_cast<int32>(first->Frame().right) - 1, 1),
            ui_color(B_MENU_SELECTION_BACKGROUND_COLOR));
  // Takes the menu out before deleting it, so the bitmap, which goes at the end of the test, no
  // longer has it as a child.
  bitmap.RemoveChild(menu);
  delete menu;
}

TEST_F(WindowFixture, AMenuFieldOpensItsMenuAndAChoiceMarksTheItem)
{
  window->Lock();
  BPopUpMenu* menu = new BPopUpMenu("MEnuField", true, true, B_ITEMS_IN_COLUMN);
  const char* labels[] = {"B_NORMAL_WINDOW_FEEL", "B_MODAL_SUBSET_WINDOW_FEEL", "B_MODAL_APP_WINDOW_FEEL"};
  for (const char* label : labels)
    menu->AddItem(new BMenuItem(label, nullptr));
  menu->ItemAt(0)->SetMarked(true);
  BMenuField* field = new BMenuField(BRect(0, 0, 200, 25), "menu-field-look", "", menu,
                                     B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
  field->SetDivider(0);
  window->AddChild(field);
  field->MoveTo(10, 10);
  EXPECT_STREQ(field->MenuLabel(), "B_NORMAL_WINDOW_FEEL");
  window->Unlock();
  be_testing::Redraw(window);
  EXPECT_EQ(be_testing::LastDrawnString(field), "B_NORMAL_WINDOW_FEEL");

  // The menu frame is in the field's coordinates and the click needs the converted ones; the extra
  // five pixels move the point off the corner and into the button.
  BPoint button = field->ConvertToScreen(field->MenuFrame().LeftTop()) + BPoint(5, 5);
  be_testing::Click(window, button);
  ASSERT_TRUE(field->IsMenuOpen());
  BWindow* menuWindow = menu->Window();
  ASSERT_NE(menuWindow, nullptr);
  ASSERT_NE(menuWindow, window);
  EXPECT_TRUE(window->IsActive());  // the menu does not take the activation
  // Read while the menu is open, as a copy, and used to aim at the third item inside the menu's
  // own window.
  BRect third = menu->ItemAt(2)->Frame();
  be_testing::Click(menuWindow, BPoint(third.left + 20, third.top + 3));
  EXPECT_FALSE(field->IsMenuOpen());
  // Closing takes the menu out of its window, but the menu and the new mark stay with the field.
  EXPECT_EQ(menu->Window(), nullptr);
  EXPECT_EQ(menu->FindMarkedIndex(), 2);
  EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
  EXPECT_STREQ(field->MenuLabel(), "B_MODAL_APP_WINDOW_FEEL");

  // A menu window that goes while the menu is open leaves the menu to its
  // field.
  be_testing::Click(window, button);
  ASSERT_TRUE(field->IsMenuOpen());
  // Fetched again, since the menu left its earlier window when it closed and the old pointer must
  // not be used.
  menuWindow = menu->Window();
  menuWindow->Lock();
  menuWindow->Quit();
  EXPECT_FALSE(field->IsMenuOpen());
  EXPECT_EQ(menu->Window(), nullptr);
  EXPECT_EQ(menu->CountItems(), 3);

  // Deleting the field deletes the menu and its items.
  window->Lock();
  field->RemoveSelf();
  delete field;
  window->Unlock();
}

// Logs the order of the two drawing steps. DrawTabs returns a made-up rectangle instead of the
// real one, so finding (1, 2, 3, 4) in boxArgument proves that DrawBox receives what DrawTabs
// returned.
class RecordingTabView : public BTabView {
public:
  RecordingTabView(BRect frame) : BTabView(frame, "tabs", B_WIDTH_AS_USUAL, B_FOLLOW_ALL, B_WILL_DRAW) {}
  BRect DrawTabs() override
  {
    log.push_back("tabs");
    BTabView::DrawTabs();
    return BRect(1, 2, 3, 4);
  }
  void DrawBox(BRect selected) override
  {
    log.push_back("box");
    boxArgument = selected;
  }
  std::vector<std::string> log;
  BRect boxArgument;
};

TEST_F(WindowFixture, TabViewDrawsTabsThenTheBoxAndAClickSelects)
{
  window->Lock();
  RecordingTabView* tabs = new RecordingTabView(BRect(0, 0, 299, 199));
  BView* one = new BView(BRect(0, 0, 50, 40), "one", B_FOLLOW_NONE, B_WILL_DRAW);
  BView* two = new BView(BRect(0, 0, 80, 60), "two", B_FOLLOW_NONE, B_WILL_DRAW);
  tabs->AddTab(one);
  tabs->AddTab(two);
  // The first tab added becomes the selected one without a call to Select.
  EXPECT_EQ(tabs->Selection(), 0);
  window->AddChild(tabs);
  EXPECT_STREQ(tabs->TabAt(1)->Label(), "two");
  EXPECT_EQ(tabs->TabAt(1)->View(), two);
  EXPECT_EQ(one->Parent(), tabs->ContainerView());
  // Only the selected page hangs in the container view; the other has no window until its tab is
  // chosen.
  EXPECT_EQ(two->Window(), nullptr);
  EXPECT_EQ(tabs->TabWidth(), B_WIDTH_AS_USUAL);
  // Two tabs share a width of 300 pixels, 150 each, so the second runs from 150 to 299. The click
  // at 200 below therefore hits it.
  EXPECT_EQ(tabs->TabFrame(1), BRect(150, 0, 299, tabs->TabHeight()));
  window->Unlock();

  be_testing::Redraw(window);
  EXPECT_EQ(tabs->log, (std::vector<std::string>{"tabs", "box"}));
  EXPECT_EQ(tabs->boxArgument, BRect(1, 2, 3, 4));

  be_testing::Click(window, BPoint(200, 5));
  EXPECT_EQ(tabs->Selection(), 1);
  EXPECT_EQ(two->Parent(), tabs->ContainerView());
  EXPECT_EQ(one->Window(), nullptr);
  // The page keeps its own frame.
  EXPECT_EQ(two->Frame(), BRect(0, 0, 80, 60));
  window->Lock();
  // There is no tab 5, so the selection stays as it was.
  tabs->Select(5);
  EXPECT_EQ(tabs->Selection(), 1);
  BTab* removed = tabs->RemoveTab(0);
  ASSERT_NE(removed, nullptr);
  // The selected page is still the same; its index drops from 1 to 0 because the tab before it is
  // gone. The removed tab is handed to the caller, who deletes it.
  EXPECT_EQ(tabs->Selection(), 0);
  delete removed;
  window->Unlock();
}

TEST_F(WindowFixture, ScrollViewFramesItsTargetAsFirstChild)
{
  window->Lock();
  BListView* list = new BListView(BRect(10, 10, 109, 89), "list");
  BScrollView* scroll = new BScrollView("scroll", list, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true);
  EXPECT_EQ(scroll->ChildAt(0), list);
  EXPECT_EQ(scroll->Target(), list);
  // The frame grows from the list's own by 2 on each side: 10 becomes 8, 109 becomes 111 and 89
  // becomes 91. The vertical bar adds another 14 on the right. The list then sits at (2, 2) inside
  // it.
  EXPECT_EQ(scroll->Frame(), BRect(8, 8, 111 + 14, 91));
  EXPECT_EQ(list->Frame().LeftTop(), BPoint(2, 2));
  ASSERT_NE(scroll->ScrollBar(B_VERTICAL), nullptr);
  EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL), nullptr);
  // A view added later goes after the target.
  BView* header = new BView(BRect(0, 0, 0, 0), "header", B_FOLLOW_NONE, 0);
  scroll->AddChild(header);
  EXPECT_EQ(scroll->ChildAt(0), list);
  window->AddChild(scroll);
  window->Unlock();
}

TEST_F(WindowFixture, ListViewUpdatesItsItemsAndDrawsThemInRows)
{
  struct Row : public BListItem {
    // Records the frame instead of drawing, so the test can count the draws and compare positions.
    void DrawItem(BView*, BRect frame, bool) override { frames.push_back(frame); }
    std::vector<BRect> frames;
  };
  window->Lock();
  BListView* list = new BListView(BRect(0, 0, 99, 99), "list");
  Row* a = new Row;
  Row* b = new Row;
  list->AddItem(a);
  list->AddItem(b);
  EXPECT_EQ(a->Height(), 0);  // not measured before the list is in a window
  window->AddChild(list);
  font_height fh;
  list->GetFontHeight(&fh);
  EXPECT_GT(a->Height(), fh.ascent);
  EXPECT_EQ(a->Width(), 99);
  // Row 0 covers its height inclusively from 0, so row 1 begins one pixel further down.
  EXPECT_EQ(list->ItemFrame(1).top, a->Height() + 1);
  list->Select(1);
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(list->CurrentSelection(), 1);
  window->Unlock();
  be_testing::Redraw(window);
  ASSERT_EQ(a->frames.size(), 1u);
  ASSERT_EQ(b->frames.size(), 1u);
  EXPECT_EQ(b->frames[0], list->ItemFrame(1));
  // A vertical position of 2 lies in the first row, and selecting it takes the selection off the
  // second.
  be_testing::Click(window, BPoint(5, 2));
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  window->Lock();
  list->RemoveSelf();
  // Empties the list without deleting the rows, which the test created and deletes itself after
  // the list.
  list->MakeEmpty();
  delete list;
  delete a;
  delete b;
  window->Unlock();
}

}  // namespace
