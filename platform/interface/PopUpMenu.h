// BPopUpMenu: a menu that pops up, by default in radio mode with its
// owner's label taken from the marked item.
#ifndef _POP_UP_MENU_H
#define _POP_UP_MENU_H

#include <Menu.h>

class BE_EXPORT BPopUpMenu : public BMenu {
public:
  BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
             menu_layout layout = B_ITEMS_IN_COLUMN);
  ~BPopUpMenu() override;
};

#endif
