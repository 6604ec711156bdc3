// The base row: drawing in a list, its own selection, and the loader's
// errors for files that are no add-ons.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <View.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VPropertie.h"
#include "VPropertieAddOn.h"
#include "VPropertieLoader.h"

namespace {

// A row that records what the base hands to Draw.
class RecordingRow : public VPropertie {
public:
  // Leaves both of the view's colours changed on purpose, so that the test of DrawItem can tell
  // whether they were restored.
  void Draw(BView* view, BRect frame, bool complete) override
  {
    calls++;
    drawnFrame = frame;
    drawnComplete = complete;
    // Read before the colours are changed below, so it is the colour DrawItem set.
    highAtDraw = view->HighColor();
    // Like every editor: low colour from the high colour, text in black.
    view->SetLowColor(view->HighColor());
    view->SetHighColor(make_color(0, 0, 0));
  }

  // Reaches the protected flag, so a test can set it and then see the base clear it.
  void MarkChanged() { fChanged = true; }

  int calls = 0;
  BRect drawnFrame;
  bool drawnComplete = false;
  rgb_color highAtDraw = {};
};

// An off-screen view of 100 by 60 pixels to draw in and read back. The bitmap stays locked from
// constructor to destructor, so tests can call the view directly, and it owns the view, which is
// why nothing here deletes it.
class Surface {
public:
  Surface()
    : bitmap(BRect(0, 0, 99, 59), B_RGB32, true),
      view(new BView(BRect(0, 0, 99, 59), "list", B_FOLLOW_ALL, B_WILL_DRAW))
  {
    bitmap.AddChild(view);
    bitmap.Lock();
  }
  ~Surface() { bitmap.Unlock(); }

  rgb_color Pixel(int x, int y) const
  {
    // Waits until the drawing sent so far has reached the bitmap; without it the bytes read below
    // could be old.
    view->Sync();
    // A B_RGB32 pixel takes four bytes, stored as blue, green, red and a fourth unused here, so
    // red is p[2]. Rows are stepped by BytesPerRow, which may include padding.
    const uint8* p = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
    return make_color(p[2], p[1], p[0]);
  }

  BBitmap bitmap;
  BView* view;
};

TEST(VPropertieRow, StartsUnnamedAtIndexZeroAndUnchanged)
{
  RecordingRow row;
  EXPECT_STREQ(row.PropertyName(), "");
  EXPECT_EQ(row.ValueIndex(), 0);
  EXPECT_FALSE(row.IsChanged());
  EXPECT_FALSE(row.FitsControlToRow());
  row.SetPropertyName("title");
  row.SetValueIndex(3);
  EXPECT_STREQ(row.PropertyName(), "title");
  EXPECT_EQ(row.ValueIndex(), 3);
  // A null name must clear the earlier "title" rather than keep it.
  row.SetPropertyName(nullptr);
  EXPECT_STREQ(row.PropertyName(), "");
}

TEST(VPropertieRow, DrawItemPaintsTheRowAndDrawsOverItInTheRowColour)
{
  const rgb_color white = make_color(255, 255, 255);
  const rgb_color listLow = make_color(4, 5, 6);
  const rgb_color selected = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_2_TINT);
  // The four cases cross selection with transparency; the last one shows that the selection colour
  // wins over the list's low colour.
  const struct {
    bool isSelected;
    rgb_color viewColour;
    rgb_color background;
  } kCases[] = {
    {false, white, white},
    {true, white, selected},
    // A transparent list: the row takes the list's low colour.
    {false, B_TRANSPARENT_COLOR, listLow},
    {true, B_TRANSPARENT_COLOR, selected},
  };
  EXPECT_EQ(VPropertie::SelectedRowColor(), selected);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.isSelected ? "selected, " : "") +
      (c.viewColour == white ? "white" : "transparent"));
    Surface surface;
    surface.view->SetViewColor(c.viewColour);
    // This colour differs from the backgrounds under test. It fills the whole view first, so
    // pixels outside the row can be seen to stay untouched, and it is also the high colour
    // DrawItem has to restore.
    surface.view->SetHighColor(make_color(1, 2, 3));
    surface.view->SetLowColor(listLow);
    surface.view->FillRect(surface.view->Bounds(), B_SOLID_HIGH);

    RecordingRow row;
    if (c.isSelected)
      row.Select();
    const BRect frame(0, 20, 99, 39);
    row.DrawItem(surface.view, frame, true);

    ASSERT_EQ(row.calls, 1);
    EXPECT_EQ(row.drawnFrame, frame);
    EXPECT_TRUE(row.drawnComplete);
    EXPECT_EQ(row.highAtDraw, c.background);
    // The row's pixels, and nothing outside them.
    EXPECT_EQ(surface.Pixel(0, 20), c.background);
    EXPECT_EQ(surface.Pixel(99, 39), c.background);
    EXPECT_EQ(surface.Pixel(50, 19), make_color(1, 2, 3));
    EXPECT_EQ(surface.Pixel(50, 40), make_color(1, 2, 3));
    // The list's colours are the list's again.
    EXPECT_EQ(surface.view->HighColor(), make_color(1, 2, 3));
    EXPECT_EQ(surface.view->LowColor(), listLow);
  }
}

TEST(VPropertieRow, UpdateGivesRoomForTheValueAndAControl)
{
  Surface surface;
  RecordingRow row;
  row.Update(surface.view, be_plain_font);
  // Both widths are BRect widths, one less than the pixel count: 99 for this view of 100 pixels.
  EXPECT_EQ(row.Width(), surface.view->Bounds().Width());
  EXPECT_GE(row.Height(), VPropertie::kMinimumHeight);

  BFont big(be_plain_font);
  // Text of this size needs more than the 26 pixels of kMinimumHeight, so the font's height has to
  // win.
  big.SetSize(40);
  row.Update(surface.view, &big);
  EXPECT_GT(row.Height(), VPropertie::kMinimumHeight);
}

TEST(VPropertieRow, BaseSelectionAndDefaultsChangeNothing)
{
  Surface surface;
  RecordingRow row;
  // The flag is set before each call, because a new row starts unchanged and the check would
  // otherwise pass even if nothing cleared it.
  row.MarkChanged();
  row.SelectItem(surface.view, BRect(0, 0, 99, 25));
  EXPECT_FALSE(row.IsChanged());
  row.MarkChanged();
  row.UnSelectItem(surface.view, BRect(0, 0, 99, 25));
  EXPECT_FALSE(row.IsChanged());
  EXPECT_EQ(surface.view->CountChildren(), 0);
  // With no owner there is nothing to redraw, and the calls must still return normally.
  row.SelectItem(nullptr, BRect());
  row.UnSelectItem(nullptr, BRect());

  BMessage msg;
  msg.AddInt32("x", 1);
  EXPECT_STREQ(row.ValueAsString(&msg, 0).String(), "");
  row.Properties(&msg);
  // The one name is the "x" added above, so Properties added no field of its own.
  EXPECT_EQ(msg.CountNames(B_ANY_TYPE), 1);
}

// --- the loader's errors ------------------------------------------------

class TempDir {
public:
  // Creates a fresh directory under TMPDIR, or under /tmp when that is unset or empty. If this
  // fails, path stays empty, which the test checks before using it.
  TempDir()
  {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
      "/host-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer that ends
    // in a zero byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr)
      path = buffer.data();
  }
  ~TempDir()
  {
    // With an error code passed in, a failed removal is reported there instead of being thrown out
    // of the destructor.
    std::error_code ignored;
    if (!path.empty())
      std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

TEST(VPropertieAddOnLoad, FilesThatAreNoAddOnsGiveTheirErrorAndNoRow)
{
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string text = dir.path + "/notes.so";
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // anything tries to load it.
  std::ofstream(text) << "plain text\n";

  const struct {
    const char* what;
    std::string path;
    // A std::string cannot hold a null pointer, so this flag tells the null path from the empty
    // one.
    bool nullPath;
    status_t status;
  } kCases[] = {
    {"null path", "", true, B_BAD_VALUE},
    {"empty path", "", false, B_BAD_VALUE},
    {"missing file", dir.path + "/none.so", false, B_ENTRY_NOT_FOUND},
    {"text file", text, false, B_NOT_AN_EXECUTABLE},
    {"directory", dir.path, false, B_NOT_AN_EXECUTABLE},
    {"image without the entry point", ZU_NO_ENTRY_POINT_IMAGE, false, B_ENTRY_NOT_FOUND},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    VPropertieAddOn addOn;
    EXPECT_EQ(addOn.Load(c.nullPath ? nullptr : c.path.c_str()), c.status);
    EXPECT_FALSE(addOn.IsLoaded());
    EXPECT_EQ(addOn.Instantiate(), nullptr);
    EXPECT_STREQ(addOn.Name(), "");

    // The loader has to pass on the same error as the add-on and keep nothing, which leaves index
    // 0 out of range.
    VPropertieLoader loader;
    EXPECT_EQ(loader.LoadAddOn(c.nullPath ? nullptr : c.path.c_str()), c.status);
    EXPECT_EQ(loader.CountAddOns(), 0);
    EXPECT_EQ(loader.AddOnAt(0), nullptr);
  }
}

}  // namespace
