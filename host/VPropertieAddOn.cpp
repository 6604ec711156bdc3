#include "VPropertieAddOn.h"

#include <string.h>

// Holds one loaded image together with the entry point found in it. Load first drops the old
// image, then fills the members once both the image and its symbol are at hand, so a failure
// leaves the object empty. Instantiate depends on that entry point, and Unload resets all four
// members.
VPropertieAddOn::VPropertieAddOn()
  : fImage(-1),
    fInstantiate(NULL)
{
}

VPropertieAddOn::~VPropertieAddOn()
{
  Unload();
}

status_t VPropertieAddOn::Load(const char* path)
{
  Unload();
  if (path == NULL || path[0] == '\0')
    return B_BAD_VALUE;

  image_id image = load_add_on(path);
  if (image < 0)
    return image;

  void* symbol = NULL;
  status_t status = get_image_symbol(image, V_PROPERTIE_ENTRY_POINT, B_SYMBOL_TYPE_TEXT, &symbol);
  if (status == B_OK && symbol == NULL)
    status = B_MISSING_SYMBOL;
  if (status != B_OK) {
    unload_add_on(image);
    return status;
  }

  fImage = image;
  fInstantiate = reinterpret_cast<instantiate_VPropertie_func>(symbol);
  fPath.SetTo(path);
  const char* slash = strrchr(path, '/');
  fName.SetTo(slash != NULL ? slash + 1 : path);
  const int32 length = fName.Length();
  // "LONG.so" has length 7 and is cut to 4, giving "LONG"; a file called just ".so" keeps its
  // name, as its length is not above 3.
  if (length > 3 && strcmp(fName.String() + length - 3, ".so") == 0)
    fName.Truncate(length - 3);
  return B_OK;
}

void VPropertieAddOn::Unload()
{
  if (fImage >= 0)
    unload_add_on(fImage);
  fImage = -1;
  fInstantiate = NULL;
  fPath.SetTo("");
  fName.SetTo("");
}

bool VPropertieAddOn::IsLoaded() const
{
  return fInstantiate != NULL;
}

VPropertie* VPropertieAddOn::Instantiate() const
{
  if (fInstantiate == NULL)
    return NULL;
  return fInstantiate();
}

const char* VPropertieAddOn::Path() const
{
  return fPath.String();
}

const char* VPropertieAddOn::Name() const
{
  return fName.String();
}
