// zu classes, zu show and zu find: queries of library files.
#include "Escape.h"
#include "Json.h"
#include "ZuTool.h"

#include <ZuClass.h>
#include <ZuInheritance.h>
#include <ZuLibrary.h>
#include <ZuMethod.h>
#include <ZuVariable.h>

#include <fnmatch.h>
#include <stdio.h>
#include <string.h>

#include <charconv>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kClassesHelp[] =
    "usage: zu classes LIBRARY [PATTERN] [--json]\n"
    "\n"
    "Lists the classes of LIBRARY in the order they were first stored, by\n"
    "qualified name where the library records one, with the header and line\n"
    "that declare each. PATTERN is a shell pattern (Shape*, *View, ui::*),\n"
    "matched against the qualified name and the plain name.\n";

const char kShowHelp[] =
    "usage: zu show LIBRARY CLASS [--chain LIB]... [--zones LIST] [--inherited] [--json]\n"
    "\n"
    "Shows a class: its header and line, base classes, friends, methods as\n"
    "declared and members, each with its line. CLASS is a plain name (the\n"
    "preferred class of that name) or a qualified name (ui::Button). The class\n"
    "is looked up in LIBRARY, then in each --chain library.\n"
    "\n"
    "  --chain LIB    a library searched after LIBRARY for the class, its base\n"
    "                 classes and types (repeat for several, in order)\n"
    "  --zones LIST   the access zones to show: public,protected,private (default all)\n"
    "  --inherited    also the methods and members of every base class, grouped by\n"
    "                 the class that declares them; an overridden method is shown once\n";

const char kFindHelp[] =
    "usage: zu find LIBRARY... CLASS [--json]\n"
    "\n"
    "Looks CLASS (a plain or qualified name) up along the chain of libraries in\n"
    "the order given (the project's first, then the system's) and prints the\n"
    "library that holds it and the header and line that declare it.\n";

// Each zone is one bit, so a set of zones is their OR: public and protected together make 5.
// OwnGroup tests the bits against GetZone() and hands the same mask to GetFirstMember, so the
// values have to agree with the library's own zones.
const unsigned kPublic = 1, kPrivate = 2, kProtected = 4;

// Names a single zone. A mask that combines several, such as 5, matches no case and gives
// "unknown".
const char* ZoneName(unsigned zone)
{
  switch (zone) {
    case kPublic: return "public";
    case kPrivate: return "private";
    case kProtected: return "protected";
    default: return "unknown";
  }
}

// Turns a comma-separated list into a zone mask: "public,private" gives 1 | 2 = 3. Words must
// match exactly, without spaces around them. When it returns false, *mask may already hold the
// words read before the bad one, so the caller must not use it.
bool ParseZones(const char* text, unsigned* mask)
{
  *mask = 0;
  std::string list(text);
  size_t start = 0;
  // The comparison is <= so that a trailing comma is noticed. For "public," the second round
  // starts at 7, the size of the list, where substr yields an empty word, and that is rejected
  // like any unknown word. An empty list fails the same way in the first round.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string word = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (word == "public")
      *mask |= kPublic;
    else if (word == "protected")
      *mask |= kProtected;
    else if (word == "private")
      *mask |= kPrivate;
    else if (word == "all")
      *mask |= kPublic | kPrivate | kProtected;
    else
      return false;
    // Without a further comma the word just handled was the last one. This has to be tested before
    // the next start is computed from comma.
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return *mask != 0;
}

// Building a std::string from a null pointer is undefined, so null becomes an empty string here.
// Where absent and empty must stay distinct, the caller keeps a flag next to the string, such as
// hasName or hasDefault.
std::string Str(const char* text) { return text != nullptr ? text : ""; }

// Gives an empty string for a value that is no reference, so TypeText can append the result
// without a test.
const char* ReferenceText(uint8 reference)
{
  switch (reference) {
    case ZU_REF_LVALUE: return "&";
    case ZU_REF_RVALUE: return "&&";
    default: return "";
  }
}

// A type as a declaration spells it: "const Pen&", "char**".
std::string TypeText(const std::string& type, unsigned pointerLevel, bool isConst, uint8 reference)
{
  // The parts are appended in the order const, type, stars, reference: "Pen" with pointer level 2,
  // const and an lvalue reference gives "const Pen**&". If the type is empty and nothing else is
  // set, the result is empty too, which Declaration relies on.
  std::string text;
  if (isConst)
    text += "const ";
  text += type;
  text.append(pointerLevel, '*');
  text += ReferenceText(reference);
  return text;
}

// The name of the library file a class view came from.
const char* LibraryPathOf(ZuClass* cls, const std::vector<std::unique_ptr<OpenLibrary>>& chain)
{
  // Libraries are matched by the identity of the ZuLibrary object, not by path. A class whose
  // library is not in the chain gets an empty string, not null.
  for (const auto& library : chain) {
    if (library->Library() == cls->GetLibrary())
      return library->Path().c_str();
  }
  return "";
}

// The qualified name where the library records one, else the plain name.
const char* DisplayName(ZuClass* cls)
{
  const char* qualified = cls->GetQualifiedName();
  return qualified != nullptr ? qualified : cls->GetName();
}

// A copy of what the tool prints about one argument. It holds its own strings because the
// ZuVariable it was read from is destroyed as soon as the loop in Describe moves on.
struct ArgumentInfo {
  std::string name;
  // False for a null name and for an empty one, so Declaration adds no stray space after the type
  // and the JSON name is null.
  bool hasName;
  std::string type;
  unsigned pointerLevel;
  bool isConst;
  std::string defaultValue;
  bool hasDefault;
  bool known;  // the extension describes it
  uint8 reference;
};

// A copy of what the tool prints about one method, filled by Describe and read by both the text
// and the JSON output, which therefore agree.
struct MethodInfo {
  std::string name;
  std::string returnType;
  unsigned returnPointerLevel;
  bool returnConst;
  bool isVirtual;
  unsigned zone;
  // Whether the method has an extension. If it has none, the JSON output writes null for the
  // reference and the qualifier flags, not "none" or false.
  bool known;
  // Zero stands for a line that is not known: Line() writes null for it and Place::Append leaves
  // the number out.
  uint32 line;
  uint16 qualifiers;
  uint8 returnReference;
  std::vector<ArgumentInfo> arguments;

  // The bits are the ZU_METHOD_ ones. MemberInfo has a function of the same form that takes
  // ZU_MEMBER_ bits, and the compiler will not notice if the two sets are mixed up.
  bool Has(uint16 bit) const { return (qualifiers & bit) != 0; }
};

// The counterpart of MethodInfo for a data member, with the same rule that known decides between a
// value and null in JSON.
struct MemberInfo {
  std::string name;
  bool hasName;
  std::string type;
  unsigned pointerLevel;
  bool isConst;
  unsigned zone;
  bool known;
  uint32 line;
  uint16 qualifiers;
  uint8 reference;
  // Used only when the ZU_MEMBER_BITFIELD bit is set; both the JSON and the declaration text test
  // that bit first.
  unsigned bitWidth;

  bool Has(uint16 bit) const { return (qualifiers & bit) != 0; }
};

// Copies a method and its arguments into plain values. It does not take ownership: OwnGroup passes
// a method it owns, Groups one that belongs to the walk. Reading the arguments moves the method's
// own first/next iteration.
MethodInfo Describe(ZuMethod* method)
{
  MethodInfo info;
  info.name = Str(method->GetName());
  info.returnType = Str(method->GetReturnTypeName());
  info.returnPointerLevel = method->GetReturnPointerLevel();
  info.returnConst = method->IsReturnTypeConst();
  info.isVirtual = method->IsVirtual();
  info.zone = method->GetZone();
  info.known = method->HasExtension();
  info.line = method->GetLine();
  info.qualifiers = method->GetQualifiers();
  info.returnReference = method->GetReturnReference();
  // The loop owns each argument it is handed. reset() evaluates GetNextArgument() before it
  // deletes the previous argument, and a null result ends the loop.
  for (std::unique_ptr<ZuVariable> argument(method->GetFirstArgument()); argument;
       argument.reset(method->GetNextArgument())) {
    ArgumentInfo a;
    a.hasName = argument->GetName() != nullptr && *argument->GetName() != '\0';
    a.name = Str(argument->GetName());
    a.type = Str(argument->GetTypeName());
    a.pointerLevel = argument->GetPointerLevel();
    a.isConst = argument->IsConst();
    a.hasDefault = argument->GetDefaultValue() != nullptr;
    a.defaultValue = Str(argument->GetDefaultValue());
    a.known = argument->HasExtension();
    a.reference = argument->GetReference();
    info.arguments.push_back(std::move(a));
  }
  return info;
}

// Copies a data member into plain values; as with methods, the caller keeps ownership of the
// object.
MemberInfo Describe(ZuVariable* member)
{
  MemberInfo info;
  info.hasName = member->GetName() != nullptr;
  info.name = Str(member->GetName());
  info.type = Str(member->GetTypeName());
  info.pointerLevel = member->GetPointerLevel();
  info.isConst = member->IsConst();
  info.zone = member->GetZone();
  info.known = member->HasExtension();
  info.line = member->GetLine();
  info.qualifiers = member->GetQualifiers();
  info.reference = member->GetReference();
  info.bitWidth = member->GetBitWidth();
  return info;
}

// A method as the header declares it:
// "virtual void Draw(Canvas* canvas) const = 0", "static Canvas& Current()".
std::string Declaration(const MethodInfo& method)
{
  // The text is put together strictly from left to right in the order C++ requires: specifiers,
  // return type, name and arguments, then const, volatile, noexcept, override, final, and last the
  // "= 0" kind of ending.
  std::string text;
  text.reserve(128);
  if (method.Has(ZU_METHOD_STATIC))
    text += "static ";
  if (method.isVirtual)
    text += "virtual ";
  if (method.Has(ZU_METHOD_EXPLICIT))
    text += "explicit ";
  if (method.Has(ZU_METHOD_CONSTEXPR))
    text += "constexpr ";
  std::string returns = TypeText(method.returnType, method.returnPointerLevel, method.returnConst,
                                 method.returnReference);
  // The space is added only after a return type that is not empty, so a method stored without one,
  // as a constructor would be, starts directly with its name.
  if (!returns.empty())
    text += returns + " ";
  text += method.name + "(";
  for (size_t i = 0; i < method.arguments.size(); ++i) {
    const ArgumentInfo& argument = method.arguments[i];
    if (i > 0)
      text += ", ";
    text += TypeText(argument.type, argument.pointerLevel, argument.isConst, argument.reference);
    if (argument.hasName)
      text += " " + argument.name;
    if (argument.hasDefault)
      text += " = " + argument.defaultValue;
  }
  // The ellipsis needs a comma only after a named argument list: "Log(...)" but "Log(const char*
  // format, ...)".
  if (method.Has(ZU_METHOD_VARIADIC))
    text += method.arguments.empty() ? "..." : ", ...";
  text += ")";
  if (method.Has(ZU_METHOD_CONST))
    text += " const";
  if (method.Has(ZU_METHOD_VOLATILE))
    text += " volatile";
  if (method.Has(ZU_METHOD_NOEXCEPT))
    text += " noexcept";
  if (method.Has(ZU_METHOD_OVERRIDE))
    text += " override";
  if (method.Has(ZU_METHOD_FINAL))
    text += " final";
  // A declaration can end in only one of these, hence the else-if chain. If several bits are set,
  // pure wins over deleted, and deleted over defaulted.
  if (method.Has(ZU_METHOD_PURE))
    text += " = 0";
  else if (method.Has(ZU_METHOD_DELETED))
    text += " = delete";
  else if (method.Has(ZU_METHOD_DEFAULTED))
    text += " = default";
  return text;
}

// A member as the header declares it: "static int fCount", "unsigned fFlags : 3".
std::string Declaration(const MemberInfo& member)
{
  // Works like the method version, but const comes from TypeText, after all the other specifiers:
  // a volatile const int member reads "volatile const int fState".
  std::string text;
  if (member.Has(ZU_MEMBER_STATIC))
    text += "static ";
  if (member.Has(ZU_MEMBER_MUTABLE))
    text += "mutable ";
  if (member.Has(ZU_MEMBER_CONSTEXPR))
    text += "constexpr ";
  if (member.Has(ZU_MEMBER_VOLATILE))
    text += "volatile ";
  text += TypeText(member.type, member.pointerLevel, member.isConst, member.reference);
  text += " ";
  // A member may have no name, as with a padding bit-field, which would read "unsigned (unnamed) :
  // 3".
  text += member.hasName ? member.name : "(unnamed)";
  if (member.Has(ZU_MEMBER_BITFIELD))
    text += " : " + std::to_string(member.bitWidth);
  return text;
}

// Tests for a union first, so the answer of IsStruct() does not matter for one. The JSON output
// uses the word only if the class has an extension.
const char* KindWord(ZuClass* cls)
{
  if (cls->IsUnion())
    return "union";
  return cls->IsStruct() ? "struct" : "class";
}

// A kind that is not listed still gets a usable word, "type".
const char* NestedKindWord(uint8 kind)
{
  switch (kind) {
    case ZU_NESTED_ENUM: return "enum";
    case ZU_NESTED_ENUM_CLASS: return "enum class";
    case ZU_NESTED_TYPEDEF: return "typedef";
    case ZU_NESTED_USING: return "using";
    case ZU_NESTED_CLASS: return "class";
    default: return "type";
  }
}

// Returns the names as the class stores them, in index order, without looking any of them up. The
// print functions do the lookup themselves to tell which bases can be found.
std::vector<std::string> BaseNames(ZuClass* cls)
{
  std::vector<std::string> names;
  for (unsigned i = 0; i < cls->CountFathers(); ++i)
    names.push_back(Str(cls->GetFatherName(i)));
  return names;
}

// Names only, like BaseNames; neither output checks whether a friend exists in a library.
std::vector<std::string> FriendNames(ZuClass* cls)
{
  std::vector<std::string> names;
  for (unsigned i = 0; i < cls->CountFriends(); ++i)
    names.push_back(Str(cls->GetFriendName(i)));
  return names;
}

// The qualified names of the other classes of the library that share the
// class's plain name (a plain name shows the preferred one of them).
std::vector<std::string> Namesakes(ZuClass* cls)
{
  std::vector<std::string> names;
  const char* plain = cls->GetName();
  // A class without a qualified name gets an empty list, and so does one without a plain name,
  // which leaves nothing to search by.
  if (plain == nullptr || cls->GetQualifiedName() == nullptr)
    return names;
  ZuLibrary* library = cls->GetLibrary();
  // The cursor carries the position of the search from one GetNextNamesake call to the next, so it
  // starts at zero and the same variable must be passed each time.
  unsigned int cursor = 0;
  for (std::unique_ptr<ZuClass> other(library->GetNextNamesake(plain, &cursor)); other;
       other.reset(library->GetNextNamesake(plain, &cursor))) {
    const char* qualified = other->GetQualifiedName();
    // The search also comes across the class itself, as a separate ZuClass object, so positions
    // are compared and not pointers. Namesakes without a qualified name are skipped, since they
    // could not be told apart in the output.
    if (other->GetPosition() != cls->GetPosition() && qualified != nullptr)
      names.push_back(qualified);
  }
  return names;
}

// The methods and members of one class of the walk.
struct ClassGroup {
  // Not owned. It points either to the class that CommandShow holds or to one that belongs to the
  // ZuInheritance walk, so both must outlive the groups.
  ZuClass* cls;
  std::vector<MethodInfo> methods;
  std::vector<MemberInfo> members;
};

// The class and every base the walk visited, each with what it lists.
std::vector<ClassGroup> Groups(const ZuInheritance& walk)
{
  std::vector<ClassGroup> groups;
  int32 count = walk.CountClasses();
  // A group is made for every class, even one that will list nothing, so that a group's index
  // equals the class's index in the walk. The owner index below depends on this, and the print
  // functions take group 0 as the class asked for and the rest as its bases.
  for (int32 i = 0; i < count; ++i)
    groups.push_back({walk.ClassAt(i), {}, {}});
  int32 owner;
  for (int32 i = 0; i < walk.CountMethods(); ++i) {
    ZuMethod* method = walk.MethodAt(i, &owner);
    // Only count groups exist, so an entry whose owner index lies beyond them is dropped instead
    // of being stored past the end of the vector.
    if (owner < count)
      groups[size_t(owner)].methods.push_back(Describe(method));
  }
  for (int32 i = 0; i < walk.CountMembers(); ++i) {
    ZuVariable* member = walk.MemberAt(i, &owner);
    if (owner < count)
      groups[size_t(owner)].members.push_back(Describe(member));
  }
  return groups;
}

// The class alone: its methods and members of the zones asked, as the walk
// of its inheritance lists them for the class itself, without reading its
// bases.
ClassGroup OwnGroup(ZuClass* cls, unsigned zones)
{
  ClassGroup group{cls, {}, {}};
  // All methods are fetched and then filtered by their own zone, while for members the mask goes
  // to GetFirstMember. With public and protected asked for, the mask is 5 and a private method is
  // left out because 2 & 5 is 0. The position of each iteration is kept by cls, so nothing in the
  // loop may restart it.
  for (std::unique_ptr<ZuMethod> method(cls->GetFirstMethod(ZU_ZONE_ALL)); method;
       method.reset(cls->GetNextMethod())) {
    if ((method->GetZone() & zones) != 0)
      group.methods.push_back(Describe(method.get()));
  }
  for (std::unique_ptr<ZuVariable> member(cls->GetFirstMember(zones)); member;
       member.reset(cls->GetNextMember()))
    group.members.push_back(Describe(member.get()));
  return group;
}

// JSON: a flag that the extension knows, or null.
void Flag(JsonWriter& json, const char* key, bool known, bool value)
{
  // Null tells a reader that the library does not know the answer, which false would hide. Exactly
  // one value has to follow a Key() call, and both branches write one.
  json.Key(key);
  if (known)
    json.Bool(value);
  else
    json.Null();
}

void Line(JsonWriter& json, uint32 line)
{
  json.Key("line");
  if (line != 0)
    json.Number(line);
  else
    json.Null();
}

// Keeps three cases apart: null for not known, "none" for known to be no reference, and "&" or
// "&&". "none" needs its own branch because ReferenceText gives an empty string there.
void Reference(JsonWriter& json, bool known, uint8 reference)
{
  json.Key("reference");
  if (!known)
    json.Null();
  else if (reference == ZU_REF_NONE)
    json.String("none");
  else
    json.String(ReferenceText(reference));
}

// A path as a string (valid UTF-8 always), with its original bytes beside
// it when they are not UTF-8.
void PathFields(JsonWriter& json, const char* key, const char* path)
{
  json.Field(key, path);
  // For the key "header" this adds "headerBytes". The key is always written, with null when the
  // path is absent or valid UTF-8. Otherwise it carries the percent-encoded bytes, since the
  // writer has replaced the malformed ones in the first field by U+FFFD and they could not be
  // recovered from it.
  json.Key((std::string(key) + "Bytes").c_str());
  if (path != nullptr && !zu_escape::IsUtf8(path))
    json.String(zu_escape::PercentEncoded(path).c_str());
  else
    json.Null();
}

// Writes one method as a complete object. The "const" inside "returns" belongs to the return type;
// the "const" among the flags further down is the method's own qualifier.
void MethodJson(JsonWriter& json, const MethodInfo& method)
{
  json.BeginObject();
  json.Field("name", method.name.c_str());
  json.Field("zone", ZoneName(method.zone));
  json.Key("returns");
  json.BeginObject();
  json.Field("type", method.returnType.c_str());
  // The cast is needed: an unsigned value converts equally well to the int64_t and the bool
  // overload of Field, so the call would be ambiguous without it.
  json.Field("pointerLevel", static_cast<int64_t>(method.returnPointerLevel));
  json.Field("const", method.returnConst);
  Reference(json, method.known, method.returnReference);
  json.EndObject();
  // Written as a plain true or false even if the method has no extension, unlike the flags from
  // the table below.
  json.Field("virtual", method.isVirtual);
  json.Key("arguments");
  json.BeginArray();
  for (const ArgumentInfo& argument : method.arguments) {
    json.BeginObject();
    json.Field("name", argument.hasName ? argument.name.c_str() : nullptr);
    json.Field("type", argument.type.c_str());
    json.Field("pointerLevel", static_cast<int64_t>(argument.pointerLevel));
    json.Field("const", argument.isConst);
    json.Field("default", argument.hasDefault ? argument.defaultValue.c_str() : nullptr);
    Reference(json, argument.known, argument.reference);
    json.EndObject();
  }
  json.EndArray();
  Line(json, method.line);
  // The table sets the order of the flags in the output. Volatile and constexpr have no key of
  // their own and show only in the "declaration" text.
  const struct {
    const char* key;
    uint16 bit;
  } flags[] = {
    {"const", ZU_METHOD_CONST}, {"static", ZU_METHOD_STATIC}, {"pure", ZU_METHOD_PURE},
    {"deleted", ZU_METHOD_DELETED}, {"defaulted", ZU_METHOD_DEFAULTED},
    {"override", ZU_METHOD_OVERRIDE}, {"final", ZU_METHOD_FINAL},
    {"noexcept", ZU_METHOD_NOEXCEPT}, {"explicit", ZU_METHOD_EXPLICIT},
    {"variadic", ZU_METHOD_VARIADIC},
  };
  for (const auto& flag : flags)
    Flag(json, flag.key, method.known, method.Has(flag.bit));
  json.Field("declaration", Declaration(method).c_str());
  json.EndObject();
}

// Writes one data member as a complete object. Of its qualifiers only static and the bit-field
// width get a key; mutable, constexpr and volatile show in the "declaration" text alone.
void MemberJson(JsonWriter& json, const MemberInfo& member)
{
  json.BeginObject();
  json.Field("name", member.hasName ? member.name.c_str() : nullptr);
  json.Field("type", member.type.c_str());
  json.Field("pointerLevel", static_cast<int64_t>(member.pointerLevel));
  json.Field("const", member.isConst);
  json.Field("zone", ZoneName(member.zone));
  Line(json, member.line);
  Flag(json, "static", member.known, member.Has(ZU_MEMBER_STATIC));
  Reference(json, member.known, member.reference);
  json.Key("bitWidth");
  // Null covers both a member that is no bit-field and one without an extension; the "static"
  // flag, which is null only in the second case, tells them apart.
  if (member.known && member.Has(ZU_MEMBER_BITFIELD))
    json.Number(member.bitWidth);
  else
    json.Null();
  json.Field("declaration", Declaration(member).c_str());
  json.EndObject();
}

// The fields that say which class a group is and where it is declared.
void ClassIdentityJson(JsonWriter& json, ZuClass* cls, const char* libraryPath)
{
  // Writes fields but opens no object, so the caller must be inside one. The class itself, each
  // inherited group and the result of zu find share it and so start with the same keys.
  json.Field("name", cls->GetName());
  json.Field("qualifiedName", cls->GetQualifiedName());
  json.Field("library", libraryPath);
  PathFields(json, "header", cls->GetHeaderFile());
  Line(json, cls->GetLine());
}

// Adds two keys to the object the caller has open. Both arrays are written even if they are empty.
void GroupMembersJson(JsonWriter& json, const ClassGroup& group)
{
  json.Key("methods");
  json.BeginArray();
  for (const MethodInfo& method : group.methods)
    MethodJson(json, method);
  json.EndArray();
  json.Key("members");
  json.BeginArray();
  for (const MemberInfo& member : group.members)
    MemberJson(json, member);
  json.EndArray();
}

void PrintClassJson(ZuClass* cls, const std::vector<ClassGroup>& groups, bool inherited,
                    const std::vector<std::unique_ptr<OpenLibrary>>& chain)
{
  // Whether the class has an extension. Without one, the kind, the three flags and the nested
  // types are all written as null.
  bool known = cls->HasExtension();
  JsonWriter json(stdout);
  json.BeginObject();
  ClassIdentityJson(json, cls, LibraryPathOf(cls, chain));
  json.Field("kind", known ? KindWord(cls) : nullptr);
  Flag(json, "nested", known, cls->IsNested());
  Flag(json, "template", known, cls->IsTemplate());
  Flag(json, "specialization", known, cls->IsSpecialization());
  json.Field("templateParameters", cls->GetTemplateParameters());
  json.Key("bases");
  json.BeginArray();
  for (const std::string& base : BaseNames(cls)) {
    // The lookup starts at the library that holds the class, which need not be the first of the
    // chain. The result only answers whether the base can be found and is released at the end of
    // each round.
    std::unique_ptr<ZuClass> resolved(cls->GetLibrary()->GetClass(base.c_str()));
    json.BeginObject();
    json.Field("name", base.c_str());
    json.Field("resolved", resolved != nullptr);
    json.EndObject();
  }
  json.EndArray();
  json.Key("friends");
  json.BeginArray();
  for (const std::string& name : FriendNames(cls))
    json.String(name.c_str());
  json.EndArray();
  json.Key("namesakes");
  json.BeginArray();
  for (const std::string& name : Namesakes(cls))
    json.String(name.c_str());
  json.EndArray();
  // The first group is the class itself, so the vector must not be empty.
  GroupMembersJson(json, groups.front());
  json.Key("nestedTypes");
  // Null means that nested types are not known, an empty array that the class has none.
  if (!known) {
    json.Null();
  } else {
    json.BeginArray();
    ZuNestedType nested;
    // There is no count here: GetNestedType fills nested for each index and the loop stops at the
    // first index it refuses.
    for (unsigned i = 0; cls->GetNestedType(i, &nested); ++i) {
      json.BeginObject();
      json.Field("name", nested.name);
      json.Field("kind", NestedKindWord(nested.kind));
      json.Field("zone", ZoneName(nested.zone));
      Line(json, nested.line);
      json.EndObject();
    }
    json.EndArray();
  }
  // The key appears only with --inherited, so an empty array there means that no base was visited,
  // while a missing key means that the option was not given. The count starts at 1 because group 0
  // has been written above.
  if (inherited) {
    json.Key("inherited");
    json.BeginArray();
    for (size_t i = 1; i < groups.size(); ++i) {
      json.BeginObject();
      ClassIdentityJson(json, groups[i].cls, LibraryPathOf(groups[i].cls, chain));
      GroupMembersJson(json, groups[i]);
      json.EndObject();
    }
    json.EndArray();
  }
  json.EndObject();
  json.Finish();
}

// Joins with ", ", so A and B give "A, B". An empty result becomes "-" so that the labelled line
// is never left blank.
std::string Joined(const std::vector<std::string>& words)
{
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty())
      text += ", ";
    text += word;
  }
  return text.empty() ? "-" : text;
}

// The text of `zu show` is assembled in one buffer, escaped for the
// terminal as it goes, and written at once.

// A header's path, escaped once for every line that names it.
class Place {
public:
  explicit Place(const char* header) : fHeader(header) { zu_escape::AppendForText(fEscaped, header); }

  // Appends "/abs/Shape.h:12", the header alone, "line 12", or nothing;
  // false when nothing was appended. (Escaping the path apart from what
  // follows it changes nothing: a digit or ':' continues no UTF-8
  // sequence, and an escape never runs past the end of the path.)
  bool Append(std::string& out, uint32 line) const
  {
    if (fHeader != nullptr) {
      out += fEscaped;
      if (line != 0) {
        out += ':';
        AppendNumber(out, line);
      }
      // With a header present, nothing was appended only if its path is empty and the line is 0.
      // Callers use the false result to print "-" or to take back a separator.
      return line != 0 || !fEscaped.empty();
    }
    if (line == 0)
      return false;
    out += "line ";
    AppendNumber(out, line);
    return true;
  }

private:
  static void AppendNumber(std::string& out, uint32 value)
  {
    // A uint32 has at most 10 decimal digits, so 16 bytes always suffice and the result needs no
    // error check. to_chars writes no terminating zero; end.ptr marks where the digits stop.
    char digits[16];
    std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr);
  }

  // Kept only to tell a missing header from an empty one. The text itself is read once, in the
  // constructor, and afterwards comes from fEscaped.
  const char* fHeader;
  std::string fEscaped;
};

// One line of a declaration list: zone, declaration, place.
void AppendDeclaration(std::string& out, const std::string& indent, unsigned zone,
                       const std::string& declaration, const Place& place, uint32 line)
{
  out += indent;
  const char* zoneName = ZoneName(zone);
  size_t width = strlen(zoneName);
  out.append(zoneName, width);
  // Pads the zone to 10 columns, and the space after it makes 11, so "public" and "protected"
  // start their declarations in the same column. The test guards the unsigned subtraction, which
  // would wrap to a huge count for a name longer than 10.
  out.append(width < 10 ? 10 - width : 0, ' ');
  out += ' ';
  zu_escape::AppendForText(out, declaration.c_str());
  // The separator is written before it is known whether a place follows. If none does, the text is
  // cut back to this length, so the line does not end in spaces.
  size_t before = out.size();
  out += "  ";
  if (!place.Append(out, line))
    out.resize(before);
  out += '\n';
}

void AppendGroup(std::string& out, const ClassGroup& group, const std::string& indent)
{
  // One Place serves the whole group, since its methods and members are all shown with the header
  // of the class that declares them; the path is thus escaped once, not once a line.
  Place place(group.cls->GetHeaderFile());
  std::string inner = indent + "  ";
  out += indent;
  out += group.methods.empty() ? "methods:  -\n" : "methods:\n";
  for (const MethodInfo& method : group.methods)
    AppendDeclaration(out, inner, method.zone, Declaration(method), place, method.line);
  out += indent;
  out += group.members.empty() ? "members:  -\n" : "members:\n";
  for (const MemberInfo& member : group.members)
    AppendDeclaration(out, inner, member.zone, Declaration(member), place, member.line);
}

// A labelled line of the class's head: "  bases:    A, B".
void AppendField(std::string& out, const char* label, const std::string& text)
{
  // The label is a literal of this tool and goes out as it is; only the text, which comes from a
  // library or a path, is escaped.
  out += label;
  zu_escape::AppendForText(out, text.c_str());
  out += '\n';
}

void PrintClassText(ZuClass* cls, const std::vector<ClassGroup>& groups, bool inherited,
                    const std::vector<std::unique_ptr<OpenLibrary>>& chain)
{
  std::string out;
  out.reserve(8192);
  std::string head = KindWord(cls);
  // For a template the parameter list goes in front of the kind word, as in "template <typename T>
  // class". The parameters come from the library, so the whole head is escaped below.
  if (cls->GetTemplateParameters() != nullptr)
    head = "template <" + std::string(cls->GetTemplateParameters()) + "> " + head;
  zu_escape::AppendForText(out, head.c_str());
  out += ' ';
  zu_escape::AppendForText(out, DisplayName(cls));
  out += '\n';
  AppendField(out, "  library:  ", LibraryPathOf(cls, chain));
  Place place(cls->GetHeaderFile());
  out += "  header:   ";
  if (!place.Append(out, cls->GetLine()))
    out += '-';
  out += '\n';
  std::vector<std::string> bases;
  for (const std::string& base : BaseNames(cls)) {
    // The same lookup as in the JSON output: a base that cannot be found is still listed, but
    // marked.
    std::unique_ptr<ZuClass> resolved(cls->GetLibrary()->GetClass(base.c_str()));
    bases.push_back(resolved ? base : base + " (not in the libraries)");
  }
  AppendField(out, "  bases:    ", Joined(bases));
  AppendField(out, "  friends:  ", Joined(FriendNames(cls)));
  std::vector<std::string> namesakes = Namesakes(cls);
  // Unlike bases and friends, which show "-" when there are none, this line is left out.
  if (!namesakes.empty())
    AppendField(out, "  see also: ", Joined(namesakes));
  AppendGroup(out, groups.front(), "  ");

  // The count is tested first so that the heading does not appear over an empty list. The nested
  // types reuse the class's own Place, as they are shown with its header.
  if (cls->CountNestedTypes() > 0) {
    out += "  nested types:\n";
    ZuNestedType nested;
    for (unsigned i = 0; cls->GetNestedType(i, &nested); ++i)
      AppendDeclaration(out, "    ", nested.zone,
                        std::string(NestedKindWord(nested.kind)) + " " + Str(nested.name), place,
                        nested.line);
  }

  for (size_t i = 1; inherited && i < groups.size(); ++i) {
    ZuClass* base = groups[i].cls;
    out += "  inherited from ";
    zu_escape::AppendForText(out, DisplayName(base));
    out += " (";
    zu_escape::AppendForText(out, LibraryPathOf(base, chain));
    // The same step back as in AppendDeclaration: with a place the line reads "(LIB,
    // /abs/Shape.h:12):", without one the ", " is removed and it reads "(LIB):".
    size_t before = out.size();
    out += ", ";
    if (!Place(base->GetHeaderFile()).Append(out, base->GetLine()))
      out.resize(before);
    out += "):\n";
    AppendGroup(out, groups[i], "    ");
  }
  fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

int CommandClasses(Arguments& args)
{
  // Options have to be declared before Parse, which is given only the command's name besides.
  args.Flag("--help");
  args.Flag("--json");
  if (!args.Parse("classes"))
    return kExitUsage;
  // Help is handled before the arguments are counted, so that "zu classes --help" works without a
  // library.
  if (args.Has("--help")) {
    fputs(kClassesHelp, stdout);
    return kExitOk;
  }
  const std::vector<std::string>& positional = args.Positional();
  if (positional.empty() || positional.size() > 2) {
    Error("classes: needs a library file and at most one pattern (see 'zu classes --help')");
    return kExitUsage;
  }
  const char* pattern = positional.size() == 2 ? positional[1].c_str() : nullptr;

  OpenLibrary library;
  if (!library.OpenForQuery(positional[0].c_str()))
    return kExitError;
  ZuLibrary* lib = library.Library();

  // Rows hold copies because each ZuClass is destroyed when the loop moves on. They are collected
  // before anything is printed because the column width depends on all of them. The two flags keep
  // a missing value apart from an empty one.
  struct Row {
    std::string name;
    std::string qualified;
    bool hasQualified;
    std::string header;
    bool hasHeader;
    uint32 line;
  };
  std::vector<Row> rows;
  size_t width = 0;
  for (std::unique_ptr<ZuClass> cls(lib->GetFirstClass()); cls; cls.reset(lib->GetNextClass())) {
    const char* name = cls->GetName();
    const char* qualified = cls->GetQualifiedName();
    if (name == nullptr)
      continue;
    // fnmatch returns 0 for a match, so a class is skipped only if neither name matches. With the
    // pattern "ui::*" the plain name Button fails but ui::Button matches, and the class is kept.
    if (pattern != nullptr && fnmatch(pattern, name, 0) != 0 &&
        (qualified == nullptr || fnmatch(pattern, qualified, 0) != 0))
      continue;
    const char* header = cls->GetHeaderFile();
    rows.push_back({name, Str(qualified), qualified != nullptr, Str(header), header != nullptr,
                    cls->GetLine()});
    // Measured on the escaped name, which is what gets printed and may be longer than the stored
    // one. It is a count of bytes, as is the padding of printf's %-*s.
    width = std::max(width, zu_escape::ForText(DisplayName(cls.get())).size());
  }

  if (args.Has("--json")) {
    JsonWriter json(stdout);
    json.BeginArray();
    for (const Row& row : rows) {
      json.BeginObject();
      json.Field("name", row.name.c_str());
      json.Field("qualifiedName", row.hasQualified ? row.qualified.c_str() : nullptr);
      PathFields(json, "header", row.hasHeader ? row.header.c_str() : nullptr);
      Line(json, row.line);
      json.EndObject();
    }
    json.EndArray();
    json.Finish();
  } else {
    for (const Row& row : rows) {
      std::string place;
      if (!Place(row.hasHeader ? row.header.c_str() : nullptr).Append(place, row.line))
        place = "-";
      // Picks the name by the same rule as DisplayName, which the width was measured with.
      printf("%-*s  %s\n", static_cast<int>(width),
             zu_escape::ForText(row.hasQualified ? row.qualified : row.name).c_str(), place.c_str());
    }
  }
  // An empty result is an error only if a pattern was given; a library without classes is a valid
  // answer. With --json the empty array has been written to stdout by this point, so a script must
  // look at the exit code as well.
  if (pattern != nullptr && rows.empty()) {
    Error("classes: no class matches '%s'", pattern);
    return kExitNotFound;
  }
  return kExitOk;
}

int CommandShow(Arguments& args)
{
  args.Flag("--help");
  args.Flag("--json");
  args.Flag("--inherited");
  args.MultiOption("--chain");
  args.Option("--zones");
  if (!args.Parse("show"))
    return kExitUsage;
  if (args.Has("--help")) {
    fputs(kShowHelp, stdout);
    return kExitOk;
  }
  const std::vector<std::string>& positional = args.Positional();
  if (positional.size() != 2) {
    Error("show: needs a library file and a class name (see 'zu show --help')");
    return kExitUsage;
  }
  unsigned zones = kPublic | kPrivate | kProtected;
  // ParseZones overwrites the default of all zones set above, and a list it rejects ends the
  // command before the mask is used.
  if (args.Has("--zones") && !ParseZones(args.Value("--zones"), &zones)) {
    Error("show: --zones takes a list of public, protected and private, not '%s'", args.Value("--zones"));
    return kExitUsage;
  }

  // LIBRARY goes first and the --chain libraries follow in the order given, so chain.front() below
  // is LIBRARY and the lookup starts there.
  std::vector<std::string> paths{positional[0]};
  for (const std::string& path : args.Values("--chain"))
    paths.push_back(path);
  std::vector<std::unique_ptr<OpenLibrary>> chain;
  if (!OpenChain(paths, &chain))
    return kExitError;

  // The class is looked up along the whole chain; the libraries after the
  // one that holds it still serve its base classes and types.
  const std::string& name = positional[1];
  // Declared after chain, so it is destroyed before the libraries it was read from; the walk and
  // the groups come later still and go first.
  std::unique_ptr<ZuClass> cls(chain.front()->Library()->GetClass(name.c_str()));
  if (!cls) {
    if (chain.size() == 1)
      Error("%s: no class '%s'", chain.front()->Path().c_str(), name.c_str());
    else
      Error("no class '%s' in the %zu libraries searched", name.c_str(), chain.size());
    return kExitNotFound;
  }
  bool inherited = args.Has("--inherited");
  // The walk owns the base classes the groups show.
  std::unique_ptr<ZuInheritance> walk;
  std::vector<ClassGroup> groups;
  if (inherited) {
    // The walk has to stay alive until the printing is done, since the groups keep bare pointers
    // to its classes. The other branch makes a single group that points to cls and needs no walk.
    walk.reset(new ZuInheritance(cls.get(), zones));
    groups = Groups(*walk);
  } else {
    groups.push_back(OwnGroup(cls.get(), zones));
  }
  if (args.Has("--json"))
    PrintClassJson(cls.get(), groups, inherited, chain);
  else
    PrintClassText(cls.get(), groups, inherited, chain);
  return kExitOk;
}

int CommandFind(Arguments& args)
{
  args.Flag("--help");
  args.Flag("--json");
  if (!args.Parse("find"))
    return kExitUsage;
  if (args.Has("--help")) {
    fputs(kFindHelp, stdout);
    return kExitOk;
  }
  // A copy and not a reference, because the class name is taken off the end to leave only the
  // library paths.
  std::vector<std::string> positional = args.Positional();
  if (positional.size() < 2) {
    Error("find: needs at least one library file and a class name (see 'zu find --help')");
    return kExitUsage;
  }
  // The class is the last argument: "zu find A B ui::Button" searches A and then B for ui::Button.
  // The name is copied, as a reference to back() would dangle after pop_back().
  std::string name = positional.back();
  positional.pop_back();

  std::vector<std::unique_ptr<OpenLibrary>> chain;
  if (!OpenChain(positional, &chain))
    return kExitError;
  std::unique_ptr<ZuClass> cls(chain.front()->Library()->GetClass(name.c_str()));
  if (!cls) {
    Error("no class '%s' in the %zu libraries searched", name.c_str(), chain.size());
    return kExitNotFound;
  }
  // The class may have been found in any library of the chain, so the path is taken from the one
  // the class reports and not from the first.
  const char* libraryPath = LibraryPathOf(cls.get(), chain);
  if (args.Has("--json")) {
    JsonWriter json(stdout);
    json.BeginObject();
    ClassIdentityJson(json, cls.get(), libraryPath);
    json.EndObject();
    json.Finish();
  } else {
    std::string place;
    if (!Place(cls->GetHeaderFile()).Append(place, cls->GetLine()))
      place = "-";
    printf("%s  %s\n", zu_escape::ForText(libraryPath).c_str(), place.c_str());
  }
  return kExitOk;
}
