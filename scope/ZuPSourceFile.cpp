#include "ZuPSourceFile.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "ZuWordScanner.h"

namespace {

// Rules of the shared word scanner as the tracker applies them.
ZuScanRules TrackerRules(const char* textStart)
{
  ZuScanRules rules;
  rules.nameRunsPastEnd = true;
  rules.stopAtOpeningBrace = true;
  rules.commentIgnoresEnd = true;
  rules.textStart = textStart;
  return rules;
}

// Appends record to list, or deletes it when the list cannot grow, so that
// a failed append never leaks a record.
template <typename T>
void Adopt(BList& list, T* record)
{
  if (!list.AddItem(record))
    delete record;
}

const char kEmpty[] = "";

inline const char* TextOf(const BString& string)
{
  return string.IsEmpty() ? kEmpty : string.String();
}

}  // namespace

ZuPSourceFile::ZuPSourceFile()
    : functions(20),
      blocks(20),
      variables(20),
      currentFunction(nullptr),
      currentBlock(nullptr),
      iterBlock(nullptr),
      iterIndex(0),
      iterArguments(false),
      fResume(nullptr),
      fTextStart(nullptr),
      fWalking(false),
      fExtendedScopes(false)
{
}

ZuPSourceFile::~ZuPSourceFile()
{
  Empty();
  FreeResume();
}

void ZuPSourceFile::Empty()
{
  ForgetCheckpoints();
  // The records are taken apart in the order a parse makes them: each
  // function's arguments, then its blocks with their variables, from the
  // first function to the last; then the file-level blocks and variables.
  const int32 firstArgument = fSpareArguments.Count();
  const int32 firstLocal = fSpareLocals.Count();
  const int32 firstGlobal = fSpareGlobals.Count();
  const int32 firstBlock = fSpareBlocks.Count();
  const int32 firstFunction = fSpareFunctions.Count();
  for (int32 i = 0; i < functions.CountItems(); ++i) {
    ZuPFunction* function = static_cast<ZuPFunction*>(functions.ItemAtFast(i));
    RecycleVariables(function->arguments, fSpareArguments);
    RecycleBlocks(function->blocks);
    fSpareFunctions.Keep(function);
  }
  functions.MakeEmpty();
  RecycleBlocks(blocks);
  RecycleVariables(variables, fSpareGlobals);
  fSpareArguments.ReverseFrom(firstArgument);
  fSpareLocals.ReverseFrom(firstLocal);
  fSpareGlobals.ReverseFrom(firstGlobal);
  fSpareBlocks.ReverseFrom(firstBlock);
  fSpareFunctions.ReverseFrom(firstFunction);
  currentFunction = nullptr;
  currentBlock = nullptr;
  iterBlock = nullptr;
  iterIndex = 0;
  iterArguments = false;
  fWalking = false;
}

void ZuPSourceFile::EmptyList(BList& list)
{
  ForgetCheckpoints();
  RecycleVariables(list, fSpareArguments);
}

// #pragma mark - Spare records

template <typename T>
ZuPSourceFile::Spares<T>::~Spares()
{
  for (int32 i = 0; i < fCount; ++i)
    delete fItems[i];
  free(fItems);
}

template <typename T>
void ZuPSourceFile::Spares<T>::ReverseFrom(int32 first)
{
  for (int32 i = first, j = fCount - 1; i < j; ++i, --j) {
    T* record = fItems[i];
    fItems[i] = fItems[j];
    fItems[j] = record;
  }
}

template <typename T>
bool ZuPSourceFile::Spares<T>::Grow()
{
  const int32 capacity = fCapacity < 64 ? 64 : fCapacity * 2;
  if (capacity <= fCapacity)
    return false;
  void* items = realloc(fItems, sizeof(T*) * static_cast<size_t>(capacity));
  if (items == nullptr)
    return false;
  fItems = static_cast<T**>(items);
  fCapacity = capacity;
  return true;
}

// The parse, in a file of its own, keeps and takes spares too.
template class ZuPSourceFile::Spares<ZuPVariable>;
template class ZuPSourceFile::Spares<ZuPBlock>;
template class ZuPSourceFile::Spares<ZuPFunction>;

ZuPVariable* ZuPSourceFile::NewVariable(Spares<ZuPVariable>& spares)
{
  if (ZuPVariable* variable = spares.Take())
    return variable;
  return new ZuPVariable;
}

ZuPBlock* ZuPSourceFile::NewBlock()
{
  if (ZuPBlock* block = fSpareBlocks.Take())
    return block;
  return new ZuPBlock;
}

ZuPFunction* ZuPSourceFile::NewFunction()
{
  if (ZuPFunction* function = fSpareFunctions.Take())
    return function;
  return new ZuPFunction;
}

// Takes the variables of list back as spares; the list is left empty.
void ZuPSourceFile::RecycleVariables(BList& list, Spares<ZuPVariable>& spares)
{
  const int32 count = list.CountItems();
  for (int32 i = 0; i < count; ++i)
    spares.Keep(static_cast<ZuPVariable*>(list.ItemAtFast(i)));
  list.MakeEmpty();
}

// Takes the blocks of list back as spares, with all they hold, in opening
// order (each block before the blocks nested in it), and leaves the list
// empty. The blocks still to visit wait on a stack of their own, so that
// deep nesting needs no deep recursion.
void ZuPSourceFile::RecycleBlocks(BList& list)
{
  const int32 base = fBlockWalk.Count();
  for (int32 i = list.CountItems() - 1; i >= 0; --i)
    fBlockWalk.Keep(static_cast<ZuPBlock*>(list.ItemAtFast(i)));  // or deleted whole
  list.MakeEmpty();
  while (fBlockWalk.Count() > base) {
    ZuPBlock* block = fBlockWalk.Take();
    for (int32 i = block->blocks.CountItems() - 1; i >= 0; --i)
      fBlockWalk.Keep(static_cast<ZuPBlock*>(block->blocks.ItemAtFast(i)));
    block->blocks.MakeEmpty();
    RecycleVariables(block->variables, fSpareLocals);
    block->begin = 0;
    block->length = -1;
    block->function = nullptr;
    block->parent = nullptr;
    fSpareBlocks.Keep(block);
  }
}

// #pragma mark - Queries

const char* ZuPSourceFile::SearchVariable(BList& list, const char* name, uint32* pointerLevel)
{
  if (name == nullptr)
    return nullptr;
  for (int32 i = 0; i < list.CountItems(); ++i) {
    ZuPVariable* variable = static_cast<ZuPVariable*>(list.ItemAtFast(i));
    if (variable->name == name) {
      if (pointerLevel != nullptr)
        *pointerLevel = variable->pointerLevel;
      return TextOf(variable->type);
    }
  }
  return nullptr;
}

const char* ZuPSourceFile::TypeOfVariable(const char* name, uint32* pointerLevel)
{
  for (ZuPBlock* block = currentBlock; block != nullptr; block = block->parent) {
    if (const char* type = SearchVariable(block->variables, name, pointerLevel))
      return type;
  }
  if (currentFunction != nullptr) {
    if (const char* type = SearchVariable(currentFunction->arguments, name, pointerLevel))
      return type;
  }
  if (const char* type = SearchVariable(variables, name, pointerLevel))
    return type;
  return kEmpty;
}

const char* ZuPSourceFile::GetFirstVariableName()
{
  iterBlock = currentBlock;
  iterIndex = 0;
  iterArguments = currentFunction != nullptr;
  fWalking = true;
  return GetNextVariableName();
}

const char* ZuPSourceFile::GetNextVariableName()
{
  // Without a walk started on the present model the cursor may name records
  // that are gone: answer nothing.
  if (!fWalking)
    return nullptr;
  for (;;) {
    BList* list;
    if (iterBlock != nullptr)
      list = &iterBlock->variables;
    else if (iterArguments && currentFunction != nullptr)
      list = &currentFunction->arguments;
    else
      list = &variables;

    if (iterIndex < static_cast<uint32>(list->CountItems())) {
      ZuPVariable* variable = static_cast<ZuPVariable*>(list->ItemAtFast(static_cast<int32>(iterIndex)));
      ++iterIndex;
      return TextOf(variable->name);
    }
    iterIndex = 0;
    if (iterBlock != nullptr) {
      iterBlock = iterBlock->parent;
    } else if (iterArguments) {
      iterArguments = false;
    } else {
      fWalking = false;
      return nullptr;
    }
  }
}

const char* ZuPSourceFile::CurrentFunction()
{
  return currentFunction != nullptr ? TextOf(currentFunction->name) : kEmpty;
}

const char* ZuPSourceFile::CurrentClass()
{
  return currentFunction != nullptr ? TextOf(currentFunction->className) : kEmpty;
}

// #pragma mark - Records

void ZuPSourceFile::StoreVariable(BString& type, BString& name, uint32 stars, uint32 position, BList* list)
{
  ForgetCheckpoints();
  std::unique_ptr<ZuPVariable> variable(NewVariable(SparesFor(list)));
  variable->type = type;
  variable->name = name;
  variable->pointerLevel = stars;
  variable->position = position;
  BList& target = list != nullptr ? *list : currentBlock != nullptr ? currentBlock->variables : variables;
  Adopt(target, variable.release());
}

void ZuPSourceFile::StoreFunction(BString& className, BString& name, BList& arguments, uint32 begin)
{
  ForgetCheckpoints();
  std::unique_ptr<ZuPFunction> function(NewFunction());
  function->className = className;
  function->name = name;
  function->begin = begin;
  AdoptFunction(function.release(), arguments);
}

void ZuPSourceFile::AdoptFunction(ZuPFunction* function, BList& arguments)
{
  const uint32 begin = function->begin;
  if (!function->arguments.AddList(&arguments)) {
    // Out of memory: the records were to be the function's, so they go.
    DropPending(arguments);
  } else {
    arguments.MakeEmpty();
    for (int32 i = 0; i < function->arguments.CountItems(); ++i) {
      ZuPVariable* argument = static_cast<ZuPVariable*>(function->arguments.ItemAtFast(i));
      // An argument recorded before the function's first word has no
      // offset inside it; keep 0 rather than a wrapped-around count.
      argument->position = argument->position >= begin ? argument->position - begin : 0;
    }
  }
  if (!functions.AddItem(function)) {
    delete function;
    return;
  }
  currentFunction = function;
  currentBlock = nullptr;
}

// #pragma mark - Scanning

bool ZuPSourceFile::ExtractWord(BString& word, const char** cursor, const char* end, bool* isSeparator)
{
  return zu_scan::ExtractWord(TrackerRules(fTextStart), word, cursor, end, isSeparator);
}

void ZuPSourceFile::SkipToNextInstruction(const char** cursor, const char* end)
{
  zu_scan::SkipToNextInstruction(TrackerRules(fTextStart), cursor, end);
}

void ZuPSourceFile::SkipToClosingBracket(const char** cursor, const char* end)
{
  zu_scan::SkipToClosingBracket(TrackerRules(fTextStart), cursor, end);
}

void ZuPSourceFile::SkipToEndOfString(const char** cursor, const char* end)
{
  zu_scan::SkipToEndOfString(TrackerRules(fTextStart), cursor, end);
}

void ZuPSourceFile::SkipToEndOfLine(const char** cursor, const char* end)
{
  zu_scan::SkipToEndOfLine(TrackerRules(fTextStart), cursor, end);
}
