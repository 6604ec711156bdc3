/*
 * Declares a colour value and a drawing surface that remembers a current colour. The drawing calls
 * take no colour of their own, so a caller sets it first, as Scene::Render does before it fills
 * the background.
 */
#ifndef EXAMPLE_CANVAS_H
#define EXAMPLE_CANVAS_H

#include "Object.h"

struct Point;

class Color {
public:
  Color(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha = 255);
  unsigned char red, green, blue, alpha;
};

class Canvas : public Object {
public:
  Canvas(int width, int height);
  ~Canvas();

  void SetColor(const Color& color);
  void SetColor(unsigned char red, unsigned char green, unsigned char blue);
  void StrokeLine(float x1, float y1, float x2, float y2);
  void FillRect(float left, float top, float right, float bottom);
  void DrawText(const char* text, float x, float y, const char* font = "plain");
  int Width() const;
  int Height() const;

private:
  unsigned char* fPixels;
  int fWidth;
  int fHeight;
  Color fColor;
};

#endif
