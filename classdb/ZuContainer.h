// ZuContainer: the libraries of the open projects and the system libraries,
// grouped for one lookup.
//
// The container holds the project libraries in the order they were added
// and one system library, the head of a chain of system libraries (linked
// with ZuLibrary::AddLibrary). Every project library is chained to the
// system library, so that the views of a project class reach base classes
// and types that only the system libraries hold.
//
// The container refers to libraries and never creates, deletes or empties
// one; they must outlive it. One thread at a time.
#ifndef ZU_CONTAINER_H
#define ZU_CONTAINER_H

#include "ZuExport.h"

#include <List.h>

class ZuClass;
class ZuLibrary;

class ZU_EXPORT ZuContainer {
public:
  ZuContainer();
  ~ZuContainer();

  ZuContainer(const ZuContainer&) = delete;
  ZuContainer& operator=(const ZuContainer&) = delete;

  // Chains library to the system library and appends it to the projects.
  void AddProject(ZuLibrary* library);
  // Removes the first occurrence of library from the projects, if any; its
  // chain is left as it is.
  void RemoveProject(ZuLibrary* library);
  // Makes library the system library, in place of the previous one, and
  // chains every project library to it; null detaches the system libraries.
  void AddSystemLib(ZuLibrary* library);

  // Looks a class up by name: first along the system chain when system is
  // true, then in project alone when one is given, or else in each project
  // library alone in the order they were added. The result is a new view
  // owned by the caller, or null.
  ZuClass* GetClass(const char* name, bool system, ZuLibrary* project);

private:
  ZuClass* GetProjectClass(ZuLibrary* project, const char* name);

  BList fProjects;
  ZuLibrary* fSystem;
};

#endif
