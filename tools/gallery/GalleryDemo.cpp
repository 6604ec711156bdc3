#include "GalleryDemo.h"

#include <CColorMenuItem.h>
#include <CColumnItem.h>
#include <CColumnView.h>
#include <CMenuItem.h>
#include <CStatusItem.h>
#include <CStatusView.h>
#include <CTabView.h>
#include <CUrlView.h>
#include <CUtils.h>

#include <Cursor.h>
#include <ListItem.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <ScrollView.h>
#include <String.h>
#include <Window.h>

#if defined(ZU_GALLERY_HAS_HOST)
#include <VPropertie.h>
#include <VPropertieLoader.h>
#endif

#include <string.h>

#include <string>
#include <vector>

namespace {

const rgb_color kBlack = {0, 0, 0, 255};

// A row of the class list: one text per header column, drawn in line with
// the header's column frames.
class ClassRow : public BListItem {
public:
  ClassRow(CColumnView* header, const char* name, const char* kind, const char* file)
    : fHeader(header)
  {
    fTexts[0] = name;
    fTexts[1] = kind;
    fTexts[2] = file;
  }

  void DrawItem(BView* owner, BRect frame, bool complete) override
  {
    const rgb_color background =
      IsSelected() ? tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT)
                   : make_color(255, 255, 255);
    if (IsSelected() || complete) {
      owner->SetHighColor(background);
      owner->FillRect(frame);
    }
    owner->SetHighColor(kBlack);
    owner->SetLowColor(background);
    for (int32 i = 0; i < 3 && i < fHeader->CountColumns(); i++) {
      BRect column = fHeader->ColumnFrame(i);
      if (i == fHeader->CountColumns() - 1)
        column.right = frame.right;
      // The cell's text starts where the title does: 12 pixels right of
      // the column's separator.
      BString text;
      BString source(fTexts[i]);
      TruncString(owner, &source, &text, column.right - column.left - 14);
      owner->DrawString(text.String(), BPoint(column.left + 12, frame.bottom - 3));
    }
  }

private:
  CColumnView* fHeader;
  BString fTexts[3];
};

BView* Panel(BRect frame, const char* name)
{
  BView* view = new BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW);
  view->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  return view;
}

// The page of the tab view that holds the class list with its header.
// The list does not own its rows, nor the header its columns: both are
// handed back for deletion.
BView* ClassesPage(BRect frame, BScrollView** scrollOut, CColumnView** headerOut,
                   std::vector<CColumnItem*>* columns, std::vector<BListItem*>* rowsOut)
{
  BView* page = Panel(frame, "Classes");
  const float w = frame.Width();
  const float h = frame.Height();
  BListView* list = new BListView(BRect(8, 8, w - 8 - 4 - B_V_SCROLL_BAR_WIDTH, h - 10),
                                  "classes");
  BScrollView* scroll = new BScrollView("classes-scroll", list, B_FOLLOW_NONE, 0, false, true);
  page->AddChild(scroll);

  CColumnView* header =
    new CColumnView("header", new BCursor(B_CURSOR_ID_RESIZE_EAST_WEST), false, true);
  columns->push_back(new CColumnItem("name", "Class"));
  columns->push_back(new CColumnItem("kind", "Base"));
  columns->push_back(new CColumnItem("file", "Header"));
  header->AddItem((*columns)[0], 110);
  header->AddItem((*columns)[1], 80);
  header->AddItem((*columns)[2], 90);
  scroll->AddChild(header);

  const char* rows[][3] = {
    {"CTabView", "BTabView", "CTabView.h"},
    {"CColumnView", "BView", "CColumnView.h"},
    {"CStatusView", "BView", "CStatusView.h"},
    {"CUrlView", "BView", "CUrlView.h"},
    {"CMenuItem", "BMenuItem", "CMenuItem.h"},
    {"CColorMenuItem", "BMenuItem", "CColorMenuItem.h"},
    {"CColumnItem", "", "CColumnItem.h"},
    {"CStatusItem", "", "CStatusItem.h"},
  };
  for (const auto& row : rows) {
    rowsOut->push_back(new ClassRow(header, row[0], row[1], row[2]));
    list->AddItem(rowsOut->back());
  }
  list->Select(1);
  *scrollOut = scroll;
  *headerOut = header;
  return page;
}

BMenu* DemoMenu(BPoint where)
{
  BMenu* menu = new BMenu("menu");
  menu->AddItem(new CMenuItem("New class", nullptr, 'N', 0));
  menu->AddItem(new CMenuItem("Open header" "\xE2\x80\xA6", nullptr, 'O', 0));
  CMenuItem* rescan = new CMenuItem("Rescan project", nullptr, 'R', 0);
  menu->AddItem(rescan);
  menu->AddItem(new CMenuItem("Close", nullptr, 'W', 0));
  menu->AddSeparatorItem();
  menu->AddItem(new CColorMenuItem(make_color(200, 30, 30), "Red", nullptr));
  CColorMenuItem* green = new CColorMenuItem(make_color(40, 160, 60), "Green", nullptr);
  menu->AddItem(green);
  menu->AddItem(new CColorMenuItem(make_color(40, 70, 200), "Blue", nullptr));
  menu->AddItem(new CColorMenuItem("Black", nullptr));
  menu->MoveTo(where);
  return menu;
}

#if defined(ZU_GALLERY_HAS_HOST)
// One line of the property list: the property's name in the header's first
// column, and the add-on's row drawing the value in the second.
class PropertyLine : public BListItem {
public:
  PropertyLine(CColumnView* header, const char* name, VPropertie* row)
    : fHeader(header), fName(name), fRow(row)
  {
  }
  ~PropertyLine() override { delete fRow; }

  VPropertie* Row() const { return fRow; }

  // Where the value goes: its text starts 5 pixels into this frame, in
  // line with the value column's title.
  BRect ValueFrame(BRect frame) const
  {
    frame.left = fHeader->ColumnFrame(1).left + 7;
    return frame;
  }

  void DrawItem(BView* owner, BRect frame, bool complete) override
  {
    const rgb_color background =
      IsSelected() ? tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT)
                   : owner->ViewColor();
    owner->SetHighColor(background);
    owner->FillRect(frame);
    // The row's Draw smooths its text against the current high colour.
    fRow->Draw(owner, ValueFrame(frame), complete);

    owner->SetHighColor(kBlack);
    owner->SetLowColor(background);
    BString name;
    BString source(fName);
    const BRect column = fHeader->ColumnFrame(0);
    TruncString(owner, &source, &name, column.right - column.left - 14);
    owner->DrawString(name.String(), BPoint(column.left + 12, frame.top + 15));
  }

  void Update(BView* owner, const BFont* font) override
  {
    fRow->Update(owner, font);
    SetWidth(fRow->Width());
    SetHeight(fRow->Height());
  }

private:
  CColumnView* fHeader;
  BString fName;
  VPropertie* fRow;
};

struct PropertyRow {
  const char* addOn;
  const char* name;
};
#endif

// The property list: the selected line is the edited one. Its editor shows
// over the value column until another line is selected, and what it holds
// then becomes the row's value.
class PropertyList : public BListView {
public:
  PropertyList(BRect frame, const char* name) : BListView(frame, name) {}

  void SelectionChanged() override
  {
    BListView::SelectionChanged();
#if defined(ZU_GALLERY_HAS_HOST)
    const int32 index = CurrentSelection();
    PropertyLine* line = index >= 0 ? dynamic_cast<PropertyLine*>(ItemAt(index)) : nullptr;
    if (line == fEdited)
      return;
    EndEdit();
    if (line != nullptr) {
      fEdited = line;
      fEditedFrame = line->ValueFrame(ItemFrame(index));
      // Editors take their control's background from the high colour, as
      // in the row's Draw: the colour of a selected line.
      SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT));
      line->Row()->SelectItem(this, fEditedFrame);
    }
#endif
  }

  void EndEdit()
  {
#if defined(ZU_GALLERY_HAS_HOST)
    if (fEdited == nullptr)
      return;
    PropertyLine* line = fEdited;
    fEdited = nullptr;
    line->Row()->UnSelectItem(this, fEditedFrame);
    Invalidate();
#endif
  }

private:
#if defined(ZU_GALLERY_HAS_HOST)
  PropertyLine* fEdited = nullptr;
  BRect fEditedFrame;
#endif
};

// The demo window ends an edit before its views go, so that the editor's
// control is back with its row.
class GalleryWindow : public BWindow {
public:
  GalleryWindow(BRect frame, GalleryDemo* demo)
    : BWindow(frame, "Gallery", B_TITLED_WINDOW, B_NOT_RESIZABLE), fDemo(demo)
  {
  }

  ~GalleryWindow() override
  {
    EndGalleryEdit(fDemo);
    fDemo->window = nullptr;
  }

private:
  GalleryDemo* fDemo;
};

// The row of property editors: the property add-ons, loaded through the
// host's loader, in a list with a column header. One row is being edited.
BView* PropertyPanel(BRect frame, const char* addOnDir, std::vector<BListItem*>* linesOut,
                     std::vector<CColumnItem*>* columns, void* loaderPtr, BListView** listOut)
{
  BView* panel = Panel(frame, "properties");
  const float w = frame.Width();
  const float h = frame.Height();
  BListView* list =
    new PropertyList(BRect(2, 2, w - 2 - 4 - B_V_SCROLL_BAR_WIDTH, h - 2), "property-list");
  list->SetViewColor(255, 255, 255);
  BScrollView* scroll = new BScrollView("property-scroll", list, B_FOLLOW_NONE, 0, false, true);
  panel->AddChild(scroll);
  CColumnView* header = new CColumnView("property-header", nullptr, true, true);
  columns->push_back(new CColumnItem("property", "Property"));
  columns->push_back(new CColumnItem("value", "Value"));
  header->AddItem((*columns)[columns->size() - 2], 70);
  header->AddItem((*columns)[columns->size() - 1], 100);
  scroll->AddChild(header);
  *listOut = list;

#if defined(ZU_GALLERY_HAS_HOST)
  VPropertieLoader* loader = static_cast<VPropertieLoader*>(loaderPtr);
  loader->LoadDirectory(addOnDir);
  const PropertyRow rows[] = {
    {"_tivra", "feel"}, {"LONG", "width"}, {"BOOL", "visible"}, {"RECT", "frame"},
    {"QDOT", "origin"},
  };
  BMessage values;
  values.AddInt32("_tivra", 4);
  values.AddInt32("width", 320);
  values.AddBool("visible", true);
  values.AddRect("frame", BRect(10, 10, 330, 250));
  values.AddPoint("origin", BPoint(20, 40));
  for (const PropertyRow& r : rows) {
    VPropertie* row = loader->Instantiate(r.addOn);
    if (row == nullptr)
      continue;
    row->SetPropertyName(r.name);
    row->SetProperties(&values);
    PropertyLine* line = new PropertyLine(header, r.name, row);
    linesOut->push_back(line);
    list->AddItem(line);
  }
#else
  (void)addOnDir;
  (void)linesOut;
  (void)loaderPtr;
#endif
  if (list->CountItems() == 0) {
    BStringItem* none = new BStringItem("(property add-ons not found)");
    linesOut->push_back(none);
    list->AddItem(none);
  }
  return panel;
}

}  // namespace

GalleryDemo* NewGalleryDemo(const char* addOnDir)
{
  GalleryDemo* demo = new GalleryDemo;
  void* loaderPtr = nullptr;
#if defined(ZU_GALLERY_HAS_HOST)
  demo->loader = new VPropertieLoader;
  loaderPtr = demo->loader;
#endif
  if (addOnDir == nullptr)
    addOnDir = "";

  BWindow* window = new GalleryWindow(BRect(40, 40, 819, 459), demo);
  demo->window = window;
  window->Lock();
  BView* background = Panel(window->Bounds(), "background");
  window->AddChild(background);

  // URL labels.
  BView* links = new BView(BRect(10, 8, 389, 24), "links", B_FOLLOW_NONE, B_WILL_DRAW);
  links->SetViewColor(255, 255, 255);
  background->AddChild(links);
  demo->links = links;
  demo->web = new CUrlView(BRect(4, 2, 180, 15), "www.example.org/zulib",
                           "http://www.example.org/zulib", URL_WEB);
  demo->mail = new CUrlView(BRect(190, 2, 375, 15), "maintainers@example.org",
                            "maintainers@example.org", URL_EMAIL);
  links->AddChild(demo->web);
  links->AddChild(demo->mail);

  // The tab view with its pages; the first page holds the class list.
  CTabView* tabs =
    new CTabView(BRect(10, 32, 389, 380), "tabs", B_WIDTH_FROM_LABEL, B_FOLLOW_NONE, B_WILL_DRAW);
  const BRect pageFrame(0, 0, 375, 320);
  tabs->AddTab(ClassesPage(pageFrame, &demo->classes, &demo->classHeader, &demo->columns,
                           &demo->rows));
  tabs->AddTab(Panel(pageFrame, "Notes"));
  tabs->AddTab(Panel(pageFrame, "Members"));
  background->AddChild(tabs);
  tabs->Select(0);
  demo->tabs = tabs;

  demo->menu = DemoMenu(BPoint(404, 32));
  background->AddChild(demo->menu);

  demo->properties = PropertyPanel(BRect(404, 224, 769, 380), addOnDir, &demo->rows,
                                   &demo->columns, loaderPtr, &demo->propertyList);
  background->AddChild(demo->properties);

  // The status bar along the bottom.
  demo->status = new CStatusView(BRect(0, 405, 779, 419), "status");
  demo->fields = {
    new CStatusItem("classes", "8 classes", 100),
    new CStatusItem("position", "Ln 42, Col 7", 90),
    new CStatusItem("mode", "INS", 50),
    new CStatusItem("file", "widgets/CTabView.h", 200),
  };
  for (CStatusItem* field : demo->fields)
    demo->status->AddItem(field);
  background->AddChild(demo->status);
  window->Unlock();
  return demo;
}

int32 GalleryPropertyIndex(GalleryDemo* demo, const char* name)
{
#if defined(ZU_GALLERY_HAS_HOST)
  if (demo == nullptr || demo->propertyList == nullptr || name == nullptr)
    return -1;
  for (int32 i = 0; i < demo->propertyList->CountItems(); i++) {
    PropertyLine* line = dynamic_cast<PropertyLine*>(demo->propertyList->ItemAt(i));
    if (line != nullptr && strcmp(line->Row()->PropertyName(), name) == 0)
      return i;
  }
#else
  (void)demo;
  (void)name;
#endif
  return -1;
}

VPropertie* GalleryProperty(GalleryDemo* demo, const char* name)
{
#if defined(ZU_GALLERY_HAS_HOST)
  const int32 index = GalleryPropertyIndex(demo, name);
  if (index >= 0)
    return static_cast<PropertyLine*>(demo->propertyList->ItemAt(index))->Row();
#endif
  return nullptr;
}

bool EditGalleryProperty(GalleryDemo* demo, const char* name)
{
  const int32 index = GalleryPropertyIndex(demo, name);
  if (index < 0)
    return false;
  demo->propertyList->Select(index);
  return true;
}

void EndGalleryEdit(GalleryDemo* demo)
{
  if (demo == nullptr || demo->propertyList == nullptr)
    return;
  if (PropertyList* list = dynamic_cast<PropertyList*>(demo->propertyList))
    list->EndEdit();
}

void DeleteGalleryDemo(GalleryDemo* demo)
{
  if (demo == nullptr)
    return;
  if (demo->window != nullptr) {
    demo->window->Lock();
    demo->window->Quit();
  }
  // The views are gone: now what they used.
  for (CColumnItem* column : demo->columns)
    delete column;
  for (BListItem* row : demo->rows)
    delete row;
  for (CStatusItem* field : demo->fields)
    delete field;
#if defined(ZU_GALLERY_HAS_HOST)
  // Rows made from add-ons go before the add-ons' loader.
  delete demo->loader;
#endif
  delete demo;
}
