// The gallery's demo window: every widget of libGUIBrimel in use, with a
// row of property editors when the host library and the add-ons are built.
// The gallery tool draws it into pictures or shows it live; tests drive it.
#ifndef ZU_GALLERY_DEMO_H
#define ZU_GALLERY_DEMO_H

#include <Rect.h>
#include <SupportDefs.h>

#include <vector>

class BListItem;
class BListView;
class BMenu;
class BScrollView;
class BView;
class BWindow;
class CColumnItem;
class CColumnView;
class CStatusItem;
class CStatusView;
class CTabView;
class CUrlView;
class VPropertie;
class VPropertieLoader;

struct GalleryDemo {
  BWindow* window = nullptr;  // deletes itself when it quits
  BView* links = nullptr;
  CUrlView* web = nullptr;
  CUrlView* mail = nullptr;
  CTabView* tabs = nullptr;
  BScrollView* classes = nullptr;
  CColumnView* classHeader = nullptr;
  BMenu* menu = nullptr;
  BView* properties = nullptr;
  BListView* propertyList = nullptr;
  CStatusView* status = nullptr;

  // What the views do not own.
  std::vector<CColumnItem*> columns;
  std::vector<BListItem*> rows;
  std::vector<CStatusItem*> fields;
  VPropertieLoader* loader = nullptr;
};

// Builds the demo window, hidden; the property editors are the add-ons
// found in `addOnDir` (none when it is null or empty).
GalleryDemo* NewGalleryDemo(const char* addOnDir);
// The add-on row of a property ("width", "visible", ...), or null, and the
// index of its line in the property list (-1 when there is none).
VPropertie* GalleryProperty(GalleryDemo* demo, const char* name);
int32 GalleryPropertyIndex(GalleryDemo* demo, const char* name);
// Selects the property's line for editing (its editor appears in the
// value column); false when there is no such property.
bool EditGalleryProperty(GalleryDemo* demo, const char* name);
// Ends the editing of the selected property, storing what its editor holds.
void EndGalleryEdit(GalleryDemo* demo);
// Takes the window down, if it is still there, and frees the rest.
void DeleteGalleryDemo(GalleryDemo* demo);

#endif
