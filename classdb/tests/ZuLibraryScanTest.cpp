// Scans of header texts and files through the library object, then the
// queries a host makes on what was scanned.
#include "ZuClass.h"
#include "ZuContainer.h"
#include "ZuLibrary.h"
#include "ZuMethod.h"
#include "ZuLibraryTestFiles.h"
#include "ZuVariable.h"

#include <File.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

using namespace zu_test;

std::string Str(const char* s) { return s != nullptr ? s : "(null)"; }

// Point is defined after Shape uses it and Missing is defined nowhere, so the tests cover a type
// that resolves later and one that does not resolve. hidden comes before the first access label
// and is therefore private. The two methods named Move serve the lookup by index.
const char kShapes[] =
  "class Base { public: int Size(); };\n"
  "class Shape : public Base, private Missing, public Point {\n"
  "  friend class Foo;\n"
  "  int hidden;\n"
  "public:\n"
  "  Shape();\n"
  "  virtual int Area() const;\n"
  "  Point* Move(int dx, const char* label = \"x\");\n"
  "  void Move(int steps);\n"
  "  const char* Label();\n"
  "protected:\n"
  "  Point** fOrigin;\n"
  "  const int fId;\n"
  "  void Hide();\n"
  "};\n"
  "class Point { public: int x; int y; };\n";

status_t Scan(ZuLibrary& library, const std::string& text)
{
  return library.Parse(text.data(), static_cast<unsigned int>(text.size()));
}

// The caller fetches the first method, which sets the zone mask and the cursor in c; GetNextMethod
// then continues with both. The name is copied before the view is deleted.
std::string Methods(ZuClass* c, ZuMethod* m)
{
  std::string names;
  for (; m != nullptr; m = c->GetNextMethod()) {
    names += Str(m->GetName()) + " ";
    delete m;
  }
  return names;
}

std::string Members(ZuClass* c, ZuVariable* v)
{
  std::string names;
  for (; v != nullptr; v = c->GetNextMember()) {
    names += Str(v->GetName()) + " ";
    delete v;
  }
  return names;
}

class ZuLibraryScanTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    fLibrary.reset(new ZuLibrary(&fIO, nullptr));
    ASSERT_EQ(Scan(*fLibrary, kShapes), 0);
    // This query ends the scan that Parse began; a further Parse starts a new one.
    fShape.reset(fLibrary->GetClass("Shape"));
    ASSERT_NE(fShape, nullptr);
  }

  // Destroyed from the bottom up: the class view, then the library, which may still complete its
  // file, then the stream.
  BMallocIO fIO;
  std::unique_ptr<ZuLibrary> fLibrary;
  std::unique_ptr<ZuClass> fShape;
};

TEST(ZuLibraryScanBytes, SmallScanGivesTheExpectedFile)
{
  BMallocIO io;
  {
    // The inner block ends the library's life before the comparison, because its destructor
    // completes the file.
    ZuLibrary library(&io, nullptr);
    ASSERT_EQ(Scan(library, "class A { };"), 0);
  }
  // Each length counts its own 8-byte header and everything nested in it. CLAS is 8 + 28 + 8 + 12
  // + 8 = 64, LCLA adds 8 to make 72, and the whole file is 8 + 72 + 10 + 16 = 106.
  const Bytes expected = {
    0x4C, 0x46, 0x75, 0x5A, 0x6A, 0x00, 0x00, 0x00,  // ZuFL, 106
    0x41, 0x4C, 0x43, 0x4C, 0x48, 0x00, 0x00, 0x00,  // LCLA, 72
    0x53, 0x41, 0x4C, 0x43, 0x40, 0x00, 0x00, 0x00,  // CLAS, 64
    0x4F, 0x46, 0x4E, 0x49, 0x1C, 0x00, 0x00, 0x00,  // INFO, 28
    0x00, 0x00, 0x00, 0x00,                          // name "A"
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,              // reserved
    0x00, 0x00,                                      // no bases, no friends
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,  // no header, time 0
    0x53, 0x54, 0x45, 0x4D, 0x08, 0x00, 0x00, 0x00,  // METS, 8
    0x53, 0x52, 0x56, 0x4D, 0x0C, 0x00, 0x00, 0x00,  // MVRS, 12
    0x00, 0x00, 0x00, 0x00,                          // no members
    0x53, 0x52, 0x54, 0x53, 0x08, 0x00, 0x00, 0x00,  // STRS, 8
    0x4D, 0x4E, 0x4C, 0x43, 0x0A, 0x00, 0x00, 0x00,  // CLNM, 10
    'A', 0x00,
    0x54, 0x53, 0x49, 0x4C, 0x10, 0x00, 0x00, 0x00,  // LIST, 16
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // "A" at class 0
  };
  EXPECT_EQ(Contents(io), expected);
}

TEST_F(ZuLibraryScanTest, QueryEndsTheScanAndEnumeratesInFileOrder)
{
  std::string order;
  for (ZuClass* c = fLibrary->GetFirstClass(); c != nullptr; c = fLibrary->GetNextClass()) {
    order += Str(c->GetName()) + " ";
    delete c;
  }
  EXPECT_EQ(order, "Base Shape Point ");
  // The file was completed by the query: a new library over it is valid.
  ZuLibrary reopened(&fIO, nullptr);
  EXPECT_EQ(reopened.InitCheck(), 0);
}

TEST_F(ZuLibraryScanTest, ZoneMasks)
{
  // The mask combines bits: 1 public, 2 private, 4 protected. So 5 leaves out only hidden, while 0
  // and 0x100 match no zone and give nothing.
  const struct {
    unsigned int mask;
    const char* methods;
    const char* members;
  } cases[] = {
    {0, "", ""},
    {1, "Shape Area Move Move Label ", ""},
    {2, "", "hidden "},
    {5, "Shape Area Move Move Label Hide ", "fOrigin fId "},
    {7, "Shape Area Move Move Label Hide ", "hidden fOrigin fId "},
    {0x100, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(Methods(fShape.get(), fShape->GetFirstMethod(c.mask)), c.methods);
    EXPECT_EQ(Members(fShape.get(), fShape->GetFirstMember(c.mask)), c.members);
  }
}

TEST_F(ZuLibraryScanTest, MethodsAndArguments)
{
  // The second argument counts only methods of the given name, from 0 in order of declaration:
  // Move 0 takes dx and label, Move 1 takes steps, and Move 2 gives null.
  std::unique_ptr<ZuMethod> area(fShape->FindMethod("Area", 0));
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->IsVirtual());
  EXPECT_STREQ(area->GetReturnTypeName(), "int");
  EXPECT_EQ(area->GetReturnClass(), nullptr);

  std::unique_ptr<ZuMethod> label(fShape->FindMethod("Label", 0));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->IsReturnTypeConst());
  EXPECT_EQ(label->GetReturnPointerLevel(), 1u);

  std::unique_ptr<ZuMethod> move(fShape->FindMethod("Move", 0));
  ASSERT_NE(move, nullptr);
  std::unique_ptr<ZuClass> point(move->GetReturnClass());
  ASSERT_NE(point, nullptr);
  EXPECT_STREQ(point->GetName(), "Point");
  std::string arguments;
  for (ZuVariable* a = move->GetFirstArgument(); a != nullptr; a = move->GetNextArgument()) {
    // The type name carries neither const nor stars, so both are added back from their own
    // getters. A default value is kept as written, with its quotes; an argument without one gives
    // null.
    arguments += Str(a->GetTypeName()) + std::string(a->GetPointerLevel(), '*') + " " +
                 Str(a->GetName()) + "=" + Str(a->GetDefaultValue()) +
                 (a->IsConst() ? " const; " : "; ");
    delete a;
  }
  EXPECT_EQ(arguments, "int dx=(null); char* label=\"x\" const; ");

  std::unique_ptr<ZuMethod> second(fShape->FindMethod("Move", 1));
  ASSERT_NE(second, nullptr);
  std::unique_ptr<ZuVariable> steps(second->GetFirstArgument());
  ASSERT_NE(steps, nullptr);
  EXPECT_STREQ(steps->GetName(), "steps");
  EXPECT_EQ(fShape->FindMethod("Move", 2), nullptr);

  // The cursor is shared: the enumeration continues from the method found.
  delete fShape->GetFirstMethod(4);
  // FindMethod ignores the mask 4 set just above, since Move is public, but it moves the cursor.
  // The next step applies the mask again, passes over the public Label and stops at Hide.
  second.reset(fShape->FindMethod("Move", 1));
  EXPECT_EQ(Methods(fShape.get(), fShape->GetNextMethod()), "Hide ");
}

TEST_F(ZuLibraryScanTest, MembersFriendsAndBases)
{
  // Mask 1 selects public members and Shape has none, so this returns null, which delete accepts.
  // FindMember still finds private and protected members after it, so it does not depend on the
  // mask.
  delete fShape->GetFirstMember(1);
  std::unique_ptr<ZuVariable> hidden(fShape->FindMember("hidden"));
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->GetZone(), 2u);
  std::unique_ptr<ZuVariable> origin(fShape->FindMember("fOrigin"));
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->GetPointerLevel(), 2u);
  std::unique_ptr<ZuClass> type(origin->GetClass());
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->GetName(), "Point");
  std::unique_ptr<ZuVariable> id(fShape->FindMember("fId"));
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->IsConst());

  EXPECT_TRUE(fShape->IsFriend("Foo"));
  EXPECT_FALSE(fShape->IsFriend("foo"));
  EXPECT_EQ(fShape->GetHeaderFile(), nullptr);

  // Missing is held by no library and is passed over.
  std::string bases;
  for (ZuClass* b = fShape->GetFirstFather(); b != nullptr; b = fShape->GetNextFather()) {
    bases += Str(b->GetName()) + " ";
    delete b;
  }
  EXPECT_EQ(bases, "Base Point ");
}

TEST_F(ZuLibraryScanTest, LaterScansAddToTheLibrary)
{
  EXPECT_EQ(Scan(*fLibrary, "class Circle : public Shape { };"), 0);
  std::unique_ptr<ZuClass> circle(fLibrary->GetClass("Circle"));
  ASSERT_NE(circle, nullptr);
  // Shape was stored by the scan in SetUp, so finding it here shows that a later scan keeps the
  // earlier classes.
  std::unique_ptr<ZuClass> base(circle->GetFirstFather());
  ASSERT_NE(base, nullptr);
  EXPECT_STREQ(base->GetName(), "Shape");

  EXPECT_TRUE(fLibrary->Empty());
  EXPECT_EQ(fLibrary->GetFirstClass(), nullptr);
  EXPECT_EQ(Contents(fIO), EmptyLibraryBytes());
}

// A project chained to the platform's classes through a container.
TEST(ZuLibraryScanChain, ProjectAndSystemLibraries)
{
  BMallocIO systemIO;
  BMallocIO projectIO;
  ZuLibrary system(&systemIO, nullptr);
  ZuLibrary project(&projectIO, nullptr);
  // Here Window is only the type name of a member, not a stored class. That is why the lookup of
  // Window below passes over the system library even though it is asked first.
  ASSERT_EQ(Scan(system, "class BView { public: BRect Bounds(); Window* fWindow; };"
                         "class BRect { public: float left; };"), 0);
  ASSERT_EQ(Scan(project, "class Window : public BView { public: BRect Frame(); };"
                          "class Window2 { };"), 0);
  ZuContainer container;
  // The project is added before the system library, so adding the latter has to link the projects
  // already present.
  container.AddProject(&project);
  container.AddSystemLib(&system);

  std::unique_ptr<ZuClass> window(container.GetClass("Window", true, nullptr));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetLibrary(), &project);
  std::unique_ptr<ZuClass> view(window->GetFirstFather());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetLibrary(), &system);
  std::unique_ptr<ZuMethod> frame(window->GetFirstMethod(7));
  ASSERT_NE(frame, nullptr);
  std::unique_ptr<ZuClass> rect(frame->GetReturnClass());
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->GetLibrary(), &system);

  // The system class does not see the project's Window.
  std::unique_ptr<ZuVariable> member(view->FindMember("fWindow"));
  ASSERT_NE(member, nullptr);
  EXPECT_STREQ(member->GetTypeName(), "Window");
  EXPECT_EQ(member->GetClass(), nullptr);

  // Without the system flag BRect is not found, although the project chains to the library that
  // holds it; a class reached only through the chain does not count as the project's.
  EXPECT_EQ(container.GetClass("BRect", false, nullptr), nullptr);
  std::unique_ptr<ZuClass> found(container.GetClass("BRect", true, &project));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetLibrary(), &system);
}

class ZuLibraryScanFileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zuscanXXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer, and pattern holds the real path only afterwards.
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    fDir = pattern;
  }
  void TearDown() override
  {
    std::string command = "rm -rf '" + fDir + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return fDir + "/" + name; }
  void Write(const std::string& name, const std::string& text)
  {
    FILE* file = fopen(Path(name).c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs(text.c_str(), file);
    // Closing flushes the text to the file, which must happen before Parse reads the same path.
    fclose(file);
  }

  std::string fDir;
};

TEST_F(ZuLibraryScanFileTest, HeaderFileIsRecordedAndTheLibraryReopens)
{
  Write("Shape.h", kShapes);
  {
    // file is declared before library so that it is still open when the library's destructor
    // completes it. Both are gone before the file is opened again.
    BFile file(Path("lib").c_str(), B_READ_WRITE | B_CREATE_FILE);
    ZuLibrary library(&file, nullptr);
    ASSERT_EQ(library.InitCheck(), 0);
    EXPECT_EQ(library.Parse(Path("Shape.h").c_str(), false, 0, true), 0);
    // Destruction completes the file.
  }
  BFile file(Path("lib").c_str(), B_READ_WRITE);
  ZuLibrary library(&file, nullptr);
  EXPECT_EQ(library.InitCheck(), 0);
  std::unique_ptr<ZuClass> point(library.GetClass("Point"));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(Str(point->GetHeaderFile()), Path("Shape.h"));
  // Scanning the unchanged header again finds it up to date.
  EXPECT_EQ(library.Parse(Path("Shape.h").c_str(), false, 0, true), status_t(0x80010000));
}

TEST_F(ZuLibraryScanFileTest, DirectoryWalkDescendsToTheDepthGiven)
{
  ASSERT_EQ(mkdir(Path("src").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("src/sub").c_str(), 0755), 0);
  Write("src/Top.h", "class Top { };");
  Write("src/sub/Deep.h", "class Deep { };");
  Write("src/notes.txt", "class Notes { };");
  BMallocIO io;
  ZuLibrary library(&io, nullptr);
  // Depth counts the levels below the given directory: 0 reads src alone, 1 also src/sub. The
  // class in notes.txt appears at neither depth.
  const struct {
    unsigned int depth;
    bool top, deep;
  } cases[] = {{0, true, false}, {1, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    // The library is reused, so without emptying it the classes of the previous round could still
    // be found.
    ASSERT_TRUE(library.Empty());
    EXPECT_EQ(library.Parse(Path("src").c_str(), true, c.depth, false), 0);
    std::unique_ptr<ZuClass> top(library.GetClass("Top"));
    std::unique_ptr<ZuClass> deep(library.GetClass("Deep"));
    EXPECT_EQ(top != nullptr, c.top);
    EXPECT_EQ(deep != nullptr, c.deep);
    EXPECT_EQ(library.GetClass("Notes"), nullptr);
  }
}

}  // namespace
