/*
 * Project libraries sit in a list, and each is tied to the system chain through fNext, which a
 * project lookup cuts and then ties again. AddProject and AddSystemLib may come in either order,
 * since both bring the links up to date.
 */
#include "ZuContainer.h"

#include "ZuLibrary.h"

ZuContainer::ZuContainer() : fProjects(20), fSystem(nullptr) {}

ZuContainer::~ZuContainer() = default;

void ZuContainer::AddProject(ZuLibrary* library)
{
  if (library == nullptr)
    return;
  library->fNext = fSystem;
  fProjects.AddItem(library);
}

void ZuContainer::RemoveProject(ZuLibrary* library)
{
  fProjects.RemoveItem(library);
}

void ZuContainer::AddSystemLib(ZuLibrary* library)
{
  fSystem = library;
  for (int32 i = 0; i < fProjects.CountItems(); i++)
    static_cast<ZuLibrary*>(fProjects.ItemAt(i))->fNext = fSystem;
}

ZuClass* ZuContainer::GetClass(const char* name, bool system, ZuLibrary* project)
{
  // A hit in the system chain ends the search even when a project is given; a miss goes on to the
  // projects.
  if (system && fSystem != nullptr) {
    ZuClass* found = fSystem->GetClass(name);
    if (found != nullptr)
      return found;
  }
  if (project != nullptr)
    return GetProjectClass(project, name);
  for (int32 i = 0; i < fProjects.CountItems(); i++) {
    ZuClass* found = GetProjectClass(static_cast<ZuLibrary*>(fProjects.ItemAt(i)), name);
    if (found != nullptr)
      return found;
  }
  return nullptr;
}

ZuClass* ZuContainer::GetProjectClass(ZuLibrary* project, const char* name)
{
  // The project alone is searched; the views found still resolve their
  // types through the system chain, which is restored before they return.
  project->fNext = nullptr;
  ZuClass* found = project->GetClass(name);
  // The link is restored after a miss as well, so a later lookup through this project reaches the
  // system chain again.
  project->fNext = fSystem;
  return found;
}
