// Helpers shared by the add-on tests: the add-ons loaded once from the build
// directory, and a canvas (a bitmap that accepts views, with one view that
// stands for the host's property list) to draw rows into.
#ifndef ADDON_TEST_SUPPORT_H
#define ADDON_TEST_SUPPORT_H

#include <Bitmap.h>
#include <Message.h>
#include <View.h>

#include <VPropertie.h>
#include <VPropertieLoader.h>

#include <memory>
#include <string>

// The loader with every add-on of the build directory, loaded on first use.
VPropertieLoader& AddOns();

// A new row of the add-on `name`, or null.
std::unique_ptr<VPropertie> MakeRow(const char* name);

// The value of the field `name` at `index` of `msg`, or `fallback`.
int32 Int32At(const BMessage& msg, const char* name, int32 index, int32 fallback);

class Canvas {
public:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 80;

  // The whole canvas is painted `background`, the list view's high colour
  // is left at `background` and its low colour at white.
  explicit Canvas(rgb_color background = make_color(255, 255, 255));
  ~Canvas();

  BView* List() const { return fList; }
  BBitmap* Bitmap() const { return fBitmap.get(); }
  rgb_color Pixel(int x, int y) const;

  // Whether both canvases hold the same pixels; `where` receives the first
  // pixel that differs.
  bool SamePixels(const Canvas& other, std::string* where) const;

  // Whether any pixel differs from `color`.
  bool AnyPixelOtherThan(rgb_color color) const;

private:
  std::unique_ptr<BBitmap> fBitmap;
  BView* fList;
};

// A canvas on which `text` was drawn the way a row draws its value in
// `frame`: low colour `background`, high colour opaque black, baseline
// origin at (left + 5, top + 15).
std::unique_ptr<Canvas> ReferenceText(rgb_color background, BRect frame, const char* text);

#endif
