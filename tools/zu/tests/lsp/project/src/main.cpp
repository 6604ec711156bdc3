#include "Panel.h"

void Panel::Paint(Painter* painter)
{
  fWidth = painter->Target()->Width();
}

int main()
{
  Panel* panel = new Panel("title");
  // A comment that ends as a sentence does.
  panel->Resize(10, 20);
  return 0;
}
