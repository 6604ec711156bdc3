// Real namespaced header trees under the extended rules: every class
// definition is reachable by its qualified name, and a plain name answers
// the namespace-scope primary class where there is one.
#include "ZuClass.h"
#include "ZuLibrary.h"

#include <DataIO.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Tree {
  const char* path;  // installed by scripts/deps.sh
  // Plain names and the qualified name each must answer.
  std::vector<std::pair<const char*, const char*>> preferred;
};

const Tree kTrees[] = {
  {"/usr/include/gtest",
   {{"TestInfo", "testing::TestInfo"}, {"Test", "testing::Test"},
    {"UnitTest", "testing::UnitTest"}}},
  {"/usr/lib/llvm-14/include/llvm/ADT",
   {{"DenseMapInfo", "llvm::DenseMapInfo"}, {"SmallVector", "llvm::SmallVector"},
    {"StringRef", "llvm::StringRef"}}},
};

bool IsPrimaryAtNamespaceScope(ZuClass* cls)
{
  return !cls->IsNested() && !cls->IsSpecialization();
}

TEST(QualifiedTrees, EveryClassByItsQualifiedNameAndPlainNamesPreferNamespaceScope)
{
  for (const Tree& tree : kTrees) {
    SCOPED_TRACE(tree.path);
    struct stat st;
    if (stat(tree.path, &st) != 0) {
      ADD_FAILURE() << tree.path << " is missing: run scripts/deps.sh";
      continue;
    }
    BMallocIO stream;
    ZuLibrary library(&stream, nullptr);
    library.SetExtendedRecognizer(true);
    ASSERT_EQ(library.Parse(tree.path, true, 8, true), B_OK);
    ASSERT_EQ(library.EndParse(), B_OK);

    // Every record by its qualified name, and the best rank of each plain
    // name.
    std::set<std::string> qualifiedNames;
    std::map<std::string, bool> hasPrimary;
    size_t records = 0;
    for (std::unique_ptr<ZuClass> cls(library.GetFirstClass()); cls; cls.reset(library.GetNextClass())) {
      ++records;
      ASSERT_NE(cls->GetQualifiedName(), nullptr) << cls->GetName();
      std::string qualified = cls->GetQualifiedName();
      EXPECT_TRUE(qualifiedNames.insert(qualified).second) << "two records for " << qualified;
      std::unique_ptr<ZuClass> found(library.GetClass(qualified.c_str()));
      ASSERT_NE(found, nullptr) << qualified;
      EXPECT_EQ(found->GetPosition(), cls->GetPosition()) << qualified;
      EXPECT_GT(cls->GetLine(), 0u) << qualified;
      hasPrimary[cls->GetName()] = hasPrimary[cls->GetName()] || IsPrimaryAtNamespaceScope(cls.get());
    }
    EXPECT_GT(records, 50u);
    for (const auto& [plain, primary] : hasPrimary) {
      std::unique_ptr<ZuClass> found(library.GetClass(plain.c_str()));
      ASSERT_NE(found, nullptr) << plain;
      EXPECT_STREQ(found->GetName(), plain.c_str());
      if (primary) {
        EXPECT_TRUE(IsPrimaryAtNamespaceScope(found.get()))
          << plain << " answers " << found->GetQualifiedName();
      }
    }
    for (const auto& [plain, qualified] : tree.preferred) {
      std::unique_ptr<ZuClass> found(library.GetClass(plain));
      ASSERT_NE(found, nullptr) << plain;
      EXPECT_STREQ(found->GetQualifiedName(), qualified) << plain;
    }
  }
}

}  // namespace
