// Writing 32-bit pixels (blue, green, red, alpha bytes) as a PNG file.
#ifndef ZU_BE_PNG_WRITER_H
#define ZU_BE_PNG_WRITER_H

#include <Painter.h>

namespace be_private {

// Writes the rectangle of the surface (clipped to it). With opaque set the
// alpha bytes are ignored and the picture is stored without alpha.
status_t WritePng(const Surface& surface, PixelRect area, bool opaque, const char* path);

}  // namespace be_private

#endif
