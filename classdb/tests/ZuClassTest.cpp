/*
 * Builds library files in memory from hand-made records and checks what the views ZuClass,
 * ZuMethod and ZuVariable answer from them. A file image is put into a BMallocIO, a ZuLibrary is
 * opened on it, and views are taken from the library; the caller deletes these views. The
 * enumeration cursors belong to the object that is walked, so a GetFirst call sets the mask or
 * start that the following GetNext calls rely on. Later tests leave out parts of a class, make the
 * stream fail, or change and cut the file, and expect absent parts instead of endless walks or
 * overlong strings.
 */
#include "ZuClass.h"
#include "ZuLibrary.h"
#include "ZuLibraryTestFiles.h"
#include "ZuMethod.h"
#include "ZuVariable.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zu_test;

std::string Str(const char* s) { return s != nullptr ? s : "(null)"; }

// The project library of these tests:
//
//   class Shape : Missing, Base, Point {   // Base only in the system library
//     friend Foo; friend Bar;
//   public:    virtual int Area() const;
//              Point* Move(int dx, const char* label = "x", int);
//   private:   void Hide();
//   protected: void Move(int**);
//   and members: protected const int id; public Point** origin;
//                private int (no name);
//   };  declared in /src/Shape.h
//
//   class Point { };  scanned from a text, no header
Bytes ProjectLibrary()
{
  // Two sets of texts are in play: lib.Name registers class and type names with the library, while
  // shape.Str registers texts of this class, such as method names, default values and the header
  // path. The numbers they return go into the records, so a text is registered before the record
  // that uses it.
  LibraryImage lib;
  ClassImage shape;
  uint32_t intType = lib.Name("int");
  uint32_t point = lib.Name("Point");
  uint32_t charType = lib.Name("char");
  uint32_t voidType = lib.Name("void");
  uint32_t area = shape.Str("Area");
  uint32_t move = shape.Str("Move");
  uint32_t dx = shape.Str("dx");
  uint32_t label = shape.Str("label");
  uint32_t x = shape.Str("\"x\"");
  // An argument stored with a text offset answers with that text, while one stored with kNone
  // answers null; the third argument of the first Move and the only one of the second Move cover
  // the two cases.
  uint32_t unnamed = shape.Str("");
  uint32_t hide = shape.Str("Hide");
  uint32_t move2 = shape.Str("Move");
  uint32_t id = shape.Str("id");
  uint32_t origin = shape.Str("origin");
  uint32_t header = shape.Str("/src/Shape.h");
  // The order of the bases matters to the tests: the one that no library holds comes first, so the
  // walk over the bases has to get past it.
  shape.Info(lib.Name("Shape"), {lib.Name("Missing"), lib.Name("Base"), point},
    {lib.Name("Foo"), lib.Name("Bar")}, header, 1234);
  // After the name and type come pointer level, flags and zone. The flags 3 are 1 for a const
  // return type plus 2 for virtual, and zone 1 is public.
  shape.Method(area, intType, 0, 3, 1);
  // An argument lists type, name, default value, pointer level and flags, so label is a char with
  // pointer level 1 and const flag 1.
  shape.Method(move, point, 1, 0, 1,
    {{intType, dx, kNone, 0, 0}, {charType, label, x, 1, 1}, {intType, unnamed, kNone, 0, 0}});
  shape.Method(hide, voidType, 0, 0, 2);
  shape.Method(move2, voidType, 0, 0, 4, {{intType, kNone, kNone, 2, 0}});
  // Members use the same order as methods: id has pointer level 0, const flag 1 and zone 4
  // (protected), origin has pointer level 2 and zone 1 (public).
  shape.Member(intType, id, 0, 1, 4);
  shape.Member(point, origin, 2, 0, 1);
  shape.Member(intType, kNone, 0, 0, 2);
  lib.AddClass("Shape", shape.Chunk());
  lib.AddEmptyClass("Point");
  return lib.Build();
}

// Holds only Base, which Shape names but the project library does not store, so a view of Base
// shows that the lookup went on to the added library.
Bytes SystemLibrary()
{
  LibraryImage lib;
  lib.AddEmptyClass("Base");
  return lib.Build();
}

class ZuClassTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetContents(fProjectIO, ProjectLibrary());
    SetContents(fSystemIO, SystemLibrary());
    fProject.reset(new ZuLibrary(&fProjectIO, nullptr));
    fSystem.reset(new ZuLibrary(&fSystemIO, nullptr));
    fProject->AddLibrary(fSystem.get());
    fShape.reset(fProject->GetClass("Shape"));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use fShape
    // without checking it again.
    ASSERT_NE(fShape, nullptr);
  }

  // Takes the first method from the caller because the mask is given only to GetFirstMethod; the
  // rest come from fShape, so m must be one of its methods. The name is copied before the delete,
  // and the cursor survives it because it is kept by the class. Entries read as name/zone with a
  // trailing space, for example "Hide/2 ".
  std::string Methods(ZuMethod* m)
  {
    std::string names;
    for (; m != nullptr; m = fShape->GetNextMethod()) {
      names += Str(m->GetName()) + "/" + std::to_string(m->GetZone()) + " ";
      delete m;
    }
    return names;
  }

  // Works like Methods with the member cursor, but without zones; a member that has no name
  // appears as "(null) ".
  std::string Members(ZuVariable* v)
  {
    std::string names;
    for (; v != nullptr; v = fShape->GetNextMember()) {
      names += Str(v->GetName()) + " ";
      delete v;
    }
    return names;
  }

  // Members are destroyed in reverse order: the view goes before the libraries, and the libraries
  // before the streams they were given by address. Moving fShape or the streams would break that.
  BMallocIO fProjectIO;
  BMallocIO fSystemIO;
  std::unique_ptr<ZuLibrary> fProject;
  std::unique_ptr<ZuLibrary> fSystem;
  std::unique_ptr<ZuClass> fShape;
};

TEST_F(ZuClassTest, HeaderRecord)
{
  EXPECT_STREQ(fShape->GetName(), "Shape");
  EXPECT_STREQ(fShape->GetHeaderFile(), "/src/Shape.h");
  EXPECT_EQ(fShape->GetLibrary(), fProject.get());
  EXPECT_EQ(fShape->GetRealName(), nullptr);
  EXPECT_EQ(fShape->GetRealClass(), nullptr);
  EXPECT_EQ(fShape->GetPointerLevel(), 0u);

  std::unique_ptr<ZuClass> point(fProject->GetClass("Point"));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetHeaderFile(), nullptr);
  EXPECT_EQ(point->GetFirstFather(), nullptr);
  EXPECT_EQ(point->GetFirstMethod(7), nullptr);
  EXPECT_EQ(point->GetFirstMember(7), nullptr);
}

TEST_F(ZuClassTest, FriendsAreMatchedExactly)
{
  // Besides the exact names, the table tries another case, a shorter and a longer text, so a
  // comparison that ignores case or stops at a prefix would fail.
  const struct {
    const char* name;
    bool isFriend;
  } cases[] = {
    {"Foo", true}, {"Bar", true}, {"foo", false}, {"BAR", false}, {"Fo", false},
    {"Fooo", false}, {"Point", false} /* a base */, {"Shape", false}, {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fShape->IsFriend(c.name), c.isFriend) << c.name;
}

TEST_F(ZuClassTest, BaseClassesResolveAlongTheChain)
{
  // Missing is declared first but yields no view, so the first father is already Base. The results
  // keep the order of declaration even though Base comes from the added library and Point from the
  // project itself.
  std::unique_ptr<ZuClass> first(fShape->GetFirstFather());
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "Base");
  EXPECT_EQ(first->GetLibrary(), fSystem.get());
  std::unique_ptr<ZuClass> second(fShape->GetNextFather());
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->GetName(), "Point");
  EXPECT_EQ(second->GetLibrary(), fProject.get());
  EXPECT_EQ(fShape->GetNextFather(), nullptr);
}

TEST_F(ZuClassTest, ZoneMasksSelectMethodsAndMembers)
{
  // The mask is a sum of zone bits: 1 public, 2 private, 4 protected. Mask 5 is 1 + 4 and
  // therefore leaves out Hide; 0x104 keeps 4 in its low byte and gives only the protected entries.
  const struct {
    unsigned int mask;
    const char* methods;
    const char* members;
  } cases[] = {
    {0, "", ""},
    {1, "Area/1 Move/1 ", "origin "},
    {2, "Hide/2 ", "(null) "},
    {5, "Area/1 Move/1 Move/4 ", "id origin "},
    {7, "Area/1 Move/1 Hide/2 Move/4 ", "id origin (null) "},
    {0xFF, "Area/1 Move/1 Hide/2 Move/4 ", "id origin (null) "},
    {0x100, "", ""},  // only the low byte counts
    {0x104, "Move/4 ", "id "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(Methods(fShape->GetFirstMethod(c.mask)), c.methods);
    EXPECT_EQ(Members(fShape->GetFirstMember(c.mask)), c.members);
  }
}

TEST_F(ZuClassTest, MethodFieldsAndArguments)
{
  std::unique_ptr<ZuMethod> area(fShape->GetFirstMethod(7));
  ASSERT_NE(area, nullptr);
  EXPECT_STREQ(area->GetReturnTypeName(), "int");
  EXPECT_EQ(area->GetReturnClass(), nullptr);
  EXPECT_TRUE(area->IsVirtual());
  EXPECT_TRUE(area->IsReturnTypeConst());
  EXPECT_EQ(area->GetFirstArgument(), nullptr);

  // Continues the enumeration begun above with mask 7, so it returns the method stored after Area.
  std::unique_ptr<ZuMethod> move(fShape->GetNextMethod());
  ASSERT_NE(move, nullptr);
  EXPECT_STREQ(move->GetName(), "Move");
  EXPECT_EQ(move->GetReturnPointerLevel(), 1u);
  EXPECT_FALSE(move->IsVirtual());
  EXPECT_FALSE(move->IsReturnTypeConst());
  // Point is a class the library holds, so the return type gives a view; int is only a type name
  // there, which is why Area answered null.
  std::unique_ptr<ZuClass> returned(move->GetReturnClass());
  ASSERT_NE(returned, nullptr);
  EXPECT_STREQ(returned->GetName(), "Point");

  // The default value is kept as source text, so the quotes around x are part of the expected
  // string.
  const struct {
    const char* name;
    const char* type;
    unsigned int pointerLevel;
    bool isConst;
    const char* defaultValue;
  } arguments[] = {
    {"dx", "int", 0, false, "(null)"},
    {"label", "char", 1, true, "\"x\""},
    {"", "int", 0, false, "(null)"},
  };
  std::unique_ptr<ZuVariable> arg(move->GetFirstArgument());
  for (const auto& a : arguments) {
    ASSERT_NE(arg, nullptr) << a.name;
    EXPECT_EQ(Str(arg->GetName()), a.name);
    EXPECT_EQ(Str(arg->GetTypeName()), a.type);
    EXPECT_EQ(arg->GetPointerLevel(), a.pointerLevel);
    EXPECT_EQ(arg->IsConst(), a.isConst);
    EXPECT_EQ(Str(arg->GetDefaultValue()), a.defaultValue);
    EXPECT_EQ(arg->GetZone(), 0u);
    EXPECT_EQ(arg->GetClass(), nullptr);
    // The next argument is fetched before reset deletes the current view. After the third row this
    // call must give null, which the check behind the loop confirms.
    arg.reset(move->GetNextArgument());
  }
  EXPECT_EQ(arg, nullptr);

  // An argument without a name offset has no name.
  std::unique_ptr<ZuMethod> second(fShape->FindMethod("Move", 1));
  ASSERT_NE(second, nullptr);
  std::unique_ptr<ZuVariable> pointer(second->GetFirstArgument());
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->GetName(), nullptr);
  EXPECT_EQ(pointer->GetPointerLevel(), 2u);
}

TEST_F(ZuClassTest, FindMethodSelectsOverloadsWhateverTheMask)
{
  // The index counts only methods of the given name, from 0: Move 0 is the public one, Move 1 the
  // protected one, and Move 2 does not exist.
  const struct {
    const char* name;
    unsigned int index;
    unsigned int zone;  // of the method found; 0 for none
  } cases[] = {
    {"Move", 0, 1}, {"Move", 1, 4}, {"Move", 2, 0}, {"Move", 100, 0},
    {"Hide", 0, 2}, {"Hide", 1, 0}, {"Area", 0, 1}, {"move", 0, 0}, {"", 0, 0},
  };
  // Runs a public-only enumeration to its end first. Hide (zone 2) and the second Move (zone 4)
  // must still be found, so the search depends neither on that mask nor on where the cursor
  // stopped.
  ASSERT_EQ(Methods(fShape->GetFirstMethod(1)), "Area/1 Move/1 ");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
    std::unique_ptr<ZuMethod> found(fShape->FindMethod(c.name, c.index));
    EXPECT_EQ(found != nullptr ? found->GetZone() : 0u, c.zone);
    if (found != nullptr) {
      EXPECT_STREQ(found->GetName(), c.name);
    }
  }
}

TEST_F(ZuClassTest, FindMethodMovesTheEnumerationCursor)
{
  // Only the mask and the cursor are wanted here; the returned view is deleted at once because the
  // caller owns it.
  delete fShape->GetFirstMethod(7);
  // The cursor is left on the method found, not behind it, so the next GetNextMethod returns
  // Move/1 itself before Hide/2 and Move/4.
  std::unique_ptr<ZuMethod> found(fShape->FindMethod("Move", 0));
  ASSERT_NE(found, nullptr);
  // The enumeration continues from the method found, with its mask.
  EXPECT_EQ(Methods(fShape->GetNextMethod()), "Move/1 Hide/2 Move/4 ");

  delete fShape->GetFirstMethod(4);
  // The search ignores mask 4 and finds the private Hide, but the enumeration still applies it:
  // Hide is skipped when the walk goes on, and only Move/4 is left.
  found.reset(fShape->FindMethod("Hide", 0));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(Methods(fShape->GetNextMethod()), "Move/4 ");

  EXPECT_EQ(fShape->FindMethod("Nothing", 0), nullptr);
  EXPECT_EQ(fShape->GetNextMethod(), nullptr);
}

TEST_F(ZuClassTest, MemberFieldsAndFindMember)
{
  // The enumeration is limited to public members and run to its end, so finding the protected id
  // shows that FindMember does not use the mask; the last check of the test relies on this
  // finished walk.
  ASSERT_EQ(Members(fShape->GetFirstMember(1)), "origin ");
  std::unique_ptr<ZuVariable> id(fShape->FindMember("id"));  // protected
  ASSERT_NE(id, nullptr);
  EXPECT_STREQ(id->GetTypeName(), "int");
  EXPECT_TRUE(id->IsConst());
  EXPECT_EQ(id->GetZone(), 4u);
  EXPECT_EQ(id->GetDefaultValue(), nullptr);
  EXPECT_EQ(id->GetClass(), nullptr);

  std::unique_ptr<ZuVariable> origin(fShape->FindMember("origin"));
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->GetPointerLevel(), 2u);
  EXPECT_FALSE(origin->IsConst());
  std::unique_ptr<ZuClass> type(origin->GetClass());
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->GetName(), "Point");

  // A member without a name is never found, not even by the empty name.
  EXPECT_EQ(fShape->FindMember(""), nullptr);
  EXPECT_EQ(fShape->FindMember("Id"), nullptr);
  EXPECT_EQ(fShape->FindMember(nullptr), nullptr);
  // FindMember leaves the enumeration where it was.
  EXPECT_EQ(fShape->GetNextMember(), nullptr);
}

// A class of methods A and C around a method left open by the scanner
// (length 0): the methods end there.
TEST(ZuClassMethods, OpenMethodEndsTheMethods)
{
  LibraryImage lib;
  ClassImage c;
  uint32_t voidType = lib.Name("void");
  uint32_t a = c.Str("A");
  uint32_t b = c.Str("B");
  uint32_t cName = c.Str("C");
  c.Info(lib.Name("K"), {}, {});
  c.Method(a, voidType, 0, 0, 1);
  // The record is put together by hand because its length field must be 0. It goes between A and
  // C, so C is stored in full but lies behind a record that offers no length to step over.
  Bytes open;
  AddId(open, "METH");
  Add32(open, 0);
  Add32(open, b);
  Add32(open, voidType);
  Add32(open, 0x01000000);  // zone public, no arguments
  c.RawMethods(open);
  c.Method(cName, voidType, 0, 0, 1);
  lib.AddClass("K", c.Chunk());
  BMallocIO io;
  SetContents(io, lib.Build());
  ZuLibrary library(&io, nullptr);
  std::unique_ptr<ZuClass> k(library.GetClass("K"));
  ASSERT_NE(k, nullptr);

  std::unique_ptr<ZuMethod> first(k->GetFirstMethod(7));
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "A");
  EXPECT_EQ(k->GetNextMethod(), nullptr);
  std::unique_ptr<ZuMethod> found(k->FindMethod("A", 0));
  EXPECT_NE(found, nullptr);
  // Neither the open method itself nor the one behind it may be found, although both names are
  // among the texts of the class.
  EXPECT_EQ(k->FindMethod("B", 0), nullptr);
  EXPECT_EQ(k->FindMethod("C", 0), nullptr);
}

// Classes whose chunk lacks one sub-chunk answer as for an empty part.
TEST(ZuClassDamage, MissingSubChunksAreEmptyParts)
{
  // The expected text joins name, header, friend and base, then method/return type, then
  // member/type. Without INFO the class loses its name and header but not its methods. Without
  // STRS the name K stays, as it comes from the library, while the method is listed with a null
  // name and the member cannot be found by name.
  const struct {
    const char* what;
    bool info, methods, members, strings;
    const char* expected;
  } cases[] = {
    {"complete", true, true, true, true, "K h.h friend base | m/v | x/int"},
    {"no INFO", false, true, true, true, "(null) (null) - - | m/v | x/int"},
    {"no METS", true, false, true, true, "K h.h friend base | - | x/int"},
    {"no MVRS", true, true, false, true, "K h.h friend base | m/v | -"},
    {"no STRS", true, true, true, false, "K (null) friend base | (null)/v | -"},
    {"nothing", false, false, false, false, "(null) (null) - - | - | -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LibraryImage lib;
    ClassImage k;
    uint32_t voidType = lib.Name("v");
    uint32_t intType = lib.Name("int");
    uint32_t m = k.Str("m");
    uint32_t x = k.Str("x");
    uint32_t header = k.Str("h.h");
    k.Info(lib.Name("K"), {lib.Name("Base")}, {lib.Name("F")}, header, 1);
    k.Method(m, voidType, 0, 0, 1);
    k.Member(intType, x, 0, 0, 1);
    // The switches are set before Chunk is called, since that call produces the bytes. The records
    // are filled in for all rows, so the rows differ only in which parts are left out.
    k.withInfo = c.info;
    k.withMethods = c.methods;
    k.withMembers = c.members;
    k.withStrings = c.strings;
    lib.AddClass("K", k.Chunk());
    lib.AddEmptyClass("Base");
    BMallocIO io;
    SetContents(io, lib.Build());
    ZuLibrary library(&io, nullptr);
    std::unique_ptr<ZuClass> view(library.GetClass("K"));
    // Even a class with no sub-chunks has a view, because the library finds it by the key given to
    // AddClass and not by its INFO part.
    ASSERT_NE(view, nullptr);

    std::string seen = Str(view->GetName()) + " " + Str(view->GetHeaderFile()) + " ";
    seen += view->IsFriend("F") ? "friend " : "- ";
    std::unique_ptr<ZuClass> base(view->GetFirstFather());
    seen += base != nullptr ? "base | " : "- | ";
    std::unique_ptr<ZuMethod> method(view->GetFirstMethod(7));
    seen += method != nullptr ? Str(method->GetName()) + "/" + Str(method->GetReturnTypeName()) : "-";
    std::unique_ptr<ZuVariable> member(view->FindMember("x"));
    seen += member != nullptr ? " | x/" + Str(member->GetTypeName()) : " | -";
    EXPECT_EQ(seen, c.expected);
  }
}

// Reads of the stream fail once the views are made. A view answers from the
// record it read in one call when it was made; every answer that needs a new
// read of the stream (another record, a lookup, an enumeration) is that of
// an absent part.
class FailingReads : public BMallocIO {
public:
  ssize_t ReadAt(off_t position, void* buffer, size_t size) override
  {
    // The failure is switched by a flag so that the file can be loaded normally and the same
    // stream made to fail later.
    return failing ? ssize_t(B_IO_ERROR) : BMallocIO::ReadAt(position, buffer, size);
  }
  bool failing = false;
};

TEST(ZuClassDamage, FailingReadsAnswerAsAbsentParts)
{
  FailingReads io;
  SetContents(io, ProjectLibrary());
  ZuLibrary library(&io, nullptr);
  std::unique_ptr<ZuClass> shape(library.GetClass("Shape"));
  ASSERT_NE(shape, nullptr);

  // From here on, the methods, arguments and members of Shape must come from what its view already
  // holds.
  io.failing = true;
  EXPECT_STREQ(shape->GetName(), "Shape");
  EXPECT_STREQ(shape->GetHeaderFile(), "/src/Shape.h");
  std::unique_ptr<ZuMethod> move(shape->FindMethod("Move", 0));
  ASSERT_NE(move, nullptr);
  EXPECT_STREQ(move->GetReturnTypeName(), "Point");
  std::unique_ptr<ZuVariable> label(move->GetFirstArgument());
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->GetName(), "dx");
  std::unique_ptr<ZuVariable> id(shape->FindMember("id"));
  ASSERT_NE(id, nullptr);
  EXPECT_STREQ(id->GetTypeName(), "int");

  // Point is stored: as a base it needs its own record.
  EXPECT_EQ(shape->GetFirstFather(), nullptr);
  // The name of the return type was still available above, but the view of Point needs a record
  // that has not been read.
  EXPECT_EQ(move->GetReturnClass(), nullptr);
  EXPECT_EQ(library.GetClass("Shape"), nullptr);
  EXPECT_EQ(library.GetFirstClass(), nullptr);

  // A view made while the stream fails has no parts.
  FailingReads broken;
  SetContents(broken, ProjectLibrary());
  ZuLibrary other(&broken, nullptr);
  // EndParse has to succeed while reads still work, so that only the lookup after the switch meets
  // the failing stream.
  ASSERT_EQ(other.EndParse(), 0);
  broken.failing = true;
  EXPECT_EQ(other.GetClass("Shape"), nullptr);
}

// Queries everything a host may ask of a library. A damaged file may give
// other answers, but every string must end inside the file's texts and
// every enumeration must end; the sanitizer build checks that nothing is
// read outside a buffer.
void QueryEverything(ZuLibrary& library, size_t fileSize)
{
  size_t steps = 0;
  // One step count covers all the loops together and must stay below the file size: with 100 bytes
  // the 99th step passes and the 100th fails, so a walk in circles ends as a test failure. The
  // lambda returns a bool so that ASSERT_TRUE sits in QueryEverything itself and leaves the whole
  // function.
  auto step = [&]() { return ++steps < fileSize; };
  auto check = [&](const char* s) {
    if (s != nullptr) {
      EXPECT_LT(strlen(s), fileSize);
    }
  };
  for (ZuClass* c = library.GetFirstClass(); c != nullptr; c = library.GetNextClass()) {
    // Owns the view at once, so a failing assertion further down does not leak it; GetNextClass
    // works after the view is gone because the library keeps the cursor.
    std::unique_ptr<ZuClass> owned(c);
    ASSERT_TRUE(step());
    check(c->GetName());
    check(c->GetHeaderFile());
    // The answer is ignored, since damage may change it; only the reading of the friend list
    // matters.
    c->IsFriend("Foo");
    for (ZuClass* f = c->GetFirstFather(); f != nullptr; f = c->GetNextFather()) {
      check(f->GetName());
      delete f;
      ASSERT_TRUE(step());
    }
    for (ZuMethod* m = c->GetFirstMethod(7); m != nullptr; m = c->GetNextMethod()) {
      std::unique_ptr<ZuMethod> method(m);
      ASSERT_TRUE(step());
      check(m->GetName());
      check(m->GetReturnTypeName());
      // The result may be null, which delete accepts.
      delete m->GetReturnClass();
      m->GetReturnPointerLevel();
      m->IsVirtual();
      for (ZuVariable* a = m->GetFirstArgument(); a != nullptr; a = m->GetNextArgument()) {
        std::unique_ptr<ZuVariable> arg(a);
        ASSERT_TRUE(step());
        check(a->GetName());
        check(a->GetTypeName());
        check(a->GetDefaultValue());
        delete a->GetClass();
      }
    }
    for (ZuVariable* v = c->GetFirstMember(7); v != nullptr; v = c->GetNextMember()) {
      std::unique_ptr<ZuVariable> member(v);
      ASSERT_TRUE(step());
      check(v->GetName());
      check(v->GetTypeName());
      delete v->GetClass();
    }
    // These searches come after the loops because FindMethod moves the cursor that the method loop
    // depends on.
    delete c->FindMember("id");
    delete c->FindMethod("Move", 1);
  }
  // Lookups by name may fail on a damaged file, and Base needs the added system library, so null
  // is accepted here.
  for (const char* name : {"Shape", "Point", "Base", "int", ""}) {
    std::unique_ptr<ZuClass> c(library.GetClass(name));
    if (c != nullptr) {
      check(c->GetName());
    }
  }
}

TEST(ZuClassDamage, FilesDamagedByteByByte)
{
  const Bytes original = ProjectLibrary();
  // The system library is built once and stays intact; it is declared outside the loops so that it
  // outlives the project libraries that refer to it.
  BMallocIO systemIO;
  SetContents(systemIO, SystemLibrary());
  ZuLibrary system(&systemIO, nullptr);
  for (size_t i = 0; i < original.size(); i++) {
    const uint8_t was = original[i];
    // Besides the two extremes, the top bit is flipped and the value moved by one, wrapping within
    // a byte. For 0x01 this gives 0x00, 0xFF, 0x81, 0x02 and 0x00; a value may equal the original
    // byte, and then the file is simply intact.
    for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(was ^ 0x80), uint8_t(was + 1),
           uint8_t(was - 1)}) {
      SCOPED_TRACE(std::to_string(i) + " := " + std::to_string(value));
      // Starts from a fresh copy, so damage never adds up and the trace names the one byte
      // concerned.
      Bytes damaged = original;
      damaged[i] = value;
      BMallocIO io;
      SetContents(io, damaged);
      ZuLibrary library(&io, nullptr);
      library.AddLibrary(&system);
      QueryEverything(library, damaged.size());
      EXPECT_EQ(Contents(io), damaged) << "queries must not write";
    }
  }
}

TEST(ZuClassDamage, TruncatedFiles)
{
  const Bytes original = ProjectLibrary();
  // Tries the lengths from 8 up to one byte short of the full file, so the cut falls inside
  // records as well as between them.
  for (size_t size = 8; size < original.size(); size++) {
    SCOPED_TRACE(size);
    Bytes cut(original.begin(), original.begin() + size);
    BMallocIO io;
    SetContents(io, cut);
    ZuLibrary library(&io, nullptr);
    // The limit is the size of the cut file, so shorter files also allow fewer steps and shorter
    // strings.
    QueryEverything(library, cut.size());
    EXPECT_EQ(Contents(io), cut) << "queries must not write";
  }
}

}  // namespace
