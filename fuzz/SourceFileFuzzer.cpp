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

  // A second parse of the same text reuses the tracker.
  tracker.Parse(text.data(), text.data() + length);
  Touch(tracker.CurrentFunction());
  return 0;
}
