// The window-feel row: the feel table in both directions, the pop-up menu,
// selection and the property message under "_tivra".
#include <gtest/gtest.h>

#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>

#include <functional>

#include "AddOnTestSupport.h"

namespace {

// Drives a "_tivra" row through its calls and compares it with two tables of window feels.
// SetProperties hands the row a number, SelectItem puts a menu field with the matching item marked
// into the canvas's list, UnSelectItem turns the marked item back into a number, and Properties
// gives that number out. The menu has its own order, so number and menu position are different
// things. The fixture gives each test a new canvas and row, and an edit counts once the row has
// been deselected.
struct FeelEntry {
  int32 value;
  const char* drawn;
  const char* source;
  // Differs from value for feels 1, 2, 4 and 5: feel 1 stands at position 2, feel 2 at position 1.
  int32 menuPosition;
};

const FeelEntry kFeels[] = {
  {0, "B_NORMAL_WINDOW_FEEL", " B_NORMAL_WINDOW_FEEL", 0},
  {1, "B_MODAL_APP_WINDOW_FEEL", " B_MODAL_APP_WINDOW_FEEL", 2},
  {2, "B_MODAL_SUBSET_WINDOW_FEEL", " B_MODAL_SUBSET_WINDOW_FEEL", 1},
  {3, "B_MODAL_ALL_WINDOW_FEEL", " B_MODAL_ALL_WINDOW_FEEL", 3},
  {4, "B_FLOATING_APP_WINDOW_FEEL", " B_FLOATING_APP_WINDOW_FEEL", 5},
  {5, "B_FLOATING_SUBSET_WINDOW_FEEL", " B_FLOATING_SUBSET_WINDOW_FEEL", 4},
  {6, "B_FLOATING_ALL_WINDOW_FEEL", " B_FLOATING_ALL_WINDOW_FEEL", 6},
};

// Must agree with kFeels: kMenuOrder[menuPosition] is the entry's drawn name, as for feel 4,
// position 5, "B_FLOATING_APP_WINDOW_FEEL".
const char* const kMenuOrder[] = {
  "B_NORMAL_WINDOW_FEEL", "B_MODAL_SUBSET_WINDOW_FEEL", "B_MODAL_APP_WINDOW_FEEL",
  "B_MODAL_ALL_WINDOW_FEEL", "B_FLOATING_SUBSET_WINDOW_FEEL", "B_FLOATING_APP_WINDOW_FEEL",
  "B_FLOATING_ALL_WINDOW_FEEL",
};

// The top is not 0, so a field placed at the top of the list instead of the row would show up in
// its frame.
const BRect kRow(0, 26, 479, 51);

class TivraRow : public ::testing::Test {
protected:
  void SetUp() override
  {
    row = MakeRow("_tivra");
    ASSERT_NE(row, nullptr);
  }

  // The message holds one value, at index 0, so this has an effect while the row's value index is
  // 0.
  void SetFeel(int32 feel)
  {
    BMessage msg;
    msg.AddInt32("_tivra", feel);
    row->SetProperties(&msg);
  }

  int32 Feel()
  {
    BMessage msg;
    row->Properties(&msg);
    // -100 is a number that no test here sets or expects, so it cannot pass for a feel.
    return Int32At(msg, "_tivra", 0, -100);
  }

  // Searches the list, not the row, so it gives null while the field is out of the list.
  BMenuField* Field() { return dynamic_cast<BMenuField*>(canvas.List()->FindView("menu-field-look")); }

  Canvas canvas;  // declared first: the row goes before the view it may sit in
  std::unique_ptr<VPropertie> row;
};

TEST_F(TivraRow, MenuListsTheFeelsInItsOwnOrder)
{
  row->SelectItem(canvas.List(), kRow);
  BMenuField* field = Field();
  ASSERT_NE(field, nullptr);
  BMenu* menu = field->Menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->CountItems(), 7);
  for (int32 i = 0; i < 7; i++) {
    EXPECT_STREQ(menu->ItemAt(i)->Label(), kMenuOrder[i]) << "item " << i;
    // No message is needed: the row takes the choice from the mark when it is deselected.
    EXPECT_EQ(menu->ItemAt(i)->Message(), nullptr);
    EXPECT_EQ(menu->ItemAt(i)->Shortcut(), 0);
  }
  EXPECT_STREQ(menu->Name(), "MEnuField");
  // Radio mode clears the old mark when another item is marked; the tests that choose an item with
  // SetMarked rely on it.
  EXPECT_TRUE(menu->IsRadioMode());
  EXPECT_TRUE(menu->IsLabelFromMarked());
  EXPECT_EQ(menu->Layout(), B_ITEMS_IN_COLUMN);
  EXPECT_STREQ(field->Label(), "");
  EXPECT_EQ(field->Divider(), 0);
  row->UnSelectItem(canvas.List(), kRow);
}

TEST_F(TivraRow, SelectionMarksTheFeelsItemAndChoosingAnItemGivesItsFeel)
{
  for (const FeelEntry& f : kFeels) {
    SCOPED_TRACE(f.drawn);
    // Value to menu: the row's feel marks its item.
    SetFeel(f.value);
    row->SelectItem(canvas.List(), kRow);
    BMenuField* field = Field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Menu()->FindMarkedIndex(), f.menuPosition);
    row->UnSelectItem(canvas.List(), kRow);
    // From the second entry on, the round before left the row changed, so this also shows that the
    // flag does not stick.
    EXPECT_FALSE(row->IsChanged());
    EXPECT_EQ(Feel(), f.value);

    // Menu to value: choosing the item gives the feel.
    SetFeel(f.value == 0 ? 6 : 0);
    // The start value is 6 for feel 0 and 0 for the others, so the choice below is a real change
    // each time.
    row->SelectItem(canvas.List(), kRow);
    // This is the pointer from the first selection. It still holds because the row keeps one field
    // across selections; a row that built a new one each time would break this line.
    field->Menu()->ItemAt(f.menuPosition)->SetMarked(true);
    row->UnSelectItem(canvas.List(), kRow);
    EXPECT_TRUE(row->IsChanged());
    EXPECT_EQ(Feel(), f.value);
  }
}

TEST_F(TivraRow, ChoosingTheThirdItemOfFeelTwoGivesModalApp)
{
  SetFeel(2);
  row->SelectItem(canvas.List(), kRow);
  BMenuField* field = Field();
  ASSERT_NE(field, nullptr);
  BMenu* menu = field->Menu();
  ASSERT_EQ(menu->FindMarkedIndex(), 1);
  EXPECT_STREQ(menu->FindMarked()->Label(), "B_MODAL_SUBSET_WINDOW_FEEL");

  menu->ItemAt(2)->SetMarked(true);
  EXPECT_FALSE(menu->ItemAt(1)->IsMarked());
  row->UnSelectItem(canvas.List(), kRow);
  EXPECT_TRUE(row->IsChanged());
  // Position 2 means feel 1. A row that stored the position itself would give 2 here, the value it
  // started with.
  EXPECT_EQ(Feel(), 1);
}

TEST_F(TivraRow, FieldSitsInTheRowWhileSelectedAndHasFocus)
{
  row->SelectItem(canvas.List(), kRow);
  BMenuField* field = Field();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Parent(), canvas.List());
  // One unit in from the row's left edge and 400 wide, with the row's own top and bottom, 26 and
  // 51.
  EXPECT_EQ(field->Frame(), BRect(1, 26, 401, 51));
  EXPECT_TRUE(field->IsFocus());

  row->UnSelectItem(canvas.List(), kRow);
  EXPECT_EQ(Field(), nullptr);
  EXPECT_EQ(canvas.List()->CountChildren(), 0);

  // The field is kept for the next selection.
  row->SelectItem(canvas.List(), kRow);
  EXPECT_NE(Field(), nullptr);
  row->UnSelectItem(canvas.List(), kRow);
}

TEST_F(TivraRow, FeelOutsideTheTableBecomesNormalWhenTheRowIsEdited)
{
  // 7 is the first number past the table; the others lie further out on both sides.
  for (int32 feel : {7, 9, -1, INT32_MAX}) {
    SCOPED_TRACE(feel);
    SetFeel(feel);
    // SetProperties does not check the range: the odd number is given back as it came until the
    // row is edited.
    EXPECT_EQ(Feel(), feel);
    row->SelectItem(canvas.List(), kRow);
    BMenuField* field = Field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Menu()->FindMarkedIndex(), 0);
    row->UnSelectItem(canvas.List(), kRow);
    // Nothing was chosen, yet the row counts as changed, because the item marked as a stand-by is
    // feel 0 and the value was another.
    EXPECT_TRUE(row->IsChanged());
    EXPECT_EQ(Feel(), 0);
  }
}

TEST_F(TivraRow, NoMarkedItemGivesNormal)
{
  SetFeel(3);
  row->SelectItem(canvas.List(), kRow);
  BMenuField* field = Field();
  ASSERT_NE(field, nullptr);
  field->Menu()->FindMarked()->SetMarked(false);
  ASSERT_EQ(field->Menu()->FindMarked(), nullptr);
  row->UnSelectItem(canvas.List(), kRow);
  EXPECT_TRUE(row->IsChanged());
  EXPECT_EQ(Feel(), 0);
}

TEST_F(TivraRow, ValueAsStringGivesTheConstantBehindABlank)
{
  for (const FeelEntry& f : kFeels) {
    // The feel goes into the message alone; the row's own value is not set, so the text must come
    // from the message.
    BMessage msg;
    msg.AddInt32("_tivra", f.value);
    EXPECT_STREQ(row->ValueAsString(&msg, 0).String(), f.source);
  }

  struct Case {
    const char* what;
    std::function<void(BMessage*)> fill;
    int32 index;
  };
  const Case kEmpty[] = {
    {"7", [](BMessage* m) { m->AddInt32("_tivra", 7); }, 0},
    {"-1", [](BMessage* m) { m->AddInt32("_tivra", -1); }, 0},
    {"nothing", [](BMessage*) {}, 0},
    {"another field", [](BMessage* m) { m->AddInt32("feel", 1); }, 0},
    {"a bool", [](BMessage* m) { m->AddBool("_tivra", true); }, 0},
    {"index past the end", [](BMessage* m) { m->AddInt32("_tivra", 1); }, 1},
    {"negative index", [](BMessage* m) { m->AddInt32("_tivra", 1); }, -1},
  };
  for (const Case& c : kEmpty) {
    BMessage msg;
    c.fill(&msg);
    EXPECT_STREQ(row->ValueAsString(&msg, c.index).String(), "") << c.what;
  }
  EXPECT_STREQ(row->ValueAsString(nullptr, 0).String(), "");

  BMessage two;
  two.AddInt32("_tivra", 3);
  two.AddInt32("_tivra", 1);
  EXPECT_STREQ(row->ValueAsString(&two, 1).String(), " B_MODAL_APP_WINDOW_FEEL");
}

TEST_F(TivraRow, PropertiesAddsTheFeelUnderItsFixedName)
{
  row->SetPropertyName("look");
  BMessage msg;
  row->Properties(&msg);
  type_code type = 0;
  int32 count = 0;
  ASSERT_EQ(msg.GetInfo("_tivra", &type, &count), B_OK);
  EXPECT_EQ(type, B_INT32_TYPE);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Int32At(msg, "_tivra", 0, -100), 0);
  // One name in all: the property name "look" set above adds no field of its own.
  EXPECT_EQ(msg.CountNames(B_ANY_TYPE), 1);
  row->Properties(nullptr);
}

TEST_F(TivraRow, SetPropertiesReadsTheValueIndexAndIgnoresWhatIsMissing)
{
  SetFeel(4);
  row->SetProperties(nullptr);
  EXPECT_EQ(Feel(), 4);

  BMessage other;
  other.AddInt32("feel", 1);
  // The right name with the wrong type must be passed over just like a missing field.
  other.AddBool("_tivra", true);
  row->SetProperties(&other);
  EXPECT_EQ(Feel(), 4);

  BMessage two;
  two.AddInt32("_tivra", 3);
  two.AddInt32("_tivra", 6);
  row->SetValueIndex(1);
  row->SetProperties(&two);
  EXPECT_EQ(Feel(), 6);
  // The message has values at 0 and 1, so index 2 finds nothing and the 6 read before stays.
  row->SetValueIndex(2);
  row->SetProperties(&two);
  EXPECT_EQ(Feel(), 6);
}

TEST_F(TivraRow, DeletingASelectedRowTakesItsFieldAway)
{
  row->SelectItem(canvas.List(), kRow);
  ASSERT_NE(Field(), nullptr);
  // The row goes while its field is still in the list, so its destructor has to take the field
  // out.
  row.reset();
  EXPECT_EQ(canvas.List()->CountChildren(), 0);
}

}  // namespace
