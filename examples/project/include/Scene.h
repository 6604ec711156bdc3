/*
 * Keeps an ordered, growing array of shapes that it owns: they are drawn in array order and
 * deleted together with the scene.
 */
#ifndef EXAMPLE_SCENE_H
#define EXAMPLE_SCENE_H

#include "Shape.h"

class Scene : public Object {
public:
  Scene(int width, int height);
  ~Scene();

  int AddShape(Shape* shape);
  int AddShape(Shape* shape, int index);
  Shape* ShapeAt(int index) const;
  Shape* FindShape(const char* name) const;
  int CountShapes() const;
  void Render(Canvas* canvas, const Color& background = Color(255, 255, 255)) const;

private:
  Shape** fShapes;
  int fCount;
  int fCapacity;
};

#endif
