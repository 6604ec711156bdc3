// Colours, tints and fonts: the values the widgets compute their looks from.
#include <Font.h>
#include <InterfaceDefs.h>
#include <String.h>
#include <Bitmap.h>
#include <View.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Colors, TintColorRoundsDown)
{
  rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
  EXPECT_EQ(panel, make_color(216, 216, 216, 255));
  struct Case {
    float tint;
    uint8 expected;
  } cases[] = {
    {B_LIGHTEN_MAX_TINT, 255}, {B_NO_TINT, 216},       {B_DARKEN_1_TINT, 184},
    {B_DARKEN_2_TINT, 152},    {B_DARKEN_3_TINT, 128}, {B_DARKEN_4_TINT, 96},
    {B_DARKEN_MAX_TINT, 0},    {B_LIGHTEN_2_TINT, 239}, {B_LIGHTEN_1_TINT, 231},
  };
  for (const Case& c : cases) {
    rgb_color tinted = tint_color(panel, c.tint);
    EXPECT_EQ(tinted.red, c.expected) << c.tint;
    EXPECT_EQ(tinted.green, c.expected) << c.tint;
    EXPECT_EQ(tinted.blue, c.expected) << c.tint;
    EXPECT_EQ(tinted.alpha, 255) << c.tint;
  }
  // Channels are tinted one by one and alpha is kept.
  rgb_color mixed = tint_color(make_color(0, 100, 255, 7), B_DARKEN_4_TINT);
  EXPECT_EQ(mixed, make_color(0, 44, 113, 7));
  // Tints beyond the ends stay within 0 to 255.
  EXPECT_EQ(tint_color(panel, 3.0f).red, 0);
  EXPECT_EQ(tint_color(panel, -1.0f).red, 255);
}

TEST(Fonts, PlainAndBoldFontsAreDejaVuSansAtTenPixels)
{
  ASSERT_NE(be_plain_font, nullptr);
  ASSERT_NE(be_bold_font, nullptr);
  EXPECT_EQ(be_plain_font->Size(), 10.0f);
  font_family family;
  font_style style;
  be_bold_font->GetFamilyAndStyle(&family, &style);
  EXPECT_STREQ(family, "DejaVu Sans");
  EXPECT_STREQ(style, "Bold");
  // Bold glyphs are wider than plain ones.
  EXPECT_GT(be_bold_font->StringWidth("Menu"), be_plain_font->StringWidth("Menu"));

  font_height height;
  be_plain_font->GetHeight(&height);
  // DejaVu Sans: ascender 1901, descender 483 in 2048 units per em.
  EXPECT_NEAR(height.ascent, 9.282f, 0.001f);
  EXPECT_NEAR(height.descent, 2.358f, 0.001f);
  EXPECT_GE(height.leading, 0.0f);
}

TEST(Fonts, StringWidthAddsAdvancesAndScalesWithSize)
{
  BFont font(be_plain_font);
  float a = font.StringWidth("a");
  float b = font.StringWidth("b");
  EXPECT_GT(a, 4.0f);
  EXPECT_LT(a, 8.0f);
  EXPECT_NEAR(font.StringWidth("ab"), a + b, 0.001f);
  EXPECT_NEAR(font.StringWidth("abc", 2), a + b, 0.001f);
  EXPECT_EQ(font.StringWidth(""), 0.0f);
  EXPECT_EQ(font.StringWidth(nullptr), 0.0f);
  font.SetSize(20);
  EXPECT_NEAR(font.StringWidth("ab"), 2 * (a + b), 0.01f);
  // Broken UTF-8 is measured byte by byte, never read past its end.
  EXPECT_GT(font.StringWidth("\xe2\x80", 2), 0.0f);
  font.SetSize(0);
  EXPECT_EQ(font.Size(), 20.0f);
}

TEST(Fonts, TruncateStringKeepsWhatFitsAndMarksTheCut)
{
  const BFont& font = *be_plain_font;
  BString text("Hello wonderful world");
  float whole = font.StringWidth(text.String());

  BString same(text);
  font.TruncateString(&same, B_TRUNCATE_END, whole);
  EXPECT_EQ(same, text);

  BString cut(text);
  font.TruncateString(&cut, B_TRUNCATE_END, whole - 1);
  ASSERT_GT(cut.Length(), 3);
  EXPECT_EQ(cut.FindLast("\xe2\x80\xa6"), cut.Length() - 3);
  EXPECT_EQ(text.Compare(cut.String(), cut.Length() - 3), 0);
  EXPECT_LE(font.StringWidth(cut.String()), whole - 1);
  // One more character would not fit.
  BString longer(text.String(), cut.Length() - 3 + 1);
  longer << "\xe2\x80\xa6";
  EXPECT_GT(font.StringWidth(longer.String()), whole - 1);

  BString start(text);
  font.TruncateString(&start, B_TRUNCATE_BEGINNING, 40);
  EXPECT_EQ(start.FindFirst("\xe2\x80\xa6"), 0);
  EXPECT_EQ(start.FindLast("world"), start.Length() - 5);

  BString tiny(text);
  font.TruncateString(&tiny, B_TRUNCATE_END, 1);
  EXPECT_EQ(tiny, "");
  BString empty;
  font.TruncateString(&empty, B_TRUNCATE_END, 0);
  EXPECT_EQ(empty, "");
}

TEST(Fonts, BrokenTextIsMeasuredDrawnAndCutWithinItsBytes)
{
  // Each text is handed over with its exact length in a buffer of that
  // size, so a read past it is an error the sanitizers see.
  const std::string texts[] = {
    std::string("\xe2\x80"),          std::string("\xf0\x9f\x98"), std::string("\xc0\xaf"),
    std::string("\xed\xa0\x80"),     std::string("\xff\xfe\xfd"), std::string("ab\0cd", 5),
    std::string("\xe2\x80\xa6\xe2"), std::string(300, '\x80'),
  };
  BBitmap bitmap(BRect(0, 0, 59, 19), B_RGB32, true);
  BView* view = new BView(bitmap.Bounds(), "text", B_FOLLOW_NONE, B_WILL_DRAW);
  bitmap.AddChild(view);
  bitmap.Lock();
  for (const std::string& text : texts) {
    std::vector<char> exact(text.begin(), text.end());
    int32 length = static_cast<int32>(exact.size());
    float width = be_plain_font->StringWidth(exact.data(), length);
    EXPECT_GE(width, 0.0f);
    EXPECT_LT(width, 12.0f * length);  // at most a replacement mark per byte
    view->DrawString(exact.data(), length, BPoint(1, 14));
    BString cut(text.c_str());
    be_plain_font->TruncateString(&cut, B_TRUNCATE_MIDDLE, 20);
    EXPECT_LE(be_plain_font->StringWidth(cut.String()), 20.0f);
  }
  bitmap.Unlock();
}

}  // namespace
