// Source file of the example project, for the scope tracker.
#include "Scene.h"

#include <stdlib.h>
#include <string.h>

Scene::Scene(int width, int height)
  : fShapes(NULL), fCount(0), fCapacity(0)
{
}

Scene::~Scene()
{
  for (int i = 0; i < fCount; i++)
    delete fShapes[i];
  free(fShapes);
}

int Scene::AddShape(Shape* shape)
{
  return AddShape(shape, fCount);
}

int Scene::AddShape(Shape* shape, int index)
{
  if (fCount == fCapacity) {
    // Capacity starts at 8 and doubles, so the ninth shape grows the array to 16.
    int capacity = fCapacity ? fCapacity * 2 : 8;
    // Kept apart from fShapes because a failed realloc leaves the old block valid; the scene then
    // stays unchanged and the caller still owns the shape.
    Shape** grown = (Shape**)realloc(fShapes, capacity * sizeof(Shape*));
    if (grown == NULL)
      return -1;
    fShapes = grown;
    fCapacity = capacity;
  }
  // The index must be from 0 to fCount. With 3 shapes and index 1, two pointers move up one slot;
  // the ranges overlap, hence memmove.
  memmove(fShapes + index + 1, fShapes + index, (fCount - index) * sizeof(Shape*));
  fShapes[index] = shape;
  fCount++;
  return index;
}

Shape* Scene::FindShape(const char* name) const
{
  for (int i = 0; i < fCount; i++) {
    Shape* shape = fShapes[i];
    if (strcmp(shape->Name(), name) == 0)
      return shape;
  }
  return NULL;
}

void Scene::Render(Canvas* canvas, const Color& background) const
{
  canvas->SetColor(background);
  canvas->FillRect(0, 0, canvas->Width() - 1, canvas->Height() - 1);
  for (int i = 0; i < fCount; i++) {
    Shape* shape = fShapes[i];
    float area = shape->Area();
    shape->Draw(canvas);
  }
}
