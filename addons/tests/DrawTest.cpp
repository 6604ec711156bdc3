// What each row draws for its value: the text, where it lands in the pixels,
// and the colours the row leaves in the view.
#include <gtest/gtest.h>

#include <BeTesting.h>

#include <functional>

#include "AddOnTestSupport.h"

namespace {

struct DrawCase {
  const char* addOn;
  const char* name;                                // property name given to the row
  std::function<void(BMessage*)> fill;             // the message SetProperties reads
  const char* text;                                // what the row must draw
};

const DrawCase kDrawCases[] = {
  {"_tivra", "", [](BMessage*) {}, "B_NORMAL_WINDOW_FEEL"},
  {"_tivra", "", [](BMessage* m) { m->AddInt32("_tivra", 5); }, "B_FLOATING_SUBSET_WINDOW_FEEL"},
  {"_tivra", "", [](BMessage* m) { m->AddInt32("_tivra", 9); }, ""},
  {"_tivra", "", [](BMessage* m) { m->AddInt32("_tivra", -1); }, ""},
  {"LONG", "width", [](BMessage*) {}, "0"},
  {"LONG", "width", [](BMessage* m) { m->AddInt32("width", -42); }, "-42"},
  {"LONG", "width", [](BMessage* m) { m->AddInt32("width", INT32_MIN); }, "-2147483648"},
  {"BOOL", "visible", [](BMessage*) {}, "false"},
  {"BOOL", "visible", [](BMessage* m) { m->AddBool("visible", true); }, "true"},
  {"RECT", "frame", [](BMessage*) {}, "x : 0.00  y : 0.00  w : 0.00  h : 0.00"},
  {"RECT", "frame", [](BMessage* m) { m->AddRect("frame", BRect(10, 20, 110, 70)); },
   "x : 10.00  y : 20.00  w : 100.00  h : 50.00"},
  // No validity test: right left of left gives a negative width.
  {"RECT", "frame", [](BMessage* m) { m->AddRect("frame", BRect(110, 20, 10, 70)); },
   "x : 110.00  y : 20.00  w : -100.00  h : 50.00"},
  {"QDOT", "where", [](BMessage*) {}, "x : 0.00  y : 0.00"},
  {"QDOT", "where", [](BMessage* m) { m->AddPoint("where", BPoint(3.5f, -2)); },
   "x : 3.50  y : -2.00"},
};

TEST(RowDraw, DrawsItsValueAtTheBaselineInBlackOverTheRowColour)
{
  const rgb_color background = make_color(200, 220, 255);
  const BRect frame(12, 30, 460, 55);
  for (const DrawCase& c : kDrawCases) {
    SCOPED_TRACE(std::string(c.addOn) + " \"" + c.text + "\"");
    Canvas canvas(background);
    std::unique_ptr<VPropertie> row = MakeRow(c.addOn);
    ASSERT_NE(row, nullptr);
    row->SetPropertyName(c.name);
    BMessage msg;
    c.fill(&msg);
    row->SetProperties(&msg);

    be_testing::ClearDrawnStrings(canvas.List());
    row->Draw(canvas.List(), frame, true);

    // The text the row drew, and where and how.
    std::vector<be_testing::DrawnString> drawn = be_testing::DrawnStrings(canvas.List());
    if (c.text[0] != '\0' || !drawn.empty()) {
      ASSERT_EQ(drawn.size(), 1u);
      EXPECT_STREQ(drawn[0].text.String(), c.text);
      EXPECT_EQ(drawn[0].where, BPoint(frame.left + 5, frame.top + 15));
      EXPECT_EQ(drawn[0].high, make_color(0, 0, 0, 255));
      EXPECT_EQ(drawn[0].low, background);
    }

    std::unique_ptr<Canvas> expected = ReferenceText(background, frame, c.text);
    if (c.text[0] != '\0') {
      ASSERT_TRUE(expected->AnyPixelOtherThan(background)) << "the reference drew no ink";
    }
    std::string where;
    EXPECT_TRUE(canvas.SamePixels(*expected, &where)) << "first difference at " << where;

    // The row's own colour becomes the low colour; the text colour stays.
    EXPECT_EQ(canvas.List()->LowColor(), background);
    EXPECT_EQ(canvas.List()->HighColor(), make_color(0, 0, 0, 255));
  }
}

}  // namespace
