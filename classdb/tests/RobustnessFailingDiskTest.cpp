// A scan of a header tree, its finish and a reopen, over a stream that
// fails at its Nth operation, for every N that the scan reaches: no
// failure passes for success, and what is left on disk is either the old
// library or a file that does not open as a valid one.
#include "FailingStream.h"

#include "ZuClass.h"
#include "ZuLibrary.h"
#include "ZuMethod.h"
#include "ZuVariable.h"

#include "../../platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zu_test::FailingStream;

std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

// Everything a host can ask of a library, one line per answer, in
// enumeration order. "" when the library cannot be loaded.
std::string Dump(ZuLibrary& library)
{
  if (library.EndParse() != B_OK)
    return "";
  std::string out;
  for (ZuClass* cls = library.GetFirstClass(); cls != nullptr; cls = library.GetNextClass()) {
    out += "class " + Text(cls->GetName()) + " header " + Text(cls->GetHeaderFile()) + "\n";
    for (ZuClass* father = cls->GetFirstFather(); father != nullptr;
         father = cls->GetNextFather()) {
      out += " base " + Text(father->GetName()) + "\n";
      delete father;
    }
    for (ZuMethod* method = cls->GetFirstMethod(ZU_ZONE_ALL); method != nullptr;
         method = cls->GetNextMethod()) {
      out += " method " + Text(method->GetReturnTypeName()) + " " +
             std::to_string(method->GetReturnPointerLevel()) + " " + Text(method->GetName()) +
             " zone " + std::to_string(method->GetZone()) + (method->IsVirtual() ? " virtual" : "") +
             "\n";
      for (ZuVariable* arg = method->GetFirstArgument(); arg != nullptr;
           arg = method->GetNextArgument()) {
        out += "  arg " + Text(arg->GetTypeName()) + " " + std::to_string(arg->GetPointerLevel()) +
               " " + Text(arg->GetName()) + " = " + Text(arg->GetDefaultValue()) + "\n";
        delete arg;
      }
      delete method;
    }
    for (ZuVariable* member = cls->GetFirstMember(ZU_ZONE_ALL); member != nullptr;
         member = cls->GetNextMember()) {
      out += " member " + Text(member->GetTypeName()) + " " +
             std::to_string(member->GetPointerLevel()) + " " + Text(member->GetName()) + "\n";
      delete member;
    }
    delete cls;
  }
  return out;
}

std::string DumpOf(const std::vector<uint8_t>& bytes, status_t* status)
{
  BMallocIO stream;
  if (!bytes.empty())
    stream.WriteAt(0, bytes.data(), bytes.size());
  ZuLibrary library(&stream);
  *status = library.InitCheck();
  return Dump(library);
}

// The library that the failing scan starts from: two classes from a text,
// one of which the tree declares again with another body, so that the
// scan replaces a record in place and moves the record behind it.
constexpr char kOldText[] =
  "class Shape { public: int Area(); };\n"
  "class Keep : public Shape { int fKeep; };\n";

class FailingDiskTest : public ::testing::TestWithParam<FailingStream::Mode> {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fTree.Ok());
    ASSERT_TRUE(fTree.Write("Shape.h",
      "class Shape : public Object {\n"
      "public:\n"
      "  virtual float Area(const Rect& r, int mode = 3) const;\n"
      "  Shape* Next(char** names, int count);\n"
      "protected:\n"
      "  int fX, *fY;\n"
      "};\n"));
    ASSERT_TRUE(fTree.MakeDir("more"));
    ASSERT_TRUE(fTree.Write("more/Circle.h",
      "class Circle : public Shape { friend class Canvas; double fRadius; };\n"
      "class Canvas { public: void Draw(Shape* s); };\n"));

    BMallocIO stream;
    {
      ZuLibrary library(&stream);
      ASSERT_EQ(library.Parse(kOldText, sizeof kOldText - 1), B_OK);
      fOldDump = Dump(library);
    }
    const uint8_t* p = static_cast<const uint8_t*>(stream.Buffer());
    fOld.assign(p, p + stream.BufferLength());
    ASSERT_NE(fOldDump.find("class Keep"), std::string::npos);

    BMallocIO fresh;
    ZuLibrary library(&fresh);
    ASSERT_EQ(library.Parse(fTree.Path().c_str(), true, 1, true), B_OK);
    fTreeDump = Dump(library);
  }

  struct Outcome {
    bool failed;          // the stream failed or wrote short
    bool failedInOpen;    // ... while the library was opened
    bool failedInParse;   // ... during the Parse call
    status_t open;
    status_t parse;
    status_t end;
    std::vector<uint8_t> bytes;
  };

  Outcome Scan(FailingStream::Mode mode, uint64_t failAt, uint64_t* operations = nullptr)
  {
    FailingStream stream(fOld, mode, failAt);
    Outcome outcome;
    {
      ZuLibrary library(&stream);
      outcome.open = library.InitCheck();
      outcome.failedInOpen = stream.MetFailure();
      outcome.parse = library.Parse(fTree.Path().c_str(), true, 1, true);
      outcome.failedInParse = !outcome.failedInOpen && stream.MetFailure();
      outcome.end = library.EndParse();
    }
    outcome.failed = stream.MetFailure();
    if (operations != nullptr)
      *operations = stream.Operations();
    outcome.bytes = stream.Contents();
    return outcome;
  }

  TempDir fTree;
  std::vector<uint8_t> fOld;
  std::string fOldDump;
  std::string fTreeDump;  // the tree scanned into an empty library
};

TEST_P(FailingDiskTest, EveryFailureIsReportedAndNeverLeavesAWrongLibrary)
{
  uint64_t total = 0;
  Outcome healthy = Scan(GetParam(), 0, &total);
  ASSERT_FALSE(healthy.failed);
  ASSERT_EQ(healthy.parse, B_OK);
  ASSERT_EQ(healthy.end, B_OK);
  status_t status;
  std::string newDump = DumpOf(healthy.bytes, &status);
  ASSERT_EQ(status, B_OK);
  ASSERT_NE(newDump, fOldDump);
  ASSERT_NE(newDump.find("class Canvas"), std::string::npos);
  ASSERT_GT(total, 10u);

  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n) + " of " + std::to_string(total));
    Outcome outcome = Scan(GetParam(), n);
    if (outcome.failedInOpen) {
      EXPECT_NE(outcome.open, B_OK);
    } else if (outcome.failedInParse) {
      EXPECT_NE(outcome.parse, B_OK);
    } else if (outcome.failed) {
      EXPECT_NE(outcome.end, B_OK);
    }
    if (!outcome.failed)
      continue;

    // Reopened over a healthy disk: the old library, the new one when the
    // failure did not touch what was written, or not a valid library.
    std::string dump = DumpOf(outcome.bytes, &status);
    if (status == B_OK) {
      EXPECT_TRUE(dump == fOldDump || dump == newDump) << dump;
    }
    // Scanning into the damaged file again is refused, or gives the library
    // that a scan without failure gives.
    {
      BMallocIO stream;
      stream.WriteAt(0, outcome.bytes.data(), outcome.bytes.size());
      {
        ZuLibrary library(&stream);
        if (library.Parse(fTree.Path().c_str(), true, 1, true) == B_OK &&
            library.EndParse() == B_OK) {
          EXPECT_EQ(Dump(library), newDump);
        }
      }
      ZuLibrary again(&stream);
      if (again.InitCheck() == B_OK) {
        EXPECT_EQ(Dump(again), newDump);
      }
    }
    // A host that finds it damaged empties it and scans again.
    BMallocIO stream;
    stream.WriteAt(0, outcome.bytes.data(), outcome.bytes.size());
    {
      ZuLibrary library(&stream);
      if (library.InitCheck() != B_OK) {
        ASSERT_TRUE(library.Empty());
        EXPECT_EQ(library.Parse(fTree.Path().c_str(), true, 1, true), B_OK);
      }
    }
    if (status != B_OK) {
      ZuLibrary again(&stream);
      EXPECT_EQ(again.InitCheck(), B_OK);
      EXPECT_EQ(Dump(again), fTreeDump);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, FailingDiskTest,
  ::testing::Values(FailingStream::kOnce, FailingStream::kDead, FailingStream::kFull),
  [](const ::testing::TestParamInfo<FailingStream::Mode>& info) {
    switch (info.param) {
      case FailingStream::kOnce: return std::string("OneOperationFails");
      case FailingStream::kDead: return std::string("DiskDies");
      case FailingStream::kFull: return std::string("DiskFills");
    }
    return std::string();
  });

}  // namespace
