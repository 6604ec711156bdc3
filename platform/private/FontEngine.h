// Glyph metrics and rendering over FreeType for the DejaVu faces.
#ifndef ZU_BE_FONT_ENGINE_H
#define ZU_BE_FONT_ENGINE_H

#include <Font.h>

#include <functional>

namespace be_private {

enum {
  kFaceSans = 0,
  kFaceSansBold,
  kFaceSansOblique,
  kFaceSansBoldOblique,
  kFaceMono,
  kFaceMonoBold,
  kFaceCount
};

// Decodes one UTF-8 character at *cursor (never past end) and advances the
// cursor. Invalid bytes give U+FFFD and advance by one byte.
uint32 NextCodePoint(const char** cursor, const char* end);

// The length in bytes of the text, up to length bytes or its first NUL.
int32 BoundedLength(const char* text, int32 length);

float TextWidth(int32 face, float size, const char* text, int32 length);
void GetFontHeight(int32 face, float size, font_height* height);

// Renders the text with its baseline starting at (x, y) in pixel
// coordinates; plot receives every pixel with a coverage above 0. Returns
// the x after the last glyph.
float RenderText(int32 face, float size, const char* text, int32 length, float x, float y,
                 const std::function<void(int32 px, int32 py, uint8 coverage)>& plot);

}  // namespace be_private

#endif
