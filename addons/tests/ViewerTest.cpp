// The rectangle and point rows: constructor expressions, and rows that are
// shown but never edited nor stored.
#include <gtest/gtest.h>

#include <functional>

#include "AddOnTestSupport.h"

namespace {

// Checks the "RECT" and "QDOT" rows, which show a value but give no way to edit or store it.
// ValueAsString turns a value in a message into a constructor expression, while SetProperties
// copies one into the row for Draw. Properties adds nothing to a message, so a row's own value can
// be checked only by what it draws. Each test makes its own rows, and the table here serves the
// first test.
struct SourceCase {
  const char* addOn;
  std::function<void(BMessage*)> fill;
  int32 index;
  const char* source;
};

// Each row is named "frame". An empty source is expected where that name, type and index together
// find no value; the numbers otherwise come out with two decimals.
const SourceCase kSourceCases[] = {
  {"RECT", [](BMessage* m) { m->AddRect("frame", BRect(10, 20, 110, 70)); }, 0,
   "BRect(10.00,20.00,110.00,70.00)"},
  {"RECT", [](BMessage* m) { m->AddRect("frame", BRect(-1.5f, 0, 0.25f, -7)); }, 0,
   "BRect(-1.50,0.00,0.25,-7.00)"},
  {"RECT", [](BMessage* m) {
     m->AddRect("frame", BRect(0, 0, 1, 1));
     // A second value under the same name gets index 1, which is the one this case asks for.
     m->AddRect("frame", BRect(5, 6, 7, 8));
   }, 1, "BRect(5.00,6.00,7.00,8.00)"},
  {"RECT", [](BMessage* m) { m->AddRect("frame", BRect(0, 0, 1, 1)); }, 1, ""},
  {"RECT", [](BMessage*) {}, 0, ""},
  {"RECT", [](BMessage* m) { m->AddPoint("frame", BPoint(1, 2)); }, 0, ""},
  {"RECT", [](BMessage* m) { m->AddRect("bounds", BRect(1, 2, 3, 4)); }, 0, ""},
  {"QDOT", [](BMessage* m) { m->AddPoint("frame", BPoint(3.5f, -2)); }, 0, "BPoint(3.50,-2.00)"},
  {"QDOT", [](BMessage* m) {
     m->AddPoint("frame", BPoint(0, 0));
     m->AddPoint("frame", BPoint(100, 200));
   }, 1, "BPoint(100.00,200.00)"},
  {"QDOT", [](BMessage* m) { m->AddPoint("frame", BPoint(1, 1)); }, -1, ""},
  {"QDOT", [](BMessage*) {}, 0, ""},
  {"QDOT", [](BMessage* m) { m->AddRect("frame", BRect(1, 2, 3, 4)); }, 0, ""},
};

TEST(ViewerRow, ValueAsStringGivesTheConstructorExpression)
{
  for (const SourceCase& c : kSourceCases) {
    SCOPED_TRACE(std::string(c.addOn) + " -> \"" + c.source + "\"");
    // A new row for each case, and SetProperties is not called, so the text can come only from the
    // message.
    std::unique_ptr<VPropertie> row = MakeRow(c.addOn);
    ASSERT_NE(row, nullptr);
    row->SetPropertyName("frame");
    BMessage msg;
    c.fill(&msg);
    EXPECT_STREQ(row->ValueAsString(&msg, c.index).String(), c.source);
  }
  for (const char* addOn : {"RECT", "QDOT"}) {
    std::unique_ptr<VPropertie> row = MakeRow(addOn);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->ValueAsString(nullptr, 0).String(), "") << addOn;
  }
}

TEST(ViewerRow, SetPropertiesReadsTheValueIndexAndIgnoresWhatIsMissing)
{
  const BRect kRow(0, 0, 479, 25);
  struct Case {
    const char* addOn;
    std::function<void(BMessage*)> value;  // index 0 and 1
    std::function<void(BMessage*)> wrong;  // the field with another type
    // Text for the value at index 1. A rectangle is drawn as position and size, not corners: 10,
    // 20, 30, 60 gives w 30 - 10 = 20 and h 60 - 20 = 40.
    const char* drawnAtOne;
  };
  const Case kCases[] = {
    {"RECT",
     [](BMessage* m) {
       m->AddRect("frame", BRect(1, 2, 3, 4));
       m->AddRect("frame", BRect(10, 20, 30, 60));
     },
     [](BMessage* m) { m->AddPoint("frame", BPoint(7, 7)); },
     "x : 10.00  y : 20.00  w : 20.00  h : 40.00"},
    {"QDOT",
     [](BMessage* m) {
       m->AddPoint("frame", BPoint(1, 2));
       m->AddPoint("frame", BPoint(-8, 9));
     },
     [](BMessage* m) { m->AddRect("frame", BRect(7, 7, 8, 8)); },
     "x : -8.00  y : 9.00"},
  };
  const rgb_color white = make_color(255, 255, 255);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.addOn);
    std::unique_ptr<VPropertie> row = MakeRow(c.addOn);
    ASSERT_NE(row, nullptr);
    row->SetPropertyName("frame");
    // Has to come before SetProperties, which reads the value at the index set by then.
    row->SetValueIndex(1);
    BMessage msg;
    c.value(&msg);
    row->SetProperties(&msg);
    // Neither a null message, nor a wrong type, nor a missing index changes
    // the value.
    row->SetProperties(nullptr);
    BMessage wrong;
    c.wrong(&wrong);
    row->SetProperties(&wrong);
    // The message holds indexes 0 and 1, so this read finds nothing and the value from index 1
    // must stay.
    row->SetValueIndex(2);
    row->SetProperties(&msg);

    Canvas canvas(white);
    // The canvas and the reference share the white background and the row frame, so a difference
    // in pixels means a different text or look.
    row->Draw(canvas.List(), kRow, true);
    std::string where;
    EXPECT_TRUE(canvas.SamePixels(*ReferenceText(white, kRow, c.drawnAtOne), &where)) << where;
  }
}

TEST(ViewerRow, PropertiesLeavesTheMessageAsItWas)
{
  for (const char* addOn : {"RECT", "QDOT"}) {
    SCOPED_TRACE(addOn);
    std::unique_ptr<VPropertie> row = MakeRow(addOn);
    ASSERT_NE(row, nullptr);
    row->SetPropertyName("frame");
    BMessage msg;
    // "frame" holds a rectangle, so the point row finds no value of its type here; the rectangle
    // row does read one. Both must leave the message alone.
    msg.AddRect("frame", BRect(1, 2, 3, 4));
    msg.AddPoint("frame2", BPoint(5, 6));
    row->SetProperties(&msg);
    const BMessage before(msg);

    row->Properties(&msg);
    EXPECT_TRUE(msg.HasSameData(before));
    EXPECT_EQ(msg.CountNames(B_ANY_TYPE), 2);

    // An empty message shows that nothing is added even where no field of that name exists yet.
    BMessage empty;
    row->Properties(&empty);
    EXPECT_TRUE(empty.IsEmpty());
    row->Properties(nullptr);
  }
}

TEST(ViewerRow, SelectionAddsNoControlAndChangesNothing)
{
  for (const char* addOn : {"RECT", "QDOT"}) {
    SCOPED_TRACE(addOn);
    // Declared before the row, so the row is destroyed first, while the list still exists.
    Canvas canvas;
    std::unique_ptr<VPropertie> row = MakeRow(addOn);
    ASSERT_NE(row, nullptr);
    const BRect frame(0, 0, 479, 25);
    row->SelectItem(canvas.List(), frame);
    EXPECT_EQ(canvas.List()->CountChildren(), 0);
    row->UnSelectItem(canvas.List(), frame);
    // Deselecting has no control to read a value from, so it must not mark the row as changed.
    EXPECT_FALSE(row->IsChanged());
    EXPECT_EQ(canvas.List()->CountChildren(), 0);
  }
}

}  // namespace
