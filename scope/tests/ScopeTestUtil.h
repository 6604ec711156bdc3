// Helpers shared by the scope tracker tests.
#ifndef SCOPE_TEST_UTIL_H
#define SCOPE_TEST_UTIL_H

#include <string>
#include <vector>

#include "ZuPSourceFile.h"

namespace scope_test {

// Parses text up to just past the first occurrence of marker (the whole text
// when marker is null or empty).
inline void ParseUpTo(ZuPSourceFile& file, const std::string& text, const char* marker = nullptr)
{
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  if (marker != nullptr && *marker != '\0') {
    size_t at = text.find(marker);
    if (at != std::string::npos)
      end = begin + at + std::string(marker).size();
  }
  file.Parse(begin, end);
}

inline std::string DumpVariables(const BList& list)
{
  std::string out;
  for (int32 i = 0; i < list.CountItems(); ++i) {
    const ZuPVariable* v = static_cast<const ZuPVariable*>(list.ItemAt(i));
    if (i > 0)
      out += ", ";
    out += std::string(v->type.String()) + " " + v->name.String() + "*" + std::to_string(v->pointerLevel) +
           "@" + std::to_string(v->position);
  }
  return out;
}

// A block as "{begin,length: variables blocks}".
inline std::string DumpBlock(const ZuPBlock* block)
{
  std::string out = "{" + std::to_string(block->begin) + "," + std::to_string(block->length) + ":";
  out += DumpVariables(block->variables);
  for (int32 i = 0; i < block->blocks.CountItems(); ++i)
    out += " " + DumpBlock(static_cast<const ZuPBlock*>(block->blocks.ItemAt(i)));
  return out + "}";
}

// The whole model on one line: functions as "Class::Name@begin(arguments)"
// followed by their blocks, then "| " and the file-level blocks, then "| "
// and the file-level variables.
inline std::string Dump(const ZuPSourceFile& file)
{
  std::string out;
  for (int32 i = 0; i < file.functions.CountItems(); ++i) {
    const ZuPFunction* f = static_cast<const ZuPFunction*>(file.functions.ItemAt(i));
    out += std::string(f->className.String()) + "::" + f->name.String() + "@" + std::to_string(f->begin) + "(" +
           DumpVariables(f->arguments) + ")";
    for (int32 j = 0; j < f->blocks.CountItems(); ++j)
      out += DumpBlock(static_cast<const ZuPBlock*>(f->blocks.ItemAt(j)));
    out += " ";
  }
  out += "|";
  for (int32 i = 0; i < file.blocks.CountItems(); ++i)
    out += " " + DumpBlock(static_cast<const ZuPBlock*>(file.blocks.ItemAt(i)));
  out += " | " + DumpVariables(file.variables);
  return out;
}

// Every name the walk returns, in order.
inline std::vector<std::string> WalkNames(ZuPSourceFile& file)
{
  std::vector<std::string> names;
  for (const char* name = file.GetFirstVariableName(); name != nullptr; name = file.GetNextVariableName())
    names.push_back(name);
  return names;
}

}  // namespace scope_test

#endif
