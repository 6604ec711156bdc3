// BMenuItem: one entry of a menu, with a label, an optional mark, shortcut
// and submenu, and a message sent when it is chosen.
#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <Invoker.h>
#include <Message.h>
#include <Rect.h>
#include <String.h>

class BMenu;

class BE_EXPORT BMenuItem : public BInvoker {
public:
  BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
  // An item that opens the submenu; its label is the submenu's name.
  BMenuItem(BMenu* submenu, BMessage* message = nullptr);
  // Deletes the submenu.
  ~BMenuItem() override;

  virtual void SetLabel(const char* label);
  const char* Label() const;
  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const;
  // In a menu in radio mode, marking an item unmarks the others.
  virtual void SetMarked(bool marked);
  bool IsMarked() const { return fMarked; }
  virtual void SetShortcut(char shortcut, uint32 modifiers);
  char Shortcut(uint32* modifiers = nullptr) const;

  BMenu* Submenu() const { return fSubmenu; }
  BMenu* Menu() const { return fMenu; }
  // The item's rectangle in the menu's coordinates (set by the menu's
  // layout; invalid while the item is in no laid-out menu).
  BRect Frame() const { return fFrame; }
  // Whether the item is highlighted (the pointer rests on it in an open
  // menu, or the testing interface selected it).
  bool IsSelected() const { return fSelected; }

  // Draws the item into its menu: the background (the selection colour
  // when selected, else the menu's view colour, which becomes the low
  // colour), the mark, then the content at ContentLocation in the menu
  // item text colour, then the shortcut.
  virtual void Draw();
  // Draws the label with its top at the pen location (the baseline is the
  // pen's y plus the font's ascent).
  virtual void DrawContent();
  // The size of the content: the label's width and the font's height.
  virtual void GetContentSize(float* width, float* height);
  virtual void TruncateLabel(float maxWidth, char* newLabel);
  virtual void Highlight(bool on);

  status_t Invoke(BMessage* message = nullptr) override;

protected:
  // The top-left point of the content area, in the menu's coordinates.
  BPoint ContentLocation() const;

private:
  friend class BMenu;
  friend class BMenuField;
  void Select(bool selected);

  BString fLabel;
  BMenu* fSubmenu;
  BMenu* fMenu;
  BRect fFrame;
  uint32 fModifiers;
  char fShortcut;
  bool fMarked;
  bool fEnabled;
  bool fSelected;
};

// A thin line between groups of items; never chosen.
class BE_EXPORT BSeparatorItem : public BMenuItem {
public:
  BSeparatorItem();
  ~BSeparatorItem() override;
  void SetEnabled(bool enabled) override;
  void Draw() override;
  void GetContentSize(float* width, float* height) override;
};

#endif
