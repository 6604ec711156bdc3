// ClassIndex: what the editor services read of the class database, copied
// out of the library views once per class and kept until the libraries are
// opened again.
#ifndef ZU_LSP_CLASS_INDEX_H
#define ZU_LSP_CLASS_INDEX_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ZuLibrary;

namespace zu_lsp {

enum Zone : unsigned { kPublic = 1, kPrivate = 2, kProtected = 4 };

struct ArgumentInfo {
  std::string type;  // with const and stars: "const char *"
  std::string name;  // may be empty
  std::string defaultValue;
  bool hasDefault = false;
};

struct MethodInfo {
  std::string name;
  std::string returnType;      // as written in a declaration: "const char *"
  std::string returnTypeName;  // the bare type word(s): "char"
  unsigned returnPointerLevel = 0;
  bool isVirtual = false;
  bool isStatic = false;
  bool isConst = false;     // a const method
  bool isOperator = false;  // an operator or conversion function
  bool isDeleted = false;
  unsigned zone = kPublic;
  int line = -1;  // 0-based line in the header, -1 when unknown
  std::vector<ArgumentInfo> arguments;

  // "(const char * name, int count = 0)"
  std::string Parameters() const;
};

struct MemberInfo {
  std::string name;
  std::string type;      // "const char *"
  std::string typeName;  // "char"
  unsigned pointerLevel = 0;
  unsigned zone = kPublic;
  bool isStatic = false;
  int line = -1;
};

// An enumeration, typedef, alias or class declared in a class.
struct NestedInfo {
  std::string name;
  bool isClass = false;
  unsigned zone = kPublic;
  int line = -1;
};

struct ClassInfo {
  std::string name;    // qualified when the library records it so
  std::string header;  // empty when the library recorded none
  int line = -1;
  // The library records lines and qualifiers; without them lines are read
  // from the header and every member counts as non-static.
  bool extended = false;
  std::vector<NestedInfo> nested;
  std::vector<std::string> bases;
  std::vector<std::string> friends;
  std::vector<MethodInfo> methods;
  std::vector<MemberInfo> members;
  bool linesLocated = false;
};

// A method or member reached from a class, with the class that declares it
// and how many inheritance steps away that class is (0: the class itself).
struct Inherited {
  const ClassInfo* owner;
  const MethodInfo* method;  // exactly one of method and member is set
  const MemberInfo* member;
  unsigned depth;
};

class ClassIndex {
public:
  // libraries: every library to look in, in lookup order (projects first,
  // then the system libraries). They must stay open while the index is used.
  explicit ClassIndex(std::vector<ZuLibrary*> libraries);

  // The class named by a type text ("Shape", "ns::Shape", "Box<int>",
  // "struct Shape"), or null. Answers are cached, misses too.
  const ClassInfo* Find(const std::string& typeText);

  // The class and its base classes along the chain, most derived first,
  // each once; at most a bounded depth, so that damaged or cyclic
  // hierarchies end.
  const std::vector<std::pair<const ClassInfo*, unsigned>>& Hierarchy(const ClassInfo* cls);

  // The methods and members of the class with the inherited ones. A method
  // overridden with the same parameters, or a member hidden by one of the
  // same name, comes once, from the most derived class. Constructors and
  // destructors are left out unless withSpecial.
  const std::vector<Inherited>& AllMembers(const ClassInfo* cls, bool withSpecial = false);

  // Whether derived is cls or one of its descendants.
  bool DerivesFrom(const ClassInfo* derived, const ClassInfo* cls);

  // Calls visit with the name of every method and member of every class
  // of the libraries, read from the library views and not kept; index
  // counts the class's methods (or members) as ClassInfo lists them. Stops
  // when visit answers false.
  void VisitMemberNames(
      const std::function<bool(const char* className, const char* name, bool method, int index)>& visit);

  // Every class name of the libraries, sorted, each once; read on first use.
  const std::vector<std::string>& ClassNames();

  // Names that stand for others: "wxWindow" for the class recorded as
  // wxWindowGTK ("#define wxWindowGTK wxWindow"), "Name" for Original
  // ("typedef Original Name;"). Find tries them when a name is unknown.
  void AddAlias(const std::string& name, const std::string& target) { fAliases.emplace(name, target); }
  // Reads the aliases a scan wrote beside a library (see WriteAliases).
  void ReadAliases(const std::string& libraryPath);

  // Fills in the declaration lines of the class and its methods and members
  // from its header, when the header can be read.
  void LocateLines(const ClassInfo* cls);

private:
  ClassInfo* Load(const std::string& name);
  const std::string* HeaderText(const std::string& path);

  std::vector<ZuLibrary*> fLibraries;
  // The records, by the class's own name, and every name looked up, with
  // the record it found (null for none).
  std::unordered_map<std::string, std::unique_ptr<ClassInfo>> fOwned;
  std::unordered_map<std::string, ClassInfo*> fCache;
  std::unordered_map<const ClassInfo*, std::vector<std::pair<const ClassInfo*, unsigned>>> fHierarchies;
  std::unordered_map<const ClassInfo*, std::vector<Inherited>> fMembers[2];  // without, with the special ones
  std::unordered_multimap<std::string, std::string> fAliases;
  std::vector<std::string> fNames;
  bool fNamesRead = false;
  std::map<std::string, std::string> fHeaders;
};

// The aliases of a header text: "#define A B" and "typedef A B;" lines
// whose two sides are plain names, as (name, target) pairs.
std::vector<std::pair<std::string, std::string>> AliasesOf(const std::string& text);

// The file beside a library that holds its aliases.
std::string AliasPath(const std::string& libraryPath);

// The bare class name of a type text: qualifiers such as const, struct and
// class dropped, template arguments and declarator marks cut off.
std::string BareTypeName(const std::string& typeText);

}  // namespace zu_lsp

#endif
