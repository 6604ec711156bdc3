/*
 * Owns a set of add-ons sorted by name and makes rows from them. LoadDirectory gathers and sorts
 * the file names, then hands the regular files to LoadAddOn, which either inserts the new add-on
 * at its sorted place or deletes it. Instantiate finds its add-on through FindAddOn. MakeEmpty,
 * also run by the destructor, deletes the add-ons and so unloads their images.
 */
#include "VPropertieLoader.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

VPropertieLoader::VPropertieLoader()
{
}

VPropertieLoader::~VPropertieLoader()
{
  MakeEmpty();
}

status_t VPropertieLoader::LoadAddOn(const char* path)
{
  VPropertieAddOn* addOn = new VPropertieAddOn;
  status_t status = addOn->Load(path);
  if (status != B_OK) {
    delete addOn;
    return status;
  }

  // Sorted by name, one add-on per name.
  auto at = std::lower_bound(fAddOns.begin(), fAddOns.end(), addOn,
    [](const VPropertieAddOn* a, const VPropertieAddOn* b) {
      return strcmp(a->Name(), b->Name()) < 0;
    });
  // lower_bound gives the first name that is not less than the new one, so a duplicate can sit
  // only at this position.
  if (at != fAddOns.end() && strcmp((*at)->Name(), addOn->Name()) == 0) {
    delete addOn;
    return B_NAME_IN_USE;
  }
  fAddOns.insert(at, addOn);
  return B_OK;
}

status_t VPropertieLoader::LoadDirectory(const char* path, int32* loaded)
{
  if (loaded != NULL)
    *loaded = 0;
  if (path == NULL || path[0] == '\0')
    return B_BAD_VALUE;

  DIR* dir = opendir(path);
  if (dir == NULL)
    return b_status_from_errno(errno);

  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.')
      continue;
    names.push_back(entry->d_name);
  }
  closedir(dir);
  // readdir promises no order, and the order decides which duplicate is kept: "LONG" sorts before
  // "LONG.so", both are named "LONG", and the first one stays.
  std::sort(names.begin(), names.end());

  std::string base(path);
  if (base.back() != '/')
    base += '/';
  int32 count = 0;
  for (const std::string& name : names) {
    std::string file = base + name;
    struct stat info;
    // stat follows links, so a link to a regular file passes this check.
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    if (LoadAddOn(file.c_str()) == B_OK)
      count++;
  }
  if (loaded != NULL)
    *loaded = count;
  return B_OK;
}

int32 VPropertieLoader::CountAddOns() const
{
  return static_cast<int32>(fAddOns.size());
}

VPropertieAddOn* VPropertieLoader::AddOnAt(int32 index) const
{
  if (index < 0 || index >= CountAddOns())
    return NULL;
  return fAddOns[index];
}

VPropertieAddOn* VPropertieLoader::FindAddOn(const char* name) const
{
  if (name == NULL)
    return NULL;
  for (VPropertieAddOn* addOn : fAddOns) {
    if (strcmp(addOn->Name(), name) == 0)
      return addOn;
  }
  return NULL;
}

VPropertie* VPropertieLoader::Instantiate(const char* name) const
{
  VPropertieAddOn* addOn = FindAddOn(name);
  return addOn != NULL ? addOn->Instantiate() : NULL;
}

void VPropertieLoader::MakeEmpty()
{
  for (VPropertieAddOn* addOn : fAddOns)
    delete addOn;
  fAddOns.clear();
}
