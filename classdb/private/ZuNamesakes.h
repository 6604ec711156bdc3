// The namesake index (ZuXQ): for each plain name that a class keyed by a
// qualified name carries, the entries of the name table whose classes may
// be of that plain name. docs/file-format.md has its byte table.
//
// With it a reader lists the classes of one plain name with a search over
// the plain names the index holds, instead of a pass over every name of
// the table. A plain name the index does not hold has at most one class:
// the one keyed by the plain name itself.
#ifndef ZU_NAMESAKES_H
#define ZU_NAMESAKES_H

#include <SupportDefs.h>

#include <stddef.h>

#include <string>
#include <string_view>

class ZuFNamesList;

namespace zu_names {

// The plain name inside a qualified one: the last part outside brackets,
// without template arguments ("llvm::DenseMapInfo<T*>" gives
// "DenseMapInfo"). Empty when name is no qualified name (it holds neither
// "::" nor '<' outside brackets). The view lies inside name.
std::string_view PlainNameOf(const char* name);

}  // namespace zu_names

namespace zu_namesakes {

// The index of a name table in name order over its name text (length
// bytes, each name ending with a NUL), appended to *data.
void Encode(const ZuFNamesList& table, const char* text, unsigned int length, std::string* data);

enum class Lookup {
  kListed,     // the plain name is listed, with its entries
  kNotListed,  // the index holds no such plain name
  kUnusable,   // the data is no index of the table at hand, or damaged
};

// Finds plain in the size bytes of an index, written for a table of
// tableCount entries over a name text of textLength bytes; an index
// written for another table is unusable. On kListed, *entries points at
// *count little-endian u32 entry indices, in ascending order, inside data.
Lookup Find(const uint8* data, size_t size, unsigned int tableCount, unsigned int textLength,
  std::string_view plain, const uint8** entries, uint32* count);

}  // namespace zu_namesakes

#endif
