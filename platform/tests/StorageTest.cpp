/*
 * Checks the storage classes against a real file system: paths, entries, directory listings,
 * attributes, file types and opening files. Every test gets a fresh scratch directory from the
 * fixture, builds files and links in it, and reads them back through the classes. Where an
 * independent view helps, POSIX calls such as readdir and getxattr read or write the same data.
 * The paths handed in mostly come from the scratch directory helper, while the expected ones start
 * from the resolved root. The attribute tests need a file system that accepts user extended
 * attributes.
 */
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>

#include "TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// mkdtemp's directory may sit behind a link (/tmp often does); entries hold
// resolved directories, so compare with the resolved form.
std::string Resolved(const std::string& path)
{
  char buffer[PATH_MAX];
  // If the path cannot be resolved, it is returned as given.
  return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

class StorageTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps gtest from running the test body. Without that, an empty
    // scratch path would turn dir / "x" into "/x", right under the file system's root.
    ASSERT_TRUE(dir.Ok());
    root = Resolved(dir.Path());
  }

  TempDir dir;
  std::string root;
};

TEST_F(StorageTest, PathSetToJoinsTidiesAndNormalises)
{
  ASSERT_TRUE(dir.MakeDir("sub"));
  ASSERT_TRUE(dir.Link("sub", "link"));
  struct Case {
    std::string dir;
    const char* leaf;
    bool normalize;
    status_t status;
    std::string expected;
  };
  // Plain names are tidied as text and need not exist, as a.h shows. A ".." or a request to
  // normalise has to look at the disk, so a missing directory is an error there. An absolute leaf
  // is refused, and going up from the root stays at the root.
  const Case cases[] = {
    {root + "/sub", "a.h", false, B_OK, root + "/sub/a.h"},
    {root + "//sub/./", "a.h", false, B_OK, root + "/sub/a.h"},
    {root + "/sub/", nullptr, false, B_OK, root + "/sub"},
    {root + "/sub/../sub", "x", false, B_OK, root + "/sub/x"},  // ".." is resolved
    {root + "/link", "x", false, B_OK, root + "/link/x"},       // kept as written
    {root + "/link", "x", true, B_OK, root + "/sub/x"},         // resolved on request
    {root + "/missing/..", nullptr, false, B_ENTRY_NOT_FOUND, ""},
    {root + "/missing", "x", true, B_ENTRY_NOT_FOUND, ""},
    {root, "/abs", false, B_BAD_VALUE, ""},
    {"", nullptr, false, B_BAD_VALUE, ""},
    {"/", nullptr, false, B_OK, "/"},
    {"//", "..", true, B_OK, "/"},
  };
  for (const Case& c : cases) {
    BPath path(c.dir.c_str(), c.leaf, c.normalize);
    EXPECT_EQ(c.status, path.InitCheck()) << c.dir << " + " << (c.leaf ? c.leaf : "(none)");
    // After a failure Path() gives null, so the expected text is compared only for the cases that
    // succeed.
    if (c.status == B_OK)
      EXPECT_EQ(c.expected, path.Path()) << c.dir;
    else
      EXPECT_EQ(nullptr, path.Path()) << c.dir;
  }
}

TEST_F(StorageTest, RelativePathIsTakenAgainstTheWorkingDirectory)
{
  // The working directory belongs to the whole process, so it is saved here and restored before
  // the results are checked; a failing check further down then cannot leave later tests in the
  // scratch directory.
  char saved[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(saved, sizeof(saved)));
  ASSERT_EQ(0, chdir(root.c_str()));
  BPath path("inc/./View.h");
  BEntry entry("View.h");
  BPath entryPath;
  entry.GetPath(&entryPath);
  ASSERT_EQ(0, chdir(saved));
  ASSERT_EQ(B_OK, path.InitCheck());
  // Both paths are read after the working directory was changed back, so they must already hold
  // the full path from the time they were set. Neither inc nor View.h exists, and that is no
  // error.
  EXPECT_EQ(root + "/inc/View.h", path.Path());
  EXPECT_EQ(root + "/View.h", entryPath.Path());
}

TEST_F(StorageTest, PathLeafParentAndAppend)
{
  BPath path((root + "/a/b.h").c_str());
  EXPECT_STREQ("b.h", path.Leaf());
  BPath parent;
  ASSERT_EQ(B_OK, path.GetParent(&parent));
  EXPECT_EQ(root + "/a", parent.Path());
  ASSERT_EQ(B_OK, parent.Append("c/d.h"));
  EXPECT_EQ(root + "/a/c/d.h", parent.Path());
  EXPECT_EQ(B_BAD_VALUE, parent.Append("/e"));
  EXPECT_EQ(root + "/a/c/d.h", parent.Path());  // a failed append changes nothing

  BPath top("/");
  EXPECT_STREQ("", top.Leaf());
  EXPECT_EQ(B_ENTRY_NOT_FOUND, top.GetParent(&parent));
  // The parent of a direct child of the root is "/" itself, so cutting off the last part must keep
  // that slash.
  BPath rootChild("/usr");
  ASSERT_EQ(B_OK, rootChild.GetParent(&parent));
  EXPECT_STREQ("/", parent.Path());

  // An unset path gives null for its leaf, and the two calls that return a status differ: a bad
  // value for Append, not initialised for GetParent.
  BPath unset;
  EXPECT_EQ(nullptr, unset.Leaf());
  EXPECT_EQ(B_BAD_VALUE, unset.Append("x"));
  EXPECT_EQ(B_NO_INIT, unset.GetParent(&parent));
}

TEST_F(StorageTest, EntryDescribesItselfAndTraversesLinksOnRequest)
{
  ASSERT_TRUE(dir.Write("target.h", "0123456789"));
  ASSERT_TRUE(dir.Link("target.h", "link.h"));
  // The target does not exist, and the two links below point at each other, so following any of
  // the three never reaches a file.
  ASSERT_TRUE(dir.Link("nowhere", "dangling.h"));
  ASSERT_TRUE(dir.Link("loop2", "loop1"));
  ASSERT_TRUE(dir.Link("loop1", "loop2"));
  ASSERT_TRUE(dir.MakeDir("sub"));

  struct Case {
    const char* name;
    bool traverse;
    std::string path;
    bool exists, isFile, isDirectory, isLink;
  };
  // When a link cannot be followed to an end, as with dangling.h and loop1, the traversing entry
  // stays on the link itself and still exists. An absent name in an existing directory is a valid
  // entry too: InitCheck succeeds while Exists is false.
  const Case cases[] = {
    {"target.h", false, root + "/target.h", true, true, false, false},
    {"link.h", false, root + "/link.h", true, false, false, true},
    {"link.h", true, root + "/target.h", true, true, false, false},
    {"dangling.h", true, root + "/dangling.h", true, false, false, true},
    {"loop1", true, root + "/loop1", true, false, false, true},
    {"sub", true, root + "/sub", true, false, true, false},
    {"absent.h", true, root + "/absent.h", false, false, false, false},
  };
  for (const Case& c : cases) {
    BEntry entry((dir / c.name).c_str(), c.traverse);
    ASSERT_EQ(B_OK, entry.InitCheck()) << c.name;
    BPath path;
    ASSERT_EQ(B_OK, entry.GetPath(&path)) << c.name;
    EXPECT_EQ(c.path, path.Path()) << c.name;
    EXPECT_EQ(c.exists, entry.Exists()) << c.name;
    EXPECT_EQ(c.isFile, entry.IsFile()) << c.name;
    EXPECT_EQ(c.isDirectory, entry.IsDirectory()) << c.name;
    EXPECT_EQ(c.isLink, entry.IsSymLink()) << c.name;
  }

  // Here the parent directory itself is missing, which makes the entry invalid, unlike absent.h
  // above.
  BEntry orphan((dir / "missing/x.h").c_str());
  EXPECT_EQ(B_ENTRY_NOT_FOUND, orphan.InitCheck());
  EXPECT_FALSE(orphan.Exists());
  // target.h is a file and cannot contain x. The test asks for a failure but not for a particular
  // code.
  BEntry throughFile((dir / "target.h/x").c_str());
  EXPECT_NE(B_OK, throughFile.InitCheck());
}

TEST_F(StorageTest, EntryNameParentSizeAndTime)
{
  ASSERT_TRUE(dir.MakeDir("inc"));
  ASSERT_TRUE(dir.Write("inc/View.h", std::string(1234, 'x')));
  // utimensat takes the access time first and the modification time second. The two differ, so
  // mixing them up would fail the check below. They are set after the write, which would otherwise
  // replace the modification time.
  struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, (dir / "inc/View.h").c_str(), times, 0));

  BEntry entry((dir / "inc/View.h").c_str());
  char name[B_FILE_NAME_LENGTH];
  ASSERT_EQ(B_OK, entry.GetName(name));
  EXPECT_STREQ("View.h", name);
  off_t size = 0;
  ASSERT_EQ(B_OK, entry.GetSize(&size));
  EXPECT_EQ(1234, size);
  time_t mtime = 0;
  ASSERT_EQ(B_OK, entry.GetModificationTime(&mtime));
  EXPECT_EQ(1234567890, mtime);

  BEntry parent;
  ASSERT_EQ(B_OK, entry.GetParent(&parent));
  BPath parentPath(&parent);
  EXPECT_EQ(root + "/inc", parentPath.Path());
  BDirectory parentDir;
  ASSERT_EQ(B_OK, entry.GetParent(&parentDir));
  // Only View.h is counted; "." and ".." are not.
  EXPECT_EQ(1, parentDir.CountEntries());

  BEntry top("/");
  EXPECT_EQ(B_ENTRY_NOT_FOUND, top.GetParent(&parent));
  BEntry unset;
  EXPECT_EQ(B_NO_INIT, unset.GetName(name));
  EXPECT_STREQ("", name);
  EXPECT_NE(B_OK, unset.GetSize(&size));
  EXPECT_FALSE(unset.IsFile());
}

// The names readdir gives, in its order, without "." and "..".
std::vector<std::string> ReaddirOrder(const std::string& path)
{
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  // A directory that cannot be opened gives an empty list, which the caller's size check catches.
  if (d == nullptr)
    return names;
  while (struct dirent* item = readdir(d)) {
    if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
      names.push_back(item->d_name);
  }
  closedir(d);
  return names;
}

TEST_F(StorageTest, DirectoryGivesEntriesInDirectoryOrder)
{
  for (const char* name : {"zeta.h", "alpha.h", "Mid.h", "b", "a.cpp", ".hidden"})
    ASSERT_TRUE(dir.Write(name, "x"));
  ASSERT_TRUE(dir.MakeDir("sub"));
  // The expected order is read from the same directory rather than sorted, so the test holds
  // whatever order the file system uses. Nothing may be added or removed between this read and the
  // passes below.
  std::vector<std::string> expected = ReaddirOrder(dir.Path());
  // Six files and one directory make seven; this also rules out two empty lists comparing equal.
  ASSERT_EQ(7u, expected.size());

  BDirectory directory(dir.Path().c_str());
  ASSERT_EQ(B_OK, directory.InitCheck());
  // The second pass must see the same names again, which proves that Rewind at the end of the
  // first one works.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::string> seen;
    BEntry entry;
    status_t status;
    while ((status = directory.GetNextEntry(&entry)) == B_OK) {
      char name[B_FILE_NAME_LENGTH];
      ASSERT_EQ(B_OK, entry.GetName(name));
      seen.push_back(name);
      if (seen.size() == 3) {
        EXPECT_EQ(7, directory.CountEntries());  // counting does not move the reader
      }
    }
    EXPECT_EQ(B_ENTRY_NOT_FOUND, status);
    // Reading past the end keeps giving the same error, and it leaves the entry unset instead of
    // on the last name.
    EXPECT_EQ(B_ENTRY_NOT_FOUND, directory.GetNextEntry(&entry));
    EXPECT_EQ(B_NO_INIT, entry.InitCheck());
    EXPECT_EQ(expected, seen) << "pass " << pass;
    ASSERT_EQ(B_OK, directory.Rewind());
  }

  BEntry self;
  ASSERT_EQ(B_OK, directory.GetEntry(&self));
  BPath selfPath(&self);
  EXPECT_EQ(root, selfPath.Path());
}

TEST_F(StorageTest, DirectoryTraversesLinksOnRequest)
{
  ASSERT_TRUE(dir.MakeDir("real"));
  ASSERT_TRUE(dir.MakeDir("d"));
  // A relative target is resolved from the link's own directory, so from d it takes "../real" to
  // reach the sibling.
  ASSERT_TRUE(dir.Link("../real", "d/alias"));
  ASSERT_TRUE(dir.Link("gone", "d/dangling"));

  for (bool traverse : {false, true}) {
    BDirectory directory((dir / "d").c_str());
    BEntry entry;
    int links = 0, directories = 0;
    while (directory.GetNextEntry(&entry, traverse) == B_OK) {
      BPath path(&entry);
      links += entry.IsSymLink();
      if (entry.IsDirectory()) {
        ++directories;
        // The path is that of the target, not d/alias, because the traversed entry has moved to
        // where the link leads.
        EXPECT_EQ(root + "/real", path.Path());
      }
    }
    // Without traversal both names count as links. With it, alias becomes the directory real, and
    // only the dangling one is left.
    EXPECT_EQ(traverse ? 1 : 2, links);  // a dangling link stays a link
    EXPECT_EQ(traverse ? 1 : 0, directories);
  }
}

TEST_F(StorageTest, DirectoryErrors)
{
  ASSERT_TRUE(dir.Write("file", "x"));
  BDirectory onFile((dir / "file").c_str());
  EXPECT_EQ(B_NOT_A_DIRECTORY, onFile.InitCheck());
  BDirectory missing((dir / "missing").c_str());
  EXPECT_EQ(B_ENTRY_NOT_FOUND, missing.InitCheck());
  BEntry entry;
  EXPECT_EQ(B_ENTRY_NOT_FOUND, missing.GetNextEntry(&entry));
  // The count carries errors as negative values, so a caller must test for them before using it as
  // a number.
  EXPECT_LT(missing.CountEntries(), 0);

  BDirectory ok(dir.Path().c_str());
  EXPECT_EQ(B_OK, ok.FindEntry("file", &entry));
  EXPECT_TRUE(ok.Contains("file"));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, ok.FindEntry("nothing", &entry));
  EXPECT_FALSE(ok.Contains("nothing"));
  BDirectory child(&ok, "file");
  EXPECT_EQ(B_NOT_A_DIRECTORY, child.InitCheck());
}

TEST_F(StorageTest, AttributesAreUserExtendedAttributes)
{
  ASSERT_TRUE(dir.Write("node", "x"));
  BNode node((dir / "node").c_str());
  ASSERT_EQ(B_OK, node.InitCheck());
  char buffer[32];
  EXPECT_EQ(B_ENTRY_NOT_FOUND, node.ReadAttr("note", 0, 0, buffer, sizeof(buffer)));

  ASSERT_EQ(6, node.WriteAttr("note", 0, 0, "abcdef", 6));
  // The attribute "note" is stored under "user.note", so other programs see it by that name.
  EXPECT_EQ(6, getxattr((dir / "node").c_str(), "user.note", buffer, sizeof(buffer)));
  EXPECT_EQ(0, memcmp(buffer, "abcdef", 6));

  EXPECT_EQ(3, node.ReadAttr("note", 0, 3, buffer, sizeof(buffer)));
  EXPECT_EQ(0, memcmp(buffer, "def", 3));
  // The buffer size limits the read: from offset 1 of "abcdef", two bytes give "bc".
  EXPECT_EQ(2, node.ReadAttr("note", 0, 1, buffer, 2));
  EXPECT_EQ(0, memcmp(buffer, "bc", 2));
  // Offset 6 is exactly the end of the six bytes, which gives 0 bytes and not an error.
  EXPECT_EQ(0, node.ReadAttr("note", 0, 6, buffer, sizeof(buffer)));

  // Writing at an offset keeps what lies before it and zero-fills a gap.
  ASSERT_EQ(2, node.WriteAttr("note", 0, 2, "XY", 2));
  // The value now ends where the write ended: "abcdef" becomes "abXY", and the old "ef" is gone.
  EXPECT_EQ(4, node.ReadAttr("note", 0, 0, buffer, sizeof(buffer)));
  EXPECT_EQ(0, memcmp(buffer, "abXY", 4));
  // The attribute does not exist yet, so bytes 0 to 2 are filled with zeros and Z at offset 3
  // makes the size 4.
  ASSERT_EQ(1, node.WriteAttr("gap", 0, 3, "Z", 1));
  EXPECT_EQ(4, node.ReadAttr("gap", 0, 0, buffer, sizeof(buffer)));
  EXPECT_EQ(0, memcmp(buffer, "\0\0\0Z", 4));
  off_t size = 0;
  EXPECT_EQ(B_OK, node.GetAttrSize("gap", &size));
  EXPECT_EQ(4, size);

  EXPECT_EQ(B_OK, node.RemoveAttr("note"));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, node.RemoveAttr("note"));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, node.ReadAttr("note", 0, 0, buffer, sizeof(buffer)));

  EXPECT_EQ(B_BAD_VALUE, node.ReadAttr("", 0, 0, buffer, sizeof(buffer)));
  EXPECT_EQ(B_BAD_VALUE, node.ReadAttr(nullptr, 0, 0, buffer, sizeof(buffer)));
  EXPECT_EQ(B_BAD_VALUE, node.ReadAttr("gap", 0, -1, buffer, sizeof(buffer)));
  EXPECT_EQ(B_BAD_VALUE, node.WriteAttr("gap", 0, 70000, "x", 1));
  BNode closed;
  EXPECT_LT(closed.ReadAttr("gap", 0, 0, buffer, sizeof(buffer)), 0);
}

// Sets the type attribute as another program would: the raw bytes given.
bool SetTypeAttr(const std::string& path, const std::string& value)
{
  // The size excludes any terminating NUL, so the value is stored without one unless the caller
  // put it in the string. Flags of 0 create the attribute or replace an existing one.
  return setxattr(path.c_str(), "user.mime_type", value.data(), value.size(), 0) == 0;
}

TEST_F(StorageTest, TypeComesFromTheAttributeElseFromTheName)
{
  struct Case {
    const char* name;
    const char* attr;  // null: no attribute
    status_t status;
    const char* type;
  };
  const std::string longType(300, 't');
  // By name, the ending is matched without regard to case, and only the last one counts, so
  // a.hpp.orig has no type. A name that is nothing but an ending, such as .h, has none either.
  const Case cases[] = {
    {"a.h", nullptr, B_OK, "text/x-source-code"},
    {"a.hh", nullptr, B_OK, "text/x-source-code"},
    {"a.hpp", nullptr, B_OK, "text/x-source-code"},
    {"a.hxx", nullptr, B_OK, "text/x-source-code"},
    {"a.h++", nullptr, B_OK, "text/x-source-code"},
    {"a.c", nullptr, B_OK, "text/x-source-code"},
    {"a.cc", nullptr, B_OK, "text/x-source-code"},
    {"a.cpp", nullptr, B_OK, "text/x-source-code"},
    {"a.cxx", nullptr, B_OK, "text/x-source-code"},
    {"a.c++", nullptr, B_OK, "text/x-source-code"},
    {"UPPER.H", nullptr, B_OK, "text/x-source-code"},
    {"a.txt", nullptr, B_ENTRY_NOT_FOUND, ""},
    {"Makefile", nullptr, B_ENTRY_NOT_FOUND, ""},
    {"a.hpp.orig", nullptr, B_ENTRY_NOT_FOUND, ""},
    {"a.ch", nullptr, B_ENTRY_NOT_FOUND, ""},
    {".h", nullptr, B_ENTRY_NOT_FOUND, ""},
    {"plain.h", "text/plain", B_OK, "text/plain"},  // the attribute wins
    {"notes.txt", "text/x-source-code", B_OK, "text/x-source-code"},
    {"withnul.txt", "text/x-source-code\0", B_OK, "text/x-source-code"},
    {"empty.h", "", B_ENTRY_NOT_FOUND, ""},
    {"long.h", "long", B_BAD_DATA, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dir.Write(c.name, "class A {};"));
    if (c.attr != nullptr) {
      // Building a string from a C string stops at the first NUL, so the one meant to be stored at
      // the end must be added by hand.
      std::string value = c.attr;
      if (strcmp(c.name, "withnul.txt") == 0)
        value.push_back('\0');
      if (strcmp(c.name, "long.h") == 0)
        value = longType;
      ASSERT_TRUE(SetTypeAttr(dir / c.name, value)) << c.name;
    }
    BFile file((dir / c.name).c_str(), B_READ_ONLY);
    BNodeInfo info(&file);
    ASSERT_EQ(B_OK, info.InitCheck()) << c.name;
    char type[B_MIME_TYPE_LENGTH];
    EXPECT_EQ(c.status, info.GetType(type)) << c.name;
    EXPECT_STREQ(c.type, type) << c.name;
  }
  // The rule by name alone, for paths: only the last part counts.
  EXPECT_STREQ("text/x-source-code", be_type_from_file_name("include/dir.h/Widget.HPP"));
  EXPECT_EQ(nullptr, be_type_from_file_name("include/dir.h/notes"));
  EXPECT_EQ(nullptr, be_type_from_file_name("include/.h"));
}

TEST_F(StorageTest, TypeOfLinksDirectoriesAndUnsetNodes)
{
  ASSERT_TRUE(dir.Write("real.txt", "x"));
  ASSERT_TRUE(dir.Link("real.txt", "alias.h"));
  ASSERT_TRUE(dir.MakeDir("dir.h"));
  char type[B_MIME_TYPE_LENGTH];

  // A node reached through a link is the target, named by its own name.
  BNode alias((dir / "alias.h").c_str());
  BNodeInfo aliasInfo(&alias);
  EXPECT_EQ(B_ENTRY_NOT_FOUND, aliasInfo.GetType(type));
  // The name ends in .h, but the node is a directory, so the rule by name does not apply.
  BNode directory((dir / "dir.h").c_str());
  BNodeInfo directoryInfo(&directory);
  EXPECT_EQ(B_ENTRY_NOT_FOUND, directoryInfo.GetType(type));

  BNode unset;
  BNodeInfo unsetInfo(&unset);
  EXPECT_NE(B_OK, unsetInfo.InitCheck());
  EXPECT_NE(B_OK, unsetInfo.GetType(type));
  BNodeInfo none(nullptr);
  EXPECT_EQ(B_BAD_VALUE, none.InitCheck());
}

// The entry that a listing of directory gives for the same place as entry.
bool FindListed(const char* directory, const BEntry& entry, bool traverse, BEntry* listed)
{
  BDirectory dir(directory);
  while (dir.GetNextEntry(listed, traverse) == B_OK) {
    // Equality means the same place, so both entries must use the same traverse setting: a link
    // and its target are different places.
    if (*listed == entry)
      return true;
  }
  return false;
}

TEST_F(StorageTest, FileReachedThroughALinkIsTypedByItsTargetsName)
{
  ASSERT_TRUE(dir.MakeDir("d"));
  ASSERT_TRUE(dir.Write("real.h", "x"));
  ASSERT_TRUE(dir.Write("real.txt", "x"));
  ASSERT_TRUE(dir.Link("../real.h", "d/alias.txt"));
  ASSERT_TRUE(dir.Link("../real.txt", "d/alias.h"));
  // This link leads through d/alias.h to real.txt. Both link names look like source files, yet the
  // last target's name decides, so no type is found.
  ASSERT_TRUE(dir.Link("alias.h", "d/chain.cpp"));
  ASSERT_TRUE(dir.Write("d/own.hpp", "x"));

  struct Case {
    const char* name;
    status_t status;
  };
  const Case cases[] = {
    {"alias.txt", B_OK},
    {"alias.h", B_ENTRY_NOT_FOUND},
    {"chain.cpp", B_ENTRY_NOT_FOUND},
    {"own.hpp", B_OK},
  };
  for (const Case& c : cases) {
    for (bool traverse : {false, true}) {
      // An entry set by path, and the same one as the directory lists it.
      BEntry byPath((dir / "d/" + c.name).c_str(), traverse);
      BEntry listed;
      ASSERT_TRUE(FindListed((dir / "d").c_str(), byPath, traverse, &listed)) << c.name;
      // Both ways of making the entry must give the same type, even when it was not traversed,
      // because opening the file follows the link.
      for (BEntry* entry : {&byPath, &listed}) {
        BFile file(entry, B_READ_ONLY);
        BNodeInfo info(&file);
        char type[B_MIME_TYPE_LENGTH];
        EXPECT_EQ(c.status, info.GetType(type))
          << c.name << (traverse ? " traversed" : "") << (entry == &listed ? " listed" : "");
      }
    }
  }
}

TEST_F(StorageTest, SetTypeWritesTheAttribute)
{
  ASSERT_TRUE(dir.Write("a.txt", "x"));
  BNode node((dir / "a.txt").c_str());
  BNodeInfo info(&node);
  ASSERT_EQ(B_OK, info.SetType("text/x-source-code"));
  char raw[64] = {};
  // The type has 18 characters, so the stored value carries no terminating NUL. The zeroed buffer
  // supplies the one that the text comparison needs.
  EXPECT_EQ(18, getxattr((dir / "a.txt").c_str(), "user.mime_type", raw, sizeof(raw)));
  EXPECT_STREQ("text/x-source-code", raw);
  char type[B_MIME_TYPE_LENGTH];
  ASSERT_EQ(B_OK, info.GetType(type));
  EXPECT_STREQ("text/x-source-code", type);

  // A null type removes the attribute. The name a.txt gives no type either, so nothing is found
  // afterwards, and removing it a second time still succeeds.
  ASSERT_EQ(B_OK, info.SetType(nullptr));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, info.GetType(type));
  EXPECT_EQ(B_OK, info.SetType(nullptr));
  EXPECT_EQ(B_BAD_VALUE, info.SetType(std::string(300, 'x').c_str()));
}

TEST_F(StorageTest, FileOpensFromAnEntryAndIsANode)
{
  ASSERT_TRUE(dir.Write("a.h", "class A {};"));
  BEntry entry((dir / "a.h").c_str());
  BFile file(&entry, B_READ_ONLY);
  ASSERT_EQ(B_OK, file.InitCheck());
  char buffer[16] = {};
  // The text is 11 bytes long and the buffer 16, so the read stops at the end of the file and the
  // zeroed rest ends the string.
  EXPECT_EQ(11, file.Read(buffer, sizeof(buffer)));
  EXPECT_STREQ("class A {};", buffer);
  EXPECT_TRUE(file.IsFile());
  // Goes through a base class pointer to show that an open file can be used wherever a node is
  // expected.
  BNode* node = &file;
  off_t size = 0;
  EXPECT_EQ(B_OK, node->GetSize(&size));
  EXPECT_EQ(11, size);
  BNodeInfo info(&file);
  char type[B_MIME_TYPE_LENGTH];
  EXPECT_EQ(B_OK, info.GetType(type));

  BEntry missing((dir / "b.h").c_str());
  BFile none(&missing, B_READ_ONLY);
  EXPECT_EQ(B_ENTRY_NOT_FOUND, none.InitCheck());
  // The same entry that failed to open for reading now names the file to create. Exists then sees
  // the new file, so the entry looks at the disk when asked.
  BFile created(&missing, B_READ_WRITE | B_CREATE_FILE);
  EXPECT_EQ(B_OK, created.InitCheck());
  EXPECT_TRUE(missing.Exists());
  BEntry unset;
  BFile fromUnset(&unset, B_READ_ONLY);
  EXPECT_EQ(B_NO_INIT, fromUnset.InitCheck());
}

}  // namespace
