// BFont: a typeface at a size. Glyphs and metrics come from the DejaVu
// fonts through FreeType; a point is one pixel.
#ifndef _FONT_H
#define _FONT_H

#include <InterfaceDefs.h>

class BString;

struct font_height {
  float ascent;
  float descent;
  float leading;
};

typedef char font_family[64];
typedef char font_style[64];

// Face flags.
enum {
  B_ITALIC_FACE = 0x0001,
  B_UNDERSCORE_FACE = 0x0002,
  B_NEGATIVE_FACE = 0x0004,
  B_OUTLINED_FACE = 0x0008,
  B_STRIKEOUT_FACE = 0x0010,
  B_BOLD_FACE = 0x0020,
  B_REGULAR_FACE = 0x0040
};

// Masks of the font properties that BView::SetFont takes over.
enum {
  B_FONT_FAMILY_AND_STYLE = 0x00000001,
  B_FONT_SIZE = 0x00000002,
  B_FONT_SHEAR = 0x00000004,
  B_FONT_ROTATION = 0x00000008,
  B_FONT_SPACING = 0x00000010,
  B_FONT_ENCODING = 0x00000020,
  B_FONT_FACE = 0x00000040,
  B_FONT_FLAGS = 0x00000080,
  B_FONT_ALL = 0x000000FF
};

class BE_EXPORT BFont {
public:
  // A copy of be_plain_font (once the fonts are set up).
  BFont();
  BFont(const BFont& font);
  BFont(const BFont* font);
  BFont& operator=(const BFont& font);
  bool operator==(const BFont& font) const;
  bool operator!=(const BFont& font) const { return !(*this == font); }

  // Sizes below 1 or above 10000, and NaN, are ignored.
  void SetSize(float size);
  float Size() const { return fSize; }
  void SetShear(float shear) { fShear = shear; }
  float Shear() const { return fShear; }
  void SetRotation(float rotation) { fRotation = rotation; }
  float Rotation() const { return fRotation; }

  // Families "DejaVu Sans" and "DejaVu Sans Mono"; styles "Book" (or
  // "Regular"), "Bold", "Oblique" and "Bold Oblique". Unknown names give
  // B_NAME_NOT_FOUND and leave the font unchanged.
  status_t SetFamilyAndStyle(const char* family, const char* style);
  void GetFamilyAndStyle(font_family* family, font_style* style) const;
  // B_BOLD_FACE and B_ITALIC_FACE select the face; B_REGULAR_FACE both off.
  void SetFace(uint16 face);
  uint16 Face() const { return fFace; }

  // Width in pixels of the text (UTF-8) at this size: the sum of the
  // glyphs' advances. A null text has width 0.
  float StringWidth(const char* string) const;
  float StringWidth(const char* string, int32 length) const;
  void GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
                       float widthArray[]) const;

  // Ascent above the baseline, descent below it and the leading between
  // lines, in pixels, from the font's design metrics.
  void GetHeight(font_height* height) const;

  // Shortens the text in place so that it fits width pixels: characters are
  // removed at the end (B_TRUNCATE_END), the beginning or the middle, and
  // the ellipsis U+2026 marks the cut. A text that fits is left whole; when
  // not even the ellipsis fits the text becomes empty.
  void TruncateString(BString* inOut, uint32 mode, float width) const;
  void GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode, float width,
                           char* resultArray[]) const;

  // Which DejaVu file the font uses (0 Sans, 1 Sans Bold, 2 Sans Oblique,
  // 3 Sans Bold Oblique, 4 Sans Mono, 5 Sans Mono Bold).
  int32 FaceIndex() const { return fFile; }

private:
  int32 fFile;
  float fSize;
  float fShear;
  float fRotation;
  uint16 fFace;
};

extern BE_EXPORT const BFont* be_plain_font;
extern BE_EXPORT const BFont* be_bold_font;
extern BE_EXPORT const BFont* be_fixed_font;

#endif
