// gallery: builds a demo window with every widget of libGUIBrimel in use,
// draws it off screen and writes it as a PNG, plus one picture per widget.
//
//   gallery [output-directory [add-on-directory]]
//
// Writes gallery.png, widget-urlview.png, widget-tabview.png,
// widget-columnview.png, widget-statusview.png, widget-menu.png and
// widget-properties.png. The property editors are the add-ons of the build
// tree (or of the directory given).

#include <CColorMenuItem.h>
#include <CColumnItem.h>
#include <CColumnView.h>
#include <CMenuItem.h>
#include <CStatusItem.h>
#include <CStatusView.h>
#include <CTabView.h>
#include <CUrlView.h>
#include <CUtils.h>

#include <BeTesting.h>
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

#include <stdio.h>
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
BView* ClassesPage(BRect frame, BScrollView** scrollOut, std::vector<CColumnItem*>* columns,
                   std::vector<BListItem*>* rowsOut)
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

// The row of property editors: the property add-ons, loaded through the
// host's loader, in a list with a column header. One row is being edited.
BView* PropertyPanel(BRect frame, const char* addOnDir, std::vector<BListItem*>* linesOut,
                     std::vector<CColumnItem*>* columns, void* loaderPtr, BListView** listOut)
{
  BView* panel = Panel(frame, "properties");
  const float w = frame.Width();
  const float h = frame.Height();
  BListView* list =
    new BListView(BRect(2, 2, w - 2 - 4 - B_V_SCROLL_BAR_WIDTH, h - 2), "property-list");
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

bool Save(const BView* view, const std::string& path)
{
  if (be_testing::SavePNG(view, path.c_str()) != B_OK) {
    fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  const std::string out = argc > 1 ? argv[1] : "docs";
#if defined(ZU_GALLERY_ADDON_DIR)
  const char* addOnDir = argc > 2 ? argv[2] : ZU_GALLERY_ADDON_DIR;
  VPropertieLoader loader;
  void* loaderPtr = &loader;
#else
  const char* addOnDir = argc > 2 ? argv[2] : "";
  void* loaderPtr = nullptr;
#endif

  BWindow* window = new BWindow(BRect(0, 0, 779, 419), "Gallery", B_TITLED_WINDOW, 0);
  window->Lock();
  BView* background = Panel(window->Bounds(), "background");
  window->AddChild(background);

  // URL labels, the e-mail one under the pointer.
  BView* links = new BView(BRect(10, 8, 389, 24), "links", B_FOLLOW_NONE, B_WILL_DRAW);
  links->SetViewColor(255, 255, 255);
  background->AddChild(links);
  CUrlView* web = new CUrlView(BRect(4, 2, 180, 15), "www.example.org/zulib",
                               "http://www.example.org/zulib", URL_WEB);
  CUrlView* mail =
    new CUrlView(BRect(190, 2, 375, 15), "maintainers@example.org", "maintainers@example.org",
                 URL_EMAIL);
  links->AddChild(web);
  links->AddChild(mail);

  // The tab view with its pages; the first page holds the class list.
  CTabView* tabs =
    new CTabView(BRect(10, 32, 389, 380), "tabs", B_WIDTH_FROM_LABEL, B_FOLLOW_NONE, B_WILL_DRAW);
  BScrollView* classes = nullptr;
  std::vector<CColumnItem*> columns;
  std::vector<BListItem*> rows;
  const BRect pageFrame(0, 0, 375, 320);
  tabs->AddTab(ClassesPage(pageFrame, &classes, &columns, &rows));
  tabs->AddTab(Panel(pageFrame, "Notes"));
  tabs->AddTab(Panel(pageFrame, "Members"));
  background->AddChild(tabs);
  tabs->Select(0);

  BMenu* menu = DemoMenu(BPoint(404, 32));
  background->AddChild(menu);

  BListView* propertyList = nullptr;
  BView* properties = PropertyPanel(BRect(404, 224, 769, 380), addOnDir, &rows, &columns,
                                    loaderPtr, &propertyList);
  background->AddChild(properties);

  // The status bar along the bottom.
  CStatusView* status = new CStatusView(BRect(0, 405, 779, 419), "status");
  CStatusItem fields[] = {
    CStatusItem("classes", "8 classes", 100),
    CStatusItem("position", "Ln 42, Col 7", 90),
    CStatusItem("mode", "INS", 50),
    CStatusItem("file", "widgets/CTabView.h", 200),
  };
  for (CStatusItem& field : fields)
    status->AddItem(&field);
  background->AddChild(status);

  window->Show();
  be_testing::Redraw(window);

  // Edit one property: its row shows its control over the value column.
#if defined(ZU_GALLERY_HAS_HOST)
  PropertyLine* edited = nullptr;
  BRect editedFrame;
  for (int32 i = 0; i < propertyList->CountItems(); i++) {
    PropertyLine* line = dynamic_cast<PropertyLine*>(propertyList->ItemAt(i));
    if (line != nullptr && strcmp(line->Row()->PropertyName(), "width") == 0) {
      edited = line;
      propertyList->Select(i);
      editedFrame = line->ValueFrame(propertyList->ItemFrame(i));
      line->Row()->SelectItem(propertyList, editedFrame);
    }
  }
#endif
  // Highlight one menu item and hover over the e-mail label.
  be_testing::SelectMenuItem(menu->ItemAt(2), true);
  be_testing::SelectMenuItem(menu->ItemAt(6), true);
  be_testing::SendMouseMoved(mail, BPoint(5, 5), B_ENTERED_VIEW);
  be_testing::Redraw(window);

  bool ok = true;
  if (be_testing::SavePNG(window, (out + "/gallery.png").c_str()) != B_OK) {
    fprintf(stderr, "gallery: cannot write %s/gallery.png\n", out.c_str());
    ok = false;
  }
  ok = Save(links, out + "/widget-urlview.png") && ok;
  ok = Save(tabs, out + "/widget-tabview.png") && ok;
  ok = Save(classes, out + "/widget-columnview.png") && ok;
  ok = Save(status, out + "/widget-statusview.png") && ok;
  ok = Save(menu, out + "/widget-menu.png") && ok;
  ok = Save(properties, out + "/widget-properties.png") && ok;

#if defined(ZU_GALLERY_HAS_HOST)
  if (edited != nullptr)
    edited->Row()->UnSelectItem(propertyList, editedFrame);
#endif
  // The status bar does not own its fields, nor the lists their rows: take
  // the window down before them, and the rows before the add-ons' loader.
  background->RemoveChild(status);
  delete status;
  window->Quit();
  for (CColumnItem* column : columns)
    delete column;
  for (BListItem* row : rows)
    delete row;
  return ok ? 0 : 1;
}
