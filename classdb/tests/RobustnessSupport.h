// Shared by the robustness tests: a library file scanned from a text, and
// every answer a host can get from a library, one line per answer.
#ifndef ZU_ROBUSTNESS_SUPPORT_H
#define ZU_ROBUSTNESS_SUPPORT_H

#include "ZuClass.h"
#include "ZuLibrary.h"
#include "ZuMethod.h"
#include "ZuParser.h"
#include "ZuVariable.h"

#include <DataIO.h>

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace zu_test {

inline std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

// Whether a file of that path is mapped into this process.
inline bool IsMapped(const std::string& path)
{
  FILE* maps = fopen("/proc/self/maps", "r");
  if (maps == nullptr)
    return false;
  char line[4096];
  bool found = false;
  while (!found && fgets(line, sizeof line, maps) != nullptr) {
    std::string text(line);
    found = text.size() > path.size() &&
            text.compare(text.size() - path.size() - 1, path.size(), path) == 0;
  }
  fclose(maps);
  return found;
}

// The answers of every enumeration, keyed by the place of the class (cN),
// method (mN), argument (aN) and member (vN) in its enumeration, so that a
// damaged file can be compared answer by answer with the sound one.
// The answers of one class and of its methods, arguments and members,
// each line begun with key.
inline void ClassAnswers(ZuClass* cls, const std::string& key, std::vector<std::string>* out)
{
  out->push_back(key + " class " + Text(cls->GetName()));
  out->push_back(key + " header " + Text(cls->GetHeaderFile()));
  for (ZuClass* father = cls->GetFirstFather(); father != nullptr;
       father = cls->GetNextFather()) {
    out->push_back(key + " base " + Text(father->GetName()));
    delete father;
  }
  for (const char* name : {"Canvas", "Shape"}) {
    if (cls->IsFriend(name))
      out->push_back(key + " friend " + name);
  }
  int m = 0;
  for (ZuMethod* method = cls->GetFirstMethod(ZU_ZONE_ALL); method != nullptr;
       method = cls->GetNextMethod(), ++m) {
    std::string mkey = key + " m" + std::to_string(m);
    ZuClass* returned = method->GetReturnClass();
    out->push_back(mkey + " " + Text(method->GetName()) + " returns " +
                   Text(method->GetReturnTypeName()) + " " +
                   std::to_string(method->GetReturnPointerLevel()) + " class " +
                   Text(returned != nullptr ? returned->GetName() : nullptr) + " zone " +
                   std::to_string(method->GetZone()) + (method->IsVirtual() ? " virtual" : "") +
                   (method->IsReturnTypeConst() ? " const" : ""));
    delete returned;
    int a = 0;
    for (ZuVariable* arg = method->GetFirstArgument(); arg != nullptr;
         arg = method->GetNextArgument(), ++a) {
      out->push_back(mkey + " a" + std::to_string(a) + " " + Text(arg->GetTypeName()) + " " +
                     std::to_string(arg->GetPointerLevel()) + (arg->IsConst() ? " const " : " ") +
                     Text(arg->GetName()) + " = " + Text(arg->GetDefaultValue()));
      delete arg;
    }
    delete method;
  }
  int v = 0;
  for (ZuVariable* member = cls->GetFirstMember(ZU_ZONE_ALL); member != nullptr;
       member = cls->GetNextMember(), ++v) {
    ZuClass* type = member->GetClass();
    out->push_back(key + " v" + std::to_string(v) + " " + Text(member->GetTypeName()) + " " +
                   std::to_string(member->GetPointerLevel()) + " " + Text(member->GetName()) +
                   " zone " + std::to_string(member->GetZone()) + " class " +
                   Text(type != nullptr ? type->GetName() : nullptr));
    delete type;
    delete member;
  }
}

// The answers of every enumeration, keyed by the place of the class (cN),
// method (mN), argument (aN) and member (vN) in its enumeration, so that a
// damaged file can be compared answer by answer with the sound one.
inline std::vector<std::string> Answers(ZuLibrary& library)
{
  std::vector<std::string> out;
  int c = 0;
  for (ZuClass* cls = library.GetFirstClass(); cls != nullptr;
       cls = library.GetNextClass(), ++c) {
    ClassAnswers(cls, "c" + std::to_string(c), &out);
    delete cls;
  }
  return out;
}

// Every answer of a library in the order a host might ask: the status,
// lookups by name (before anything else is loaded), each class found
// walked, the enumeration, the same lookups again, and the load result.
inline std::string Transcript(ZuLibrary& library, const std::vector<const char*>& names)
{
  std::string out = "status " + std::to_string(library.InitCheck()) + "\n";
  auto lookups = [&](bool walk) {
    for (const char* name : names) {
      ZuClass* found = library.GetClass(name);
      out += std::string("lookup ") + name + " " +
             (found != nullptr ? Text(found->GetName()) + " " + Text(found->GetHeaderFile())
                               : std::string("none")) + "\n";
      if (found != nullptr && walk) {
        std::vector<std::string> lines;
        ClassAnswers(found, std::string("found ") + name, &lines);
        for (const std::string& line : lines)
          out += line + "\n";
      }
      delete found;
      unsigned int cursor = 0;
      for (ZuClass* namesake = library.GetNextNamesake(name, &cursor); namesake != nullptr;
           namesake = library.GetNextNamesake(name, &cursor)) {
        out += "  namesake " + std::to_string(namesake->GetPosition()) + "\n";
        delete namesake;
      }
    }
  };
  lookups(true);
  for (const std::string& line : Answers(library))
    out += line + "\n";
  lookups(false);
  out += "load " + std::to_string(library.EndParse()) + "\n";
  return out;
}

inline std::string Joined(const std::vector<std::string>& lines)
{
  std::string out;
  for (const std::string& line : lines)
    out += line + "\n";
  return out;
}

// A library file holding the classes of text, scanned with a header path.
inline std::vector<uint8_t> ScannedLibrary(const std::string& text, const char* path)
{
  BMallocIO stream;
  {
    ZuParser parser(&stream);
    parser.Parse(text.data(), static_cast<unsigned int>(text.size()), path, 1000);
  }
  const uint8_t* p = static_cast<const uint8_t*>(stream.Buffer());
  return std::vector<uint8_t>(p, p + stream.BufferLength());
}

inline void Load(BMallocIO& stream, const std::vector<uint8_t>& bytes)
{
  stream.SetSize(0);
  if (!bytes.empty())
    stream.WriteAt(0, bytes.data(), bytes.size());
}

}  // namespace zu_test

#endif
