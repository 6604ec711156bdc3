// The scope model and its queries, and the parse of source texts.

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "ScopeTestUtil.h"
#include "ZuPSourceFile.h"

using scope_test::Dump;
using scope_test::ParseUpTo;
using scope_test::WalkNames;

namespace {

using Names = std::vector<std::string>;

ZuPFunction* FunctionAt(ZuPSourceFile& file, int32 index)
{
  return static_cast<ZuPFunction*>(file.functions.ItemAt(index));
}

ZuPVariable* VariableAt(BList& list, int32 index)
{
  return static_cast<ZuPVariable*>(list.ItemAt(index));
}

ZuPBlock* BlockAt(BList& list, int32 index)
{
  return static_cast<ZuPBlock*>(list.ItemAt(index));
}

TEST(ScopeModel, NewAndEmptiedTrackerAnswerNothing)
{
  ZuPSourceFile file;
  for (int round = 0; round < 2; ++round) {
    EXPECT_STREQ(file.CurrentFunction(), "");
    EXPECT_STREQ(file.CurrentClass(), "");
    uint32 level = 77;
    EXPECT_STREQ(file.TypeOfVariable("a", &level), "");
    EXPECT_EQ(level, 77u);
    EXPECT_EQ(file.GetFirstVariableName(), nullptr);
    EXPECT_EQ(file.currentBlock, nullptr);
    EXPECT_EQ(file.currentFunction, nullptr);
    ParseUpTo(file, "int a; void f(int b) { int c;");
    ASSERT_STREQ(file.CurrentFunction(), "f");
    file.Empty();
  }
}

TEST(ScopeModel, FunctionWithBlockHasExactOffsets)
{
  const std::string text = "void Foo::Bar(int x, char **y) { int z; }";
  ZuPSourceFile file;
  ParseUpTo(file, text);
  ASSERT_EQ(file.functions.CountItems(), 1);
  ZuPFunction* f = FunctionAt(file, 0);
  EXPECT_STREQ(f->className.String(), "Foo");
  EXPECT_STREQ(f->name.String(), "Bar");
  EXPECT_EQ(f->begin, 4u);
  EXPECT_EQ(scope_test::DumpVariables(f->arguments), "int x*0@13, char y*2@21");
  ASSERT_EQ(f->blocks.CountItems(), 1);
  ZuPBlock* body = BlockAt(f->blocks, 0);
  EXPECT_EQ(body->begin, 27u);
  EXPECT_EQ(body->GetAbsolutePointerToBegin(), 31u);
  EXPECT_EQ(body->length, 9);
  EXPECT_EQ(body->function, f);
  EXPECT_EQ(body->parent, nullptr);
  EXPECT_EQ(scope_test::DumpVariables(body->variables), "int z*0@36");
  EXPECT_EQ(file.blocks.CountItems(), 0);
  EXPECT_EQ(file.variables.CountItems(), 0);

  EXPECT_EQ(file.currentBlock, nullptr);
  EXPECT_STREQ(file.CurrentFunction(), "Bar");
  EXPECT_STREQ(file.CurrentClass(), "Foo");
  EXPECT_STREQ(file.TypeOfVariable("z", nullptr), "");
  uint32 level = 0;
  EXPECT_STREQ(file.TypeOfVariable("y", &level), "char");
  EXPECT_EQ(level, 2u);

  // Up to just past "int z;" the body is still open and z is visible.
  ParseUpTo(file, text, "int z;");
  ASSERT_NE(file.currentBlock, nullptr);
  EXPECT_EQ(file.currentBlock->length, -1);
  EXPECT_STREQ(file.TypeOfVariable("z", &level), "int");
  EXPECT_EQ(level, 0u);
  EXPECT_EQ(WalkNames(file), (Names{"z", "x", "y"}));
}

TEST(ScopeModel, InnerDeclarationsHideOuterOnes)
{
  const std::string text =
      "int v; long w;\n"
      "void f(char *v, int w) {\n"
      "  long v; short v;\n"
      "  { unsigned v; int inner;";
  ZuPSourceFile file;
  ParseUpTo(file, text);
  uint32 level = 9;
  EXPECT_STREQ(file.TypeOfVariable("v", &level), "unsigned");
  EXPECT_EQ(level, 0u);
  EXPECT_STREQ(file.TypeOfVariable("w", &level), "int");  // argument before file level
  EXPECT_EQ(WalkNames(file), (Names{"v", "inner", "v", "v", "v", "w", "v", "w"}));

  // In the outer body: of two declarations in one block the first wins.
  ParseUpTo(file, text, "short v;");
  EXPECT_STREQ(file.TypeOfVariable("v", &level), "long");
  EXPECT_STREQ(file.TypeOfVariable("inner", &level), "");

  // Before the function: only file-level variables.
  ParseUpTo(file, text, "long w;");
  EXPECT_EQ(WalkNames(file), (Names{"v", "w"}));
  EXPECT_STREQ(file.TypeOfVariable("w", &level), "long");
}

TEST(ScopeModel, ClosedBlocksAndFinishedBodies)
{
  const std::string text =
      "void f(int a) {\n"
      "  { int hidden; }\n"
      "  int shown;\n"
      "}\n"
      "int after;\n"
      "void g(char c);\n";
  ZuPSourceFile file;
  ParseUpTo(file, text, "int shown;");
  EXPECT_STREQ(file.TypeOfVariable("hidden", nullptr), "");
  EXPECT_EQ(WalkNames(file), (Names{"shown", "a"}));

  // After the body the function stays current with its arguments.
  ParseUpTo(file, text, "int after;");
  EXPECT_EQ(file.currentBlock, nullptr);
  EXPECT_STREQ(file.CurrentFunction(), "f");
  EXPECT_STREQ(file.CurrentClass(), "");
  EXPECT_STREQ(file.TypeOfVariable("a", nullptr), "int");
  EXPECT_EQ(WalkNames(file), (Names{"a", "after"}));

  // A later prototype becomes the current function.
  ParseUpTo(file, text);
  EXPECT_STREQ(file.CurrentFunction(), "g");
  EXPECT_STREQ(file.TypeOfVariable("a", nullptr), "");
  EXPECT_STREQ(file.TypeOfVariable("c", nullptr), "char");
}

TEST(ScopeModel, NameWalkNeedsAStartOnThePresentModel)
{
  ZuPSourceFile file;
  const std::string text = "int a; int b;";
  ParseUpTo(file, text);
  EXPECT_EQ(file.GetNextVariableName(), nullptr);  // no walk started

  EXPECT_STREQ(file.GetFirstVariableName(), "a");
  ParseUpTo(file, "void f() { int x; { int y;");
  EXPECT_EQ(file.GetNextVariableName(), nullptr);  // the walk ended with the parse

  EXPECT_EQ(WalkNames(file), (Names{"y", "x"}));
  EXPECT_EQ(file.GetNextVariableName(), nullptr);  // and stays ended
  EXPECT_EQ(file.GetNextVariableName(), nullptr);
}

TEST(ScopeModel, StoreFunctionTakesOverTheArguments)
{
  ZuPSourceFile file;
  BList arguments(20);
  BString type("int"), first("early"), second("late");
  file.StoreVariable(type, first, 0, 5, &arguments);
  file.StoreVariable(type, second, 1, 30, &arguments);
  BString className("C"), name("m");
  file.StoreFunction(className, name, arguments, 10);
  EXPECT_EQ(arguments.CountItems(), 0);
  ASSERT_EQ(file.currentFunction, FunctionAt(file, 0));
  // An argument before the function's begin gets 0, not a wrapped count.
  EXPECT_EQ(scope_test::DumpVariables(file.currentFunction->arguments), "int early*0@0, int late*1@20");
  EXPECT_STREQ(file.CurrentClass(), "C");
}

// #pragma mark - Parse

struct DeclarationCase {
  const char* text;
  const char* marker;  // parse up to just past it; null for the whole text
  const char* name;
  const char* type;    // null: the name is not visible
  uint32 level;
};

TEST(ScopeParse, DeclarationsGiveTypeAndLevel)
{
  const DeclarationCase cases[] = {
      {"int a;", nullptr, "a", "int", 0},
      {"unsigned long count;", nullptr, "count", "unsigned long", 0},
      {"const char *const name = 0;", nullptr, "name", "char", 1},
      {"int x[10];", nullptr, "x", "int", 1},
      {"int m[2][3];", nullptr, "m", "int", 2},
      {"int a[] = { 1, 2 }; int b;", nullptr, "b", "int", 0},
      {"BRect r(0, 0, 10, 10);", nullptr, "r", "BRect", 0},
      {"BView *v(NULL);", nullptr, "v", "BView", 1},
      {"int a = f(1, 2), b;", nullptr, "b", "int", 0},
      {"int a, b;", nullptr, "b", "int", 0},
      // Further names of one declaration after stars: the type text takes
      // the earlier stars, the level counts on.
      {"char *a, *b, c;", nullptr, "a", "char", 1},
      {"char *a, *b, c;", nullptr, "b", "char *", 2},
      {"char *a, *b, c;", nullptr, "c", "char * **", 2},
      {"int x[4], y;", nullptr, "y", "int *", 1},
      // Not declarations.
      {"int &r = x;", nullptr, "r", nullptr, 0},
      {"std::string s;", nullptr, "s", nullptr, 0},
      {"public: int x;", nullptr, "x", nullptr, 0},
      {"x = 3; y = 4;", nullptr, "x", nullptr, 0},
      {"return a; if b; const int c;", nullptr, "b", nullptr, 0},
      // Arguments.
      {"void f(const BRect &frame) {", nullptr, "frame", "BRect", 0},
      {"void f(unsigned int n, const char* const* list) {", nullptr, "list", "char", 2},
      {"void f(int a = g(1, 2), long b[]) {", nullptr, "b", "long", 0},
      {"void f(int (*cb)(int), int after) {", nullptr, "after", "int", 0},
      // A for variable lives in the block that holds the for.
      {"void f() { for (int i = 0; i < n; i++) { int j;", nullptr, "i", "int", 0},
      {"void f() { for (int i = 0; i < n; i++) { int j;", "for (int i = 0;", "i", "int", 0},
      // Preprocessor lines are skipped to their end, braces and all; a
      // backslash does not continue them.
      {"#define X { int a; }\nint b;", nullptr, "a", nullptr, 0},
      {"#define X { int a; }\nint b;", nullptr, "b", "int", 0},
      {"#define Y(a) \\\nint c;", nullptr, "c", "int", 0},
      {"int a = 1 #x\nint b;", nullptr, "b", nullptr, 0},
      // A name that begins before the end is read whole.
      {"int a, bcdef;", "int a, bc", "bcdef", "int", 0},
      {"int a, bcdef", nullptr, "bcdef", nullptr, 0},
      // Comments and strings between words.
      {"int /* { */ a; // {\nint b;", nullptr, "b", "int", 0},
      {"const char* s = \"{;\"; int t;", nullptr, "t", "int", 0},
  };
  for (const DeclarationCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " [" + c.name + "]");
    ZuPSourceFile file;
    ParseUpTo(file, c.text, c.marker);
    uint32 level = 12345;
    const char* type = file.TypeOfVariable(c.name, &level);
    if (c.type == nullptr) {
      EXPECT_STREQ(type, "");
      EXPECT_EQ(level, 12345u);
    } else {
      EXPECT_STREQ(type, c.type);
      EXPECT_EQ(level, c.level);
    }
  }
}

struct ModelCase {
  const char* text;
  const char* model;  // as scope_test::Dump writes it
};

TEST(ScopeParse, ModelOfSmallTexts)
{
  const ModelCase cases[] = {
      {"int a;", "| | int a*0@3"},
      // File-level prototypes: a single-word argument list is a variable.
      {"void f(int);", "| | void f*0@4"},
      {"void f(int a);", "::f@4(int a*0@6) | | "},
      {"void f();", "::f@4() | | "},
      // A call at file level records a function; inside a body nothing.
      {"foo();", "::foo@3() | | "},
      {"void g() { foo(); x.y(1, 2); }", "::g@4(){5,20:} | | "},
      // Destructors, constructors and their initializer lists.
      {"Foo::~Foo() { }", "Foo::~Foo@3(){9,2:} | | "},
      {"Foo::Foo(int a) : Base(a), b(2) { int c; }",
       "Foo::Foo@3(int a*0@9){29,9:int c*0@37} | | "},
      // An array with a brace initializer opens no block.
      {"int a[] = { 1, 2 };", "| | int a*1@3"},
      // A nested block is relative to its parent's absolute begin.
      {"void f() { if (x) { int y; } }", "::f@4(){5,20: {9,9:int y*0@23}} | | "},
      // A file-level block begins just past its "{".
      {"{ int a; }", "| {1,8:int a*0@5} | "},
      // Unmatched "}": a zero-length block just past each.
      {"int a; }", "| {8,0:} | int a*0@3"},
      {"} }", "| {1,0:} {3,0:} | "},
      // A brace in a character literal counts.
      {"void f() { char c = '}'; int x;", "::f@4(){5,12:char c*0@15} | | int x*0@28"},
      // The block of a later brace belongs to the current function.
      {"void f(); { int a; }", "::f@4(){6,9:int a*0@15} | | "},
      // "(void)" is an empty list, so this is a function, not a variable.
      {"void f(void);", "::f@4() | | "},
      // A brace in a comment inside a brace initializer is no brace.
      {"int a[] = { /* } */ 1 }; int b;", "| | int a*1@3, int b*0@28"},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.text);
    ZuPSourceFile file;
    ParseUpTo(file, c.text);
    EXPECT_EQ(Dump(file), c.model);
  }
}

// Records of an emptied model are reused: a tracker that parsed other texts
// before gives the same model as a new one. The second text has the first
// one's shape, with names of the same lengths but other letters.
TEST(ScopeParse, ReusedTrackerGivesTheSameModel)
{
  const char* const texts[] = {
      "void Foo::Bar(int x, char **y) { int z; { long w; } }",
      "void Fob::Baz(int p, char **q) { int r; { lung s; } }",
      "namespace n { class A { int m; void f(int a) { int b; } }; }",
      "int a, *b; } { { int c; }",
      "Foo::Foo(int a) : Base(a) { for (int i = 0; i < a; i++) { char c; } }",
      "void f(int);",
      "",
  };
  for (bool extended : {false, true}) {
    ZuPSourceFile reused;
    reused.SetExtendedScopes(extended);
    for (int round = 0; round < 2; ++round) {
      for (const char* text : texts) {
        SCOPED_TRACE(std::string(text) + (extended ? " (extended)" : ""));
        ZuPSourceFile fresh;
        fresh.SetExtendedScopes(extended);
        ParseUpTo(fresh, text);
        ParseUpTo(reused, text);
        EXPECT_EQ(Dump(reused), Dump(fresh));
        EXPECT_STREQ(reused.CurrentFunction(), fresh.CurrentFunction());
        EXPECT_EQ(WalkNames(reused), WalkNames(fresh));
      }
    }
  }
}

TEST(ScopeParse, FunctionsAndTheirClasses)
{
  const std::string text =
      "#include <Window.h>\n"
      "int Foo::Count(const BRect &frame, int n) const {\n"
      "  for (int i = 0; i < n; i++) {\n"
      "    Bar(i);\n"
      "  }\n"
      "}\n"
      "void Free(void) {}\n"
      "Foo::~Foo() {\n"
      "  delete fData;\n";
  ZuPSourceFile file;
  ParseUpTo(file, text, "Bar(i);");
  EXPECT_STREQ(file.CurrentFunction(), "Count");
  EXPECT_STREQ(file.CurrentClass(), "Foo");
  EXPECT_EQ(WalkNames(file), (Names{"i", "frame", "n"}));

  ParseUpTo(file, text, "void Free(void) {");
  EXPECT_STREQ(file.CurrentFunction(), "Free");
  EXPECT_STREQ(file.CurrentClass(), "");
  EXPECT_EQ(FunctionAt(file, 1)->arguments.CountItems(), 0);  // "void" alone is no argument

  ParseUpTo(file, text);
  EXPECT_STREQ(file.CurrentFunction(), "~Foo");
  EXPECT_STREQ(file.CurrentClass(), "Foo");
  EXPECT_EQ(file.functions.CountItems(), 3);
  EXPECT_EQ(file.variables.CountItems(), 0);
}

// Arguments collected in a parameter list that a brace cut short are not
// handed to the next function.
TEST(ScopeParse, CutShortParameterListLeavesNoArguments)
{
  const std::string text =
      "void f(int a = {0}, int b) {}\n"
      "void g(long c) {";
  ZuPSourceFile file;
  ParseUpTo(file, text);
  ASSERT_STREQ(file.CurrentFunction(), "g");
  // g begins at 34, where its "void" ends; "long" ends at 41.
  EXPECT_EQ(scope_test::DumpVariables(file.currentFunction->arguments), "long c*0@7");
  EXPECT_STREQ(file.TypeOfVariable("a", nullptr), "");
}

TEST(ScopeParse, EndOutsideTheTextIsAnEmptyRange)
{
  // Two texts in one buffer: the first ends at its zero byte.
  const char buffer[] = "int a;\0int b;";
  const char* zero = buffer + 6;
  ZuPSourceFile file;

  file.Parse(buffer, zero);
  EXPECT_EQ(Dump(file), "| | int a*0@3");
  file.Parse(buffer, zero + 1);  // the zero byte itself included
  EXPECT_EQ(Dump(file), "| | int a*0@3");

  const char* const outside[] = {zero + 2, buffer + sizeof(buffer) - 1, buffer - 0, nullptr};
  for (const char* end : outside) {
    file.Parse(buffer, end);
    EXPECT_EQ(Dump(file), "| | ");
  }
  file.Parse(buffer + 3, buffer);  // end before text
  EXPECT_EQ(Dump(file), "| | ");
  file.Parse(nullptr, buffer);
  EXPECT_EQ(Dump(file), "| | ");
}

// A zero byte that the host writes into text read before, where the
// tracker has checkpoints, ends the text there as in a parse from the start.
TEST(ScopeParse, ZeroByteWrittenIntoTextReadBeforeEndsTheText)
{
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "int v" + std::to_string(i) + ";\n";
  const size_t middle = text.size() / 2;
  ZuPSourceFile file;
  file.Parse(text.c_str(), text.c_str() + text.size());

  auto fresh = [&](size_t end) {
    ZuPSourceFile other;
    other.Parse(text.c_str(), text.c_str() + end);
    return Dump(other);
  };
  const char kept = text[middle];
  text[middle] = '\0';
  file.Parse(text.c_str(), text.c_str() + text.size());
  EXPECT_EQ(Dump(file), "| | ");
  for (size_t end : {middle + 1, middle, middle - 100}) {
    file.Parse(text.c_str(), text.c_str() + end);
    EXPECT_EQ(Dump(file), fresh(end)) << "end " << end;
  }
  EXPECT_NE(Dump(file), "| | ");
  text[middle] = kept;
  file.Parse(text.c_str(), text.c_str() + text.size());
  EXPECT_EQ(Dump(file), fresh(text.size()));
}

struct ScanCase {
  const char* text;
  size_t end;      // the end, as an offset
  int operation;   // 0 ExtractWord, 1 SkipToNextInstruction, 2 SkipToClosingBracket
  size_t cursor;   // where the cursor is left
  const char* word;  // ExtractWord: the word delivered, null for none
};

// The tracker's scanning members, where they differ from the header
// scanner's rules.
TEST(ScopeScan, TrackerRules)
{
  const ScanCase cases[] = {
      // A name word that begins before the end is delivered whole...
      {"abc;", 1, 0, 3, "abc"},
      {"  abc def", 4, 0, 5, "abc"},
      // ...unless its run reaches the zero byte that ends the text.
      {"abc", 3, 0, 3, nullptr},
      {"x = y;", 6, 0, 1, "x"},
      // SkipToNextInstruction stops on an opening brace.
      {"a b { c; } d;", 13, 1, 4, nullptr},
      {"a = b; { c; }", 13, 1, 6, nullptr},
      // SkipToClosingBracket skips a block comment whole, past the end...
      {"a /* } */ b } c", 4, 2, 9, nullptr},
      {"a /* } */ b } c", 15, 2, 13, nullptr},
      // ...and an unclosed one up to the zero byte.
      {"a /* } never closed", 5, 2, 19, nullptr},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.text);
    ZuPSourceFile file;
    const char* cursor = c.text;
    const char* end = c.text + c.end;
    if (c.operation == 0) {
      BString word("old");
      bool separator = true;
      bool got = file.ExtractWord(word, &cursor, end, &separator);
      EXPECT_EQ(got, c.word != nullptr);
      EXPECT_STREQ(word.String(), c.word != nullptr ? c.word : "old");
      if (got) {
        EXPECT_FALSE(separator);
      }
    } else if (c.operation == 1) {
      file.SkipToNextInstruction(&cursor, end);
    } else {
      file.SkipToClosingBracket(&cursor, end);
    }
    EXPECT_EQ(static_cast<size_t>(cursor - c.text), c.cursor);
  }
}

// For every end position of some awkward texts, the records are
// consistent: each closed block's absolute begin plus its length is a "}",
// each function's blocks belong to it, and each parse ends.
TEST(ScopeParse, EveryPrefixGivesAConsistentModel)
{
  const std::string texts[] = {
      "void Foo::Bar(int x, char **y) { int z; if (z) { z++; } }\n",
      "int a[] = {1, {2}}, *b; } } void f(int a {) { char c = '{'; }",
      "Foo::Foo() : Base(\"{\"), m('\"') { /* } */ // }\n { } }",
      "#define A {\nstruct S { int x; }; S s = {1}; void g(S* p) {",
      "\"unterminated { string\n void h() {",
      "void k(int a, { int b; } int c) {} void m(int d) { '\"' }",
      "int a[] = { /* } never closed",
  };
  for (const std::string& text : texts) {
    for (size_t n = 0; n <= text.size(); ++n) {
      SCOPED_TRACE(text.substr(0, n));
      ZuPSourceFile file;
      file.Parse(text.c_str(), text.c_str() + n);
      std::vector<const ZuPBlock*> stack;
      for (int32 i = 0; i < file.blocks.CountItems(); ++i)
        stack.push_back(BlockAt(file.blocks, i));
      for (int32 i = 0; i < file.functions.CountItems(); ++i) {
        ZuPFunction* f = FunctionAt(file, i);
        for (int32 j = 0; j < f->arguments.CountItems(); ++j) {
          // Relative to the function, and never wrapped around.
          uint32 position = VariableAt(f->arguments, j)->position;
          EXPECT_GT(position, 0u);
          EXPECT_LE(position + f->begin, text.size());
        }
        for (int32 j = 0; j < f->blocks.CountItems(); ++j) {
          EXPECT_EQ(BlockAt(f->blocks, j)->function, f);
          stack.push_back(BlockAt(f->blocks, j));
        }
      }
      while (!stack.empty()) {
        const ZuPBlock* block = stack.back();
        stack.pop_back();
        uint32 begin = block->GetAbsolutePointerToBegin();
        bool fileLevel = block->parent == nullptr && block->function == nullptr;
        if (block->length > 0 || !fileLevel) {
          ASSERT_LT(begin, text.size());
          EXPECT_EQ(text[fileLevel ? begin - 1 : begin], '{');
        }
        if (block->length >= 0 && !(fileLevel && block->length == 0 && text[begin - 1] == '}')) {
          EXPECT_EQ(text[begin + static_cast<uint32>(block->length)], '}');
        }
        for (int32 i = 0; i < block->blocks.CountItems(); ++i) {
          const ZuPBlock* inner = static_cast<const ZuPBlock*>(block->blocks.ItemAt(i));
          EXPECT_EQ(inner->parent, block);
          stack.push_back(inner);
        }
      }
    }
  }
}

// Blocks along the chain from the current one outwards.
uint32 OpenDepth(const ZuPSourceFile& file)
{
  uint32 depth = 0;
  for (const ZuPBlock* block = file.currentBlock; block != nullptr; block = block->parent)
    ++depth;
  return depth;
}

TEST(ScopeParse, DeepNestingIsCappedAndCounted)
{
  const uint32 cap = ZuPSourceFile::kMaxBlockDepth;
  std::string text = "void f() ";
  text.append(200000, '{');
  text += "int deep;";
  // Closes the 190,000 counted levels, then half of the recorded ones.
  text.append(200000 - cap / 2, '}');
  for (int extended = 0; extended < 2; ++extended) {
    SCOPED_TRACE(extended);
    ZuPSourceFile file;
    file.SetExtendedScopes(extended != 0);
    // Beyond the cap a declaration belongs to the deepest recorded block.
    ParseUpTo(file, text, "int deep;");
    EXPECT_STREQ(file.TypeOfVariable("deep", nullptr), "int");
    EXPECT_EQ(OpenDepth(file), cap);
    EXPECT_EQ(file.currentBlock->GetAbsolutePointerToBegin(), 9u + cap - 1);
    // Its "}" and those of the counted levels close nothing recorded.
    file.Parse(text.c_str(), text.c_str() + text.size());
    EXPECT_STREQ(file.TypeOfVariable("deep", nullptr), "");
    EXPECT_EQ(OpenDepth(file), cap / 2);
    ASSERT_NE(file.currentBlock, nullptr);
    EXPECT_EQ(file.currentBlock->GetAbsolutePointerToBegin(), 9u + cap / 2 - 1);
    EXPECT_STREQ(file.CurrentFunction(), "f");
  }
  // Four megabytes of "{" record no more than the cap.
  std::string braces(4 << 20, '{');
  ZuPSourceFile file;
  file.Parse(braces.c_str(), braces.c_str() + braces.size());
  EXPECT_EQ(OpenDepth(file), cap);
  braces += "}";
  file.Parse(braces.c_str(), braces.c_str() + braces.size());
  EXPECT_EQ(OpenDepth(file), cap);
}

}  // namespace
