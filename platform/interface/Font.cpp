/*
 * Describes a font by one of six font files plus size, shear, rotation and face flags, and
 * measures and shortens text with it. Family, style and face settings are reduced to mono, bold
 * and italic, and FileFor turns these into the file; IsMono, IsBold and IsItalic read them back.
 * Widths and heights depend on the file and size alone. TruncateString builds on StringWidth, and
 * the three global fonts at the end point into one shared set made on first use.
 */
#include <Font.h>

#include <FontEngine.h>
#include <String.h>

#include <math.h>
#include <string.h>
#include <vector>

using namespace be_private;

namespace {

const float kPlainSize = 10.0f;

struct FontDefaults {
  BFont plain;
  BFont bold;
  BFont fixed;
};

int32 FileFor(bool mono, bool bold, bool italic)
{
  // Mono is tested first and has no italic file, so mono with italic gives the upright mono face.
  if (mono)
    return bold ? kFaceMonoBold : kFaceMono;
  if (bold)
    return italic ? kFaceSansBoldOblique : kFaceSansBold;
  return italic ? kFaceSansOblique : kFaceSans;
}

bool IsMono(int32 file)
{
  return file == kFaceMono || file == kFaceMonoBold;
}

bool IsBold(int32 file)
{
  return file == kFaceSansBold || file == kFaceSansBoldOblique || file == kFaceMonoBold;
}

bool IsItalic(int32 file)
{
  return file == kFaceSansOblique || file == kFaceSansBoldOblique;
}

}  // namespace

BFont::BFont()
  : fFile(kFaceSans), fSize(kPlainSize), fShear(90), fRotation(0), fFace(B_REGULAR_FACE)
{
}

BFont::BFont(const BFont& font) = default;

// The default constructor runs first, so a null pointer yields the default font.
BFont::BFont(const BFont* font) : BFont()
{
  if (font != nullptr)
    *this = *font;
}

BFont& BFont::operator=(const BFont& font) = default;

bool BFont::operator==(const BFont& font) const
{
  // Face flags count even when they select no file: a font with B_UNDERSCORE_FACE differs from a
  // plain one though both use the same file.
  return fFile == font.fFile && fSize == font.fSize && fShear == font.fShear
         && fRotation == font.fRotation && fFace == font.fFace;
}

void BFont::SetSize(float size)
{
  if (size >= 1.0f && size <= 10000.0f)
    fSize = size;
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
  // The current file supplies whatever the caller leaves null: a null family keeps mono or sans, a
  // null style keeps bold and italic. Nothing is stored until both names are recognised, so an
  // error leaves the font untouched.
  bool mono = IsMono(fFile);
  if (family != nullptr) {
    if (strcmp(family, "DejaVu Sans") == 0)
      mono = false;
    else if (strcmp(family, "DejaVu Sans Mono") == 0)
      mono = true;
    else
      return B_NAME_NOT_FOUND;
  }
  bool bold = IsBold(fFile);
  bool italic = IsItalic(fFile);
  if (style != nullptr) {
    if (strcmp(style, "Book") == 0 || strcmp(style, "Regular") == 0 || strcmp(style, "Roman") == 0) {
      bold = italic = false;
    } else if (strcmp(style, "Bold") == 0) {
      bold = true;
      italic = false;
    } else if (strcmp(style, "Oblique") == 0 || strcmp(style, "Italic") == 0) {
      bold = false;
      italic = true;
    } else if (strcmp(style, "Bold Oblique") == 0 || strcmp(style, "Bold Italic") == 0) {
      bold = italic = true;
    } else {
      return B_NAME_NOT_FOUND;
    }
  }
  // Asking for "DejaVu Sans Mono" with "Bold Oblique" therefore succeeds and gives upright mono
  // bold, with fFace set to B_BOLD_FACE alone.
  if (mono)
    italic = false;
  fFile = FileFor(mono, bold, italic);
  // The face is rebuilt from bold and italic, so other flags set earlier by SetFace, such as
  // B_STRIKEOUT_FACE, are dropped.
  fFace = (bold ? B_BOLD_FACE : 0) | (italic ? B_ITALIC_FACE : 0);
  if (fFace == 0)
    fFace = B_REGULAR_FACE;
  return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
  if (family != nullptr)
    snprintf(*family, sizeof(font_family), "%s", IsMono(fFile) ? "DejaVu Sans Mono" : "DejaVu Sans");
  if (style != nullptr) {
    // Names come from the file and not from what was set, so a font set to "Italic" reads back as
    // "Oblique".
    const char* name = "Book";
    if (IsBold(fFile) && IsItalic(fFile))
      name = "Bold Oblique";
    else if (IsBold(fFile))
      name = "Bold";
    else if (IsItalic(fFile))
      name = "Oblique";
    snprintf(*style, sizeof(font_style), "%s", name);
  }
}

void BFont::SetFace(uint16 face)
{
  bool bold = (face & B_BOLD_FACE) != 0;
  bool italic = (face & B_ITALIC_FACE) != 0 && !IsMono(fFile);
  // B_REGULAR_FACE wins over the bold and italic bits given with it.
  if (face & B_REGULAR_FACE)
    bold = italic = false;
  fFile = FileFor(IsMono(fFile), bold, italic);
  // The flags are stored as given, including those that had no effect on the file. On a mono font
  // Face() can report italic while the file is upright.
  fFace = face;
}

float BFont::StringWidth(const char* string) const
{
  if (string == nullptr)
    return 0;
  return TextWidth(fFile, fSize, string, static_cast<int32>(strlen(string)));
}

float BFont::StringWidth(const char* string, int32 length) const
{
  return TextWidth(fFile, fSize, string, length);
}

void BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
                            float widthArray[]) const
{
  if (stringArray == nullptr || lengthArray == nullptr || widthArray == nullptr)
    return;
  for (int32 i = 0; i < numStrings; i++)
    widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void BFont::GetHeight(font_height* height) const
{
  be_private::GetFontHeight(fFile, fSize, height);
}

namespace {

// Three bytes in UTF-8; the buffer size in GetTruncatedStrings depends on this.
const char kEllipsis[] = "\xe2\x80\xa6";

// Byte offsets of the character starts of the text, and its length last.
std::vector<int32> CharStarts(const char* text, int32 length)
{
  // For "a" followed by a two-byte character the result is 0, 1, 3. The closing length makes the
  // number of characters size() - 1 and lets starts[chars] mark the end of the text.
  std::vector<int32> starts;
  const char* cursor = text;
  const char* end = text + length;
  while (cursor < end) {
    starts.push_back(static_cast<int32>(cursor - text));
    NextCodePoint(&cursor, end);
  }
  starts.push_back(length);
  return starts;
}

}  // namespace

void BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
  if (inOut == nullptr)
    return;
  // text points into inOut's own storage, so inOut must stay unchanged until the result is
  // assigned at the end.
  const char* text = inOut->String();
  int32 length = inOut->Length();
  if (StringWidth(text, length) <= width)
    return;
  std::vector<int32> starts = CharStarts(text, length);
  int32 chars = static_cast<int32>(starts.size()) - 1;
  float ellipsis = StringWidth(kEllipsis);
  BString best;
  if (ellipsis <= width) {
    best = kEllipsis;
    // Keep k characters (the most that fit), at the end, the beginning or
    // split around the middle. The width grows with k, so search it.
    auto build = [&](int32 keep) {
      BString result;
      if (mode == B_TRUNCATE_BEGINNING) {
        result.Append(kEllipsis);
        result.Append(text + starts[chars - keep], length - starts[chars - keep]);
      } else if (mode == B_TRUNCATE_MIDDLE || mode == B_TRUNCATE_SMART) {
        // The head gets the odd character: keeping 5 of "abcdefgh" gives head 3 and tail 2, so
        // "abc", the ellipsis, "gh". Cutting at entries of starts never splits a UTF-8 character.
        int32 head = (keep + 1) / 2;
        int32 tail = keep - head;
        result.Append(text, starts[head]);
        result.Append(kEllipsis);
        result.Append(text + starts[chars - tail], length - starts[chars - tail]);
      } else {
        result.Append(text, starts[keep]);
        result.Append(kEllipsis);
      }
      return result;
    };
    // Keeping 0 characters is known to fit, as the ellipsis alone does, and keeping all of them is
    // ruled out because the whole text was too wide.
    int32 low = 0;
    int32 high = chars - 1;
    while (low < high) {
      // Rounding up is needed for the loop to end: with low 2 and high 3, rounding down would try
      // 2 again and again. With 10 characters of which 6 fit, it tries 5, 7 and 6 and stops at 6.
      int32 middle = (low + high + 1) / 2;
      BString candidate = build(middle);
      if (StringWidth(candidate.String(), candidate.Length()) <= width)
        low = middle;
      else
        high = middle - 1;
    }
    best = build(low);
  }
  *inOut = best;
}

void BFont::GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode,
                                float width, char* resultArray[]) const
{
  if (stringArray == nullptr || resultArray == nullptr)
    return;
  for (int32 i = 0; i < numStrings; i++) {
    // A null result entry is skipped, while a null source string is handled as an empty text.
    if (resultArray[i] == nullptr)
      continue;
    BString text(stringArray[i]);
    TruncateString(&text, mode, width);
    // Each result buffer holds the source's length plus 3 bytes.
    size_t room = (stringArray[i] != nullptr ? strlen(stringArray[i]) : 0) + 3;
    // The room is just enough in the tightest case: "abcd" shortened by one character becomes 3
    // bytes, plus 3 for the ellipsis, plus the ending zero, which is 7 = 4 + 3.
    snprintf(resultArray[i], room, "%s", text.String());
  }
}

namespace {

const FontDefaults& Defaults()
{
  // Built on the first call, so it is ready whenever the initialisers below need it. It is never
  // deleted, so the global font pointers stay valid while other static objects are destroyed at
  // exit. The plain font needs no setup beyond its constructor.
  static FontDefaults* defaults = [] {
    FontDefaults* d = new FontDefaults;
    d->bold.SetFamilyAndStyle("DejaVu Sans", "Bold");
    d->fixed.SetFamilyAndStyle("DejaVu Sans Mono", "Book");
    return d;
  }();
  return *defaults;
}

}  // namespace

// These are set while static objects are initialised and are null before that, so static
// initialisers in other source files can't count on them. The fonts are shared; copy one to change
// it.
const BFont* be_plain_font = &Defaults().plain;
const BFont* be_bold_font = &Defaults().bold;
const BFont* be_fixed_font = &Defaults().fixed;
