/*
 * Checks which library a ZuContainer answers from, and how a class found there resolves its base
 * and member types. Three small libraries are built in memory with overlapping class names, so the
 * library that answers reveals the search order. Lookups pass through Found to Owner, which turns
 * the class view into a word and deletes it. Each test adds the libraries to the container itself,
 * because the order of adding is part of what is checked.
 */
#include "ZuClass.h"
#include "ZuContainer.h"
#include "ZuLibrary.h"
#include "ZuLibraryTestFiles.h"
#include "ZuVariable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace zu_test;

// A class with one base and one member of the given types.
void AddClassOf(LibraryImage& lib, const char* name, const char* base, const char* memberType)
{
  // The base and member types go in through lib.Name, which records a name without storing a class
  // for it. They resolve only if some library in the chain holds a class of that name.
  ClassImage c;
  uint32_t member = c.Str("m");
  c.Info(lib.Name(name), {lib.Name(base)}, {});
  c.Member(lib.Name(memberType), member, 0, 0, 1);
  lib.AddClass(name, c.Chunk());
}

// The stream is filled before the library opens it, since an empty stream would start a new
// library. io is declared first so that it outlives the library, whose destructor may still write
// to it.
struct Library {
  explicit Library(const Bytes& bytes)
  {
    SetContents(io, bytes);
    library.reset(new ZuLibrary(&io, nullptr));
  }
  ZuLibrary* get() { return library.get(); }
  BMallocIO io;
  std::unique_ptr<ZuLibrary> library;
};

Bytes SystemBytes()
{
  LibraryImage lib;
  lib.AddEmptyClass("Both");
  lib.AddEmptyClass("SysOnly");
  // Its base and member types are held only by a project.
  AddClassOf(lib, "SysDerived", "P1Only", "P1Only");
  return lib.Build();
}

Bytes FirstProjectBytes()
{
  LibraryImage lib;
  lib.AddEmptyClass("Both");
  lib.AddEmptyClass("P1Only");
  lib.AddEmptyClass("Dup");
  AddClassOf(lib, "Derived", "SysOnly", "SysOnly");
  return lib.Build();
}

Bytes SecondProjectBytes()
{
  LibraryImage lib;
  lib.AddEmptyClass("Dup");
  lib.AddEmptyClass("P2Only");
  return lib.Build();
}

Bytes LibraryWithout()
{
  LibraryImage lib;
  lib.AddEmptyClass("Other");
  return lib.Build();
}

class ZuContainerTest : public ::testing::Test {
protected:
  ZuContainerTest()
    : fSystem(SystemBytes()), fFirst(FirstProjectBytes()), fSecond(SecondProjectBytes())
  {
  }

  // Which library the container's lookup found the class in.
  std::string Found(const char* name, bool system, ZuLibrary* project)
  {
    return Owner(fContainer.GetClass(name, system, project));
  }

  // Takes ownership of the view, so callers holding a unique_ptr must pass release(). Only the
  // library's address is compared; "other" stands for a library outside the fixture.
  std::string Owner(ZuClass* found)
  {
    std::unique_ptr<ZuClass> c(found);
    if (c == nullptr)
      return "none";
    ZuLibrary* library = c->GetLibrary();
    if (library == fSystem.get())
      return "system";
    if (library == fFirst.get())
      return "first";
    if (library == fSecond.get())
      return "second";
    return "other";
  }

  Library fSystem;
  Library fFirst;
  Library fSecond;
  ZuContainer fContainer;
};

TEST_F(ZuContainerTest, LookupOrder)
{
  fContainer.AddSystemLib(fSystem.get());
  fContainer.AddProject(fFirst.get());
  fContainer.AddProject(fSecond.get());
  // With system set, the system library is asked before the projects, so Both gives "system";
  // without it the same name gives "first". A given project replaces the list: Dup is in both
  // projects, yet passing fSecond yields "second".
  const struct {
    const char* name;
    bool system;
    ZuLibrary* project;
    const char* found;
  } cases[] = {
    {"Both", true, nullptr, "system"},
    {"Both", false, nullptr, "first"},
    {"SysOnly", true, nullptr, "system"},
    {"SysOnly", false, nullptr, "none"},  // although the projects chain to it
    {"Dup", false, nullptr, "first"},    // first added wins
    {"P2Only", false, nullptr, "second"},
    {"Dup", false, fSecond.get(), "second"},
    {"P1Only", false, fSecond.get(), "none"},  // the given project alone
    {"Both", true, fSecond.get(), "system"},
    {"SysOnly", false, fFirst.get(), "none"},
    {"Nowhere", true, nullptr, "none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Found(c.name, c.system, c.project), c.found)
      << c.name << " " << c.system << " " << (c.project == fSecond.get() ? "second" : "-");
}

TEST_F(ZuContainerTest, ProjectClassesResolveThroughTheSystemChain)
{
  fContainer.AddProject(fFirst.get());
  // Before a system library is set, the project stands alone.
  EXPECT_EQ(Owner(fFirst.get()->GetClass("SysOnly")), "none");
  fContainer.AddSystemLib(fSystem.get());

  // Null searches the list of projects, fFirst asks that one directly. Either way the views must
  // resolve SysOnly in the system library.
  for (ZuLibrary* project : {static_cast<ZuLibrary*>(nullptr), fFirst.get()}) {
    std::unique_ptr<ZuClass> derived(fContainer.GetClass("Derived", false, project));
    ASSERT_NE(derived, nullptr);
    std::unique_ptr<ZuClass> base(derived->GetFirstFather());
    EXPECT_EQ(Owner(base.release()), "system");
    std::unique_ptr<ZuVariable> member(derived->GetFirstMember(7));
    ASSERT_NE(member, nullptr);
    std::unique_ptr<ZuClass> type(member->GetClass());
    EXPECT_EQ(Owner(type.release()), "system");
  }
}

TEST_F(ZuContainerTest, SystemClassesResolveOnlyInTheirOwnChain)
{
  fContainer.AddSystemLib(fSystem.get());
  fContainer.AddProject(fFirst.get());
  std::unique_ptr<ZuClass> derived(fContainer.GetClass("SysDerived", true, nullptr));
  ASSERT_NE(derived, nullptr);
  // The system library has no link to the projects, so P1Only is found neither as base nor as
  // member type, though fFirst holds it. The type name can still be read without the class.
  EXPECT_EQ(derived->GetFirstFather(), nullptr);
  std::unique_ptr<ZuVariable> member(derived->GetFirstMember(7));
  ASSERT_NE(member, nullptr);
  EXPECT_STREQ(member->GetTypeName(), "P1Only");
  EXPECT_EQ(member->GetClass(), nullptr);
}

TEST_F(ZuContainerTest, AddSystemLibReplacesTheChain)
{
  Library other(LibraryWithout());
  fContainer.AddSystemLib(fSystem.get());
  fContainer.AddProject(fFirst.get());
  fContainer.AddSystemLib(other.get());
  EXPECT_EQ(Found("SysOnly", true, nullptr), "none");
  EXPECT_EQ(Owner(fFirst.get()->GetClass("SysOnly")), "none");
  EXPECT_EQ(Owner(fFirst.get()->GetClass("Other")), "other");

  fContainer.AddSystemLib(nullptr);
  EXPECT_EQ(Found("Other", true, nullptr), "none");
  EXPECT_EQ(Owner(fFirst.get()->GetClass("Other")), "none");
}

TEST_F(ZuContainerTest, RemoveProject)
{
  fContainer.AddSystemLib(fSystem.get());
  fContainer.AddProject(fFirst.get());
  fContainer.AddProject(fSecond.get());
  fContainer.RemoveProject(fSystem.get());  // not a project: nothing changes
  EXPECT_EQ(Found("Dup", false, nullptr), "first");
  fContainer.RemoveProject(fFirst.get());
  EXPECT_EQ(Found("Dup", false, nullptr), "second");
  EXPECT_EQ(Found("P1Only", false, nullptr), "none");
  // The removed library keeps its link to the system chain.
  EXPECT_EQ(Owner(fFirst.get()->GetClass("SysOnly")), "system");
}

TEST_F(ZuContainerTest, GivenProjectOutsideTheListIsChainedAfterwards)
{
  // fSecond is never added with AddProject. Passing it to a lookup links it to the system library,
  // and the link outlasts the call, so its own GetClass then finds SysOnly.
  fContainer.AddSystemLib(fSystem.get());
  EXPECT_EQ(Found("P2Only", false, fSecond.get()), "second");
  EXPECT_EQ(Owner(fSecond.get()->GetClass("SysOnly")), "system");
}

}  // namespace
