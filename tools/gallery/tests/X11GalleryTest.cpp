// The gallery's demo window, live on a private Xvfb server and driven by
// xdotool as a person would: tabs, a column edge, an address label and the
// integer editor. Each step is checked on the widgets and on screenshots of
// the X window.
#include "../GalleryDemo.h"
#include "X11TestDisplay.h"

#include <CColumnView.h>
#include <CTabView.h>
#include <CUrlView.h>
#include <VPropertie.h>

#include <BeTesting.h>
#include <Control.h>
#include <Cursor.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuItem.h>
#include <ScrollView.h>
#include <Message.h>
#include <TextControl.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Alpha is left out of the comparison, so a pixel of a screenshot and one of the window match on
// their visible colour alone.
bool SameColor(rgb_color a, rgb_color b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Whether any pixel of the area (window coordinates) has the colour, or
// (for anti-aliased text) comes within `slack` of it in every channel.
bool HasColor(const x11test::Picture& shot, BRect area, rgb_color color, int slack = 0)
{
  // With slack 0 this is plain equality; with 40, a channel wanted at 200 accepts 160 to 240.
  auto near = [&](uint8 a, uint8 b) { return abs(int(a) - int(b)) <= slack; };
  // Both ends are included, since a BRect's right and bottom name its last pixels. A rectangle
  // with right below left covers nothing and gives false.
  for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
    for (int32 x = int32(area.left); x <= int32(area.right); x++) {
      rgb_color c = shot.At(x, y);
      if (near(c.red, color.red) && near(c.green, color.green) && near(c.blue, color.blue))
        return true;
    }
  }
  return false;
}

// Each test gets its own server and demo window. Colour checks read fShot, which only Matches()
// refreshes, so a test must wait on Matches() after a change before it looks at pixels.
class X11GalleryTest : public testing::Test {
protected:
  void SetUp() override
  {
    // A skip ends SetUp and the test body does not run, but gtest still calls TearDown, with fDemo
    // null at this point.
    std::string missing = x11test::Server::Missing();
    if (!missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_TRUE(fServer.Start());
    // Addresses open through a recording handler.
    fRecord = fServer.Dir() + "/launched";
    const std::string handler = fServer.Dir() + "/handler.sh";
    // The script writes each of its arguments on a line of its own and replaces the file at every
    // launch. The unnamed stream is closed at the end of the statement, so the script is complete
    // before chmod.
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << fRecord << "\n";
    chmod(handler.c_str(), 0755);
    const std::string table = fServer.Dir() + "/handlers";
    std::ofstream(table) << "text/html " << handler << "\ntext/x-email " << handler << "\n";
    setenv("ZU_HANDLERS", table.c_str(), 1);

    fDemo = NewGalleryDemo(ZU_GALLERY_ADDON_DIR);
    fWindow = fDemo->window;
    fWindow->Lock();
    fWindow->Show();
    fWindow->Unlock();
    fId = be_private::x11::WindowId(fWindow);
    ASSERT_NE(fId, 0u);
    // Waiting for the first full match also leaves a current picture in fShot, which the tests use
    // as their starting state.
    ASSERT_TRUE(fServer.PumpUntil([&] { return Matches(); }));
  }

  void TearDown() override
  {
    // The window goes before the server does, so it is never left on a display that has stopped. A
    // test may already have closed it; the rest of the demo is still freed here.
    DeleteGalleryDemo(fDemo);
    unsetenv("ZU_HANDLERS");
    fServer.Stop();
  }

  // The screenshot of the X window equals the window's contents.
  bool Matches()
  {
    // The demo's pointer is tested, not fWindow, because fWindow keeps its old value after the
    // window has deleted itself.
    if (fDemo->window == nullptr || !fServer.Screenshot(fId, &fShot))
      return false;
    BRect bounds = fWindow->Bounds();
    // Bounds from 0 to 399 have an IntegerWidth of 399 but cover 400 pixels, hence the added one.
    if (fShot.width != bounds.IntegerWidth() + 1 || fShot.height != bounds.IntegerHeight() + 1)
      return false;
    // One differing pixel is enough for false, so a half-finished repaint just makes PumpUntil try
    // again.
    for (int32 y = 0; y < fShot.height; y++)
      for (int32 x = 0; x < fShot.width; x++)
        if (!SameColor(fShot.At(x, y), be_testing::PixelAt(fWindow, x, y)))
          return false;
    return true;
  }

  // A point of a view, as xdotool arguments relative to the X window.
  std::vector<std::string> At(BView* view, BPoint where)
  {
    // The converted point is passed on as an offset within the X window, so the tests rely on both
    // having the same origin.
    BPoint p = view->ConvertToScreen(where);
    return {"mousemove", "--window", std::to_string(fId), std::to_string(int(p.x)),
            std::to_string(int(p.y))};
  }

  bool Do(std::vector<std::string> args, const std::vector<std::string>& more = {})
  {
    // Move and click travel in one xdotool command, so the button is pressed where that same
    // command has put the pointer.
    args.insert(args.end(), more.begin(), more.end());
    return fServer.Xdotool(args);
  }

  // Rounded down to a whole pixel: edges 10 and 21 give 15, not 15.5.
  BPoint Center(BRect r) { return BPoint(floorf((r.left + r.right) / 2), floorf((r.top + r.bottom) / 2)); }

  x11test::Server fServer;
  GalleryDemo* fDemo = nullptr;
  BWindow* fWindow = nullptr;
  unsigned long fId = 0;
  x11test::Picture fShot;
  std::string fRecord;
};

TEST_F(X11GalleryTest, AClickOnATabShowsItsPage)
{
  CTabView* tabs = fDemo->tabs;
  // Taken once, so the same pixels are examined whichever page is showing. The inset of 4 used
  // below keeps the edges of the list out of the check.
  const BRect listArea = fDemo->classes->ConvertToScreen(fDemo->classes->Bounds());
  const rgb_color white = make_color(255, 255, 255);
  ASSERT_TRUE(HasColor(fShot, listArea.InsetByCopy(4, 4), white));
  // The first page comes last because it is already showing; clicking it first would change
  // nothing.
  for (int32 tab : {1, 2, 0}) {
    SCOPED_TRACE(tab);
    ASSERT_TRUE(Do(At(tabs, Center(tabs->TabFrame(tab))), {"click", "1"}));
    // The selection is awaited before the picture. Matches() alone could succeed at once on the
    // old page, before the click has arrived.
    EXPECT_TRUE(fServer.PumpUntil([&] { return tabs->Selection() == tab; }));
    EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(); }));
    // The class list, white, is on the first page only.
    EXPECT_EQ(HasColor(fShot, listArea.InsetByCopy(4, 4), white), tab == 0);
  }
}

TEST_F(X11GalleryTest, DraggingAColumnEdgeResizesTheColumn)
{
  CColumnView* header = fDemo->classHeader;
  const float before = header->ColumnFrame(0).Width();
  const BPoint edge(header->ColumnFrame(1).left, 8);
  // Over the band between the columns the resize cursor shows, on the
  // display too.
  ASSERT_TRUE(Do(At(header, BPoint(edge.x - 30, 8))));
  // No widget state announces the ordinary cursor, so events are simply handled for a while before
  // it is read.
  fServer.Pump(100);
  const std::string plain = x11test::DisplayedCursor(fServer.Display());
  ASSERT_TRUE(Do(At(header, edge)));
  EXPECT_TRUE(fServer.PumpUntil([&] {
    return be_testing::WindowCursor(fWindow)->ID() == B_CURSOR_ID_RESIZE_EAST_WEST;
  }));
  fServer.Pump(100);
  // An empty result gives nothing to compare with, so the check on the display's cursor is left
  // out then.
  if (!plain.empty()) {
    EXPECT_NE(x11test::DisplayedCursor(fServer.Display()), plain);
  }
  // The header follows the pointer while the button is held: xdotool drags
  // while the events are handled here.
  std::vector<std::string> drag = {"xdotool"};
  // The button goes down on the edge, the pointer moves 20 and then 40 pixels to the right, and
  // the pauses give the header time to handle each position before the release.
  for (const std::vector<std::string>& part :
       {At(header, edge), {"mousedown", "1", "sleep", "0.2"}, At(header, edge + BPoint(20, 0)),
        {"sleep", "0.2"}, At(header, edge + BPoint(40, 0)), {"sleep", "0.2", "mouseup", "1"}})
    drag.insert(drag.end(), part.begin(), part.end());
  // The drag runs as a separate process that is not waited for here, because its events are
  // handled only while this test pumps. Waiting first would hold up the header until the drag was
  // over.
  pid_t pid = x11test::Start(drag);
  ASSERT_GT(pid, 0);
  // The column's right edge ends under the pointer.
  EXPECT_TRUE(fServer.PumpUntil([&] { return header->ColumnFrame(0).right == edge.x + 40; }))
    << "right edge at " << header->ColumnFrame(0).right;
  // The drag covers 40 pixels; asking for more than 30 allows for a gap between the column's old
  // right edge and the point where it was grabbed.
  EXPECT_GT(header->ColumnFrame(0).Width(), before + 30);
  EXPECT_EQ(x11test::Wait(pid), 0);
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(); }));
  // The separator is drawn at its new place on the display.
  const BPoint moved = header->ConvertToScreen(BPoint(header->ColumnFrame(1).left, 8));
  EXPECT_FALSE(SameColor(fShot.At(int32(moved.x), int32(moved.y)),
                         fShot.At(int32(moved.x) + 3, int32(moved.y))));
}

TEST_F(X11GalleryTest, AnAddressLabelChangesColourUnderThePointerAndOpensOnAClick)
{
  CUrlView* mail = fDemo->mail;
  const BRect area = mail->ConvertToScreen(mail->Bounds());
  EXPECT_FALSE(HasColor(fShot, area, CUrlView::kHoverColor, 40));
  ASSERT_TRUE(Do(At(mail, BPoint(20, 6))));
  EXPECT_TRUE(fServer.PumpUntil([&] { return mail->IsHovering(); }));
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(); }));
  EXPECT_TRUE(HasColor(fShot, area, CUrlView::kHoverColor, 40));

  // No move is needed: the pointer still rests on the label from the step before.
  ASSERT_TRUE(Do({"click", "1"}));
  std::string launched;
  EXPECT_TRUE(fServer.PumpUntil([&] {
    // The file is opened afresh on each try. While it is missing or empty, the string stays empty
    // and the wait goes on.
    std::ifstream in(fRecord);
    std::getline(in, launched);
    return !launched.empty();
  }));
  EXPECT_EQ(launched, "mailto:maintainers@example.org");

  ASSERT_TRUE(Do(At(mail, BPoint(20, 40))));
  EXPECT_TRUE(fServer.PumpUntil([&] { return !mail->IsHovering(); }));
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(); }));
  EXPECT_FALSE(HasColor(fShot, area, CUrlView::kHoverColor, 40));
}

TEST_F(X11GalleryTest, TypingIntoTheIntegerEditorChangesTheValue)
{
  VPropertie* width = GalleryProperty(fDemo, "width");
  ASSERT_NE(width, nullptr) << "the property add-ons were not found";
  BListView* list = fDemo->propertyList;
  const int32 widthLine = GalleryPropertyIndex(fDemo, "width");
  const int32 otherLine = GalleryPropertyIndex(fDemo, "visible");
  // A missing property has index -1, which must not reach ItemFrame.
  ASSERT_GE(widthLine, 0);
  ASSERT_GE(otherLine, 0);
  ASSERT_TRUE(Do(At(list, Center(list->ItemFrame(widthLine))), {"click", "1"}));
  BView* editor = nullptr;
  EXPECT_TRUE(fServer.PumpUntil([&] {
    // The editor exists only while its line is selected, so it is looked up by name until the
    // click has created it.
    editor = list->FindView("long-editor");
    return editor != nullptr;
  }));
  ASSERT_NE(editor, nullptr);
  BTextControl* field = dynamic_cast<BTextControl*>(editor);
  ASSERT_NE(field, nullptr);
  EXPECT_STREQ(field->Text(), "320");

  BView* entry = field->TextView();
  ASSERT_TRUE(Do(At(entry, BPoint(4, 4)), {"click", "1"}));
  // Keys go to the view with the focus, so typing before this could lose the first of them.
  EXPECT_TRUE(fServer.PumpUntil([&] { return entry->IsFocus(); }));
  // End puts the caret after "320", three backspaces remove its three digits, and 640 is typed
  // into the empty field.
  ASSERT_TRUE(Do({"key", "End", "BackSpace", "BackSpace", "BackSpace", "type", "640"}));
  // The BString makes this a comparison of characters; two plain char pointers would be compared
  // by address.
  EXPECT_TRUE(fServer.PumpUntil([&] { return BString(field->Text()) == "640"; }))
    << "text is \"" << field->Text() << "\"";
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(); }));

  // Another line ends the edit: the row takes the number.
  ASSERT_TRUE(Do(At(list, Center(list->ItemFrame(otherLine))), {"click", "1"}));
  // The editor's disappearance shows that the edit has ended. Reading the property sooner could
  // still give the old number.
  EXPECT_TRUE(fServer.PumpUntil([&] { return list->FindView("long-editor") == nullptr; }));
  BMessage values;
  width->Properties(&values);
  int32 value = 0;
  EXPECT_EQ(values.FindInt32("width", &value), B_OK);
  EXPECT_EQ(value, 640);
  EXPECT_TRUE(width->IsChanged());
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(); }));
}

TEST_F(X11GalleryTest, ClickingTheBooleanEditorTogglesTheValue)
{
  VPropertie* visible = GalleryProperty(fDemo, "visible");
  ASSERT_NE(visible, nullptr) << "the property add-ons were not found";
  BListView* list = fDemo->propertyList;
  const int32 line = GalleryPropertyIndex(fDemo, "visible");
  ASSERT_TRUE(Do(At(list, Center(list->ItemFrame(line))), {"click", "1"}));
  BView* box = nullptr;
  EXPECT_TRUE(fServer.PumpUntil([&] {
    box = list->FindView("boolean-check");
    return box != nullptr;
  }));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(); }));
  // The editor sits on the selected line's colour, not on the text colour.
  const rgb_color selected = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT);
  const BRect boxArea = box->ConvertToScreen(box->Bounds());
  // Two pixels in from the top right corner, a spot where the editor's background should show.
  EXPECT_TRUE(SameColor(fShot.At(int32(boxArea.right) - 2, int32(boxArea.top) + 2), selected));

  ASSERT_TRUE(Do(At(box, BPoint(5, 5)), {"click", "1"}));
  // The box starts out checked, so one click has to bring it to 0.
  EXPECT_TRUE(fServer.PumpUntil([&] { return static_cast<BControl*>(box)->Value() == 0; }));
  const int32 other = GalleryPropertyIndex(fDemo, "width");
  ASSERT_TRUE(Do(At(list, Center(list->ItemFrame(other))), {"click", "1"}));
  EXPECT_TRUE(fServer.PumpUntil([&] { return list->FindView("boolean-check") == nullptr; }));
  BMessage values;
  visible->Properties(&values);
  // Starts as true so that a failed lookup cannot pass for the expected false.
  bool value = true;
  EXPECT_EQ(values.FindBool("visible", &value), B_OK);
  EXPECT_FALSE(value);
}

TEST_F(X11GalleryTest, MenuItemsHighlightUnderThePointer)
{
  BMenu* menu = fDemo->menu;
  BMenuItem* rescan = menu->ItemAt(2);
  BMenuItem* red = menu->ItemAt(5);
  const BRect rescanArea = menu->ConvertToScreen(rescan->Frame());
  // The colour items show their swatches.
  EXPECT_TRUE(HasColor(fShot, menu->ConvertToScreen(red->Frame()), make_color(200, 30, 30)));
  // A point near the item's corner, away from its centred middle, is sampled before, during and
  // after the highlight.
  const BPoint gradient(rescanArea.left + 3, rescanArea.top + 3);
  const rgb_color shaded = fShot.At(int32(gradient.x), int32(gradient.y));

  ASSERT_TRUE(Do(At(menu, Center(rescan->Frame()))));
  EXPECT_TRUE(fServer.PumpUntil([&] { return rescan->IsSelected(); }));
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(); }));
  // Selected, the item is drawn in the highlight, without its gradient.
  EXPECT_FALSE(SameColor(fShot.At(int32(gradient.x), int32(gradient.y)), shaded));

  ASSERT_TRUE(Do(At(menu, Center(red->Frame()))));
  // Both conditions are awaited together, since the highlight has to leave the old item as well as
  // reach the new one.
  EXPECT_TRUE(fServer.PumpUntil([&] { return red->IsSelected() && !rescan->IsSelected(); }));
  EXPECT_TRUE(fServer.PumpUntil([&] { return Matches(); }));
  EXPECT_TRUE(SameColor(fShot.At(int32(gradient.x), int32(gradient.y)), shaded));
}

TEST_F(X11GalleryTest, TheCloseBoxClosesTheWindow)
{
  ASSERT_TRUE(x11test::SendCloseRequest(fServer.Display(), fId));
  // The window deletes itself on closing, so from here on only the demo's pointer may be
  // consulted, not fWindow.
  EXPECT_TRUE(fServer.PumpUntil([&] { return fDemo->window == nullptr; }));
  EXPECT_FALSE(be_private::x11::HasWindows());
}

}  // namespace
