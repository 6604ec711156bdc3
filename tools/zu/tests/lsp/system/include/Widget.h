// The system kit of the language server's test project: scanned into the
// system library, which the project library chains to.
#ifndef FIXTURE_WIDGET_H
#define FIXTURE_WIDGET_H

class Painter;

class Widget {
public:
  Widget();
  virtual ~Widget();

  virtual void Paint(Painter* painter);
  int Width() const;
  void Resize(int width, int height = 0);

protected:
  int fWidth;

private:
  int fSecret;
};

class Painter {
public:
  void Line(int x1, int y1, int x2, int y2);
  Widget* Target() const;
};

// As platform kits do: the class is declared under a platform's name, which
// a macro turns into the name programs use.
#define WindowX11 Window
class WindowX11 : public Widget {
public:
  void Raise();
};

typedef Painter Pen;

#endif
