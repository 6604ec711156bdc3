// The example project: shapes drawn on the system kit's canvas.
#ifndef EXAMPLE_SHAPE_H
#define EXAMPLE_SHAPE_H

#include <Canvas.h>

class Scene;

class Shape : public Object {
public:
  Shape(const char* name, float x = 0, float y = 0);
  // Scene deletes its shapes through Shape pointers, which is well defined only with a virtual
  // destructor.
  virtual ~Shape();

  // Scene::Render calls this in array order, so a later shape paints over an earlier one where
  // they overlap.
  virtual void Draw(Canvas* canvas) const = 0;
  virtual float Area() const;
  void MoveTo(float x, float y);
  void MoveBy(float dx, float dy);
  const char* Name() const;

  friend class Scene;

protected:
  float fX;
  float fY;

private:
  char* fName;
  Scene* fScene;
};

class Circle : public Shape {
public:
  Circle(float x, float y, float radius);
  void Draw(Canvas* canvas) const;
  // Overrides Shape::Area, so a call through a Shape pointer lands here.
  float Area() const;
  float Radius() const;

private:
  float fRadius;
};

class Box : public Shape {
public:
  Box(float left, float top, float width, float height);
  void Draw(Canvas* canvas) const;
  float Area() const;

private:
  float fWidth, fHeight;
};

#endif
