// gallery: builds a demo window with every widget of libGUIBrimel in use,
// draws it off screen and writes it as a PNG, plus one picture per widget,
// or shows it live on an X display.
//
//   gallery [output-directory [add-on-directory]]
//   gallery --window [add-on-directory]
//
// Writes gallery.png, widget-urlview.png, widget-tabview.png,
// widget-columnview.png, widget-statusview.png, widget-menu.png and
// widget-properties.png. The property editors are the add-ons of the build
// tree (or of the directory given).
//
// With --window the demo window is shown live on the X display that DISPLAY
// names, until it is closed: the tabs, the column edges, the address labels,
// the menu and the property editors all answer the pointer and the keys.

#include "GalleryDemo.h"

#include <CStatusView.h>
#include <CTabView.h>
#include <CUrlView.h>

#include <Application.h>
#include <BeTesting.h>
#include <Menu.h>
#include <ScrollView.h>
#include <Window.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

bool Save(const BView* view, const std::string& path)
{
  if (be_testing::SavePNG(view, path.c_str()) != B_OK) {
    fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Shows the demo window on the display and handles its events until it is
// closed.
int RunLive(const char* addOnDir)
{
  const char* display = getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') {
    fprintf(stderr, "gallery: --window needs an X display (DISPLAY is not set)\n");
    return 1;
  }
  BApplication app("application/x-vnd.zu-gallery");
  GalleryDemo* demo = NewGalleryDemo(addOnDir);
  BWindow* window = demo->window;
  window->Lock();
  window->Show();
  window->Unlock();
  app.Run();
  if (demo->window != nullptr) {
    // Run ended while the window was still there: it never reached the
    // display.
    fprintf(stderr, "gallery: cannot open the display %s\n", display);
    DeleteGalleryDemo(demo);
    return 1;
  }
  DeleteGalleryDemo(demo);
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  bool live = false;
  std::vector<const char*> args;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--window") == 0)
      live = true;
    else
      args.push_back(argv[i]);
  }
#if defined(ZU_GALLERY_ADDON_DIR)
  const char* addOnDir = args.size() > 1 ? args[1] : ZU_GALLERY_ADDON_DIR;
#else
  const char* addOnDir = args.size() > 1 ? args[1] : "";
#endif
  if (live)
    return RunLive(args.size() > 0 ? args[0] : addOnDir);
  const std::string out = args.size() > 0 ? args[0] : "docs";
  // The pictures are drawn off screen, also on a desktop.
  unsetenv("DISPLAY");

  GalleryDemo* demo = NewGalleryDemo(addOnDir);
  BWindow* window = demo->window;
  window->Lock();
  window->Show();
  be_testing::Redraw(window);

  // Edit one property: its row shows its control over the value column.
  EditGalleryProperty(demo, "width");
  // Highlight one menu item and hover over the e-mail label.
  be_testing::SelectMenuItem(demo->menu->ItemAt(2), true);
  be_testing::SelectMenuItem(demo->menu->ItemAt(6), true);
  be_testing::SendMouseMoved(demo->mail, BPoint(5, 5), B_ENTERED_VIEW);
  be_testing::Redraw(window);

  bool ok = true;
  if (be_testing::SavePNG(window, (out + "/gallery.png").c_str()) != B_OK) {
    fprintf(stderr, "gallery: cannot write %s/gallery.png\n", out.c_str());
    ok = false;
  }
  ok = Save(demo->links, out + "/widget-urlview.png") && ok;
  ok = Save(demo->tabs, out + "/widget-tabview.png") && ok;
  ok = Save(demo->classes, out + "/widget-columnview.png") && ok;
  ok = Save(demo->status, out + "/widget-statusview.png") && ok;
  ok = Save(demo->menu, out + "/widget-menu.png") && ok;
  ok = Save(demo->properties, out + "/widget-properties.png") && ok;
  window->Unlock();

  DeleteGalleryDemo(demo);
  return ok ? 0 : 1;
}
