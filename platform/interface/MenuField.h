// BMenuField: a label and a button that opens a pop-up menu. The field
// owns its menu. With a menu that takes its label from the marked item,
// the button shows the marked item's label.
#ifndef _MENU_FIELD_H
#define _MENU_FIELD_H

#include <Menu.h>
#include <String.h>
#include <View.h>

class BE_EXPORT BMenuField : public BView {
public:
  BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
             uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
             uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  // With fixedSize the button takes the whole width right of the divider;
  // otherwise it is as wide as its label needs. (All arguments are needed,
  // so that a call with a resizing mode is never taken for this one.)
  BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
             uint32 resizingMode, uint32 flags);
  ~BMenuField() override;

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  // A click on the button opens the menu in a menu window below it.
  void MouseDown(BPoint where) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MakeFocus(bool focus = true) override;

  BMenu* Menu() const { return fMenu; }
  void SetLabel(const char* label);
  const char* Label() const;
  virtual void SetEnabled(bool on);
  bool IsEnabled() const { return fEnabled; }
  // The x where the button begins; 0 makes the label take no room.
  void SetDivider(float xCoordinate);
  float Divider() const { return fDivider; }
  // The button's rectangle in the field's coordinates.
  BRect MenuFrame() const;
  // What the button shows: the marked item's label when the menu takes
  // its label from the marked item and one is marked, else the menu's name.
  const char* MenuLabel() const;
  bool IsMenuOpen() const;

private:
  friend class BMenu;

  BMenu* fMenu;
  BString fLabel;
  float fDivider;
  bool fEnabled;
  bool fFixedSize;
};

#endif
