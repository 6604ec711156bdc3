// ZuPSourceFile::Parse of an arbitrary text with the end at an arbitrary
// position, then every query.
//
// The first two bytes of the input choose the end position and whether the
// extended scopes are on; the rest is the text, which the tracker needs to
// end with a zero byte (it ends at the first one).
#include "ZuPSourceFile.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

#define ZU_FUZZ_CHECK(condition) \
  do { \
    if (!(condition)) \
      __builtin_trap(); \
  } while (0)

size_t Touch(const char* text) { return text != nullptr ? strlen(text) : 0; }

void WalkVariables(const BList& list)
{
  for (int32 i = 0; i < list.CountItems(); ++i) {
    ZuPVariable* variable = static_cast<ZuPVariable*>(list.ItemAt(i));
    ZU_FUZZ_CHECK(variable != nullptr);
    Touch(variable->type.String());
    Touch(variable->name.String());
  }
}

void WalkBlocks(const BList& list, const ZuPBlock* parent, int depth)
{
  for (int32 i = 0; i < list.CountItems(); ++i) {
    ZuPBlock* block = static_cast<ZuPBlock*>(list.ItemAt(i));
    ZU_FUZZ_CHECK(block != nullptr);
    ZU_FUZZ_CHECK(parent == nullptr || block->parent == parent);
    (void)block->GetAbsolutePointerToBegin();
    WalkVariables(block->variables);
    // Deep nesting is walked by the parse itself; the tree walk stops
    // early so that it needs no deep stack.
    if (depth < 256)
      WalkBlocks(block->blocks, block, depth + 1);
  }
}

void AddBlocks(std::string& out, const BList& list)
{
  // Iterative, for deep nesting.
  std::vector<const ZuPBlock*> stack;
  for (int32 i = list.CountItems() - 1; i >= 0; --i)
    stack.push_back(static_cast<const ZuPBlock*>(list.ItemAt(i)));
  while (!stack.empty()) {
    const ZuPBlock* block = stack.back();
    stack.pop_back();
    out += "{" + std::to_string(block->begin) + "," + std::to_string(block->length) + ":";
    for (int32 i = 0; i < block->variables.CountItems(); ++i) {
      const ZuPVariable* v = static_cast<const ZuPVariable*>(block->variables.ItemAt(i));
      out += std::string(v->type.String()) + " " + v->name.String() + ";";
    }
    out += std::to_string(block->blocks.CountItems()) + "}";
    for (int32 i = block->blocks.CountItems() - 1; i >= 0; --i)
      stack.push_back(static_cast<const ZuPBlock*>(block->blocks.ItemAt(i)));
  }
}

// The whole model and the answers at the position, as text.
std::string Signature(ZuPSourceFile& tracker)
{
  std::string out = std::string(tracker.CurrentClass()) + "::" + tracker.CurrentFunction() + "|";
  for (int32 i = 0; i < tracker.functions.CountItems(); ++i) {
    const ZuPFunction* f = static_cast<const ZuPFunction*>(tracker.functions.ItemAt(i));
    out += std::string(f->className.String()) + "::" + f->name.String() + "@" + std::to_string(f->begin) + "(";
    for (int32 j = 0; j < f->arguments.CountItems(); ++j)
      out += static_cast<const ZuPVariable*>(f->arguments.ItemAt(j))->name.String() + std::string(",");
    out += ")";
    AddBlocks(out, f->blocks);
  }
  out += "|";
  AddBlocks(out, tracker.blocks);
  for (int32 i = 0; i < tracker.variables.CountItems(); ++i)
    out += static_cast<const ZuPVariable*>(tracker.variables.ItemAt(i))->name.String() + std::string(";");
  for (const char* name = tracker.GetFirstVariableName(); name != nullptr; name = tracker.GetNextVariableName())
    out += std::string(name) + ":" + tracker.TypeOfVariable(name, nullptr) + " ";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  std::vector<char> text(data + 2, data + size);
  text.push_back('\0');
  size_t length = strlen(text.data());
  size_t endOffset = data[0] % (length + 2);
  if (length + 2 > 256)
    endOffset = (size_t(data[0]) << 8 | data[1]) % (length + 2);

  ZuPSourceFile tracker;
  tracker.SetExtendedScopes((data[1] & 1) != 0);
  tracker.Parse(text.data(), text.data() + endOffset);

  Touch(tracker.CurrentFunction());
  Touch(tracker.CurrentClass());
  std::vector<std::string> names;
  for (const char* name = tracker.GetFirstVariableName(); name != nullptr;
       name = tracker.GetNextVariableName())
    names.push_back(name);
  ZU_FUZZ_CHECK(tracker.GetNextVariableName() == nullptr);
  for (const std::string& name : names) {
    uint32 level = 0;
    const char* type = tracker.TypeOfVariable(name.c_str(), &level);
    ZU_FUZZ_CHECK(type != nullptr);
    Touch(type);
  }
  uint32 level = 7;
  ZU_FUZZ_CHECK(tracker.TypeOfVariable("", &level) != nullptr);

  for (int32 i = 0; i < tracker.functions.CountItems(); ++i) {
    ZuPFunction* function = static_cast<ZuPFunction*>(tracker.functions.ItemAt(i));
    ZU_FUZZ_CHECK(function != nullptr);
    Touch(function->className.String());
    Touch(function->name.String());
    WalkVariables(function->arguments);
    WalkBlocks(function->blocks, nullptr, 0);
  }
  WalkBlocks(tracker.blocks, nullptr, 0);
  WalkVariables(tracker.variables);

  // Parses of the same text with the same tracker resume from its
  // checkpoints: to the end, back to the first position, and to the end of
  // a copy with one byte changed. Each must give what a new tracker gives.
  const bool extended = (data[1] & 1) != 0;
  std::vector<char> edited = text;
  if (length > 0)
    edited[endOffset % length] = static_cast<char>(data[0] ^ 0x5a) == '\0' ? ' ' : static_cast<char>(data[0] ^ 0x5a);
  const size_t editedLength = strlen(edited.data());
  struct Step {
    const std::vector<char>* text;
    size_t end;
  } const steps[] = {{&text, length}, {&text, endOffset}, {&edited, editedLength}};
  for (const Step& step : steps) {
    if (step.end > strlen(step.text->data()) + 1)
      continue;
    tracker.Parse(step.text->data(), step.text->data() + step.end);
    ZuPSourceFile fresh;
    fresh.SetExtendedScopes(extended);
    fresh.Parse(step.text->data(), step.text->data() + step.end);
    ZU_FUZZ_CHECK(Signature(tracker) == Signature(fresh));
  }
  return 0;
}
