// The integer and boolean rows: their controls, reading the edited value
// back, and their fields in property messages.
#include <gtest/gtest.h>

#include <BeTesting.h>
#include <CheckBox.h>
#include <TextControl.h>

#include <functional>

#include "AddOnTestSupport.h"

namespace {

// A row frame 200 by 25 (right minus left, bottom minus top).
const BRect kRow(20, 40, 220, 65);

// Gives each test a fresh canvas and a way to make named rows. LongRow and BoolRow build on it
// with one row of their own; tests that cover several add-ons use it directly.
class EditorRow : public ::testing::Test {
protected:
  std::unique_ptr<VPropertie> Make(const char* addOn, const char* property)
  {
    std::unique_ptr<VPropertie> row = MakeRow(addOn);
    // The name must be set before any message is exchanged, because LONG and BOOL look up and add
    // their field under it. A null row is passed on for the caller to assert.
    if (row != nullptr)
      row->SetPropertyName(property);
    return row;
  }

  Canvas canvas;  // declared first: rows go before the view they may sit in
};

// --- LONG ---------------------------------------------------------------

class LongRow : public EditorRow {
protected:
  void SetUp() override
  {
    row = Make("LONG", "width");
    // A fatal failure in SetUp keeps the test body from running, so the tests use the row without
    // checking it again.
    ASSERT_NE(row, nullptr);
  }

  // The message holds a single value, so this takes effect only while the row's value index is 0.
  void SetValue(int32 value)
  {
    BMessage msg;
    msg.AddInt32("width", value);
    row->SetProperties(&msg);
  }

  int32 Value()
  {
    BMessage msg;
    row->Properties(&msg);
    // The fallback is a number that no test here expects, so a missing field cannot pass for a
    // correct value.
    return Int32At(msg, "width", 0, -12345);
  }

  // The search goes through the list view, so the result is null whenever the row is not selected,
  // although the row itself still owns the control.
  BTextControl* Control() { return dynamic_cast<BTextControl*>(canvas.List()->FindView("long-editor")); }

  // Selects the row, replaces the control's text and ends the edit.
  void Edit(const char* text)
  {
    // Selecting writes the stored value into the control, so the new text has to be set afterwards
    // and before UnSelectItem reads it. A failed assertion here leaves only this helper, not the
    // calling test.
    row->SelectItem(canvas.List(), kRow);
    BTextControl* control = Control();
    ASSERT_NE(control, nullptr);
    control->SetText(text);
    row->UnSelectItem(canvas.List(), kRow);
  }

  // As a member of the derived fixture it is destroyed before the inherited canvas, so a row that
  // is still selected can take its control out of a living view.
  std::unique_ptr<VPropertie> row;
};

// kRow starts at (20, 40) with w = 200 and h = 25. The control is therefore 194 by 20 at (23, 42)
// and ends at (217, 62); the inner view is 188 by 15 at (3, 3) and ends at (191, 18).
TEST_F(LongRow, ControlFillsTheRowWithItsTextViewInsetAndTheValueAsText)
{
  SetValue(-42);
  row->SelectItem(canvas.List(), kRow);
  BTextControl* control = Control();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->Parent(), canvas.List());
  // (w - 6, h - 5) at (left + 3, top + 2).
  EXPECT_EQ(control->Frame(), BRect(23, 42, 217, 62));
  BView* entry = control->ChildAt(0);
  ASSERT_NE(entry, nullptr);
  // (w - 12, h - 10) at (3, 3) inside the control.
  EXPECT_EQ(entry->Frame(), BRect(3, 3, 191, 18));
  // A text control hands the focus on to its inner text view, so either of the two may report it.
  EXPECT_TRUE(control->IsFocus() || entry->IsFocus());
  EXPECT_STREQ(control->Text(), "-42");
  EXPECT_STREQ(control->Label(), "");

  // Ending the edit untouched reads "-42" back from the control, which equals the stored value and
  // so counts as no change.
  row->UnSelectItem(canvas.List(), kRow);
  EXPECT_FALSE(row->IsChanged());
  EXPECT_EQ(Control(), nullptr);
  EXPECT_EQ(Value(), -42);
}

TEST_F(LongRow, EditedTextIsReadAsADecimalNumber)
{
  struct Case {
    const char* text;
    int32 value;   // the value after the edit, from a value of 5
    bool changed;
  };
  // The limit depends on the sign: the tenth digit of 2147483648 takes the magnitude past
  // 2147483647 and the text is refused, while the same digits behind a minus sign just fit.
  // Reading stops at the first character that is no digit, so "+9 10" gives 9, but a blank
  // straight after the sign, as in "- 3", leaves no number.
  const Case kCases[] = {
    {" 17abc", 17, true},
    {"17", 17, true},
    {"5", 5, false},
    {"005", 5, false},
    {"\t\n -8", -8, true},
    {"+9 10", 9, true},
    {"2147483647", INT32_MAX, true},
    {"-2147483648", INT32_MIN, true},
    {"-0", 0, true},
    // No number at all: the value stays and nothing changed.
    {"", 5, false},
    {"abc", 5, false},
    {"- 3", 5, false},
    {"+", 5, false},
    {"x17", 5, false},
    // Outside the 32-bit range: no wrap-around into another value.
    {"2147483648", 5, false},
    {"-2147483649", 5, false},
    {"4294967301", 5, false},
    {"99999999999999999999999999", 5, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    // All cases share one row, and an accepted text replaces its value, so each case starts again
    // from 5.
    SetValue(5);
    Edit(c.text);
    EXPECT_EQ(Value(), c.value);
    EXPECT_EQ(row->IsChanged(), c.changed);
  }
}

// The row reuses one control, which still holds "abc" after the first edit; SelectItem has to
// overwrite that text with the stored value.
TEST_F(LongRow, NextSelectionShowsTheKeptValueNotTheDroppedText)
{
  SetValue(5);
  Edit("abc");
  row->SelectItem(canvas.List(), kRow);
  ASSERT_NE(Control(), nullptr);
  EXPECT_STREQ(Control()->Text(), "5");
  row->UnSelectItem(canvas.List(), kRow);
  EXPECT_FALSE(row->IsChanged());
}

TEST_F(LongRow, ValueAsStringGivesTheDecimalAtTheIndex)
{
  BMessage msg;
  msg.AddInt32("width", -42);
  msg.AddInt32("width", 2147483647);
  EXPECT_STREQ(row->ValueAsString(&msg, 0).String(), "-42");
  EXPECT_STREQ(row->ValueAsString(&msg, 1).String(), "2147483647");
  // The field holds two values, so index 2 is past the end and gives an empty string.
  EXPECT_STREQ(row->ValueAsString(&msg, 2).String(), "");

  // Lookups are by type as well as name: a bool named "width" is not found as an int32.
  BMessage wrongType;
  wrongType.AddBool("width", true);
  EXPECT_STREQ(row->ValueAsString(&wrongType, 0).String(), "");
  BMessage otherName;
  otherName.AddInt32("height", 3);
  EXPECT_STREQ(row->ValueAsString(&otherName, 0).String(), "");
  EXPECT_STREQ(row->ValueAsString(nullptr, 0).String(), "");
}

TEST_F(LongRow, SetPropertiesReadsTheValueIndexAndIgnoresWhatIsMissing)
{
  SetValue(7);
  row->SetProperties(nullptr);
  EXPECT_EQ(Value(), 7);

  BMessage wrongType;
  wrongType.AddBool("width", true);
  row->SetProperties(&wrongType);
  EXPECT_EQ(Value(), 7);

  BMessage two;
  two.AddInt32("width", 1);
  two.AddInt32("width", 2);
  // The index selects which of the field's values the row reads: 1 picks the second, 2.
  row->SetValueIndex(1);
  row->SetProperties(&two);
  EXPECT_EQ(Value(), 2);
  // Index 5 is past both values, so the lookup fails and the 2 read before stays.
  row->SetValueIndex(5);
  row->SetProperties(&two);
  EXPECT_EQ(Value(), 2);
}

TEST_F(LongRow, PropertiesAddsOneInt32UnderThePropertyName)
{
  SetValue(-3);
  BMessage msg;
  row->Properties(&msg);
  type_code type = 0;
  int32 count = 0;
  ASSERT_EQ(msg.GetInfo("width", &type, &count), B_OK);
  EXPECT_EQ(type, B_INT32_TYPE);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Int32At(msg, "width", 0, 0), -3);
  // Together with the count of 1 above, this shows that the row adds its own field and nothing
  // else.
  EXPECT_EQ(msg.CountNames(B_ANY_TYPE), 1);
  row->Properties(nullptr);
}

// --- BOOL ---------------------------------------------------------------

class BoolRow : public EditorRow {
protected:
  void SetUp() override
  {
    row = Make("BOOL", "visible");
    ASSERT_NE(row, nullptr);
  }

  void SetValue(bool value)
  {
    BMessage msg;
    msg.AddBool("visible", value);
    row->SetProperties(&msg);
  }

  // The stored value: 1 true, 0 false, -1 none added.
  int Value()
  {
    BMessage msg;
    row->Properties(&msg);
    bool value = false;
    if (msg.FindBool("visible", 0, &value) != B_OK)
      return -1;
    return value ? 1 : 0;
  }

  BCheckBox* Box() { return dynamic_cast<BCheckBox*>(canvas.List()->FindView("boolean-check")); }

  std::unique_ptr<VPropertie> row;
};

TEST_F(BoolRow, CheckBoxFillsTheRowInTheListColoursWithTheValue)
{
  const rgb_color rowColour = make_color(250, 240, 200);
  // The second pass reuses the same check box, so it also shows that selecting replaces the state
  // left by the first.
  for (bool value : {false, true}) {
    SCOPED_TRACE(value);
    SetValue(value);
    // SelectItem copies the list's high colour into the box's view and low colours, so it must be
    // set before the row is selected.
    canvas.List()->SetHighColor(rowColour);
    row->SelectItem(canvas.List(), kRow);
    BCheckBox* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Parent(), canvas.List());
    EXPECT_EQ(box->Frame(), BRect(23, 42, 217, 62));
    EXPECT_STREQ(box->Label(), "boolean");
    EXPECT_EQ(box->ViewColor(), rowColour);
    EXPECT_EQ(box->LowColor(), rowColour);
    EXPECT_EQ(box->Value(), value ? 1 : 0);
    // Unlike the LONG and _tivra rows, this one does not ask for the focus when selected.
    EXPECT_FALSE(box->IsFocus());

    row->UnSelectItem(canvas.List(), kRow);
    EXPECT_FALSE(row->IsChanged());
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(Value(), value ? 1 : 0);
  }
}

TEST_F(BoolRow, TickingTheBoxBetweenSelectAndUnselectGivesTrue)
{
  EXPECT_EQ(Value(), 0);
  row->SelectItem(canvas.List(), kRow);
  BCheckBox* box = Box();
  ASSERT_NE(box, nullptr);
  // A click on the box, as the user would tick it.
  BRect boxFrame = box->ConvertToScreen(box->BoxFrame());
  // The click goes to the centre of the small square, not of the whole control, after conversion
  // from the box's own coordinates to the screen's.
  be_testing::Click(canvas.Bitmap()->Window(),
    BPoint((boxFrame.left + boxFrame.right) / 2, (boxFrame.top + boxFrame.bottom) / 2));
  // Makes sure the click reached the box before the row's handling of it is judged.
  ASSERT_EQ(box->Value(), B_CONTROL_ON);
  row->UnSelectItem(canvas.List(), kRow);
  EXPECT_TRUE(row->IsChanged());
  EXPECT_EQ(Value(), 1);

  // And back.
  row->SelectItem(canvas.List(), kRow);
  ASSERT_NE(Box(), nullptr);
  // Setting the value directly is enough here, since UnSelectItem looks only at the box's final
  // state and not at how it got there.
  Box()->SetValue(B_CONTROL_OFF);
  row->UnSelectItem(canvas.List(), kRow);
  EXPECT_TRUE(row->IsChanged());
  EXPECT_EQ(Value(), 0);
}

TEST_F(BoolRow, MessagesUseABoolFieldUnderThePropertyName)
{
  BMessage msg;
  msg.AddBool("visible", true);
  msg.AddBool("visible", false);
  EXPECT_STREQ(row->ValueAsString(&msg, 0).String(), "true");
  EXPECT_STREQ(row->ValueAsString(&msg, 1).String(), "false");
  EXPECT_STREQ(row->ValueAsString(&msg, 2).String(), "");
  EXPECT_STREQ(row->ValueAsString(nullptr, 0).String(), "");

  BMessage wrongType;
  wrongType.AddInt32("visible", 1);
  EXPECT_STREQ(row->ValueAsString(&wrongType, 0).String(), "");
  row->SetProperties(&wrongType);
  // The row still has the false it was constructed with: an int32 field, even one holding 1, is
  // not read as a bool.
  EXPECT_EQ(Value(), 0);
  row->SetProperties(nullptr);
  EXPECT_EQ(Value(), 0);

  // The message holds true, then false. Index 0 turns the initial false into true and index 1
  // turns it back, so both reads change the value.
  row->SetValueIndex(0);
  row->SetProperties(&msg);
  EXPECT_EQ(Value(), 1);
  row->SetValueIndex(1);
  row->SetProperties(&msg);
  EXPECT_EQ(Value(), 0);

  BMessage added;
  row->Properties(&added);
  type_code type = 0;
  ASSERT_EQ(added.GetInfo("visible", &type), B_OK);
  EXPECT_EQ(type, B_BOOL_TYPE);
  EXPECT_EQ(added.CountNames(B_ANY_TYPE), 1);
  row->Properties(nullptr);
}

// --- both ---------------------------------------------------------------

TEST_F(EditorRow, DeletingASelectedRowTakesItsControlAway)
{
  for (const char* addOn : {"LONG", "BOOL"}) {
    SCOPED_TRACE(addOn);
    std::unique_ptr<VPropertie> row = Make(addOn, "p");
    ASSERT_NE(row, nullptr);
    row->SelectItem(canvas.List(), kRow);
    ASSERT_EQ(canvas.List()->CountChildren(), 1);
    // The row is destroyed without UnSelectItem, so its destructor has to detach the control
    // before deleting it.
    row.reset();
    EXPECT_EQ(canvas.List()->CountChildren(), 0);
  }
}

TEST_F(EditorRow, ControlsFollowTheListsTopLeftAndTakePartInNavigation)
{
  const struct {
    const char* addOn;
    const char* control;
  } kControls[] = {
    {"_tivra", "menu-field-look"}, {"LONG", "long-editor"}, {"BOOL", "boolean-check"},
  };
  for (const auto& c : kControls) {
    SCOPED_TRACE(c.addOn);
    // The name "p" serves just to fill the argument; no property message is used here, and _tivra
    // has a fixed field name anyway.
    std::unique_ptr<VPropertie> row = Make(c.addOn, "p");
    ASSERT_NE(row, nullptr);
    row->SelectItem(canvas.List(), kRow);
    BView* control = canvas.List()->FindView(c.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->ResizingMode(), static_cast<uint32>(B_FOLLOW_LEFT | B_FOLLOW_TOP));
    const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
    // Masked, so that further flags set by a control's own class do not matter.
    EXPECT_EQ(control->Flags() & flags, flags);
    // BMenuField does not derive from BControl, so the cast gives null for _tivra and the check
    // for an absent message covers LONG and BOOL.
    if (BControl* invoker = dynamic_cast<BControl*>(control)) {
      EXPECT_EQ(invoker->Message(), nullptr);
    }
    row->UnSelectItem(canvas.List(), kRow);
  }
}

}  // namespace
