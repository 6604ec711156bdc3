// VPropertieLoader: the host's set of property add-ons.
//
// The loader keeps every add-on it has loaded, in the order of their names,
// and creates rows by add-on name. A typical host loads one directory at
// start-up:
//
//   VPropertieLoader loader;
//   loader.LoadDirectory("/usr/lib/zu/addons");
//   VPropertie* row = loader.Instantiate("LONG");  // null if not there
//   row->SetPropertyName("width");
//   ...
//   delete row;  // before the loader goes away
//
// Rows created from an add-on must be deleted before the loader is
// destroyed or emptied, since their code lives in the add-on's image.
#ifndef _V_PROPERTIE_LOADER_H
#define _V_PROPERTIE_LOADER_H

#include "BrimelExport.h"

#include <SupportDefs.h>

#include <vector>

#include "VPropertieAddOn.h"

class BRIMEL_EXPORT VPropertieLoader {
public:
  VPropertieLoader();
  // Unloads every add-on.
  ~VPropertieLoader();

  // Loads one add-on file and keeps it. Returns B_OK, the error of
  // VPropertieAddOn::Load, or B_NAME_IN_USE when an add-on of the same name
  // is kept already (the kept one stays, so rows made from it stay valid;
  // the first directory loaded wins).
  status_t LoadAddOn(const char* path);

  // Loads every add-on in the directory `path`: each regular file (or link
  // to one) whose name does not begin with "." and that loads as an add-on
  // with the entry point. Other files are passed over, so the directory may
  // hold anything else. Subdirectories are not entered. Files are tried in
  // the byte order of their names. Returns B_OK when the directory was
  // read (even if it held no add-on), B_BAD_VALUE for a null path, or the
  // error of opening the directory. When `loaded` is not null it receives
  // the number of add-ons loaded by this call.
  status_t LoadDirectory(const char* path, int32* loaded = NULL);

  // The kept add-ons, in the byte order of their names.
  int32 CountAddOns() const;
  VPropertieAddOn* AddOnAt(int32 index) const;

  // The kept add-on named `name` (the leaf name of its file), or null.
  VPropertieAddOn* FindAddOn(const char* name) const;

  // A new row from the add-on named `name`, or null when no such add-on is
  // kept. The caller owns the row.
  VPropertie* Instantiate(const char* name) const;

  // Unloads every add-on.
  void MakeEmpty();

private:
  VPropertieLoader(const VPropertieLoader&) = delete;
  VPropertieLoader& operator=(const VPropertieLoader&) = delete;

  std::vector<VPropertieAddOn*> fAddOns;
};

#endif
