// Preprocessor conditions, decided as the machine's compiler decides them
// from its predefined macros alone.
//
// The extended rules of the header scanner and of the scope tracker read one
// branch of each #if group. A condition is decided (true or false) when its
// value follows from the compiler's predefined macros: "0", "1",
// "defined(__linux__)", "__cplusplus >= 201703L", "__GNUC__ > 4 && !_MSC_VER".
// The table of predefined macros is built in (ZuPredefinedMacros.inc,
// written by scripts/gen-predefined-macros.py from the compiler's own list
// in C++17 mode); no compiler runs at scan time. A macro of another
// platform or compiler that is missing from the table (_WIN32, _MSC_VER,
// __APPLE__, __MINGW32__, __CYGWIN__, __ANDROID__, __FreeBSD__, __clang__,
// ...) is taken as not defined, as the compiler here would. Any other name
// (a project macro such as GTEST_OS_WINDOWS) makes the condition unknown,
// unless the rest decides it anyway ("0 && FOO" is false, "1 || FOO" true).
//
// The rule for a group, shared by every reader (see ZuConditionalStack):
// a decided condition selects branches as the compiler would; the first
// branch whose condition is unknown is read, and the #elif and #else
// branches after it are skipped. Nested groups are counted, so a group
// inside a skipped branch is skipped whole.
//
// Every function reads only the bytes of [begin, end), never past end, and
// needs no zero byte. Nothing allocates.
#ifndef ZU_CONDITIONAL_H
#define ZU_CONDITIONAL_H

#include <stddef.h>
#include <stdint.h>

namespace zu_pp {

enum class Truth : uint8_t { kFalse, kTrue, kUnknown };

// The value of the condition of an #if or #elif line: [begin, end) is the
// text after the directive's name. The condition ends at end or at the
// first line feed that no backslash continues; comments count as space.
// A condition that does not parse as an integer constant expression, or
// that divides by zero, is unknown.
Truth EvaluateCondition(const char* begin, const char* end);

// Whether the macro named [name, name + length) is defined, as for #ifdef
// (negate it for #ifndef): true for a predefined macro, false for a macro
// of another platform, unknown otherwise.
Truth IsDefined(const char* name, size_t length);

// The replacement text of a predefined object-like macro, or null.
const char* PredefinedValue(const char* name, size_t length);

// The end of the preprocessor line that begins at or before p: just after
// the first line feed that is not continued by a backslash (a carriage
// return may stand between them) and that is not inside a block comment,
// or end.
const char* EndOfDirectiveLine(const char* p, const char* end);

// The kinds of preprocessor lines that the conditional stack acts on.
enum class Directive : uint8_t {
  kNone,  // not a conditional line (#define, #include, text, ...)
  kIf,
  kIfdef,
  kIfndef,
  kElif,
  kElifdef,
  kElifndef,
  kElse,
  kEndif,
};

// The truth of the condition of a conditional line of that kind whose text
// after the name is [argument, end): as EvaluateCondition for #if and
// #elif, as IsDefined (negated for the "n" forms) for the others, and true
// for #else. #endif and kNone are unknown.
Truth EvaluateDirective(Directive directive, const char* argument, const char* end);

// Reads the directive name of the preprocessor line at p: optional blanks,
// "#", optional blanks, then the name. On a conditional line *argument is
// set to the text after the name (up to end).
Directive ClassifyDirective(const char* p, const char* end, const char** argument);

}  // namespace zu_pp

// Which branch of the open #if groups is live, under the rule above.
//
// The state is four small numbers, whatever the nesting, so a copy is cheap
// (the scope tracker keeps one in each of its checkpoints). Only the
// innermost group of a live region needs a state of its own: every group
// around a live point is in the branch it took. Groups opened inside a
// skipped branch are only counted.
//
//   ZuConditionalStack conditions;
//   for each preprocessor line [line, lineEnd):
//     conditions.Feed(line, lineEnd);
//   ... and read text only while conditions.IsLive().
//
// An #elif, #else or #endif without a group is ignored.
class ZuConditionalStack {
 public:
  // Acts on one preprocessor line [line, end), which begins at its "#" or
  // at blanks before it (see zu_pp::EndOfDirectiveLine for its end).
  // Returns the kind of line it was; kNone leaves the state as it was.
  zu_pp::Directive Feed(const char* line, const char* end);

  // Acts on one conditional line whose kind and condition text are known.
  void Apply(zu_pp::Directive directive, const char* argument, const char* end);
  // As Apply, for a line whose condition the caller has evaluated already
  // (see zu_pp::EvaluateDirective).
  void ApplyTruth(zu_pp::Directive directive, zu_pp::Truth truth);

  // Whether the text at this point belongs to a branch that is read.
  bool IsLive() const { return skippedDepth_ == 0 && (depth_ == 0 || innermostLive_); }

  // Number of open groups, counted or tracked.
  uint32_t Depth() const { return depth_ + skippedDepth_; }

  // Number of open groups that were opened in live text; the innermost of
  // them is the group a #elif, #else or #endif belongs to when no group
  // opened in skipped text is open (SkippedDepth() == 0).
  uint32_t TrackedDepth() const { return depth_; }
  uint32_t SkippedDepth() const { return skippedDepth_; }

  // For a reader that reads more than one branch of a group (the scope
  // tracker reads each branch of an undecided group in turn): sets whether
  // the innermost tracked group's present branch is read and whether a
  // later branch may still be. No effect without a tracked group or while a
  // group opened in skipped text is open.
  void SetInnermost(bool live, bool done)
  {
    if (depth_ == 0 || skippedDepth_ != 0)
      return;
    innermostLive_ = live;
    innermostDone_ = done;
  }

  void Reset() { *this = ZuConditionalStack(); }

  bool operator==(const ZuConditionalStack& other) const
  {
    return depth_ == other.depth_ && skippedDepth_ == other.skippedDepth_ &&
           innermostLive_ == other.innermostLive_ && innermostDone_ == other.innermostDone_;
  }
  bool operator!=(const ZuConditionalStack& other) const { return !(*this == other); }

 private:
  void Step(zu_pp::Directive directive, const char* argument, const char* end, const zu_pp::Truth* known);

  // Groups opened while the text was live; all but the innermost are in
  // the branch they took.
  uint32_t depth_ = 0;
  // Groups opened inside a skipped branch.
  uint32_t skippedDepth_ = 0;
  // The innermost tracked group's branch is read.
  bool innermostLive_ = false;
  // The innermost tracked group has taken a branch: every later branch is
  // skipped.
  bool innermostDone_ = false;
};

#endif
