// The parse of a source text: one forward pass of the shared word scanner
// feeding a small state machine that recognises declarations, parameter
// lists and qualified function names, and passes over everything else up to
// the next ";".

#include <string.h>

#include <memory>
#include <vector>

#include "ZuConditional.h"
#include "ZuPSourceFile.h"
#include "ZuWordScanner.h"

namespace {

enum State {
  kSkipStatement = 0,          // ignore words up to the next ";"
  kStatementStart = 1,         // at the start of a statement
  kDeclaration = 2,            // reading the type words and the name
  kArraySuffix = 3,            // inside or after "[...]"
  kMoreDeclarators = 10,       // further names after a ","
  kDeclaratorParentheses = 11, // a parenthesised list after such a name
  kInitializer = 12,           // after "="
  kInitializerParentheses = 13,
  kScopeColon = 30,            // after the first ":" of "::"
  kScopeName = 31,             // after "::"
  kDestructorName = 32,        // after "::~"
  kQualifiedName = 33,         // after "Class::Name"
  kParameterStart = 34,        // in a parameter list, before an argument
  kAfterParameters = 35,       // after the ")" that closes it
  kParameterType = 36,         // after an argument's first word
  kParameterParentheses = 37,  // nested parentheses in a parameter list
  kParameterName = 38,         // after an argument's type and name
  // Extended scopes only.
  kTemplatePrefix = 50,        // after "template", inside its "<...>"
  kOperatorName = 51,          // after "operator", reading the operator
  kAngleBrackets = 52,         // template arguments of a name, "<...>"
};

// What the statement read so far opens at a "{" (extended scopes only).
enum StatementKind {
  kPlainStatement,
  kNamespace,       // namespace NAME { or namespace {
  kExternBlock,     // extern "..." {
  kClassBody,       // class, struct or union NAME ... {
  kOtherStatement,  // something else that no "{" may turn into a scope
};

inline bool Is(const char* word, size_t length, const char* keyword, size_t keywordLength)
{
  return length == keywordLength && memcmp(word, keyword, keywordLength) == 0;
}

#define ZU_IS(word, length, keyword) Is(word, length, keyword, sizeof(keyword) - 1)

// The words that never start a declaration.
bool IsStatementKeyword(const char* word, size_t length)
{
  switch (length) {
    case 2:
      return ZU_IS(word, length, "if");
    case 3:
      return ZU_IS(word, length, "for");
    case 4:
      return ZU_IS(word, length, "else") || ZU_IS(word, length, "case");
    case 5:
      return ZU_IS(word, length, "while") || ZU_IS(word, length, "const");
    case 6:
      return ZU_IS(word, length, "delete") || ZU_IS(word, length, "return") ||
             ZU_IS(word, length, "switch");
    default:
      return false;
  }
}

// The words of the built-in types, and the keywords that only begin a type.
bool IsBuiltInTypeWord(const char* word, size_t length)
{
  switch (length) {
    case 3:
      return ZU_IS(word, length, "int");
    case 4:
      return ZU_IS(word, length, "char") || ZU_IS(word, length, "bool") || ZU_IS(word, length, "long") ||
             ZU_IS(word, length, "void") || ZU_IS(word, length, "enum");
    case 5:
      return ZU_IS(word, length, "short") || ZU_IS(word, length, "float") || ZU_IS(word, length, "class");
    case 6:
      return ZU_IS(word, length, "double") || ZU_IS(word, length, "signed") || ZU_IS(word, length, "struct");
    case 7:
      return ZU_IS(word, length, "wchar_t") || ZU_IS(word, length, "char8_t");
    case 8:
      return ZU_IS(word, length, "unsigned") || ZU_IS(word, length, "char16_t") ||
             ZU_IS(word, length, "char32_t") || ZU_IS(word, length, "typename") ||
             ZU_IS(word, length, "volatile");
    default:
      return false;
  }
}

// A text of the declaration being read. Most are one word of the source,
// held as a pointer into it; the text is composed in a buffer only when
// something is added to it, and copied into a record only when one is
// kept. Most words of a body are never copied at all.
class Piece {
public:
  bool IsEmpty() const { return fWord != nullptr ? fLength == 0 : fText.IsEmpty(); }
  int32 Length() const { return fWord != nullptr ? fLength : fText.Length(); }

  void Clear()
  {
    fWord = "";
    fLength = 0;
  }
  void SetWord(const char* word, int32 length)
  {
    fWord = word;
    fLength = length;
  }
  void Set(const Piece& other)
  {
    if (other.fWord != nullptr) {
      fWord = other.fWord;
      fLength = other.fLength;
    } else {
      SetText(other.fText);
    }
  }
  BString& SetText(const char* text)
  {
    fWord = nullptr;
    fText = text;
    return fText;
  }
  BString& SetText(const BString& text)
  {
    fWord = nullptr;
    fText = text;
    return fText;
  }

  bool Equals(const char* text, size_t length) const
  {
    if (fWord != nullptr)
      return static_cast<size_t>(fLength) == length && memcmp(fWord, text, length) == 0;
    return static_cast<size_t>(fText.Length()) == length && memcmp(fText.String(), text, length) == 0;
  }
  bool StartsWith(const char* prefix) const
  {
    const size_t n = strlen(prefix);
    const char* text = fWord != nullptr ? fWord : fText.String();
    return static_cast<size_t>(Length()) >= n && memcmp(text, prefix, n) == 0;
  }

  // The text in its buffer, to be added to.
  BString& Text()
  {
    if (fWord != nullptr) {
      fText.SetTo(fWord, fLength);
      fWord = nullptr;
    }
    return fText;
  }

  // Sets target to the text. A reused record often holds it already.
  void CopyTo(BString& target) const
  {
    if (fWord == nullptr) {
      target = fText;
    } else if (target.Length() != fLength || memcmp(target.String(), fWord, static_cast<size_t>(fLength)) != 0) {
      target.SetTo(fWord, fLength);
    }
  }
  void AppendTo(BString& target) const
  {
    if (fWord != nullptr)
      target.Append(fWord, fLength);
    else
      target += fText;
  }

private:
  const char* fWord = "";  // the text when it is a word; null when composed
  int32 fLength = 0;
  BString fText;
};

// #pragma mark - Checkpoints

// Bytes of text between two checkpoints, at least: a resumed parse reads
// about this much before it reaches a position after a checkpoint.
constexpr uint32 kCheckpointSpacing = 1024;

// Undecided #if groups, nested, whose branches are each read from the
// state before the group; deeper ones read their first branch only.
constexpr uint32 kMaxBranchGroups = 4;

// One addition to the model, or one step of the parse's own stacks, as the
// parse made it: undone in reverse order to take the model back to an
// earlier state.
enum ChangeKind : uint8 {
  kAddedFunction,  // appended to the file's functions
  kAddedBlock,     // appended to the list *target
  kAddedVariable,  // appended to the list *target
  kClosedBlock,    // the block *target closed; value: its absolute begin
  kOpenedScope,    // a namespace, extern or class block was opened
  kClosedScope,    // the scope block *target closed (its class name kept)
};

struct Change {
  void* target;
  uint32 value;
  ChangeKind kind;
};

// The parse's state at a statement boundary, beyond the offset: all else
// is reset at the start of a statement.
struct Snapshot {
  uint32 changes = 0;  // length of the change record
  uint32 overflow = 0; // braces open beyond the recorded depth
  ZuPBlock* currentBlock = nullptr;
  ZuPFunction* currentFunction = nullptr;
};

// An undecided #if group met at a statement boundary.
struct BranchGroup {
  Snapshot start;      // the state before the group
  uint32 depth = 0;    // its depth among the tracked conditional groups
  bool sawTrue = false; // a later branch was decided true: the rest is not read
};

struct Checkpoint {
  uint32 offset = 0;
  Snapshot state;
  ZuConditionalStack conditions;
  uint32 groupCount = 0;
  BranchGroup groups[kMaxBranchGroups];
};

// A namespace, extern or class block open at the position, with the class
// name its functions get.
struct OpenScope {
  ZuPBlock* block;
  BString className;
};

// The index of the first byte where a and b differ among their first n
// bytes, or n.
size_t FirstDifference(const char* a, const char* b, size_t n)
{
  const size_t kChunk = 4096;
  size_t at = 0;
  while (at < n) {
    size_t length = n - at < kChunk ? n - at : kChunk;
    if (memcmp(a + at, b + at, length) != 0) {
      while (a[at] == b[at])
        ++at;
      return at;
    }
    at += length;
  }
  return n;
}

}  // namespace

// What the tracker keeps between parses so that the next parse can resume.
struct ZuPSourceFile::Resume {
  std::vector<Change> changes;
  std::vector<Checkpoint> checkpoints;  // by offset
  // Absolute begins of the blocks open at the end of the parse, outermost
  // first: the chain from currentBlock up.
  std::vector<uint32> openBegins;
  std::vector<OpenScope> scopes;        // outermost first
  std::vector<BString> closedScopeNames;
  // The text as the last parse read it, up to the last checkpoint's offset
  // (and the byte there).
  std::vector<char> text;
  bool extended = false;
};

void ZuPSourceFile::ForgetCheckpoints()
{
  if (fResume == nullptr)
    return;
  fResume->changes.clear();
  fResume->checkpoints.clear();
  fResume->openBegins.clear();
  fResume->scopes.clear();
  fResume->closedScopeNames.clear();
  fResume->text.clear();
}

void ZuPSourceFile::FreeResume()
{
  delete fResume;
  fResume = nullptr;
}

class ZuPSourceFile::ParseState {
public:
  // A parse from the start of text, or from checkpoint (which must belong to
  // the tracker's resume record, with the model taken back to it).
  ParseState(ZuPSourceFile& file, const char* text, const char* end, const Checkpoint* checkpoint)
      : fFile(file),
        fResume(*file.fResume),
        fExtended(file.fExtendedScopes),
        fText(text),
        fEnd(end),
        fCursor(text),
        fRules(),
        fPending(20),
        fScopes(fResume.scopes),
        fOpenBegins(fResume.openBegins)
  {
    fRules.nameRunsPastEnd = true;
    fRules.stopAtOpeningBrace = true;
    fRules.commentIgnoresEnd = true;
    fRules.textStart = text;
    fRules.cxxLiterals = fExtended;
    fFile.fTextStart = text;
    if (checkpoint != nullptr) {
      fCursor = text + checkpoint->offset;
      RestoreSnapshot(checkpoint->state);
      fConditions = checkpoint->conditions;
      fGroupCount = checkpoint->groupCount;
      for (uint32 i = 0; i < fGroupCount; ++i)
        fGroups[i] = checkpoint->groups[i];
      fNextCheckpoint = checkpoint->offset + kCheckpointSpacing;
    } else {
      fNextCheckpoint = kCheckpointSpacing;
    }
  }

  // Takes the model and the parse's stacks back to the state of snapshot;
  // the parse goes on at the start of a statement.
  void RestoreSnapshot(const Snapshot& snapshot);
  // Takes back the changes recorded after the first count.
  void Undo(uint32 count);

  ~ParseState()
  {
    // Also runs when an allocation fails half-way: the arguments of an
    // unfinished parameter list are not kept.
    fFile.DropPending(fPending);
    fFile.fTextStart = nullptr;
  }

  template <bool kExtended>
  void Run();
  template <bool kExtended, bool kScopeLevel>
  bool Words();
  // A new statement has not yet said what it opens (extended scopes).
  void StartStatementKind()
  {
    fKind = kPlainStatement;
    fTakeKindName = false;
    fKindColon = false;
    fAfterExtern = false;
    fKindAngles = 0;
  }

private:
  uint32 Offset() const { return static_cast<uint32>(fCursor - fText); }

  void OpenBlock();
  void CloseBlock();
  void CloseParameters();
  void BeginParameters();
  void StoreDeclared(const Piece& type, const Piece& name, uint32 stars, uint32 position, BList* list);
  void RecordDeclarator(const Piece& name, uint32 stars);
  void StoreParsedFunction();
  // Inlined into the word loop, which calls it for most words.
  template <bool kExtended>
  __attribute__((always_inline)) inline void Act(const char* word, size_t length, char c);
  __attribute__((always_inline)) inline void NoteStatementWord(const char* word, size_t length, char c);
  bool NoBlockForFunctions() const { return fNoBlockForFunctions; }
  void UpdateLevel();
  bool AtLineStart(const char* p) const;
  void SkipDirective();
  void SkipInactiveLines();
  void Directive(const char* line, const char* lineEnd);
  Snapshot TakeSnapshot() const
  {
    Snapshot snapshot;
    snapshot.changes = static_cast<uint32>(fResume.changes.size());
    snapshot.overflow = fOverflow;
    snapshot.currentBlock = fFile.currentBlock;
    snapshot.currentFunction = fFile.currentFunction;
    return snapshot;
  }
  void Record(ChangeKind kind, void* target, uint32 value = 0)
  {
    fResume.changes.push_back(Change{target, value, kind});
  }
  // At the start of a statement: keeps a checkpoint when the last lies far
  // enough back. Not at the end: a skip that the end cut short (a
  // preprocessor line, a branch not read, a literal) has not ended there.
  void NoteStatementStart()
  {
    if (Offset() >= fNextCheckpoint && fCursor < fEnd && !fTilde && fConditions.IsLive())
      TakeCheckpoint();
  }
  void TakeCheckpoint();
  bool IsMacroStatement() const;
  bool FollowedByBody() const;
  bool ParenthesisedDeclarator() const;
  bool PeekWord(const char** cursor, const char** word, size_t* length, bool* isSeparator) const
  {
    return zu_scan::NextWord(fRules, cursor, fEnd, word, length, isSeparator);
  }
  void BeginClassName();
  bool IsScopeBlock(const ZuPBlock* block) const
  {
    return !fScopes.empty() && fScopes.back().block == block;
  }

  ZuPSourceFile& fFile;
  Resume& fResume;
  const bool fExtended;
  const char* const fText;
  const char* const fEnd;
  const char* fCursor;
  ZuScanRules fRules;

  State fState = kStatementStart;
  Piece fDeclType;
  Piece fDeclName;
  Piece fScopeName;
  BString fQualifier;  // extended scopes: "A::B" of "A::B::Name"
  Piece fArgType;
  Piece fArgName;
  Piece fWord;
  BList fPending;
  uint32 fDeclPosition = 0;
  uint32 fArgPosition = 0;
  uint32 fStars = 0;
  uint32 fDeclStars = 0;
  uint32 fDepth = 0;
  uint32 fTemplateParentheses = 0;
  State fAngleReturn = kDeclaration;
  bool fIsFunction = false;
  bool fNoArgumentYet = true;
  bool fNoBlockForFunctions = true;
  bool fVoidList = false;  // the list so far is the single word "void"
  bool fArgQualified = false;  // extended scopes: "::" after an argument's type
  bool fTilde = false;         // extended scopes: a "~" began the statement
  // Extended scopes: the name before the "(" was the statement's first word.
  bool fNoReturnType = false;
  // Extended scopes: the parameter list just closed was a macro call standing
  // as a statement ("GTEST_ATTRIBUTE_PRINTF_(2, 3)"), not a function.
  bool fMacroStatement = false;
  // Extended scopes: the branches of the open #if groups that are read.
  ZuConditionalStack fConditions;

  // Extended scopes: the namespace, extern and class blocks open at the
  // position, outermost first, each with the class name its functions get.
  std::vector<OpenScope>& fScopes;
  // Absolute begins of the blocks open at the cursor, outermost first: the
  // chain from currentBlock up, so that no brace walks the whole chain.
  std::vector<uint32>& fOpenBegins;
  // Braces open beyond kMaxBlockDepth, counted only.
  uint32 fOverflow = 0;
  uint32 fNextCheckpoint = 0;
  BranchGroup fGroups[kMaxBranchGroups];
  uint32 fGroupCount = 0;
  StatementKind fKind = kPlainStatement;
  BString fKindName;         // the class name read after class/struct/union
  bool fTakeKindName = false;
  bool fKindColon = false;   // a ":" was met while reading that name
  uint32 fKindAngles = 0;    // "<" open after the class keyword: "Action<R(Args...)>"
  bool fAfterExtern = false; // the previous word was "extern"
  bool fOperatorQualified = false;
  bool fOperatorOpen = false;  // "operator(" waits for its ")"
};

void ZuPSourceFile::Parse(const char* text, const char* end)
{
  if (text == nullptr || end == nullptr || end <= text) {
    Empty();
    return;
  }
  if (fResume == nullptr)
    fResume = new Resume;
  Resume& resume = *fResume;
  std::vector<Checkpoint>& checkpoints = resume.checkpoints;
  const bool resumable = resume.extended == fExtendedScopes && !checkpoints.empty();

  // The length of the text that is the text read before. The kept copy
  // holds no zero byte, so the zero byte is looked for only behind it.
  size_t length = static_cast<size_t>(end - text);
  size_t same = 0;
  if (resumable)
    same = FirstDifference(text, resume.text.data(), length < resume.text.size() ? length : resume.text.size());

  // The text ends at its first zero byte; an end beyond it is no position
  // in the text. An end just past the zero byte reads the same as one on it.
  const char* zero = static_cast<const char*>(memchr(text + same, '\0', length - same));
  if (zero != nullptr) {
    if (zero != end - 1) {
      Empty();
      return;
    }
    end = zero;
    --length;
  }
  // A checkpoint at the end holds with the byte there: the zero byte, or a
  // byte before it.
  if (resumable && same == length && same < resume.text.size() && text[same] == resume.text[same])
    ++same;

  // The last checkpoint at or before end whose text, up to and with the
  // byte at its offset, is the text read before.
  const size_t npos = static_cast<size_t>(-1);
  size_t chosen = npos;
  if (resumable) {
    size_t low = 0, high = checkpoints.size();
    while (low < high) {
      size_t mid = low + (high - low) / 2;
      if (checkpoints[mid].offset <= length)
        low = mid + 1;
      else
        high = mid;
    }
    if (low > 0) {
      size_t candidate = low - 1;
      while (candidate != npos && static_cast<size_t>(checkpoints[candidate].offset) + 1 > same)
        candidate = candidate > 0 ? candidate - 1 : npos;
      chosen = candidate;
    }
  }
  size_t verified = 0;
  if (chosen == npos) {
    Empty();
  } else {
    checkpoints.resize(chosen + 1);
    verified = static_cast<size_t>(checkpoints[chosen].offset) + 1;
    iterBlock = nullptr;
    iterIndex = 0;
    iterArguments = false;
    fWalking = false;
  }
  resume.extended = fExtendedScopes;
  {
    ParseState state(*this, text, end, chosen != npos ? &checkpoints[chosen] : nullptr);
    if (fExtendedScopes)
      state.Run<true>();
    else
      state.Run<false>();
  }
  // Keep the text that the checkpoints depend on.
  const size_t keep = checkpoints.empty() ? 0 : static_cast<size_t>(checkpoints.back().offset) + 1;
  resume.text.resize(verified < keep ? verified : keep);
  if (keep > verified)
    resume.text.insert(resume.text.end(), text + verified, text + keep);
}

namespace {

// The separators that end a run of skipped words: those that end or open
// a statement (kEndsSkip), and in an initializer "," and "(" as well
// (kEndsInitializer); with the extended scopes also a "#" that may begin a
// preprocessor line.
enum : unsigned char {
  kEndsSkip = 1,
  kEndsInitializer = 2,
  kEndsExtendedSkip = 4,
  kEndsExtendedInitializer = 8,
};

struct StopTable {
  unsigned char stops[256];
  constexpr StopTable() : stops()
  {
    for (const char c : {';', '{', '}'})
      stops[static_cast<unsigned char>(c)] = kEndsSkip | kEndsInitializer | kEndsExtendedSkip | kEndsExtendedInitializer;
    for (const char c : {',', '('})
      stops[static_cast<unsigned char>(c)] = kEndsInitializer | kEndsExtendedInitializer;
    stops[static_cast<unsigned char>('#')] = kEndsExtendedSkip | kEndsExtendedInitializer;
  }
};

constexpr StopTable kStops;

template <bool kExtended>
inline bool EndsSkip(char c)
{
  return kStops.stops[static_cast<unsigned char>(c)] & (kExtended ? kEndsExtendedSkip : kEndsSkip);
}

template <bool kExtended>
inline bool EndsInitializer(char c)
{
  return kStops.stops[static_cast<unsigned char>(c)] & (kExtended ? kEndsExtendedInitializer : kEndsInitializer);
}

}  // namespace

template <bool kExtended>
void ZuPSourceFile::ParseState::Run()
{
  if (!kExtended) {
    Words<false, false>();
    return;
  }
  // With the extended scopes, the words at the level where functions are
  // recorded (file, namespace and class level) are watched for what their
  // statement opens; the words inside function bodies need not be.
  while (fNoBlockForFunctions ? Words<true, true>() : Words<true, false>()) {
  }
}

// Reads words until the text ends (false) or, with the extended scopes,
// until a brace takes the parse into or out of a level where functions are
// recorded (true); kScopeLevel tells which of the two the parse is in.
template <bool kExtended, bool kScopeLevel>
bool ZuPSourceFile::ParseState::Words()
{
  const char* word;
  size_t length;
  bool isSeparator;
  while (zu_scan::NextWord(fRules, &fCursor, fEnd, &word, &length, &isSeparator)) {
    // Most words of a body fall in statements being skipped or in
    // initializers, where only a few separators change anything: the words
    // up to the next of those are passed over here.
    if (fState == kSkipStatement && (!kExtended || !kScopeLevel || fKind == kOtherStatement)) {
      while (!isSeparator || !EndsSkip<kExtended>(*word)) {
        if (!zu_scan::NextWord(fRules, &fCursor, fEnd, &word, &length, &isSeparator))
          return false;
      }
    } else if (fState == kInitializer) {
      while (!isSeparator || !EndsInitializer<kExtended>(*word)) {
        if (!zu_scan::NextWord(fRules, &fCursor, fEnd, &word, &length, &isSeparator))
          return false;
      }
    }
    const char c = isSeparator ? *word : '\0';
    if (c == '{' || c == '}') {
      fTilde = false;
      if (c == '}') {
        fState = kStatementStart;
        CloseBlock();
      } else if (fState == kInitializer) {
        // A brace initializer list is passed over.
        zu_scan::SkipToClosingBracket(fRules, &fCursor, fEnd);
      } else {
        fState = kStatementStart;
        OpenBlock();
      }
      if (kExtended && fNoBlockForFunctions != kScopeLevel) {
        if (fState == kStatementStart)
          StartStatementKind();
        return true;
      }
    } else if (kExtended && c == '#' && fState != kStatementStart && AtLineStart(word)) {
      // A preprocessor line stands on its own line wherever it comes; a
      // macro call just before it, "NAME(...)" without ";", ends there.
      SkipDirective();
      if (fState == kAfterParameters) {
        fState = kStatementStart;
        fMacroStatement = false;
      }
    } else {
      // What a statement opens matters only where its "{" may open a
      // namespace or class block: not inside a function body.
      if (kExtended && kScopeLevel && fKind != kOtherStatement && fState != kTemplatePrefix)
        NoteStatementWord(word, length, c);
      Act<kExtended>(word, length, c);
      if (c == ';' && fState == kSkipStatement)
        fState = kStatementStart;
    }
    if (kExtended && kScopeLevel && fState == kStatementStart)
      StartStatementKind();
    if (fState == kStatementStart)
      NoteStatementStart();
  }
  return false;
}

// Skips the rest of a preprocessor line. With the extended scopes a line
// that ends with a backslash goes on to the next one.
void ZuPSourceFile::ParseState::SkipDirective()
{
  if (fExtended) {
    // The cursor is just past the "#". Comments and literals on the line
    // are the line's, and a conditional line chooses what is read next.
    const char* hash = fCursor - 1;
    fCursor = zu_pp::EndOfDirectiveLine(fCursor, fEnd);
    Directive(hash, fCursor);
    if (!fConditions.IsLive())
      SkipInactiveLines();
    return;
  }
  for (;;) {
    zu_scan::SkipToEndOfLine(fRules, &fCursor, fEnd);
    if (!fExtended || fCursor >= fEnd || fCursor - fText < 2 || fCursor[-1] != '\n')
      return;
    const char* last = fCursor - 2;
    if (*last == '\r' && last > fText)
      --last;
    if (*last != '\\')
      return;
  }
}

// The cursor stands at the start of a line in a branch that is not read:
// passes over lines up to the end of the preprocessor line that makes the
// text live again, or to the end. Block comments are honoured there, as the
// compiler honours them, and a literal ends at the latest with its line.
void ZuPSourceFile::ParseState::SkipInactiveLines()
{
  const char* p = fCursor;
  while (p < fEnd) {
    while (p < fEnd && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\f' || *p == '\v'))
      ++p;
    if (p < fEnd && *p == '#') {
      const char* lineEnd = zu_pp::EndOfDirectiveLine(p + 1, fEnd);
      Directive(p, lineEnd);
      p = lineEnd;
      if (fConditions.IsLive()) {
        fCursor = p;
        return;
      }
      continue;
    }
    // The rest of an ordinary line.
    while (p < fEnd && *p != '\n') {
      const char c = *p;
      if (c == '/' && fEnd - p >= 2 && p[1] == '*') {
        const char* q = p + 2;
        while (fEnd - q >= 2 && !(q[0] == '*' && q[1] == '/'))
          ++q;
        p = fEnd - q >= 2 ? q + 2 : fEnd;
      } else if (c == '/' && fEnd - p >= 2 && p[1] == '/') {
        while (p < fEnd && *p != '\n')
          ++p;
      } else if (c == '"' || c == '\'') {
        p = zu_scan::AfterLiteral(p, fEnd);
      } else {
        ++p;
      }
    }
    if (p < fEnd)
      ++p;
  }
  fCursor = fEnd;
}

// Acts on a preprocessor line [line, lineEnd) of the extended rules: the
// conditional stack chooses what is read, and an undecided group that begins
// at a statement boundary has each of its branches read from the state
// before it.
void ZuPSourceFile::ParseState::Directive(const char* line, const char* lineEnd)
{
  using zu_pp::Directive;
  using zu_pp::Truth;
  const char* argument = nullptr;
  const Directive directive = zu_pp::ClassifyDirective(line, lineEnd, &argument);
  if (directive == Directive::kNone)
    return;
  // The group a branch line belongs to, when it is one whose branches are
  // each read.
  BranchGroup* group = fGroupCount > 0 && fConditions.SkippedDepth() == 0 &&
                               fGroups[fGroupCount - 1].depth == fConditions.TrackedDepth()
                           ? &fGroups[fGroupCount - 1]
                           : nullptr;
  switch (directive) {
    case Directive::kIf:
    case Directive::kIfdef:
    case Directive::kIfndef: {
      if (!fConditions.IsLive())
        break;  // counted only
      const Truth truth = zu_pp::EvaluateDirective(directive, argument, lineEnd);
      fConditions.ApplyTruth(directive, truth);
      if (truth == Truth::kUnknown && fState == kStatementStart && !fTilde && fGroupCount < kMaxBranchGroups) {
        BranchGroup& opened = fGroups[fGroupCount++];
        opened.start = TakeSnapshot();
        opened.sawTrue = false;
        opened.depth = fConditions.TrackedDepth();
      }
      return;
    }
    case Directive::kElif:
    case Directive::kElifdef:
    case Directive::kElifndef:
    case Directive::kElse: {
      if (group == nullptr)
        break;
      if (group->sawTrue) {
        fConditions.SetInnermost(false, true);
        return;
      }
      const Truth truth = zu_pp::EvaluateDirective(directive, argument, lineEnd);
      if (truth == Truth::kFalse) {
        fConditions.SetInnermost(false, false);
        return;
      }
      group->sawTrue = truth == Truth::kTrue && directive != Directive::kElse;
      // Checkpoints made in the branch before describe states that are
      // being taken back.
      std::vector<Checkpoint>& checkpoints = fResume.checkpoints;
      while (!checkpoints.empty() && checkpoints.back().state.changes > group->start.changes)
        checkpoints.pop_back();
      RestoreSnapshot(group->start);
      fConditions.SetInnermost(true, group->sawTrue || directive == Directive::kElse);
      return;
    }
    case Directive::kEndif:
      if (group != nullptr)
        --fGroupCount;
      break;
    case Directive::kNone:
      return;
  }
  fConditions.Apply(directive, argument, lineEnd);
}

void ZuPSourceFile::ParseState::TakeCheckpoint()
{
  Checkpoint checkpoint;
  checkpoint.offset = Offset();
  checkpoint.state = TakeSnapshot();
  checkpoint.conditions = fConditions;
  checkpoint.groupCount = fGroupCount;
  for (uint32 i = 0; i < fGroupCount; ++i)
    checkpoint.groups[i] = fGroups[i];
  fResume.checkpoints.push_back(checkpoint);
  fNextCheckpoint = checkpoint.offset + kCheckpointSpacing;
}

void ZuPSourceFile::ParseState::RestoreSnapshot(const Snapshot& snapshot)
{
  Undo(snapshot.changes);
  fOverflow = snapshot.overflow;
  fFile.currentBlock = snapshot.currentBlock;
  fFile.currentFunction = snapshot.currentFunction;
  fFile.DropPending(fPending);
  fState = kStatementStart;
  fTilde = false;
  fMacroStatement = false;
  StartStatementKind();
  UpdateLevel();
}

void ZuPSourceFile::ParseState::Undo(uint32 count)
{
  std::vector<Change>& changes = fResume.changes;
  while (changes.size() > count) {
    const Change change = changes.back();
    changes.pop_back();
    switch (change.kind) {
      case kAddedFunction: {
        BList& list = fFile.functions;
        ZuPFunction* function = static_cast<ZuPFunction*>(list.RemoveItem(list.CountItems() - 1));
        if (function == nullptr)
          break;
        fFile.RecycleVariables(function->arguments, fFile.fSpareArguments);
        fFile.RecycleBlocks(function->blocks);
        fFile.fSpareFunctions.Keep(function);
        break;
      }
      case kAddedBlock: {
        BList& list = *static_cast<BList*>(change.target);
        ZuPBlock* block = static_cast<ZuPBlock*>(list.RemoveItem(list.CountItems() - 1));
        if (block == nullptr)
          break;
        if (block->length == -1 && !fOpenBegins.empty())
          fOpenBegins.pop_back();
        // Its nested blocks and variables were taken back before it; the
        // list holds it alone now.
        BList single(1);
        if (single.AddItem(block))
          fFile.RecycleBlocks(single);
        else
          delete block;
        break;
      }
      case kAddedVariable: {
        BList& list = *static_cast<BList*>(change.target);
        ZuPVariable* variable = static_cast<ZuPVariable*>(list.RemoveItem(list.CountItems() - 1));
        if (variable != nullptr)
          (&list == &fFile.variables ? fFile.fSpareGlobals : fFile.fSpareLocals).Keep(variable);
        break;
      }
      case kClosedBlock:
        static_cast<ZuPBlock*>(change.target)->length = -1;
        fOpenBegins.push_back(change.value);
        break;
      case kOpenedScope:
        if (!fScopes.empty())
          fScopes.pop_back();
        break;
      case kClosedScope:
        fScopes.push_back(OpenScope{static_cast<ZuPBlock*>(change.target), BString()});
        if (!fResume.closedScopeNames.empty()) {
          fScopes.back().className = fResume.closedScopeNames.back();
          fResume.closedScopeNames.pop_back();
        }
        break;
    }
  }
}

// Whether only blanks stand between the start of the line and p.
bool ZuPSourceFile::ParseState::AtLineStart(const char* p) const
{
  while (p > fText && (p[-1] == ' ' || p[-1] == '\t'))
    --p;
  return p == fText || p[-1] == '\n';
}

// #pragma mark - Blocks

// Whether a closed parameter list may record a function: no block is open,
// or (extended scopes) only namespace, extern and class blocks are. Kept up
// to date whenever the current block changes.
void ZuPSourceFile::ParseState::UpdateLevel()
{
  ZuPBlock* current = fFile.currentBlock;
  fNoBlockForFunctions = current == nullptr || IsScopeBlock(current);
}

void ZuPSourceFile::ParseState::OpenBlock()
{
  if (fOpenBegins.size() >= kMaxBlockDepth || fOverflow > 0) {
    // Too deep to record: counted, so that its "}" closes nothing recorded.
    ++fOverflow;
    return;
  }
  const uint32 p = Offset();  // just past the "{"
  ZuPBlock* current = fFile.currentBlock;
  ZuPFunction* function = fFile.currentFunction;
  const bool scope = fExtended && NoBlockForFunctions() &&
                     (fKind == kNamespace || fKind == kExternBlock || fKind == kClassBody);

  ZuPBlock* block = fFile.NewBlock();
  BList* owner;
  if (scope) {
    // A namespace, extern or class block: outside any function.
    if (current != nullptr) {
      block->parent = current;
      block->begin = p - (fOpenBegins.back() + 1);
      owner = &current->blocks;
    } else {
      block->begin = p;
      owner = &fFile.blocks;
    }
  } else if (current != nullptr && IsScopeBlock(current) && function != nullptr) {
    // A function body inside a namespace or class: a block of the function
    // that sees the names of the enclosing scope.
    block->parent = current;
    block->function = function;
    block->begin = p - (fOpenBegins.back() + 1);
    owner = &function->blocks;
  } else if (current != nullptr) {
    block->parent = current;
    block->function = current->function;
    block->begin = p - (fOpenBegins.back() + 1);
    owner = &current->blocks;
  } else if (function != nullptr) {
    block->function = function;
    block->begin = p - (function->begin + 1);
    owner = &function->blocks;
  } else {
    block->begin = p;
    owner = &fFile.blocks;
  }
  if (!owner->AddItem(block)) {
    delete block;
    return;
  }
  Record(kAddedBlock, owner);
  // The "{" itself, or just past it for a file-level block.
  fOpenBegins.push_back(block->parent != nullptr || block->function != nullptr ? p - 1 : p);
  fFile.currentBlock = block;
  if (scope) {
    fScopes.push_back(OpenScope{block, BString()});
    if (fKind == kClassBody)
      fScopes.back().className = fKindName;
    Record(kOpenedScope, block);
  }
  UpdateLevel();
}

void ZuPSourceFile::ParseState::CloseBlock()
{
  if (fOverflow > 0) {
    --fOverflow;
    return;
  }
  const uint32 p = Offset();  // just past the "}"
  ZuPBlock* current = fFile.currentBlock;
  if (current != nullptr) {
    const uint32 begin = fOpenBegins.back();
    current->length = static_cast<int32>(p - (begin + 1));
    fOpenBegins.pop_back();
    Record(kClosedBlock, current, begin);
    if (IsScopeBlock(current)) {
      fResume.closedScopeNames.push_back(fScopes.back().className);
      fScopes.pop_back();
      Record(kClosedScope, current);
    }
    fFile.currentBlock = current->parent;
    UpdateLevel();
    return;
  }
  // More "}" than "{".
  ZuPBlock* block = fFile.NewBlock();
  block->begin = p;
  block->length = 0;
  if (!fFile.blocks.AddItem(block))
    delete block;
  else
    Record(kAddedBlock, &fFile.blocks);
}

// #pragma mark - Declarations

// As StoreVariable, from the texts of the parse.
void ZuPSourceFile::ParseState::StoreDeclared(const Piece& type, const Piece& name, uint32 stars,
                                              uint32 position, BList* list)
{
  std::unique_ptr<ZuPVariable> variable(fFile.NewVariable(fFile.SparesFor(list)));
  type.CopyTo(variable->type);
  name.CopyTo(variable->name);
  variable->pointerLevel = stars;
  variable->position = position;
  BList& target = list != nullptr                     ? *list
                  : fFile.currentBlock != nullptr ? fFile.currentBlock->variables
                                                      : fFile.variables;
  if (target.AddItem(variable.get())) {
    variable.release();
    // The arguments of a parameter list go with their function.
    if (list == nullptr)
      Record(kAddedVariable, &target);
  }
}

void ZuPSourceFile::ParseState::RecordDeclarator(const Piece& name, uint32 stars)
{
  StoreDeclared(fDeclType, name, stars, fDeclPosition, nullptr);
  // Further names of the same declaration take the type written so far
  // together with the stars given to this one.
  if (stars > 0) {
    BString& type = fDeclType.Text();
    type.Append(' ', 1);
    type.Append('*', static_cast<int32>(stars));
  }
}

// Extended scopes. The list just closed followed a name that was the
// statement's first word: it is a macro call standing as a statement
// ("GTEST_ATTRIBUTE_PRINTF_(2, 3)" before a function, "DECLARE_X(Y)"), unless
// the name is a destructor's, an operator's or (in a class body) the
// class's own, or a body or an initializer list follows.
bool ZuPSourceFile::ParseState::IsMacroStatement() const
{
  if (!fScopeName.IsEmpty() || fDeclName.IsEmpty() || fDeclName.StartsWith("~") ||
      fDeclName.StartsWith("operator"))
    return false;
  if (!fScopes.empty() && fScopes.back().block == fFile.currentBlock) {
    const BString& className = fScopes.back().className;
    if (fDeclName.Equals(className.String(), static_cast<size_t>(className.Length())))
      return false;
  }
  const char* cursor = fCursor;
  const char* word;
  size_t length;
  bool isSeparator;
  if (!PeekWord(&cursor, &word, &length, &isSeparator))
    return false;
  if (isSeparator)
    return *word != '{' && *word != ':';
  return !ZU_IS(word, length, "const") && !ZU_IS(word, length, "noexcept") &&
         !ZU_IS(word, length, "override") && !ZU_IS(word, length, "final") &&
         !ZU_IS(word, length, "throw") && !ZU_IS(word, length, "try");
}

// Extended scopes: whether what follows the ")" just read belongs to a
// function only: its body, a qualifier or a trailing return type.
bool ZuPSourceFile::ParseState::FollowedByBody() const
{
  const char* cursor = fCursor;
  const char* word;
  size_t length;
  bool isSeparator;
  if (!PeekWord(&cursor, &word, &length, &isSeparator))
    return false;
  if (isSeparator) {
    if (*word == '{')
      return true;
    if (*word != '-')
      return false;
    return PeekWord(&cursor, &word, &length, &isSeparator) && isSeparator && *word == '>';
  }
  return ZU_IS(word, length, "const") || ZU_IS(word, length, "noexcept") ||
         ZU_IS(word, length, "override") || ZU_IS(word, length, "final") ||
         ZU_IS(word, length, "throw");
}

// Extended scopes: the "(" just read in a parameter list opens a
// parenthesised declarator, "(*name)" or "(&name)", as in
// "const char* const (&array)[N]" or "void (*callback)(int)".
bool ZuPSourceFile::ParseState::ParenthesisedDeclarator() const
{
  const char* cursor = fCursor;
  const char* word;
  size_t length;
  bool isSeparator;
  if (!PeekWord(&cursor, &word, &length, &isSeparator) || !isSeparator || (*word != '*' && *word != '&'))
    return false;
  if (!PeekWord(&cursor, &word, &length, &isSeparator) || isSeparator)
    return false;
  return PeekWord(&cursor, &word, &length, &isSeparator) && isSeparator && (*word == ')' || *word == '[');
}

void ZuPSourceFile::ParseState::BeginParameters()
{
  // Arguments still pending belong to a parameter list that a brace cut
  // short; they are not this declaration's.
  fFile.DropPending(fPending);
  fNoArgumentYet = true;
  fVoidList = false;
  fMacroStatement = false;
  fState = kParameterStart;
}

void ZuPSourceFile::ParseState::StoreParsedFunction()
{
  ZuPBlock* scope = fFile.currentBlock;
  if (scope != nullptr && fScopeName.IsEmpty())
    fScopeName.SetText(fScopes.back().className);
  // As StoreFunction, from the texts of the parse.
  std::unique_ptr<ZuPFunction> function(fFile.NewFunction());
  fScopeName.CopyTo(function->className);
  fDeclName.CopyTo(function->name);
  function->begin = fDeclPosition;
  const int32 count = fFile.functions.CountItems();
  fFile.AdoptFunction(function.release(), fPending);
  if (fFile.functions.CountItems() > count)
    Record(kAddedFunction, nullptr);
  // In a namespace or class the function is recorded as at file level,
  // and the enclosing block stays open.
  fFile.currentBlock = scope;
}

void ZuPSourceFile::ParseState::CloseParameters()
{
  // "(void)" is an empty parameter list, never a constructor argument.
  if (fNoArgumentYet || fVoidList)
    fIsFunction = true;
  if (fExtended && NoBlockForFunctions()) {
    // A body after the list makes a function of "Type Name(char) {",
    // whose parameters have no names.
    if (!fIsFunction && FollowedByBody())
      fIsFunction = true;
    if (fIsFunction && fNoReturnType && IsMacroStatement()) {
      fMacroStatement = true;
      fFile.DropPending(fPending);
      return;
    }
  }
  if (fIsFunction) {
    if (NoBlockForFunctions()) {
      StoreParsedFunction();
    } else if (!fPending.IsEmpty()) {
      // A call or a local prototype inside a body.
      fFile.DropPending(fPending);
    }
  } else {
    RecordDeclarator(fDeclName, fDeclStars);
    fFile.DropPending(fPending);
  }
}

// c is the separator, or 0 for a name or string word.
inline void ZuPSourceFile::ParseState::NoteStatementWord(const char* word, size_t length, char c)
{
  const bool isSeparator = c != '\0';
  if (fKind == kOtherStatement)
    return;
  if (isSeparator) {
    switch (*word) {
      case ':':
        if (fTakeKindName) {
          if (fKindColon) {
            fKindColon = false;  // "A::B": the name goes on
          } else {
            fKindColon = true;
          }
        }
        break;
      case '(':
      case '=':
        // Inside a specialisation's arguments they belong to a type.
        if (fKind != kClassBody || fKindAngles == 0)
          fKind = kOtherStatement;
        break;
      case ';':
        fKind = kOtherStatement;
        break;
      case '<':
      case '>':
        if (fKind == kClassBody) {
          if (*word == '<')
            ++fKindAngles;
          else if (fKindAngles > 0)
            --fKindAngles;
        }
        if (fKind == kClassBody && fTakeKindName)
          fTakeKindName = false;  // the name is complete
        break;
      default:
        if (fKind == kClassBody && fTakeKindName)
          fTakeKindName = false;  // "<", "[" ...: the name is complete
        break;
    }
    fAfterExtern = false;
    return;
  }
  if (fTakeKindName && fKindColon) {
    fTakeKindName = false;  // a base clause follows the name
    fKindColon = false;
  }
  if (*word == '"') {
    if (fAfterExtern && fKind == kPlainStatement)
      fKind = kExternBlock;
    fAfterExtern = false;
    return;
  }
  // Most words are none of the few that matter here: test the length first.
  bool isExtern = false;
  switch (length) {
    case 4:
      if (ZU_IS(word, length, "enum"))
        fKind = kOtherStatement;
      else if (fTakeKindName)
        fKindName.SetTo(word, static_cast<int32>(length));
      break;
    case 5:
      if (ZU_IS(word, length, "class") || ZU_IS(word, length, "union"))
        BeginClassName();
      else if (fTakeKindName && !ZU_IS(word, length, "final"))
        fKindName.SetTo(word, static_cast<int32>(length));
      break;
    case 6:
      if (ZU_IS(word, length, "struct"))
        BeginClassName();
      else if ((isExtern = ZU_IS(word, length, "extern")) == false && fTakeKindName)
        fKindName.SetTo(word, static_cast<int32>(length));
      break;
    case 9:
      if (ZU_IS(word, length, "namespace")) {
        if (fKind == kPlainStatement)
          fKind = kNamespace;
        break;
      }
      [[fallthrough]];
    default:
      if (fTakeKindName)
        fKindName.SetTo(word, static_cast<int32>(length));
      break;
  }
  fAfterExtern = isExtern;
}

void ZuPSourceFile::ParseState::BeginClassName()
{
  if (fKind == kPlainStatement || fKind == kExternBlock) {
    fKind = kClassBody;
    fKindName.Truncate(0);
    fTakeKindName = true;
  }
}

// Acts on one word by the state. Some states hand the word on to another
// state, which then acts on it in turn.
template <bool kExtended>
// c is the separator, or 0 for a name or string word.
inline void ZuPSourceFile::ParseState::Act(const char* word, size_t length, char c)
{
  const bool isSeparator = c != '\0';
  const int32 wordLength = static_cast<int32>(length);

  for (;;) {
  switch (fState) {
    case kSkipStatement:
      return;

    case kStatementStart:
      if (isSeparator) {
        if (c == '#')
          SkipDirective();
        // Extended scopes: "~Name(" in a class body is a destructor.
        fTilde = kExtended && c == '~';
      } else if (kExtended && ZU_IS(word, length, "template")) {
        fDepth = 0;
        fTemplateParentheses = 0;
        fState = kTemplatePrefix;
      } else if (kExtended && ZU_IS(word, length, "operator")) {
        // A conversion operator written without a return type.
        fDeclType.Clear();
        fDeclName.SetText("operator");
        fStars = 0;
        fDeclPosition = Offset();
        fOperatorQualified = false;
        fOperatorOpen = false;
        fState = kOperatorName;
      } else if (!IsStatementKeyword(word, length)) {
        if (fTilde) {
          fDeclType.SetText("~").Append(word, wordLength);
          fTilde = false;
        } else {
          fDeclType.SetWord(word, wordLength);
        }
        fDeclName.Clear();
        fStars = 0;
        fDeclPosition = Offset();
        fState = kDeclaration;
      }
      return;

    case kDeclaration:
    case kArraySuffix:
      if (!isSeparator) {
        if (fState == kArraySuffix || ZU_IS(word, length, "const"))
          return;
        if (!fDeclName.IsEmpty()) {
          BString& type = fDeclType.Text();
          type.Append(' ', 1);
          fDeclName.AppendTo(type);
        }
        fDeclName.SetWord(word, wordLength);
        if (kExtended && ZU_IS(word, length, "operator")) {
          fOperatorQualified = false;
          fOperatorOpen = false;
          fState = kOperatorName;
        }
        return;
      }
      switch (c) {
        case ';':
        case ',':
        case '=':
          if (fDeclName.IsEmpty()) {
            fState = kSkipStatement;
            break;
          }
          RecordDeclarator(fDeclName, fStars);
          fState = c == ';' ? kStatementStart : c == ',' ? kMoreDeclarators : kInitializer;
          break;
        case ':':
          fNoArgumentYet = true;
          fQualifier.Truncate(0);
          fState = kScopeColon;
          break;
        case '(':
          if (fDeclName.IsEmpty()) {
            fDeclName.Set(fDeclType);
            fDeclType.Clear();
            fIsFunction = true;
            fNoReturnType = true;
          } else {
            fIsFunction = false;
            fNoReturnType = false;
          }
          fScopeName.Clear();
          fDeclStars = fStars;
          BeginParameters();
          break;
        case '*':
          ++fStars;
          fState = kDeclaration;
          break;
        case '[':
          ++fStars;
          fState = kArraySuffix;
          break;
        case ']':
          fState = kArraySuffix;
          break;
        case '&':
          // Extended scopes: a reference is read as in a parameter list, so
          // that functions returning references are recorded.
          if (!kExtended)
            fState = kSkipStatement;
          break;
        case '<':
          // Extended scopes: template arguments belong to the name before.
          if (kExtended) {
            fDepth = 1;
            fAngleReturn = kDeclaration;
            fState = kAngleBrackets;
          } else {
            fState = kSkipStatement;
          }
          break;
        default:
          fState = kSkipStatement;
          break;
      }
      return;

    case kMoreDeclarators:
      if (!isSeparator) {
        fWord.SetWord(word, wordLength);
        RecordDeclarator(fWord, fStars);
        return;
      }
      switch (c) {
        case ';':
          fState = kStatementStart;
          break;
        case ',':
          break;
        case '=':
          fState = kInitializer;
          break;
        case '(':
          fDepth = 1;
          fState = kDeclaratorParentheses;
          break;
        case '*':
          ++fStars;
          break;
        default:
          fState = kSkipStatement;
          break;
      }
      return;

    case kInitializer:
      if (c == ';') {
        fState = kStatementStart;
      } else if (c == ',') {
        fState = kMoreDeclarators;
      } else if (c == '(') {
        fDepth = 1;
        fState = kInitializerParentheses;
      }
      return;

    case kDeclaratorParentheses:
    case kInitializerParentheses:
    case kParameterParentheses:
      if (c == '(') {
        ++fDepth;
      } else if (c == ')') {
        if (--fDepth == 0) {
          fState = fState == kDeclaratorParentheses ? kMoreDeclarators
                   : fState == kInitializerParentheses ? kInitializer
                                                        : kParameterStart;
        }
      } else if (c == ';') {
        fState = kStatementStart;
      }
      return;

    case kScopeColon:
      if (kExtended && c != ':' && fDeclName.IsEmpty()) {
        // A label ("public:", "default:"): the statement starts again here.
        fState = kStatementStart;
        continue;
      }
      if (fDeclName.IsEmpty()) {
        fScopeName.Set(fDeclType);
      } else {
        fScopeName.Set(fDeclName);
        fDeclName.Clear();
      }
      fDeclType.Clear();
      fState = c == ':' ? kScopeName : kSkipStatement;
      return;

    case kScopeName:
      if (!isSeparator) {
        fDeclName.SetWord(word, wordLength);
        if (kExtended && ZU_IS(word, length, "operator")) {
          fOperatorQualified = true;
          fOperatorOpen = false;
          fState = kOperatorName;
        } else {
          fState = kQualifiedName;
        }
      } else {
        fState = c == '~' ? kDestructorName : kSkipStatement;
      }
      return;

    case kDestructorName:
      if (!isSeparator) {
        fDeclName.SetText("~").Append(word, wordLength);
        fState = kQualifiedName;
      } else {
        fState = kSkipStatement;
      }
      return;

    case kQualifiedName:
      fIsFunction = true;
      fNoReturnType = false;
      if (c == '(') {
        BeginParameters();
      } else if (!kExtended) {
        fState = kSkipStatement;
      } else if (c == ':') {
        // "A::B::Name": the class is the last name before the function's,
        // a type keeps them all.
        if (fQualifier.IsEmpty())
          fScopeName.CopyTo(fQualifier);
        fQualifier += "::";
        fDeclName.AppendTo(fQualifier);
        fNoArgumentYet = true;
        fState = kScopeColon;
      } else if (c == '<') {
        fDepth = 1;
        fAngleReturn = kQualifiedName;
        fState = kAngleBrackets;
      } else if (!isSeparator || c == '*' || c == '&') {
        // "std::string Name" or "std::string *p": the qualified name is a
        // type.
        if (fQualifier.IsEmpty())
          fDeclType.Set(fScopeName);
        else
          fDeclType.SetText(fQualifier);
        BString& type = fDeclType.Text();
        type += "::";
        fDeclName.AppendTo(type);
        fDeclName.Clear();
        fState = kDeclaration;
        continue;
      } else {
        fState = kSkipStatement;
      }
      return;

    case kAngleBrackets:
      if (c == '<') {
        ++fDepth;
      } else if (c == '>') {
        if (--fDepth == 0)
          fState = fAngleReturn;
      } else if (c == ';') {
        fState = kStatementStart;
      }
      return;

    case kParameterStart:
      if (!isSeparator) {
        if (ZU_IS(word, length, "const"))
          return;
        fVoidList = fNoArgumentYet && ZU_IS(word, length, "void");
        // A built-in type word cannot begin a constructor's argument: the
        // list is a parameter list, names or not.
        if (kExtended && IsBuiltInTypeWord(word, length))
          fIsFunction = true;
        fArgType.SetWord(word, wordLength);
        fArgQualified = false;
        fStars = 0;
        fNoArgumentYet = false;
        fArgPosition = Offset();
        fState = kParameterType;
        return;
      }
      switch (c) {
        case ')':
          CloseParameters();
          fState = kAfterParameters;
          break;
        case '(':
          fDepth = 1;
          fNoArgumentYet = false;
          fVoidList = false;
          fState = kParameterParentheses;
          break;
        case ';':
          fFile.DropPending(fPending);
          fState = kSkipStatement;
          break;
        default:
          break;
      }
      return;

    case kAfterParameters:
      if (kExtended && fMacroStatement) {
        // The macro statement ended at its ")": the word begins the next
        // statement, unless it is the macro's ";".
        fMacroStatement = false;
        fState = kStatementStart;
        if (c == ';')
          return;
        StartStatementKind();
        // "ALIGNED(class) Name {": a class head in a macro.
        if (fArgType.Equals("class", 5) || fArgType.Equals("struct", 6))
          BeginClassName();
        NoteStatementWord(word, length, c);
        continue;
      }
      fState = !fIsFunction && c == ',' ? kMoreDeclarators : kSkipStatement;
      return;

    case kParameterType:
    case kParameterName:
      if (!isSeparator) {
        if (ZU_IS(word, length, "const"))
          return;
        if (fState == kParameterType && fArgQualified) {
          BString& type = fArgType.Text();
          type += "::";
          type.Append(word, wordLength);
          fArgQualified = false;
          return;
        }
        if (fState == kParameterType) {
          fIsFunction = true;
        } else {
          BString& type = fArgType.Text();
          type.Append(' ', 1);
          fArgName.AppendTo(type);
        }
        fArgName.SetWord(word, wordLength);
        fState = kParameterName;
      } else if (c == '*') {
        ++fStars;
      } else if (kExtended && c == ':' && fState == kParameterType) {
        fArgQualified = true;  // "std::string s": the type goes on
      } else if (kExtended && c == '<' && fState == kParameterType) {
        fDepth = 1;
        fAngleReturn = kParameterType;
        fState = kAngleBrackets;
      } else if (kExtended && c == '(' && fState == kParameterType && ParenthesisedDeclarator()) {
        fIsFunction = true;
        fState = kParameterStart;
        continue;
      } else if (c != '&') {
        if (fState == kParameterName)
          StoreDeclared(fArgType, fArgName, fStars, fArgPosition, &fPending);
        // The separator is read again at the start of a parameter. Reading
        // it from one byte back would give the same one-byte word and leave
        // the cursor where it is now, so it is handed over directly.
        fState = kParameterStart;
        continue;
      }
      return;

    case kTemplatePrefix:
      // "template <...>": count the angle brackets, then read on as at the
      // start of a statement.
      if (c == '(' && fDepth > 0) {
        ++fTemplateParentheses;
      } else if (c == ')' && fTemplateParentheses > 0) {
        --fTemplateParentheses;
      } else if (fTemplateParentheses > 0) {
        // "(1 > 0)" in a default argument: no angle bracket.
      } else if (c == '<') {
        ++fDepth;
      } else if (c == '>' && fDepth > 0) {
        if (--fDepth == 0)
          fState = kStatementStart;
      } else if (c == ';') {
        fState = kStatementStart;
      } else if (fDepth == 0) {
        fState = kStatementStart;  // "template class X<int>;"
        continue;
      }
      return;

    case kOperatorName:
      // fDeclName holds "operator"; the operator's words and separators
      // follow up to the "(" of the parameter list.
      if (c == '(' && !fOperatorOpen && fDeclName.Length() == 8) {
        fDeclName.Text() += "(";
        fOperatorOpen = true;
      } else if (c == ')' && fOperatorOpen) {
        fDeclName.Text() += ")";
        fOperatorOpen = false;
      } else if (c == '(') {
        fNoReturnType = false;
        if (fOperatorQualified) {
          fIsFunction = true;
        } else {
          fIsFunction = false;
          fScopeName.Clear();
          fDeclStars = fStars;
        }
        BeginParameters();
      } else if (c == ';') {
        fState = kSkipStatement;
      } else if (isSeparator) {
        fDeclName.Text().Append(word, wordLength);
      } else {
        BString& name = fDeclName.Text();
        name.Append(' ', 1);
        name.Append(word, wordLength);
      }
      return;
  }
  return;
  }
}
