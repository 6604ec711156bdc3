// The declared names of base and friend classes, resolved or not.
#include "ZuClass.h"
#include "ZuLibrary.h"

#include <DataIO.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Gives a null name a printable form, since building a std::string from a null pointer is
// undefined behaviour and would hide which check failed.
std::string Str(const char* s) { return s != nullptr ? s : "(null)"; }

TEST(ZuClassNames, BasesAndFriendsAsDeclared)
{
  // Missing is declared nowhere in the text, so its name can only come from what was recorded for
  // Shape, not from a class found by lookup.
  const std::string text =
      "class Point { public: int x; };\n"
      "class Shape : public Missing, public Point {\n"
      "  friend class Scene;\n"
      "  friend class Painter;\n"
      "};\n"
      "class Plain { int y; };\n";
  BMallocIO stream;
  ZuLibrary library(&stream, nullptr);
  ASSERT_EQ(library.Parse(text.data(), static_cast<unsigned int>(text.size())), 0);

  std::unique_ptr<ZuClass> shape(library.GetClass("Shape"));
  ASSERT_NE(shape, nullptr);
  // The counts are asserted before the indexed reads: valid indices run from 0 to count - 1, and
  // the index equal to the count gives null.
  ASSERT_EQ(shape->CountFathers(), 2u);
  EXPECT_EQ(Str(shape->GetFatherName(0)), "Missing");
  EXPECT_EQ(Str(shape->GetFatherName(1)), "Point");
  EXPECT_EQ(shape->GetFatherName(2), nullptr);
  ASSERT_EQ(shape->CountFriends(), 2u);
  EXPECT_EQ(Str(shape->GetFriendName(0)), "Scene");
  EXPECT_EQ(Str(shape->GetFriendName(1)), "Painter");
  EXPECT_EQ(shape->GetFriendName(2), nullptr);

  // Only the base that a library holds comes back as a view.
  std::unique_ptr<ZuClass> father(shape->GetFirstFather());
  // Missing comes first in the declaration but has no view, so the walk must pass over it and go
  // on to Point.
  ASSERT_NE(father, nullptr);
  EXPECT_EQ(Str(father->GetName()), "Point");

  std::unique_ptr<ZuClass> plain(library.GetClass("Plain"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->CountFathers(), 0u);
  EXPECT_EQ(plain->CountFriends(), 0u);
  EXPECT_EQ(plain->GetFatherName(0), nullptr);
  EXPECT_EQ(plain->GetFriendName(0), nullptr);
}

}  // namespace
