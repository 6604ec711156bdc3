// Loading the built add-ons from their files, and a directory of add-ons
// mixed with other files.
#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AddOnTestSupport.h"

namespace {

const char* const kNames[] = {"BOOL", "LONG", "QDOT", "RECT", "_tivra"};

std::string AddOnPath(const char* name)
{
  return std::string(ZU_ADDON_DIR) + "/" + name + ".so";
}

// A directory of its own under $TMPDIR (or /tmp), removed with its files.
class TempDir {
public:
  TempDir()
  {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
      "/addons-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr)
      fPath = buffer.data();
  }
  ~TempDir()
  {
    std::error_code ignored;
    if (!fPath.empty())
      std::filesystem::remove_all(fPath, ignored);
  }
  const std::string& Path() const { return fPath; }
  std::string File(const char* name) const { return fPath + "/" + name; }

private:
  std::string fPath;
};

bool Copy(const std::string& from, const std::string& to)
{
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  return in.good() && out.good();
}

// Writes the first `length` bytes of a file (all of it when longer) to
// another, after `change` has seen them.
bool CopyChanged(const std::string& from, const std::string& to, size_t length,
                 void (*change)(std::string&) = nullptr)
{
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof(ElfW(Ehdr)))
    return false;
  bytes.resize(std::min(length, bytes.size()));
  if (change != nullptr)
    change(bytes);
  std::ofstream out(to, std::ios::binary);
  out << bytes;
  return out.good();
}

std::vector<std::string> Names(const VPropertieLoader& loader)
{
  std::vector<std::string> names;
  for (int32 i = 0; i < loader.CountAddOns(); i++)
    names.push_back(loader.AddOnAt(i)->Name());
  return names;
}

TEST(AddOnLoader, LoadsEachAddOnFromItsFileAndCreatesItsRow)
{
  // Whether each add-on's row sizes its control to the row.
  const struct {
    const char* name;
    bool fitsControl;
  } kAddOns[] = {
    {"_tivra", false}, {"LONG", true}, {"BOOL", true}, {"RECT", false}, {"QDOT", false},
  };
  for (const auto& a : kAddOns) {
    SCOPED_TRACE(a.name);
    VPropertieAddOn addOn;
    ASSERT_EQ(addOn.Load(AddOnPath(a.name).c_str()), B_OK);
    EXPECT_TRUE(addOn.IsLoaded());
    EXPECT_STREQ(addOn.Name(), a.name);
    std::unique_ptr<VPropertie> first(addOn.Instantiate());
    std::unique_ptr<VPropertie> second(addOn.Instantiate());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->FitsControlToRow(), a.fitsControl);
    EXPECT_FALSE(first->IsChanged());
    EXPECT_EQ(first->ValueIndex(), 0);
  }
}

TEST(AddOnLoader, DirectoryOfTheBuildHoldsTheFiveAddOnsInNameOrder)
{
  VPropertieLoader loader;
  int32 loaded = -1;
  ASSERT_EQ(loader.LoadDirectory(ZU_ADDON_DIR, &loaded), B_OK);
  EXPECT_EQ(loaded, 5);
  EXPECT_EQ(Names(loader), std::vector<std::string>(std::begin(kNames), std::end(kNames)));
  for (const char* name : kNames) {
    std::unique_ptr<VPropertie> row(loader.Instantiate(name));
    EXPECT_NE(row, nullptr) << name;
  }
  EXPECT_EQ(loader.Instantiate("POINT"), nullptr);
  EXPECT_EQ(loader.Instantiate(nullptr), nullptr);
  EXPECT_EQ(loader.FindAddOn("long"), nullptr);
}

TEST(AddOnLoader, DirectoryPassesOverFilesThatAreNoAddOns)
{
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  ASSERT_TRUE(Copy(AddOnPath("LONG"), dir.File("LONG.so")));
  ASSERT_TRUE(Copy(AddOnPath("_tivra"), dir.File("_tivra")));
  ASSERT_EQ(symlink(AddOnPath("QDOT").c_str(), dir.File("QDOT.so").c_str()), 0);
  // A library without the entry point, a text, an empty file, a hidden
  // add-on, a directory, and a link to nothing.
  ASSERT_TRUE(Copy(ZU_NO_ENTRY_POINT_IMAGE, dir.File("NOENTRY.so")));
  std::ofstream(dir.File("README")) << "not an add-on\n";
  std::ofstream(dir.File("EMPTY.so")).close();
  ASSERT_TRUE(Copy(AddOnPath("BOOL"), dir.File(".BOOL.so")));
  ASSERT_EQ(mkdir(dir.File("RECT.so").c_str(), 0700), 0);
  ASSERT_EQ(symlink(dir.File("missing").c_str(), dir.File("GONE.so").c_str()), 0);

  VPropertieLoader loader;
  int32 loaded = -1;
  ASSERT_EQ(loader.LoadDirectory(dir.Path().c_str(), &loaded), B_OK);
  EXPECT_EQ(loaded, 3);
  EXPECT_EQ(Names(loader), (std::vector<std::string>{"LONG", "QDOT", "_tivra"}));

  // A second directory adds what is new and keeps what is there.
  const std::string kept = loader.FindAddOn("LONG")->Path();
  ASSERT_EQ(loader.LoadDirectory(ZU_ADDON_DIR, &loaded), B_OK);
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(Names(loader), std::vector<std::string>(std::begin(kNames), std::end(kNames)));
  EXPECT_EQ(loader.FindAddOn("LONG")->Path(), kept);
  EXPECT_EQ(loader.LoadAddOn(AddOnPath("LONG").c_str()), B_NAME_IN_USE);
}

TEST(AddOnLoader, AddOnsCutShortOrBuiltForAnotherMachineArePassedOver)
{
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  ASSERT_TRUE(Copy(AddOnPath("LONG"), dir.File("LONG.so")));
  // Copies stopped part way, as an install that was interrupted leaves
  // them: inside the code, after the first page, inside the header. (The
  // debugging sections at the end of a file are never loaded, so a copy
  // cut among them still loads.)
  ASSERT_TRUE(CopyChanged(AddOnPath("BOOL"), dir.File("BOOL.so"), 8448));
  ASSERT_TRUE(CopyChanged(AddOnPath("RECT"), dir.File("RECT.so"), 4096));
  ASSERT_TRUE(CopyChanged(AddOnPath("QDOT"), dir.File("QDOT.so"), 64));
  // A whole add-on whose header names another machine.
  ASSERT_TRUE(CopyChanged(AddOnPath("_tivra"), dir.File("_tivra.so"), std::string::npos, [](std::string& b) {
    ElfW(Ehdr) header;
    memcpy(&header, b.data(), sizeof(header));
    header.e_machine = header.e_machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
    memcpy(&b[0], &header, sizeof(header));
  }));

  VPropertieLoader loader;
  int32 loaded = -1;
  ASSERT_EQ(loader.LoadDirectory(dir.Path().c_str(), &loaded), B_OK);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(Names(loader), std::vector<std::string>{"LONG"});
  for (const char* name : {"BOOL.so", "RECT.so", "QDOT.so", "_tivra.so"}) {
    VPropertieAddOn addOn;
    EXPECT_EQ(addOn.Load(dir.File(name).c_str()), B_NOT_AN_EXECUTABLE) << name;
    EXPECT_EQ(addOn.Instantiate(), nullptr) << name;
  }
}

TEST(AddOnLoader, DirectoryErrors)
{
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  std::ofstream(dir.File("plain")) << "x";

  VPropertieLoader loader;
  int32 loaded = -1;
  EXPECT_EQ(loader.LoadDirectory(nullptr, &loaded), B_BAD_VALUE);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(loader.LoadDirectory(""), B_BAD_VALUE);
  EXPECT_EQ(loader.LoadDirectory(dir.File("none").c_str()), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(loader.LoadDirectory(dir.File("plain").c_str()), B_NOT_A_DIRECTORY);
  EXPECT_EQ(loader.LoadDirectory(dir.Path().c_str(), &loaded), B_OK);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(loader.CountAddOns(), 0);
}

}  // namespace
