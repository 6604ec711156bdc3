/*
 * A class and its bases are flattened into lists of classes, methods and members by one recursive
 * walk, run entirely in the constructor. Visit records a class, keeps what the zones and the
 * signatures met so far allow, then descends into its bases. Each method or member carries the
 * index of its class in the class list, and the accessors afterwards only read these lists.
 */
#include "ZuInheritance.h"

#include "ZuClass.h"
#include "ZuLibrary.h"
#include "ZuMethod.h"
#include "ZuVariable.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Base classes deeper than this are not visited: a chain of damaged
// records cannot make the walk run away.
constexpr int32 kMaxDepth = 64;

std::string Text(const char* text)
{
  return text != nullptr ? text : "";
}

// What makes two declarations the same method: name, argument types and
// the method's own const.
std::string SignatureOf(ZuMethod* method)
{
  // For a const method Set whose one argument has type name char, pointer level 1, const and
  // reference 0, the key is "Set(char/1c/0,) const". The return type is not part of it, so a
  // redeclaration with another return type still matches.
  std::string key = Text(method->GetName()) + "(";
  for (std::unique_ptr<ZuVariable> argument(method->GetFirstArgument()); argument;
       argument.reset(method->GetNextArgument())) {
    key += Text(argument->GetTypeName());
    key += '/' + std::to_string(argument->GetPointerLevel());
    key += argument->IsConst() ? "c" : "";
    key += '/' + std::to_string(argument->GetReference()) + ',';
  }
  key += ')';
  if (method->IsConstMethod())
    key += " const";
  return key;
}

// Whether a base's method is one a derived class does not inherit.
bool IsSpecialMember(ZuMethod* method, const char* className)
{
  std::string name = Text(method->GetName());
  std::string plain = Text(className);
  return name == plain || name == "~" + plain || name == "operator=";
}

}  // namespace

struct ZuInheritance::Data {
  struct Visited {
    ZuClass* cls;
    int32 depth;
  };
  std::vector<Visited> classes;
  std::vector<std::unique_ptr<ZuClass>> owned;  // the base classes
  std::vector<std::pair<std::unique_ptr<ZuMethod>, int32>> methods;
  std::vector<std::pair<std::unique_ptr<ZuVariable>, int32>> members;
  std::set<std::pair<ZuLibrary*, unsigned int>> seen;
  std::set<std::string> signatures;
  unsigned int zones = 0;

  void Visit(ZuClass* cls, int32 depth)
  {
    // A class is identified by library and position, not by pointer, because two views of the same
    // stored class are different objects. Marking it before its bases are walked is what ends a
    // loop.
    if (!seen.insert({cls->GetLibrary(), cls->GetPosition()}).second)
      return;
    int32 index = static_cast<int32>(classes.size());
    classes.push_back({cls, depth});

    // Signatures of this class's methods, of every zone: a private
    // override still hides the base's method.
    std::vector<std::string> declared;
    for (std::unique_ptr<ZuMethod> method(cls->GetFirstMethod(ZU_ZONE_ALL)); method;
         method.reset(cls->GetNextMethod())) {
      std::string signature = SignatureOf(method.get());
      bool hidden = signatures.count(signature) != 0;
      // The signature is recorded before the filters, so a method that is not listed still hides
      // its counterpart in a base.
      declared.push_back(signature);
      if (hidden || (depth > 0 && IsSpecialMember(method.get(), cls->GetName())) ||
          (method->GetZone() & zones) == 0)
        continue;
      methods.emplace_back(std::move(method), index);
    }
    // Signatures join the shared set only after the loop, so methods of one class never hide each
    // other.
    signatures.insert(declared.begin(), declared.end());

    // Members get no signature test: a base member with the same name as a derived one is listed
    // too.
    for (std::unique_ptr<ZuVariable> member(cls->GetFirstMember(zones)); member;
         member.reset(cls->GetNextMember()))
      members.emplace_back(std::move(member), index);

    // A class at depth 64 is still listed with its methods and members, but its bases are not
    // fetched.
    if (depth >= kMaxDepth)
      return;
    std::vector<ZuClass*> bases;
    for (ZuClass* base = cls->GetFirstFather(); base != nullptr; base = cls->GetNextFather()) {
      // Ownership is taken before the visit, so a view that Visit turns away as already seen is
      // still freed with the walk.
      owned.emplace_back(base);
      bases.push_back(base);
    }
    for (ZuClass* base : bases)
      Visit(base, depth + 1);
  }
};

ZuInheritance::ZuInheritance(ZuClass* cls, unsigned int zones) : fData(new Data())
{
  fData->zones = zones;
  if (cls != nullptr)
    fData->Visit(cls, 0);
}

ZuInheritance::~ZuInheritance()
{
  // Methods and members before the classes that own them.
  fData->methods.clear();
  fData->members.clear();
  // This frees the base views held in owned. The class at index 0 is not among them and stays with
  // the caller.
  delete fData;
}

int32 ZuInheritance::CountClasses() const
{
  return static_cast<int32>(fData->classes.size());
}

ZuClass* ZuInheritance::ClassAt(int32 index) const
{
  if (index < 0 || index >= CountClasses())
    return nullptr;
  return fData->classes[size_t(index)].cls;
}

int32 ZuInheritance::DepthAt(int32 index) const
{
  if (index < 0 || index >= CountClasses())
    return -1;
  return fData->classes[size_t(index)].depth;
}

int32 ZuInheritance::CountMethods() const
{
  return static_cast<int32>(fData->methods.size());
}

ZuMethod* ZuInheritance::MethodAt(int32 index, int32* classIndex) const
{
  if (index < 0 || index >= CountMethods())
    return nullptr;
  // On an index out of range the function has already returned, leaving *classIndex untouched. The
  // value stored here can be passed to ClassAt or DepthAt.
  if (classIndex != nullptr)
    *classIndex = fData->methods[size_t(index)].second;
  return fData->methods[size_t(index)].first.get();
}

int32 ZuInheritance::CountMembers() const
{
  return static_cast<int32>(fData->members.size());
}

ZuVariable* ZuInheritance::MemberAt(int32 index, int32* classIndex) const
{
  if (index < 0 || index >= CountMembers())
    return nullptr;
  if (classIndex != nullptr)
    *classIndex = fData->members[size_t(index)].second;
  // The pointer is lent: the walk keeps ownership, so the caller must not delete it.
  return fData->members[size_t(index)].first.get();
}
