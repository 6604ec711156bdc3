// A class of the project that derives from the system kit's Widget.
#ifndef FIXTURE_PANEL_H
#define FIXTURE_PANEL_H

#include <Widget.h>

class Panel : public Widget {
public:
  Panel(const char* title);

  void Paint(Painter* painter);
  const char* Title() const;
  void AddChild(Widget* child, int index);

  Painter* fPainter;
};

#endif
