// The five rows in a property list, edited the way a user does it: click a
// row, use its control, click the next row, store the values.
#include <gtest/gtest.h>

#include <BeTesting.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <MenuField.h>
#include <TextControl.h>

#include <VPropertieList.h>

#include <string>
#include <vector>

#include "AddOnTestSupport.h"

namespace {

class ChangeList : public VPropertieList {
public:
  ChangeList() : VPropertieList(BRect(0, 0, 419, 159), "properties") {}
  void RowChanged(VPropertie* row) override { changed.push_back(row->PropertyName()); }
  std::vector<std::string> changed;
};

class EditedList : public ::testing::Test {
protected:
  void SetUp() override
  {
    bitmap.AddChild(list);
    bitmap.Lock();
    // One row per add-on, in the loader's order: BOOL, LONG, QDOT, RECT,
    // _tivra.
    const char* const properties[] = {"visible", "width", "where", "frame", ""};
    ASSERT_EQ(AddOns().CountAddOns(), 5);
    for (int32 i = 0; i < 5; i++) {
      rows[i].reset(AddOns().AddOnAt(i)->Instantiate());
      ASSERT_NE(rows[i], nullptr);
      rows[i]->SetPropertyName(properties[i]);
      list->AddItem(rows[i].get());
    }
    BMessage values;
    values.AddBool("visible", false);
    values.AddInt32("width", 5);
    values.AddPoint("where", BPoint(3.5f, -2));
    values.AddRect("frame", BRect(10, 20, 110, 70));
    values.AddInt32("_tivra", 2);
    list->LoadRows(&values);
    be_testing::Redraw(&bitmap);
  }

  void TearDown() override
  {
    list->DeselectAll();
    list->MakeEmpty();
    bitmap.Unlock();
  }

  BPoint RowPoint(int32 index, float x = 300)
  {
    BRect frame = list->ItemFrame(index);
    return BPoint(x, (frame.top + frame.bottom) / 2);
  }

  // The rows outlive the bitmap's views.
  std::unique_ptr<VPropertie> rows[5];
  BBitmap bitmap{BRect(0, 0, 419, 159), B_RGB32, true};
  ChangeList* list = new ChangeList;  // owned by the bitmap
};

TEST_F(EditedList, ClickingRowsEditsThemAndStoresTheirValues)
{
  BWindow* window = bitmap.Window();

  // The check box of the selected row lies on the selected row's colour.
  be_testing::Click(window, RowPoint(0));
  BCheckBox* box = dynamic_cast<BCheckBox*>(list->FindView("boolean-check"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->ViewColor(), VPropertie::SelectedRowColor());
  be_testing::Redraw(&bitmap);
  EXPECT_EQ(be_testing::PixelAt(&bitmap, 210, static_cast<int32>(RowPoint(0).y)),
    VPropertie::SelectedRowColor());
  BRect boxFrame = box->ConvertToScreen(box->BoxFrame());
  be_testing::Click(window,
    BPoint((boxFrame.left + boxFrame.right) / 2, (boxFrame.top + boxFrame.bottom) / 2));
  ASSERT_EQ(box->Value(), B_CONTROL_ON);

  // The integer row: its text control takes the typing.
  be_testing::Click(window, RowPoint(1));
  EXPECT_EQ(list->FindView("boolean-check"), nullptr);
  BTextControl* text = dynamic_cast<BTextControl*>(list->FindView("long-editor"));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->Text(), "5");
  for (int i = 0; i < 4; i++)
    be_testing::PressKey(window, B_BACKSPACE);
  be_testing::TypeText(window, " -17abc");
  EXPECT_STREQ(text->Text(), " -17abc");

  // The viewers show no control; leaving the integer row ends its edit.
  be_testing::Click(window, RowPoint(3));
  EXPECT_EQ(list->FindView("long-editor"), nullptr);
  EXPECT_EQ(list->CountChildren(), 0);
  EXPECT_EQ(list->changed, (std::vector<std::string>{"visible", "width"}));

  // The feel row shows its menu field on the feel's item.
  be_testing::Click(window, RowPoint(4));
  BMenuField* field = dynamic_cast<BMenuField*>(list->FindView("menu-field-look"));
  ASSERT_NE(field, nullptr);
  EXPECT_STREQ(field->Menu()->FindMarked()->Label(), "B_MODAL_SUBSET_WINDOW_FEEL");

  BMessage stored;
  list->StoreRows(&stored);
  bool visible = false;
  int32 width = 0;
  int32 feel = -1;
  EXPECT_EQ(stored.FindBool("visible", &visible), B_OK);
  EXPECT_TRUE(visible);
  EXPECT_EQ(stored.FindInt32("width", &width), B_OK);
  EXPECT_EQ(width, -17);
  EXPECT_EQ(stored.FindInt32("_tivra", &feel), B_OK);
  EXPECT_EQ(feel, 2);
  // Shown only: the rectangle and the point are not stored.
  EXPECT_EQ(stored.CountNames(B_ANY_TYPE), 3);

  // The rows draw their new values.
  list->DeselectAll();
  be_testing::ClearDrawnStrings(list);
  be_testing::Redraw(&bitmap);
  std::vector<std::string> texts;
  for (const be_testing::DrawnString& s : be_testing::DrawnStrings(list))
    texts.push_back(s.text.String());
  EXPECT_EQ(texts, (std::vector<std::string>{"true", "-17", "x : 3.50  y : -2.00",
    "x : 10.00  y : 20.00  w : 100.00  h : 50.00", "B_MODAL_SUBSET_WINDOW_FEEL"}));
}

}  // namespace
