// The extended recogniser chosen on the library object reaches every scan.
#include "ZuClass.h"
#include "ZuLibrary.h"

#include <DataIO.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string kInNamespace = "namespace ui {\nclass Button { int fState; };\n}\n";
const std::string kStruct = "struct Point { int x; int y; };\n";

bool Holds(ZuLibrary& library, const char* name)
{
  std::unique_ptr<ZuClass> found(library.GetClass(name));
  return found != nullptr;
}

status_t Scan(ZuLibrary& library, const std::string& text)
{
  return library.Parse(text.data(), static_cast<unsigned int>(text.size()));
}

TEST(ZuLibraryExtended, OffByDefault)
{
  BMallocIO stream;
  ZuLibrary library(&stream, nullptr);
  EXPECT_FALSE(library.ExtendedRecognizer());
  ASSERT_EQ(Scan(library, kInNamespace), 0);
  EXPECT_FALSE(Holds(library, "Button"));
}

TEST(ZuLibraryExtended, ReachesTheScanAnEmptyStreamStartsAndLaterOnes)
{
  BMallocIO stream;
  ZuLibrary library(&stream, nullptr);  // an empty stream: a scan is in progress
  library.SetExtendedRecognizer(true);
  ASSERT_EQ(Scan(library, kInNamespace), 0);
  EXPECT_TRUE(Holds(library, "Button"));  // ends that scan

  // A new scan, with a new parser, keeps the choice.
  ASSERT_EQ(Scan(library, kStruct), 0);
  EXPECT_TRUE(Holds(library, "Point"));
  EXPECT_TRUE(Holds(library, "Button"));

  // And turning it off again returns to the plain rules.
  library.SetExtendedRecognizer(false);
  ASSERT_EQ(Scan(library, "struct Size { int w; };\n"), 0);
  EXPECT_FALSE(Holds(library, "Size"));
}

}  // namespace
