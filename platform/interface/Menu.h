// BMenu: a view that lists menu items, in a column or a row. The menu owns
// its items. Before it draws, it measures every item (GetContentSize) and
// lays them out; a menu that is not given a fixed size takes the size that
// holds them all.
#ifndef _MENU_H
#define _MENU_H

#include <List.h>
#include <View.h>

class BMenuItem;

enum menu_layout {
  B_ITEMS_IN_ROW = 0,
  B_ITEMS_IN_COLUMN = 1,
  B_ITEMS_IN_MATRIX = 2
};

class BE_EXPORT BMenu : public BView {
public:
  BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
  ~BMenu() override;

  void AttachedToWindow() override;
  void DetachedFromWindow() override;
  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void GetPreferredSize(float* width, float* height) override;

  // Adding fails (false) for a null item or one already in a menu, or an
  // index out of range.
  bool AddItem(BMenuItem* item);
  bool AddItem(BMenuItem* item, int32 index);
  bool AddItem(BMenu* submenu);
  bool AddSeparatorItem();
  // The removed item is the caller's.
  BMenuItem* RemoveItem(int32 index);
  bool RemoveItem(BMenuItem* item);
  bool RemoveItems(int32 index, int32 count, bool deleteItems = false);

  BMenuItem* ItemAt(int32 index) const;
  BMenu* SubmenuAt(int32 index) const;
  int32 CountItems() const;
  int32 IndexOf(BMenuItem* item) const;
  int32 IndexOf(BMenu* submenu) const;
  BMenuItem* FindItem(const char* label) const;
  BMenuItem* FindItem(uint32 command) const;
  BMenuItem* FindMarked();
  int32 FindMarkedIndex();
  status_t SetTargetForItems(BHandler* target);

  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const;
  virtual void SetRadioMode(bool on);
  bool IsRadioMode() const { return fRadioMode; }
  virtual void SetLabelFromMarked(bool on);
  bool IsLabelFromMarked() const { return fLabelFromMarked; }
  menu_layout Layout() const { return fLayout; }
  void SetItemMargins(float left, float top, float right, float bottom);
  void GetItemMargins(float* left, float* top, float* right, float* bottom) const;

  BMenu* Supermenu() const { return fSuper; }
  BMenuItem* Superitem() const { return fSuperitem; }

  // Measures and places the items now (the menu does it by itself before
  // drawing and when items come or go).
  void InvalidateLayout();
  void DoLayout();

  // Closes the menu when it was opened in a menu window (by a menu field).
  void Close();

private:
  friend class BMenuItem;
  friend class BMenuField;
  friend class BWindow;
  BMenuItem* ItemUnder(BPoint where) const;
  void ItemMarked(BMenuItem* item);
  void ChooseItem(BMenuItem* item);

  BList fItems;
  BMenu* fSuper;
  BMenuItem* fSuperitem;
  class BMenuField* fField;
  float fPad[4];
  menu_layout fLayout;
  bool fRadioMode;
  bool fLabelFromMarked;
  bool fEnabled;
  bool fLayoutValid;
  bool fResizeToFit;
  bool fOpen;
};

#endif
