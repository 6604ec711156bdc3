// The source-file scope tracker.
//
// Parse reads a C++ source text from its start up to a position and records
// what was declared before it: the functions (with class and arguments), the
// brace blocks inside and outside them, and the variables declared at file
// level, as arguments and inside blocks. The queries then tell which function
// and class the position belongs to and which variables are visible there.
//
// The tracker owns its whole tree of records: functions, file-level blocks
// and file-level variables; a function owns its blocks and arguments, a block
// its nested blocks and variables. Texts returned by the queries point into
// those records and stay valid until the next Parse or Empty, or the
// destruction of the tracker. A tracker is used from one thread at a time.
//
// Parsing again at every cursor move is cheap: a parse keeps checkpoints of
// its state at statement boundaries (about one per kilobyte of text) and a
// record of what it added to the model, and the next Parse of the same text
// resumes from the last checkpoint at or before its end, after taking back
// what the parse had added beyond that point. The text is compared with a
// copy the tracker keeps, so a host simply passes its present buffer: an
// edit invalidates only the checkpoints after the first changed byte, and
// the answers are always those of a parse from the start. A host that
// changes the records of the model itself, other than through StoreVariable,
// StoreFunction and EmptyList (which drop the checkpoints), must call Empty
// before the next Parse.
#ifndef ZU_P_SOURCE_FILE_H
#define ZU_P_SOURCE_FILE_H

#include <ZuExport.h>

#include <List.h>
#include <String.h>
#include <SupportDefs.h>

#include "ZuPBlock.h"
#include "ZuPFunction.h"
#include "ZuPVariable.h"

class ZU_EXPORT ZuPSourceFile {
public:
  ZuPSourceFile();
  ~ZuPSourceFile();

  ZuPSourceFile(const ZuPSourceFile&) = delete;
  ZuPSourceFile& operator=(const ZuPSourceFile&) = delete;

  // Deletes every record and returns the tracker to its new state, its
  // checkpoints dropped. Ends a name walk in progress.
  void Empty();

  // Empties the model and reads text up to end (resuming from a checkpoint
  // where one applies, see above). The text ends with a zero byte; end lies between text and that zero byte (or just past it). A name
  // word that begins before end is read whole, and a block comment that
  // begins before end is skipped whole, so the parse may look beyond end, but
  // never past the zero byte. An end before text, or beyond the zero byte
  // that ends the text, is an empty range: the model stays empty.
  void Parse(const char* text, const char* end);

  // The type of the variable visible at the position under name, searched
  // from the innermost open block outwards, then among the current
  // function's arguments, then at file level. "" when there is none; then
  // *pointerLevel is left as it was. When found and pointerLevel is not
  // null, the variable's pointer level is stored there.
  const char* TypeOfVariable(const char* name, uint32* pointerLevel);

  // Searches one list of ZuPVariable*: the first variable of that name wins.
  // Null when the name is not in the list, else as TypeOfVariable.
  const char* SearchVariable(BList& list, const char* name, uint32* pointerLevel);

  // The names visible at the position, one per call, innermost scope first;
  // null after the last. A name declared in several scopes comes once for
  // each. GetNextVariableName returns null when no walk has been started
  // since the latest Parse or Empty, and keeps returning null once the walk
  // has ended.
  const char* GetFirstVariableName();
  const char* GetNextVariableName();

  // Name and class of the function recorded last ("" when none). They do not
  // check whether the position lies inside that function's body.
  const char* CurrentFunction();
  const char* CurrentClass();

  // Deletes every ZuPVariable of the list and leaves the list empty.
  void EmptyList(BList& list);

  // Records a variable: appended to list when one is given, else to the
  // innermost open block, else at file level.
  void StoreVariable(BString& type, BString& name, uint32 stars, uint32 position, BList* list);

  // Records a function that begins at offset begin and takes over the
  // records of arguments, whose positions become relative to begin (a
  // position before begin becomes 0). arguments is left empty. The function
  // becomes the current one and no block is current afterwards.
  void StoreFunction(BString& className, BString& name, BList& arguments, uint32 begin);

  // Scanning operations, by the word rules of the header scanner with three
  // differences: a name word that begins before end is delivered whole (only
  // a run that reaches the zero byte ending the text is not delivered);
  // SkipToNextInstruction stops on an opening brace instead of skipping the
  // block; SkipToClosingBracket skips a block comment whole regardless of
  // end. The text must end with a zero byte. Outside Parse, no byte before
  // the cursor given is read.
  bool ExtractWord(BString& word, const char** cursor, const char* end, bool* isSeparator);
  void SkipToNextInstruction(const char** cursor, const char* end);
  void SkipToClosingBracket(const char** cursor, const char* end);
  void SkipToEndOfString(const char** cursor, const char* end);
  void SkipToEndOfLine(const char** cursor, const char* end);

  // Extended scopes (off by default). When on, the braces of "namespace
  // NAME {", "namespace {", 'extern "..." {' and of a class, struct or union
  // body met outside any function body still open and close blocks, but do
  // not hide the file level from the rule that records functions: a function
  // defined there is recorded as at file level, and its body opens a block
  // of that function (whose parent is the namespace or class block, so that
  // the names declared there stay visible). A function defined in a class
  // body without a "Class::" prefix gets that class as its class name (a
  // destructor there keeps its "~"), and "A::B::Name" gets B. An access or other label ("public:") no longer
  // swallows the declaration after it; a "template <...>" prefix is passed
  // over; template arguments belong to the name before them; a qualified
  // name followed by a name is a type ("std::string Name(...)"); "operator"
  // functions are recorded under their full name ("operator=="); a "&" in a
  // declaration is passed over as in a parameter list (so that a function
  // returning a reference is recorded, and "int &r = x;" records r with type
  // int); and a "#" at the start of a line is a preprocessor line wherever
  // it stands, continued after a final backslash.
  //
  // Also with the option on: string and character literals are read as
  // C++ reads them ('"', "a\\"); preprocessor conditions that the compiler
  // decides from its predefined macros alone ("#if 0", "#ifdef _WIN32",
  // "__cplusplus >= 201703L") select the branch it would read, and each
  // branch of an undecided group that begins at a statement boundary is
  // read from the state before the group (the text after the group follows
  // the last branch read; an undecided group met inside a statement reads
  // its first branch only); a function whose parameters have no names
  // ("Prefix(char) {") is a function; and a macro call standing as a
  // statement ("GTEST_ATTRIBUTE_PRINTF_(2, 3)" on the line before a
  // function) names no function.
  // With the option off, the model is exactly that of the plain rules.
  void SetExtendedScopes(bool on) { fExtendedScopes = on; }

  // Braces nested deeper than this are counted but not recorded: a
  // declaration there belongs to the deepest recorded block, and its "}"
  // closes nothing that is recorded. It keeps the memory of hostile texts
  // ("{" repeated) within a few megabytes.
  static constexpr uint32 kMaxBlockDepth = 10000;
  bool ExtendedScopes() const { return fExtendedScopes; }

  BList functions;              // of ZuPFunction*, owned, in recording order
  BList blocks;                 // of ZuPBlock*, owned: file-level blocks
  BList variables;              // of ZuPVariable*, owned: file-level variables
  ZuPFunction* currentFunction; // the function recorded last; not owned
  ZuPBlock* currentBlock;       // innermost block open at the position; not owned

  // State of the name walk.
  ZuPBlock* iterBlock;
  uint32 iterIndex;
  bool iterArguments;

private:
  class ParseState;
  struct Resume;

  // Drops the checkpoints and the record of changes: the next Parse reads
  // from the start.
  void ForgetCheckpoints();
  void FreeResume();
  // Recycles the records of a parameter list that is not kept.
  void DropPending(BList& list) { RecycleVariables(list, fSpareArguments); }

  // Records of an emptied model are kept for the next parse, so that a
  // parse after a parse allocates only for the records it adds beyond the
  // previous model. They are freed with the tracker. A spare record keeps
  // its texts (and their room) until it is used again, and whoever takes
  // it sets every field. Spares come back in the order in which a parse of
  // the same text makes them again, arguments, block variables and
  // file-level variables each on their own stack, so that a parse after a
  // parse of a (mostly) unchanged text finds most texts already in place.
  template <typename T>
  class Spares {
  public:
    Spares() = default;
    ~Spares();
    Spares(const Spares&) = delete;
    Spares& operator=(const Spares&) = delete;
    int32 Count() const { return fCount; }
    // A record to use, or null when none is kept.
    T* Take() { return fCount > 0 ? fItems[--fCount] : nullptr; }
    // Keeps record for later, or deletes it when there is no room.
    void Keep(T* record)
    {
      if (fCount == fCapacity && !Grow())
        delete record;
      else
        fItems[fCount++] = record;
    }
    // Reverses the records kept since Count() was first, so that the first
    // of them is taken first.
    void ReverseFrom(int32 first);

  private:
    bool Grow();
    T** fItems = nullptr;
    int32 fCount = 0;
    int32 fCapacity = 0;
  };

  // The spare stack for a variable recorded into list (null: the current
  // scope), as StoreVariable chooses the list.
  Spares<ZuPVariable>& SparesFor(const BList* list)
  {
    return list != nullptr ? fSpareArguments : currentBlock != nullptr ? fSpareLocals : fSpareGlobals;
  }
  ZuPVariable* NewVariable(Spares<ZuPVariable>& spares);
  ZuPBlock* NewBlock();
  ZuPFunction* NewFunction();
  void RecycleVariables(BList& list, Spares<ZuPVariable>& spares);
  void RecycleBlocks(BList& list);
  // Takes function into the model with the records of arguments, whose
  // positions become relative to its begin; it becomes the current one.
  void AdoptFunction(ZuPFunction* function, BList& arguments);
  Spares<ZuPVariable> fSpareArguments;
  Spares<ZuPVariable> fSpareLocals;
  Spares<ZuPVariable> fSpareGlobals;
  Spares<ZuPBlock> fSpareBlocks;
  Spares<ZuPFunction> fSpareFunctions;
  Spares<ZuPBlock> fBlockWalk;  // blocks still to take apart in Empty

  Resume* fResume;         // checkpoints and changes of the last parse; owned
  const char* fTextStart;  // first byte of the text being parsed, else null
  bool fWalking;           // a name walk was started and has not ended
  bool fExtendedScopes;
};

#endif
