/*
 * Measures and draws UTF-8 text through FreeType. The text is cut to its bounded length and
 * decoded one code point at a time; each code point's unhinted advance moves the pen, and
 * RenderText also looks up a coverage bitmap and hands its pixels to the caller. One shared engine
 * holds the library, the faces and two caches. TextWidth, GetFontHeight and RenderText keep its
 * lock for their whole run, so a plot callback that calls one of them again would lock the same
 * mutex twice. When a face cannot be loaded, the metrics are 0 and RenderText returns x unmoved.
 */
#include <FontEngine.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <math.h>
#include <mutex>
#include <string.h>
#include <unordered_map>
#include <vector>

namespace be_private {

namespace {

const char* const kFontDir = "/usr/share/fonts/truetype/dejavu/";
const char* const kFaceFiles[kFaceCount] = {
  "DejaVuSans.ttf",      "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
  "DejaVuSans-BoldOblique.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"};

struct Engine {
  std::mutex lock;
  FT_Library freetype = nullptr;
  // Set before the attempt, as is tried below, so a failure is remembered and not repeated for
  // every string.
  bool freetypeTried = false;
  FT_Face faces[kFaceCount] = {};
  bool tried[kFaceCount] = {};
  // Advance widths by face, size in 1/64 pixel and code point.
  std::unordered_map<uint64, float> advances;
  // Rendered glyphs by the same key and the quarter pixel they start at.
  struct Glyph {
    int32 left = 0;
    int32 top = 0;
    int32 width = 0;
    int32 height = 0;
    std::vector<uint8> coverage;
  };
  std::unordered_map<uint64, Glyph> glyphs;
};

const size_t kMaxCachedGlyphs = 8192;

Engine& TheEngine()
{
  // The engine is never deleted, so it stays usable while static objects are being destroyed at
  // exit.
  static Engine* engine = new Engine;
  return *engine;
}

// With the engine locked: the face at the size, or null when its file
// cannot be loaded.
FT_Face FaceAt(Engine& engine, int32 face, float size)
{
  // An unknown face number falls back to the plain sans face.
  if (face < 0 || face >= kFaceCount)
    face = kFaceSans;
  if (!engine.freetypeTried) {
    engine.freetypeTried = true;
    if (FT_Init_FreeType(&engine.freetype) != 0)
      engine.freetype = nullptr;
  }
  if (engine.freetype == nullptr)
    return nullptr;
  if (!engine.tried[face]) {
    engine.tried[face] = true;
    char path[512];
    snprintf(path, sizeof(path), "%s%s", kFontDir, kFaceFiles[face]);
    if (FT_New_Face(engine.freetype, path, 0, &engine.faces[face]) != 0)
      engine.faces[face] = nullptr;
  }
  FT_Face ftFace = engine.faces[face];
  if (ftFace == nullptr)
    return nullptr;
  // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 12.5 becomes 800. The
  // size is state of the shared face, so it has to be set again on every call.
  FT_F26Dot6 size64 = static_cast<FT_F26Dot6>(lroundf(size * 64));
  if (size64 < 1)
    size64 = 1;
  if (FT_Set_Char_Size(ftFace, 0, size64, 72, 72) != 0)
    return nullptr;
  return ftFace;
}

// Expects ftFace as FaceAt returned it for the same face and size: the key is built from the
// arguments, but the metric comes from the size currently set on ftFace.
float Advance(Engine& engine, FT_Face ftFace, int32 face, float size, uint32 codePoint)
{
  uint64 size64 = static_cast<uint64>(lroundf(size * 64)) & 0xffffff;
  // The code point fills the low 32 bits, the size bits 32 to 55, and the face starts at bit 56.
  uint64 key = (static_cast<uint64>(face) << 56) | (size64 << 32) | codePoint;
  auto it = engine.advances.find(key);
  if (it != engine.advances.end())
    return it->second;
  float advance = 0;
  // A character the face lacks gives glyph index 0, the missing-glyph shape, so it still has a
  // width. A glyph that fails to load is cached with advance 0.
  FT_UInt glyph = FT_Get_Char_Index(ftFace, codePoint);
  if (FT_Load_Glyph(ftFace, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
    advance = static_cast<float>(ftFace->glyph->linearHoriAdvance / 65536.0);
  engine.advances[key] = advance;
  return advance;
}

}  // namespace

// The lead byte tells how many continuation bytes follow, and each of those adds six bits. E2 82
// AC starts with value 2, becomes 0x82 and ends as 0x20AC. At the end of the text it returns 0
// without moving the cursor, so loops must test the cursor and not the result.
uint32 NextCodePoint(const char** cursor, const char* end)
{
  const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
  const unsigned char* e = reinterpret_cast<const unsigned char*>(end);
  if (p >= e)
    return 0;
  unsigned char c = *p;
  int extra;
  uint32 value;
  if (c < 0x80) {
    *cursor += 1;
    return c;
  } else if ((c & 0xe0) == 0xc0) {
    extra = 1;
    value = c & 0x1f;
  } else if ((c & 0xf0) == 0xe0) {
    extra = 2;
    value = c & 0x0f;
  } else if ((c & 0xf8) == 0xf0) {
    extra = 3;
    value = c & 0x07;
  } else {
    *cursor += 1;
    return 0xfffd;
  }
  // e - p counts the lead byte too, so a sequence cut off by the end of the text is caught before
  // any byte past it is read.
  if (e - p <= extra) {
    *cursor += 1;
    return 0xfffd;
  }
  for (int i = 1; i <= extra; i++) {
    // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh as a
    // possible start.
    if ((p[i] & 0xc0) != 0x80) {
      *cursor += 1;
      return 0xfffd;
    }
    value = (value << 6) | (p[i] & 0x3f);
  }
  // The smallest value each length may encode. It rejects overlong forms such as C0 80 for 0;
  // surrogates and values above 0x10ffff are refused as well.
  static const uint32 kMinimum[4] = {0, 0x80, 0x800, 0x10000};
  if (value < kMinimum[extra] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
    *cursor += 1;
    return 0xfffd;
  }
  *cursor += extra + 1;
  return value;
}

// A negative length counts as empty; it does not mean "up to the NUL".
int32 BoundedLength(const char* text, int32 length)
{
  if (text == nullptr || length <= 0)
    return 0;
  return static_cast<int32>(strnlen(text, static_cast<size_t>(length)));
}

float TextWidth(int32 face, float size, const char* text, int32 length)
{
  length = BoundedLength(text, length);
  if (length == 0)
    return 0;
  Engine& engine = TheEngine();
  std::lock_guard<std::mutex> guard(engine.lock);
  FT_Face ftFace = FaceAt(engine, face, size);
  if (ftFace == nullptr)
    return 0;
  double width = 0;
  const char* cursor = text;
  const char* end = text + length;
  while (cursor < end)
    width += Advance(engine, ftFace, face, size, NextCodePoint(&cursor, end));
  return static_cast<float>(width);
}

void GetFontHeight(int32 face, float size, font_height* height)
{
  if (height == nullptr)
    return;
  // Cleared first, so the caller gets defined values even when the face is unavailable.
  height->ascent = height->descent = height->leading = 0;
  Engine& engine = TheEngine();
  std::lock_guard<std::mutex> guard(engine.lock);
  FT_Face ftFace = FaceAt(engine, face, size);
  if (ftFace == nullptr || ftFace->units_per_EM == 0)
    return;
  // Converts font units to pixels: at size 16 with 2048 units per em, an ascender of 1900 gives
  // about 14.84.
  double scale = size / static_cast<double>(ftFace->units_per_EM);
  height->ascent = static_cast<float>(ftFace->ascender * scale);
  // FreeType counts the descender as negative below the baseline, while font_height gets a
  // positive distance.
  height->descent = static_cast<float>(-ftFace->descender * scale);
  // Leading is what the line spacing has beyond ascent and descent; a negative remainder becomes
  // 0.
  double leading = (ftFace->height - (ftFace->ascender - ftFace->descender)) * scale;
  height->leading = leading > 0 ? static_cast<float>(leading) : 0;
}

float RenderText(int32 face, float size, const char* text, int32 length, float x, float y,
                 const std::function<void(int32, int32, uint8)>& plot)
{
  length = BoundedLength(text, length);
  if (length == 0)
    return x;
  Engine& engine = TheEngine();
  std::lock_guard<std::mutex> guard(engine.lock);
  FT_Face ftFace = FaceAt(engine, face, size);
  if (ftFace == nullptr)
    return x;
  double pen = x;
  // The baseline snaps to a whole pixel row (20.5 gives 21); only the horizontal position keeps a
  // fraction.
  int32 baseline = static_cast<int32>(floorf(y + 0.5f));
  const char* cursor = text;
  const char* end = text + length;
  while (cursor < end) {
    uint32 codePoint = NextCodePoint(&cursor, end);
    float advance = Advance(engine, ftFace, face, size, codePoint);
    double whole = floor(pen);
    // The start is rounded to a quarter pixel, so a glyph needs at most four renderings per size.
    // A pen at 10.3 gives whole 10 and quarter 1; 10.9 rounds to quarter 4, which becomes whole 11
    // and quarter 0.
    int32 quarter = static_cast<int32>(floor((pen - whole) * 4 + 0.5));
    if (quarter == 4) {
      whole += 1;
      quarter = 0;
    }
    uint64 size64 = static_cast<uint64>(lroundf(size * 64)) & 0xffffff;
    // The code point takes 21 bits, the size bits 29 to 52, the quarter bits 53 and 54, and the
    // face starts at bit 56.
    uint64 key = (static_cast<uint64>(face) << 56) | (static_cast<uint64>(quarter) << 53)
                 | (size64 << 29) | (codePoint & 0x1fffff);
    auto cached = engine.glyphs.find(key);
    if (cached == engine.glyphs.end()) {
      Engine::Glyph rendered;
      FT_UInt glyph = FT_Get_Char_Index(ftFace, codePoint);
      // Loaded without rendering, because only an outline can be shifted by part of a pixel. If
      // any step fails, the empty glyph is cached: nothing is plotted, but the pen still moves.
      if (FT_Load_Glyph(ftFace, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0
          && ftFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Outline coordinates are in 1/64 pixel, so a quarter pixel is 16.
        FT_Outline_Translate(&ftFace->glyph->outline, quarter * 16, 0);
        if (FT_Render_Glyph(ftFace->glyph, FT_RENDER_MODE_NORMAL) == 0) {
          const FT_Bitmap& bitmap = ftFace->glyph->bitmap;
          rendered.left = ftFace->glyph->bitmap_left;
          rendered.top = ftFace->glyph->bitmap_top;
          rendered.width = static_cast<int32>(bitmap.width);
          rendered.height = static_cast<int32>(bitmap.rows);
          rendered.coverage.resize(static_cast<size_t>(rendered.width) * rendered.height);
          // FreeType's rows are pitch bytes apart, which can be more than the width, so they are
          // packed one by one.
          for (int32 row = 0; row < rendered.height; row++)
            memcpy(rendered.coverage.data() + static_cast<size_t>(row) * rendered.width,
                   bitmap.buffer + static_cast<long>(row) * bitmap.pitch, static_cast<size_t>(rendered.width));
        }
      }
      // The whole cache is dropped when full, and before the insertion, so the entry used below
      // survives.
      if (engine.glyphs.size() >= kMaxCachedGlyphs)
        engine.glyphs.clear();
      cached = engine.glyphs.emplace(key, std::move(rendered)).first;
    }
    const Engine::Glyph& g = cached->second;
    int32 left = static_cast<int32>(whole) + g.left;
    // The bitmap's top is measured upwards from the baseline, while rows count downwards.
    int32 top = baseline - g.top;
    for (int32 row = 0; row < g.height; row++) {
      const uint8* line = g.coverage.data() + static_cast<size_t>(row) * g.width;
      for (int32 col = 0; col < g.width; col++) {
        if (line[col] != 0)
          plot(left + col, top + row, line[col]);
      }
    }
    pen += advance;
  }
  return static_cast<float>(pen);
}

}  // namespace be_private
