/*
 * Writes a rectangle of a surface as an 8-bit PNG, one converted row at a time, turning blue,
 * green, red bytes into PNG's red, green, blue order. An error that libpng raises while writing
 * jumps back into WritePng, which cleans up and deletes the partial file.
 */
#include <PngWriter.h>

#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <vector>

namespace be_private {

namespace {

void OnPngError(png_structp png, png_const_charp)
{
  // Back to WritePng, which reports the failure; nothing is printed.
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

status_t WritePng(const Surface& surface, PixelRect area, bool opaque, const char* path)
{
  if (path == nullptr || surface.bits == nullptr)
    return B_BAD_VALUE;
  area = area.Intersect(PixelRect{0, 0, surface.width - 1, surface.height - 1});
  if (area.IsEmpty())
    return B_BAD_VALUE;
  FILE* file = fopen(path, "wb");
  if (file == nullptr)
    return b_status_from_errno(errno);

  int32 width = area.right - area.left + 1;
  int32 height = area.bottom - area.top + 1;
  int channels = opaque ? 3 : 4;
  // Created before setjmp, so an error jump does not skip its construction or destruction and it
  // is freed on return.
  std::vector<png_byte> row(static_cast<size_t>(width) * channels);

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    fclose(file);
    return B_NO_MEMORY;
  }
  // setjmp returns 0 at first and nonzero when OnPngError jumps here. It must come before the
  // first writing call that can fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file);
    remove(path);
    return B_IO_ERROR;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32 y = area.top; y <= area.bottom; y++) {
    const uint8* pixel = surface.bits + static_cast<long>(y) * surface.bytesPerRow + area.left * 4;
    png_byte* out = row.data();
    for (int32 x = 0; x < width; x++, pixel += 4) {
      *out++ = pixel[2];
      *out++ = pixel[1];
      *out++ = pixel[0];
      if (!opaque)
        *out++ = pixel[3];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may show up only here.
  if (fclose(file) != 0) {
    remove(path);
    return B_IO_ERROR;
  }
  return B_OK;
}

}  // namespace be_private
