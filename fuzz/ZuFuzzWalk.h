// Walks every query of a library, as a host browsing it would, so that a
// fuzz target reaches every reader of the class records. Every string
// answered is read to its end, so that the sanitizer sees any string that
// runs outside the text it points into.
#ifndef ZU_FUZZ_WALK_H
#define ZU_FUZZ_WALK_H

#include "ZuClass.h"
#include "ZuFile.h"
#include "ZuInheritance.h"
#include "ZuLibrary.h"
#include "ZuMethod.h"
#include "ZuVariable.h"

#include <DataIO.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace zu_fuzz {

// Stops the run when a property that must hold for every input fails.
#define ZU_FUZZ_CHECK(condition) \
  do { \
    if (!(condition)) \
      __builtin_trap(); \
  } while (0)

inline size_t Touch(const char* text) { return text != nullptr ? strlen(text) : 0; }

// Lookups that are repeated for each item are done for the first few only,
// so that one input cannot make the walk quadratic in its size.
constexpr int kRepeatedLookups = 16;

inline void WalkVariable(ZuVariable* variable)
{
  Touch(variable->GetName());
  Touch(variable->GetTypeName());
  Touch(variable->GetDefaultValue());
  (void)variable->GetPointerLevel();
  (void)variable->IsConst();
  (void)variable->GetZone();
  (void)variable->HasExtension();
  (void)variable->GetLine();
  (void)variable->GetQualifiers();
  (void)variable->GetReference();
  (void)variable->GetBitWidth();
  ZuClass* type = variable->GetClass();
  if (type != nullptr)
    Touch(type->GetName());
  delete type;
}

inline void WalkMethod(ZuMethod* method)
{
  Touch(method->GetName());
  Touch(method->GetReturnTypeName());
  (void)method->GetReturnPointerLevel();
  (void)method->IsReturnTypeConst();
  (void)method->IsVirtual();
  (void)method->GetZone();
  (void)method->HasExtension();
  (void)method->GetLine();
  (void)method->GetQualifiers();
  (void)method->GetReturnReference();
  delete method->GetReturnClass();
  for (ZuVariable* argument = method->GetFirstArgument(); argument != nullptr;
       argument = method->GetNextArgument()) {
    WalkVariable(argument);
    delete argument;
  }
}

inline void WalkClass(ZuClass* cls)
{
  const char* name = cls->GetName();
  Touch(name);
  Touch(cls->GetHeaderFile());
  (void)cls->IsFriend(name);
  (void)cls->IsFriend("");
  (void)cls->GetPointerLevel();
  Touch(cls->GetRealName());
  delete cls->GetRealClass();
  (void)cls->HasExtension();
  (void)cls->GetLine();
  (void)cls->GetKind();
  Touch(cls->GetTemplateParameters());
  ZuNestedType nested;
  for (unsigned int i = 0; cls->GetNestedType(i, &nested); ++i)
    Touch(nested.name);
  ZU_FUZZ_CHECK(!cls->GetNestedType(cls->CountNestedTypes(), &nested));
  {
    ZuInheritance walk(cls, ZU_ZONE_ALL);
    ZU_FUZZ_CHECK(walk.CountClasses() >= 1 && walk.ClassAt(0) == cls);
    for (int32 i = 0; i < walk.CountMethods(); ++i)
      Touch(walk.MethodAt(i)->GetName());
    for (int32 i = 0; i < walk.CountMembers(); ++i)
      Touch(walk.MemberAt(i)->GetName());
  }

  for (ZuClass* father = cls->GetFirstFather(); father != nullptr; father = cls->GetNextFather()) {
    Touch(father->GetName());
    delete father;
  }

  std::vector<std::string> methodNames;
  for (ZuMethod* method = cls->GetFirstMethod(ZU_ZONE_ALL); method != nullptr;
       method = cls->GetNextMethod()) {
    WalkMethod(method);
    if (methodNames.size() < kRepeatedLookups && method->GetName() != nullptr)
      methodNames.push_back(method->GetName());
    delete method;
  }
  for (unsigned int zones : {1u, 6u}) {
    for (ZuMethod* method = cls->GetFirstMethod(zones); method != nullptr;
         method = cls->GetNextMethod())
      delete method;
  }
  for (const std::string& methodName : methodNames) {
    for (unsigned int index = 0; index < 2; ++index) {
      ZuMethod* found = cls->FindMethod(methodName.c_str(), index);
      if (index == 0)
        ZU_FUZZ_CHECK(found != nullptr);
      if (found != nullptr) {
        Touch(found->GetName());
        delete found;
        // The enumeration goes on from the method found.
        delete cls->GetNextMethod();
      }
    }
  }

  std::vector<std::string> memberNames;
  for (ZuVariable* member = cls->GetFirstMember(ZU_ZONE_ALL); member != nullptr;
       member = cls->GetNextMember()) {
    WalkVariable(member);
    if (memberNames.size() < kRepeatedLookups && member->GetName() != nullptr)
      memberNames.push_back(member->GetName());
    delete member;
  }
  for (const std::string& memberName : memberNames) {
    ZuVariable* found = cls->FindMember(memberName.c_str());
    ZU_FUZZ_CHECK(found != nullptr);
    Touch(found->GetName());
    delete found;
  }
  (void)cls->GetLibrary();
}

// The names of the library name text, read from the stream itself, so that
// lookups are tried with every name the file holds.
inline std::vector<std::string> NamesInFile(BPositionIO* stream)
{
  std::vector<std::string> names;
  off_t streamSize = 0;
  if (stream->GetSize(&streamSize) != B_OK)
    return names;
  ZuFile file(stream);
  unsigned int pos = 8;
  unsigned int id;
  unsigned int size;
  while (file.ChunkInfo(pos, &id, &size)) {
    if (id == ZU_CHUNK_NAMES && off_t(pos) + 8 + size <= streamSize) {
      std::vector<char> text(size_t(size) + 1, '\0');
      unsigned int at = pos;
      if (file.ChunkRead(&at, text.data())) {
        for (size_t i = 0; i < size; i += strlen(text.data() + i) + 1)
          names.push_back(text.data() + i);
      }
    }
    if (!file.ChunkSkip(&pos))
      break;
  }
  return names;
}

// Every query of the library: each class with all its parts, then a lookup
// of every name of the file. Returns the number of classes enumerated.
inline size_t WalkLibrary(ZuLibrary& library)
{
  size_t classes = 0;
  for (ZuClass* cls = library.GetFirstClass(); cls != nullptr; cls = library.GetNextClass()) {
    WalkClass(cls);
    delete cls;
    ++classes;
  }
  std::vector<std::string> names = NamesInFile(library.Stream());
  for (const std::string& name : names) {
    ZuClass* cls = library.GetClass(name.c_str());
    if (cls != nullptr) {
      Touch(cls->GetName());
      delete cls;
    }
  }
  delete library.GetClass("");
  return classes;
}

}  // namespace zu_fuzz

#endif
