/*
 * Writes header texts of generated classes, scans such a text into a library file, and reads the
 * process's heap use. ClassName ties the parts together: MakeHeader writes its classes under those
 * names and the lookup benchmarks ask for them by the same function, so the format lives in one
 * place. MakeLibrary accepts a text from either generator, or both joined, and succeeds only when
 * the scan and the closing EndParse both return 0.
 */
#include "ZuBenchLibrary.h"

#include <File.h>
#include <ZuLibrary.h>

#include <malloc.h>
#include <stdio.h>
#include <unistd.h>

namespace zu_bench {

std::string ClassName(unsigned int i)
{
  char name[32];
  // Zero padding makes text order equal number order: 42 gives Class000042.
  snprintf(name, sizeof name, "Class%06u", i);
  return name;
}

std::string MakeHeader(unsigned int count)
{
  std::string text;
  // One class takes about 250 bytes, so the text never has to be reallocated.
  text.reserve(size_t(count) * 330);
  for (unsigned int i = 0; i < count; i++) {
    std::string name = ClassName(i);
    text += "class " + name + " : public Base" + std::to_string(i % 16) + " {\n";
    text += "public:\n";
    text += "  " + name + "();\n";
    text += "  virtual int Count(int first, const char* label = \"none\") const;\n";
    text += "  Point* Move(" + name + "* other, float dx, float dy);\n";
    text += "  void Reset();\n";
    text += "protected:\n";
    text += "  int fCount;\n";
    text += "  Point* fOrigin;\n";
    text += "};\n\n";
  }
  return text;
}

std::string MakeWideClass(const std::string& name, unsigned int count)
{
  std::string text = "class " + name + " : public BView {\npublic:\n";
  for (unsigned int i = 0; i < count; i++) {
    std::string n = std::to_string(i);
    text += "  virtual status_t Method" + n + "(const BRect& frame" + n + ", int32 index" + n +
            ", const char* label" + n + " = NULL) const;\n";
  }
  text += "protected:\n  BRect fFrame;\n  int32 fIndex;\n  char* fLabel;\n  bool fDirty;\n};\n\n";
  return text;
}

bool MakeLibrary(const std::string& header, const std::string& path)
{
  // Opening without B_ERASE_FILE would keep an old file's contents.
  unlink(path.c_str());
  BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
  if (file.InitCheck() != B_OK)
    return false;
  ZuLibrary library(&file, nullptr);
  if (library.InitCheck() != 0)
    return false;
  if (library.Parse(header.data(), static_cast<unsigned int>(header.size())) != 0)
    return false;
  return library.EndParse() == 0;
}

long HeapKilobytes()
{
  struct mallinfo2 info = mallinfo2();
  return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

}  // namespace zu_bench
