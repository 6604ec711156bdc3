// A parse that resumes from a checkpoint of an earlier parse gives the model
// of a parse from the start: moving forwards, moving back, and after edits.

#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScopeTestUtil.h"
#include "ZuPSourceFile.h"

using scope_test::Dump;
using scope_test::WalkNames;

namespace {

// The whole model and the answers at the position.
std::string Answers(ZuPSourceFile& file)
{
  std::string out = Dump(file);
  out += " @ " + std::string(file.CurrentClass()) + "::" + file.CurrentFunction() + " [";
  for (const std::string& name : WalkNames(file)) {
    uint32 level = 0;
    const char* type = file.TypeOfVariable(name.c_str(), &level);
    out += name + ":" + type + "*" + std::to_string(level) + " ";
  }
  return out + "]";
}

// Parses text to offset end with a tracker that has parsed before (resumed)
// and with a new one, and compares everything they tell.
void ExpectSameAsFullParse(ZuPSourceFile& resumed, const std::string& text, size_t end, bool extended)
{
  resumed.SetExtendedScopes(extended);
  resumed.Parse(text.c_str(), text.c_str() + end);
  ZuPSourceFile full;
  full.SetExtendedScopes(extended);
  full.Parse(text.c_str(), text.c_str() + end);
  ASSERT_EQ(Answers(resumed), Answers(full)) << "at offset " << end << " (extended " << extended << "): "
                                             << text.substr(end > 60 ? end - 60 : 0, 60);
}

// A source with what makes a parse state: namespaces, classes, bodies,
// literals, macro statements and preprocessor groups at statement
// boundaries and inside statements; each copy a little different.
std::string Fixture(int copies)
{
  std::string text = "#include <string>\n";
  for (int i = 0; i < copies; ++i) {
    const std::string n = std::to_string(i);
    text += "namespace n" + n + " {\n"
            "class C" + n + " : public Base {\n"
            " public:\n"
            "  C" + n + "(int v) : m(v) { m++; }\n"
            "  int Get(int k) const { return m + k; }\n"
            "  std::string operator()(char c) { return std::string(1, c); }\n"
            " private:\n"
            "  int m;\n"
            "};\n"
            "#if FEATURE_" + n + "\n"
            "static int Helper" + n + "(int a, char **argv) {\n"
            "  char q = '\"';\n"
            "  const char* s = \"\\\\temp\\\\\";\n"
            "#else\n"
            "static int Helper" + n + "(long a) {\n"
            "#endif\n"
            "  int total = 0;\n"
            "  for (int i = 0; i < a; ++i) { total += i; }\n"
            "  return total;\n"
            "}\n"
            "GTEST_ATTRIBUTE_PRINTF_(2, 3)\n"
            "void Print" + n + "(const char* fmt, ...) {\n"
            "  int n = 1\n"
            "#ifdef _WIN32\n"
            "  + 1;\n"
            "#else\n"
            "  ;\n"
            "#endif\n"
            "  if (n) { Helper" + n + "(n); }\n"
            "  /* a comment with a } */ int after = '}';\n"
            "}\n"
            "std::string Name" + n + "(char) { return \"x{\"; }\n" +
            (i % 3 == 0 ? "#if 0\nvoid Dead() {\n#endif\n" : "") +
            (i % 4 == 1 ? "template <typename T> T Max(T a, T b) { return a < b ? b : a; }\n" : "") +
            "}  // namespace n" + n + "\n";
  }
  return text;
}

TEST(ScopeResume, ResumedParsesEqualFullParses)
{
  // Some ten checkpoints' worth of text.
  const std::string text = Fixture(16);
  ASSERT_GT(text.size(), 10000u);
  for (bool extended : {true, false}) {
    ZuPSourceFile resumed;
    // Forwards in small steps, as a cursor moves while a person types.
    for (size_t end = 0; end <= text.size(); end += 4) {
      ExpectSameAsFullParse(resumed, text, end, extended);
      if (HasFatalFailure())
        return;
    }
    // Back and forth across checkpoints.
    for (size_t end : {text.size(), size_t(5), text.size() / 2, text.size() / 2 - 700, text.size() - 1,
                       size_t(1500), size_t(1501), size_t(0), text.size()})
      ExpectSameAsFullParse(resumed, text, end, extended);
  }
}

TEST(ScopeResume, AnEditTakesBackOnlyWhatFollowsIt)
{
  const std::string text = Fixture(10);
  for (bool extended : {true, false}) {
    ZuPSourceFile resumed;
    ExpectSameAsFullParse(resumed, text, text.size(), extended);
    // A new buffer with a line inserted in the middle: a brace that opens a
    // block changes everything after it.
    std::string edited = text;
    const size_t middle = edited.find("void Print4");
    ASSERT_NE(middle, std::string::npos);
    edited.insert(middle, "int extra = 0; {\n");
    for (size_t end : {edited.size(), middle + 20, middle - 1, middle + 3000, edited.size()})
      ExpectSameAsFullParse(resumed, edited, end, extended);
    // The same buffer changed in place: "{" becomes "(" near the start.
    std::string inPlace = text;
    ExpectSameAsFullParse(resumed, inPlace, inPlace.size(), extended);
    const size_t brace = inPlace.find('{', 100);
    inPlace[brace] = '(';
    ExpectSameAsFullParse(resumed, inPlace, inPlace.size(), extended);
    inPlace[brace] = '{';
    ExpectSameAsFullParse(resumed, inPlace, inPlace.size() / 3, extended);
    // A change at the very byte after a checkpoint's word.
    for (size_t at = 1000; at < inPlace.size(); at += 997) {
      char old = inPlace[at];
      inPlace[at] = 'x';
      ExpectSameAsFullParse(resumed, inPlace, inPlace.size(), extended);
      inPlace[at] = old;
    }
    // Switching the rules drops the checkpoints.
    ExpectSameAsFullParse(resumed, text, text.size() / 2, !extended);
    ExpectSameAsFullParse(resumed, text, text.size() / 2, extended);
  }
}

TEST(ScopeResume, HostChangesToTheModelDropTheCheckpoints)
{
  const std::string text = Fixture(4);
  ZuPSourceFile resumed;
  resumed.SetExtendedScopes(true);
  resumed.Parse(text.c_str(), text.c_str() + text.size());
  BString type("int"), name("host");
  resumed.StoreVariable(type, name, 0, 0, nullptr);
  ExpectSameAsFullParse(resumed, text, text.size() - 10, true);
  resumed.Empty();
  ExpectSameAsFullParse(resumed, text, text.size(), true);
}

std::string ReadSource(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Real sources: at every preprocessor line and at a sample of other lines,
// moving forwards with a few jumps back.
TEST(ScopeResume, GoogletestSourcesResumeAsTheyParse)
{
  const std::string root = "/usr/src/googletest/";
  const char* const sources[] = {"googletest/src/gtest.cc", "googletest/src/gtest-death-test.cc",
                                 "googletest/src/gtest-port.cc", "googlemock/src/gmock-internal-utils.cc"};
  int read = 0;
  for (const char* source : sources) {
    const std::string text = ReadSource(root + source);
    if (text.empty())
      continue;
    ++read;
    SCOPED_TRACE(source);
    std::vector<size_t> ends;
    size_t line = 0;
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1, ++line) {
      size_t first = text.find_first_not_of(" \t", at);
      if (first != std::string::npos && text[first] == '#') {
        ends.push_back(first);
        ends.push_back(text.find('\n', first) + 1);
      } else if (line % 61 == 0) {
        ends.push_back(at + (line % 7));
      }
      if (text.find('\n', at) == std::string::npos)
        break;
    }
    ends.push_back(text.size());
    ZuPSourceFile resumed;
    for (size_t i = 0; i < ends.size(); ++i) {
      size_t end = ends[i] > text.size() ? text.size() : ends[i];
      ExpectSameAsFullParse(resumed, text, end, true);
      if (i % 50 == 49)
        ExpectSameAsFullParse(resumed, text, end / 2, true);
      if (HasFatalFailure())
        return;
    }
  }
  if (read == 0)
    GTEST_SKIP() << "the googletest sources are not installed";
}

}  // namespace
