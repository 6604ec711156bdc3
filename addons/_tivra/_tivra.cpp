// _tivra: the property row of a designed window's feel.
//
// The feel travels in property messages as an int32 under the fixed field
// name "_tivra" (the row's property name is not used), is shown as the name
// of its window_feel constant, is edited with a pop-up menu field and is
// rendered as source text as the constant's name behind one blank.
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <String.h>
#include <View.h>

#include <VPropertie.h>

namespace {

const char* const kFieldName = "_tivra";

const int32 kFeelCount = 7;

const rgb_color kTextColor = {0, 0, 0, 255};

// One entry per feel value. The menu lists the feels in another order than
// their values (normal, modal subset, modal application, modal all, floating
// subset, floating application, floating all); `menuPosition` maps a value
// to its item, and since the mapping swaps pairs, the same column maps an
// item back to its value.
struct FeelEntry {
  const char* drawnText;
  const char* sourceText;
  int32 menuPosition;
};

const FeelEntry kFeels[kFeelCount] = {
  {"B_NORMAL_WINDOW_FEEL", " B_NORMAL_WINDOW_FEEL", 0},
  {"B_MODAL_APP_WINDOW_FEEL", " B_MODAL_APP_WINDOW_FEEL", 2},
  {"B_MODAL_SUBSET_WINDOW_FEEL", " B_MODAL_SUBSET_WINDOW_FEEL", 1},
  {"B_MODAL_ALL_WINDOW_FEEL", " B_MODAL_ALL_WINDOW_FEEL", 3},
  {"B_FLOATING_APP_WINDOW_FEEL", " B_FLOATING_APP_WINDOW_FEEL", 5},
  {"B_FLOATING_SUBSET_WINDOW_FEEL", " B_FLOATING_SUBSET_WINDOW_FEEL", 4},
  {"B_FLOATING_ALL_WINDOW_FEEL", " B_FLOATING_ALL_WINDOW_FEEL", 6},
};

bool IsFeel(int32 value)
{
  return value >= 0 && value < kFeelCount;
}

// The feel shown at `position` of the menu; 0 for a position outside it.
int32 FeelAtPosition(int32 position)
{
  for (int32 value = 0; value < kFeelCount; value++) {
    if (kFeels[value].menuPosition == position)
      return value;
  }
  return 0;
}

}  // namespace

class _Tivra : public VPropertie {
public:
  _Tivra();
  virtual ~_Tivra();

  virtual void Draw(BView* view, BRect frame, bool complete);
  virtual void SelectItem(BView* owner, BRect frame);
  virtual void UnSelectItem(BView* owner, BRect frame);
  virtual void SetProperties(BMessage* msg);
  virtual void Properties(BMessage* msg);
  virtual BString ValueAsString(BMessage* msg, int32 index);

private:
  BMenuField* menuField;
  int32 feel;
};

_Tivra::_Tivra()
  : VPropertie(),
    menuField(NULL),
    feel(0)
{
  BPopUpMenu* menu = new BPopUpMenu("MEnuField", true, true, B_ITEMS_IN_COLUMN);
  for (int32 position = 0; position < kFeelCount; position++)
    menu->AddItem(new BMenuItem(kFeels[FeelAtPosition(position)].drawnText, NULL));

  const uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
  const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
  menuField = new BMenuField(BRect(0, 0, 400, 25), "menu-field-look", "", menu, resizingMode,
    flags);
  menuField->SetDivider(0);
}

_Tivra::~_Tivra()
{
  // A row deleted while it is selected still has its field in the owner.
  // The field deletes its menu and the menu its items.
  if (BView* parent = menuField->Parent())
    parent->RemoveChild(menuField);
  delete menuField;
}

void _Tivra::Draw(BView* view, BRect frame, bool)
{
  if (view == NULL)
    return;
  const char* text = IsFeel(feel) ? kFeels[feel].drawnText : "";
  view->SetLowColor(view->HighColor());
  view->SetHighColor(kTextColor);
  view->DrawString(text, BPoint(frame.left + 5, frame.top + 15));
}

void _Tivra::SelectItem(BView* owner, BRect frame)
{
  if (owner == NULL)
    return;
  const int32 position = IsFeel(feel) ? kFeels[feel].menuPosition : 0;
  BMenuItem* item = menuField->Menu()->ItemAt(position);
  if (item != NULL)
    item->SetMarked(true);

  if (BView* parent = menuField->Parent())
    parent->RemoveChild(menuField);
  owner->AddChild(menuField);
  menuField->MoveTo(frame.left + 1, frame.top);
  menuField->MakeFocus(true);
}

void _Tivra::UnSelectItem(BView*, BRect)
{
  BMenu* menu = menuField->Menu();
  BMenuItem* marked = menu->FindMarked();
  const int32 position = marked != NULL ? menu->IndexOf(marked) : -1;
  const int32 value = FeelAtPosition(position);

  fChanged = value != feel;
  feel = value;

  if (BView* parent = menuField->Parent())
    parent->RemoveChild(menuField);
}

void _Tivra::Properties(BMessage* msg)
{
  if (msg != NULL)
    msg->AddInt32(kFieldName, feel);
}

void _Tivra::SetProperties(BMessage* msg)
{
  if (msg == NULL)
    return;
  int32 value;
  if (msg->FindInt32(kFieldName, ValueIndex(), &value) == B_OK)
    feel = value;
}

BString _Tivra::ValueAsString(BMessage* msg, int32 index)
{
  int32 value;
  if (msg != NULL && msg->FindInt32(kFieldName, index, &value) == B_OK && IsFeel(value))
    return BString(kFeels[value].sourceText);
  return BString("");
}

extern "C" V_PROPERTIE_EXPORT VPropertie* instantiate_VPropertie()
{
  return new _Tivra;
}
