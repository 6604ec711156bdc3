// Test data shared by the lookup benchmarks: a header text of many classes,
// and the library file scanned from it.
#ifndef ZU_BENCH_LIBRARY_H
#define ZU_BENCH_LIBRARY_H

#include <string>

namespace zu_bench {

// The name of class i of the generated header.
std::string ClassName(unsigned int i);

// A header of count classes, each with a base, a constructor, three methods
// with arguments (one with a default value) and two members.
std::string MakeHeader(unsigned int count);

// A class named name with count methods of three arguments each (one with a
// default value) and four members, the size of a large class of a real
// library.
std::string MakeWideClass(const std::string& name, unsigned int count);

// Scans header into a new library file at path. False on failure.
bool MakeLibrary(const std::string& header, const std::string& path);

// Heap memory in use by this process in kilobytes, mapped blocks included.
long HeapKilobytes();

}  // namespace zu_bench

#endif
