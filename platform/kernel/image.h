// Loadable images (add-ons): shared objects opened at run time.
#ifndef _IMAGE_H
#define _IMAGE_H

#include <OS.h>

typedef int32 image_id;

enum {
  B_SYMBOL_TYPE_DATA = 0x1,
  B_SYMBOL_TYPE_TEXT = 0x2,
  B_SYMBOL_TYPE_ANY = 0x5
};

#ifdef __cplusplus
extern "C" {
#endif

// Opens the add-on file at path. Returns a positive image id, or:
// B_BAD_VALUE (null or empty path), B_ENTRY_NOT_FOUND (no such file),
// B_PERMISSION_DENIED (the file may not be read or mapped),
// B_NOT_AN_EXECUTABLE (not a regular file holding a whole shared object
// for this machine: the file is checked before the loader maps it, so a
// file cut short is refused, not loaded), B_MISSING_LIBRARY (a library it
// needs is missing), B_MISSING_SYMBOL (a symbol it needs is missing),
// B_ERROR (any other failure).
BE_EXPORT image_id load_add_on(const char* path);

// Closes an image opened by load_add_on; B_BAD_IMAGE_ID for an unknown id.
BE_EXPORT status_t unload_add_on(image_id image);

// Finds a symbol of the image. symbolType selects code (B_SYMBOL_TYPE_TEXT),
// data (B_SYMBOL_TYPE_DATA) or either (B_SYMBOL_TYPE_ANY). Returns B_OK and
// stores the address, B_BAD_IMAGE_ID for an unknown image, B_BAD_VALUE for a
// null name or location, B_ENTRY_NOT_FOUND when the image has no symbol of
// that name and type (the location is left alone then).
BE_EXPORT status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);

#ifdef __cplusplus
}
#endif

#endif
