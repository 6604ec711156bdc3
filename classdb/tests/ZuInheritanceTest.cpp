// The inheritance walk: classes in walk order across libraries, methods
// grouped by declaring class with overrides listed once.
#include "ZuInheritance.h"

#include "ZuBrowseFiles.h"
#include "ZuClass.h"
#include "ZuLibrary.h"
#include "ZuMethod.h"
#include "ZuVariable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace zu_test;

std::string S(const char* text) { return text != nullptr ? text : "(null)"; }

// "Class.Method" or "Class.member" for each entry of the walk.
std::string Listing(const ZuInheritance& walk)
{
  // MethodAt and MemberAt also set owner to the index of the declaring class, which ClassAt turns
  // into a view. The entries are not deleted here, unlike the views that ZuLibrary and ZuClass
  // hand out.
  std::string out;
  int32 owner;
  for (int32 i = 0; i < walk.CountMethods(); ++i) {
    ZuMethod* method = walk.MethodAt(i, &owner);
    out += S(walk.ClassAt(owner)->GetName()) + "." + S(method->GetName()) + " ";
  }
  out += "|";
  for (int32 i = 0; i < walk.CountMembers(); ++i) {
    ZuVariable* member = walk.MemberAt(i, &owner);
    out += " " + S(walk.ClassAt(owner)->GetName()) + "." + S(member->GetName());
  }
  return out;
}

class InheritanceWalk : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetContents(fSystemIO, BrowseSystemLibrary());
    SetContents(fProjectIO, BrowseProjectLibrary());
    fSystem.reset(new ZuLibrary(&fSystemIO, nullptr));
    fProject.reset(new ZuLibrary(&fProjectIO, nullptr));
    // Without this link the project could not resolve bases held by the system library, and the
    // walk from Button would not reach Control.
    fProject->AddLibrary(fSystem.get());
  }

  // Members are destroyed in reverse order: the project before the system library it links to, and
  // both before their streams.
  BMallocIO fSystemIO, fProjectIO;
  std::unique_ptr<ZuLibrary> fSystem, fProject;
};

TEST_F(InheritanceWalk, ThreeLevelsAcrossTwoLibraries)
{
  std::unique_ptr<ZuClass> button(fProject->GetClass("ui::Button"));
  ASSERT_NE(button, nullptr);
  ZuInheritance walk(button.get(), ZU_ZONE_ALL);
  ASSERT_EQ(walk.CountClasses(), 3);
  // The walk uses the caller's own view as its first class, so button must outlive walk; the bases
  // are found by the walk itself.
  EXPECT_EQ(walk.ClassAt(0), button.get());
  EXPECT_EQ(S(walk.ClassAt(1)->GetName()), "Control");
  EXPECT_EQ(walk.ClassAt(1)->GetLibrary(), fSystem.get());
  EXPECT_EQ(walk.DepthAt(2), 2);
  EXPECT_EQ(walk.ClassAt(3), nullptr);
  // Draw is overridden twice and listed once, in the most derived class;
  // the constructors of the bases are not inherited.
  EXPECT_EQ(Listing(walk),
    "Button.Draw Button.Default Button.Click Object.Name "
    "| Button.fFlags Button.fTheme Control.fState Object.sCount");
  EXPECT_EQ(walk.MethodAt(4), nullptr);
  EXPECT_EQ(walk.MemberAt(-1), nullptr);
}

TEST_F(InheritanceWalk, ZonesFilterButHiddenMethodsStayHidden)
{
  std::unique_ptr<ZuClass> control(fSystem->GetClass("Control"));
  ASSERT_NE(control, nullptr);
  ZuInheritance walk(control.get(), ZU_ZONE_PROTECTED | ZU_ZONE_PRIVATE);
  EXPECT_EQ(Listing(walk), "| Control.fState Object.sCount");
  // Starting at Control brings in its constructor and its Draw, both absent from the walk that
  // starts at Button. Object's Draw stays out here too, since Control overrides it.
  ZuInheritance all(control.get(), ZU_ZONE_ALL);
  EXPECT_EQ(Listing(all), "Control.Control Control.Draw Object.Name | Control.fState Object.sCount");
}

TEST_F(InheritanceWalk, ALoopOfBasesIsWalkedOnce)
{
  // A : B, B : A (damaged records, or two headers that disagree).
  LibraryImage lib;
  for (const char* names : {"AB", "BA"}) {
    ClassImage cls;
    cls.Info(lib.Name(std::string(1, names[0])), {lib.Name(std::string(1, names[1]))}, {});
    lib.AddClass(std::string(1, names[0]), cls.Chunk());
  }
  BMallocIO io;
  SetContents(io, lib.Build());
  ZuLibrary library(&io, nullptr);
  std::unique_ptr<ZuClass> a(library.GetClass("A"));
  ASSERT_NE(a, nullptr);
  ZuInheritance walk(a.get(), ZU_ZONE_ALL);
  // A is the start and B its base; B names A again, which has already been visited, so the walk
  // stops at 2 classes instead of going round.
  EXPECT_EQ(walk.CountClasses(), 2);
  ZuInheritance none(nullptr, ZU_ZONE_ALL);
  EXPECT_EQ(none.CountClasses(), 0);
}

}  // namespace
