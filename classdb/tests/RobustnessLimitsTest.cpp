// Limits met by bad input: counts beyond what a record can hold, a huge
// text without a newline, deep brace nesting and a directory tree whose
// links lead back into it. Each scan ends, stores what fits and keeps the
// rest of the library sound.
#include "RobustnessSupport.h"

#include "ZuTestSupport.h"

#include "../../platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zu_test;

// A library scanned from text, kept alive for the views.
struct Scanned {
  // Declared before library and so destroyed after it, because the library is built on a pointer
  // to this stream.
  BMallocIO stream;
  std::unique_ptr<ZuLibrary> library;
  status_t result;

  explicit Scanned(const std::string& text)
  {
    library.reset(new ZuLibrary(&stream));
    ExactText exact(text);
    // The result is stored, not asserted, since some tests expect the scan to fail. The exact text
    // ends with the constructor, so later lookups run without it.
    result = library->Parse(exact.begin(), static_cast<unsigned int>(exact.size()));
  }
  // The caller owns the class; null means the library has no record to give for the name.
  std::unique_ptr<ZuClass> Class(const char* name)
  {
    return std::unique_ptr<ZuClass>(library->GetClass(name));
  }
};

// The enumeration is continued through cls, so each father can be deleted as soon as its name has
// been copied.
std::vector<std::string> FatherNames(ZuClass* cls)
{
  std::vector<std::string> names;
  for (ZuClass* father = cls->GetFirstFather(); father != nullptr; father = cls->GetNextFather()) {
    names.push_back(Text(father->GetName()));
    delete father;
  }
  return names;
}

TEST(Limits, ThreeHundredBasesKeepTheFirst255)
{
  std::string text;
  std::string head = "class D : ";
  for (int i = 0; i < 300; ++i) {
    text += "class B" + std::to_string(i) + " { };\n";
    head += (i > 0 ? ", public B" : "public B") + std::to_string(i);
  }
  // fAfter stands behind all 300 bases. Finding it shows that the parser read past the 45 it
  // dropped and went on into the body.
  text += head + " { int fAfter; };\n";
  Scanned scan(text);
  ASSERT_EQ(scan.result, B_OK);
  std::unique_ptr<ZuClass> d = scan.Class("D");
  ASSERT_NE(d, nullptr);
  std::vector<std::string> fathers = FatherNames(d.get());
  // Fatal on a mismatch, because front() and back() below need a vector that is not empty.
  ASSERT_EQ(fathers.size(), 255u);
  EXPECT_EQ(fathers.front(), "B0");
  EXPECT_EQ(fathers.back(), "B254");
  std::unique_ptr<ZuVariable> after(d->FindMember("fAfter"));
  EXPECT_NE(after, nullptr);
}

TEST(Limits, SeventyThousandMembersKeepTheFirst65535)
{
  std::string text = "class M {\n";
  for (int i = 0; i < 70000; ++i)
    text += "  int m" + std::to_string(i) + ";\n";
  // Last and N stand behind the 4465 members that are dropped, so finding both shows that the scan
  // kept its place in the text.
  text += "  void Last();\n};\nclass N { int n; };\n";
  Scanned scan(text);
  ASSERT_EQ(scan.result, B_OK);
  std::unique_ptr<ZuClass> m = scan.Class("M");
  ASSERT_NE(m, nullptr);
  // The names count from 0: m65534 is the 65535th member and the last one kept, m65535 the first
  // one dropped.
  std::unique_ptr<ZuVariable> last(m->FindMember("m65534"));
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(last->GetName(), "m65534");
  EXPECT_EQ(std::unique_ptr<ZuVariable>(m->FindMember("m65535")), nullptr);
  // The count did not wrap around: the enumeration reaches the last one.
  unsigned int count = 0;
  std::string lastName;
  for (ZuVariable* v = m->GetFirstMember(ZU_ZONE_ALL); v != nullptr; v = m->GetNextMember()) {
    ++count;
    lastName = Text(v->GetName());
    delete v;
  }
  // A 16-bit count without a stop would have wrapped to 70000 - 65536 = 4464.
  EXPECT_EQ(count, 65535u);
  EXPECT_EQ(lastName, "m65534");
  std::unique_ptr<ZuMethod> method(m->FindMethod("Last", 0));
  EXPECT_NE(method, nullptr);
  EXPECT_NE(scan.Class("N"), nullptr);
}

TEST(Limits, ThreeHundredArgumentsKeepTheFirst255)
{
  std::string text = "class F { public: void Many(";
  for (int i = 0; i < 300; ++i)
    text += (i > 0 ? ", int a" : "int a") + std::to_string(i);
  // Next follows the overlong list, so its single argument would come out wrong if the 45 dropped
  // ones had leaked into its record.
  text += "); int Next(char* s); };\n";
  Scanned scan(text);
  ASSERT_EQ(scan.result, B_OK);
  std::unique_ptr<ZuClass> f = scan.Class("F");
  ASSERT_NE(f, nullptr);
  std::unique_ptr<ZuMethod> many(f->FindMethod("Many", 0));
  ASSERT_NE(many, nullptr);
  std::vector<std::string> names;
  for (ZuVariable* a = many->GetFirstArgument(); a != nullptr; a = many->GetNextArgument()) {
    names.push_back(Text(a->GetName()));
    delete a;
  }
  ASSERT_EQ(names.size(), 255u);
  EXPECT_EQ(names.back(), "a254");
  // The method after it is read from its own record.
  std::unique_ptr<ZuMethod> next(f->FindMethod("Next", 0));
  ASSERT_NE(next, nullptr);
  std::unique_ptr<ZuVariable> s(next->GetFirstArgument());
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->GetName(), "s");
  EXPECT_EQ(s->GetPointerLevel(), 1u);
}

// 104857600 bytes, which still fits the unsigned int length that Scanned hands to Parse.
constexpr size_t kHugeText = 100 * 1024 * 1024;

TEST(Limits, HundredMegabytesWithoutANewline)
{
  // A is complete, or has its member, before the filler begins, so it must be found in each case.
  // B is found just in the first: there " ;" ends the statement the long word began. In the next
  // two no newline ends the directive or comment, so B is still part of it.
  struct Case {
    const char* name;
    std::string before;
    char filler;
    std::string after;
    bool afterIsScanned;  // a class after the filler is recorded
  } cases[] = {
    {"one name word", "class A { int a; }; ", 'w', " ; class B { int b; };", true},
    {"a preprocessor line", "class A { int a; }; #", 'p', " class B { int b; };", false},
    {"a line comment", "class A { int a; }; //", 'c', " class B { int b; };", false},
    {"an open block comment", "class A { int a; }; /*", 'b', "", false},
    {"an open string", "class A { int a; }; x = \"", 's', "", false},
    {"inside a class body", "class A { int a; ", 'x', " ; };", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Text and scan are local to the pass, so one case's 100 MB are released before the next case
    // builds its own.
    std::string text = c.before;
    text.append(kHugeText, c.filler);
    text += c.after;
    Scanned scan(text);
    std::unique_ptr<ZuClass> a = scan.Class("A");
    ASSERT_NE(a, nullptr);
    std::unique_ptr<ZuVariable> member(a->FindMember("a"));
    EXPECT_NE(member, nullptr);
    EXPECT_EQ(scan.Class("B") != nullptr, c.afterIsScanned);
  }
}

// A scanner that called itself once per brace would need 100000 nested calls here and could
// exhaust the stack.
TEST(Limits, HundredThousandNestedBraces)
{
  const std::string open(100000, '{');
  const std::string close(100000, '}');
  // Braces left open matter by place. Inside the body of A the class never ends, so the scan fails
  // and A is not stored, although w was already read. At the top level A was complete before them,
  // so it is stored and the result is B_OK.
  struct Case {
    const char* name;
    std::string text;
    status_t result;
    const char* member;  // a member of A that must be stored, or null
  } cases[] = {
    {"in a class body", "class A { int x; " + open + close + " };", B_OK, "x"},
    {"at the top level", open + close + " ; class A { int y; };", B_OK, "y"},
    {"in a method body", "class A { void f() " + open + close + " int z; };", B_OK, "z"},
    {"never closed in a class body", "class A { int w; " + open, -1, nullptr},
    {"never closed at the top level", "class A { int v; }; " + open, B_OK, "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scanned scan(c.text);
    EXPECT_EQ(scan.result, c.result);
    std::unique_ptr<ZuClass> a = scan.Class("A");
    // A null member marks the case in which A itself must be missing, so there is nothing further
    // to look up.
    if (c.member == nullptr) {
      EXPECT_EQ(a, nullptr);
      continue;
    }
    ASSERT_NE(a, nullptr);
    std::unique_ptr<ZuVariable> member(a->FindMember(c.member));
    EXPECT_NE(member, nullptr);
  }
}

TEST(Limits, DirectoryTreeWithLinkLoops)
{
  TempDir tree;
  ASSERT_TRUE(tree.Ok());
  ASSERT_TRUE(tree.Write("Top.h", "class Top { int t; };\n"));
  ASSERT_TRUE(tree.MakeDir("sub"));
  ASSERT_TRUE(tree.Write("sub/Deep.h", "class Deep : public Top { int d; };\n"));
  // The target is relative to sub, so sub/up/sub/up and so on names the same two directories
  // without end.
  ASSERT_TRUE(tree.Link("..", "sub/up"));                // back to the root
  ASSERT_TRUE(tree.Link(tree.Path(), "sub/absolute"));  // the same, by its full path
  ASSERT_TRUE(tree.Link("self", "self"));               // a link to itself
  // The target b does not exist yet; a symbolic link can be made before what it names.
  ASSERT_TRUE(tree.Link("b", "a"));                     // two links to each other
  ASSERT_TRUE(tree.Link("a", "b"));

  BMallocIO stream;
  ZuLibrary library(&stream);
  // Links that lead to no file, such as self, a and b, must not turn the result into a failure.
  EXPECT_EQ(library.Parse(tree.Path().c_str(), true, 1000, true), B_OK);
  std::vector<std::string> classes;
  for (ZuClass* cls = library.GetFirstClass(); cls != nullptr; cls = library.GetNextClass()) {
    classes.push_back(Text(cls->GetName()));
    delete cls;
  }
  // Each header is scanned; its classes are stored once.
  std::sort(classes.begin(), classes.end());
  // Sorted above, because the order in which a directory lists its entries is not fixed. A header
  // reached again through a link would show up here as a repeated name.
  EXPECT_EQ(classes, (std::vector<std::string>{"Deep", "Top"}));
  std::unique_ptr<ZuClass> deep(library.GetClass("Deep"));
  ASSERT_NE(deep, nullptr);
  // Must hold whichever of the two headers is scanned first.
  EXPECT_EQ(FatherNames(deep.get()), std::vector<std::string>{"Top"});
}

}  // namespace
