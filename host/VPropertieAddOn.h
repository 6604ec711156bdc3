// VPropertieAddOn: one property add-on, loaded from its file.
//
// An add-on is a plug-in image that exports "instantiate_VPropertie" with C
// linkage. Load() opens the image and looks the entry point up; Instantiate()
// then creates rows. The add-on's name is the leaf name of its file without
// a final ".so" ("LONG" for "LONG.so", "_tivra"); the host uses it to pick
// the add-on for a property type.
//
// The code of every row created by an add-on lives in the add-on's image:
// delete the rows before the add-on is unloaded (by Unload(), a new Load()
// or the destructor).
#ifndef _V_PROPERTIE_ADD_ON_H
#define _V_PROPERTIE_ADD_ON_H

#include "BrimelExport.h"

#include <String.h>
#include <SupportDefs.h>
#include <image.h>

#include "VPropertie.h"

class BRIMEL_EXPORT VPropertieAddOn {
public:
  VPropertieAddOn();
  // Unloads the image, if one is loaded.
  ~VPropertieAddOn();

  // Opens the add-on at `path` and finds its entry point. Returns B_OK, or
  // B_BAD_VALUE for a null or empty path, the loader's error when the file
  // cannot be loaded as an image, or the lookup's error when the image does
  // not export the entry point (the image is then unloaded again). Any image
  // loaded before is unloaded first.
  status_t Load(const char* path);

  // Unloads the image. Does nothing when none is loaded.
  void Unload();

  // Whether an image with an entry point is loaded.
  bool IsLoaded() const;

  // A new row from the add-on's entry point, or null when no add-on is
  // loaded or the entry point returned none. The caller owns the row.
  VPropertie* Instantiate() const;

  // The path given to Load() and the add-on's name; "" when nothing is
  // loaded.
  const char* Path() const;
  const char* Name() const;

private:
  VPropertieAddOn(const VPropertieAddOn&) = delete;
  VPropertieAddOn& operator=(const VPropertieAddOn&) = delete;

  image_id fImage;
  instantiate_VPropertie_func fInstantiate;
  BString fPath;
  BString fName;
};

#endif
