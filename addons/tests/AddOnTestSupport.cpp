/*
 * Supplies the add-on tests with rows, an off-screen list view to draw them into and a pixel
 * comparison. A drawing test has a row draw into one Canvas, builds a second with ReferenceText
 * and hands both to SamePixels. Each Canvas holds its bitmap's lock from constructor to
 * destructor, so the code in between can use the view without locking.
 */
#include "AddOnTestSupport.h"

#include <BeTesting.h>

#include <string.h>

#include <cstdio>

VPropertieLoader& AddOns()
{
  // Initialised once and never deleted, so the add-on code that rows run in is not unloaded by
  // static destruction while rows may still exist.
  static VPropertieLoader* loader = [] {
    VPropertieLoader* l = new VPropertieLoader;
    l->LoadDirectory(ZU_ADDON_DIR);
    return l;
  }();
  return *loader;
}

std::unique_ptr<VPropertie> MakeRow(const char* name)
{
  return std::unique_ptr<VPropertie>(AddOns().Instantiate(name));
}

int32 Int32At(const BMessage& msg, const char* name, int32 index, int32 fallback)
{
  int32 value = fallback;
  msg.FindInt32(name, index, &value);
  return value;
}

Canvas::Canvas(rgb_color background)
  : fBitmap(new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true)),
    fList(new BView(BRect(0, 0, kWidth - 1, kHeight - 1), "property-list", B_FOLLOW_ALL,
      B_WILL_DRAW))
{
  fBitmap->AddChild(fList);
  fBitmap->Lock();
  fList->SetHighColor(background);
  fList->FillRect(fList->Bounds(), B_SOLID_HIGH);
  fList->SetLowColor(make_color(255, 255, 255));
}

Canvas::~Canvas()
{
  // Runs before the members are destroyed; the bitmap then deletes the attached list view, which
  // is why fList is a plain pointer.
  fBitmap->Unlock();
}

rgb_color Canvas::Pixel(int x, int y) const
{
  rgb_color pixel = be_testing::PixelAt(fBitmap.get(), x, y);
  // Fixed to opaque so that comparisons depend on red, green and blue alone.
  pixel.alpha = 255;
  return pixel;
}

bool Canvas::SamePixels(const Canvas& other, std::string* where) const
{
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth; x++) {
      const rgb_color a = Pixel(x, y);
      const rgb_color b = other.Pixel(x, y);
      if (a != b) {
        if (where != nullptr) {
          char text[96];
          snprintf(text, sizeof text, "(%d, %d): %d,%d,%d against %d,%d,%d", x, y, a.red,
            a.green, a.blue, b.red, b.green, b.blue);
          *where = text;
        }
        return false;
      }
    }
  }
  return true;
}

bool Canvas::AnyPixelOtherThan(rgb_color color) const
{
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth; x++) {
      if (Pixel(x, y) != color)
        return true;
    }
  }
  return false;
}

std::unique_ptr<Canvas> ReferenceText(rgb_color background, BRect frame, const char* text)
{
  std::unique_ptr<Canvas> canvas(new Canvas(background));
  BView* view = canvas->List();
  view->SetLowColor(background);
  view->SetHighColor(make_color(0, 0, 0));
  view->DrawString(text, BPoint(frame.left + 5, frame.top + 15));
  return canvas;
}
