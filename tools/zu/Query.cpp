// zu classes, zu show and zu find: queries of library files.
#include "Json.h"
#include "ZuTool.h"

#include <ZuClass.h>
#include <ZuLibrary.h>
#include <ZuMethod.h>
#include <ZuVariable.h>

#include <fnmatch.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char kClassesHelp[] =
    "usage: zu classes LIBRARY [PATTERN] [--json]\n"
    "\n"
    "Lists the classes of LIBRARY in the order they were first stored, with\n"
    "the header that declares each. PATTERN is a shell pattern (Shape*, *View).\n";

const char kShowHelp[] =
    "usage: zu show LIBRARY CLASS [--chain LIB]... [--zones LIST] [--json]\n"
    "\n"
    "Shows a class of LIBRARY: its header, base classes, friends, methods with\n"
    "return types, qualifiers and arguments with defaults, and members.\n"
    "\n"
    "  --chain LIB    a library searched after LIBRARY for base classes and types\n"
    "                 (repeat for several, in order)\n"
    "  --zones LIST   the access zones to show: public,protected,private (default all)\n";

const char kFindHelp[] =
    "usage: zu find LIBRARY... CLASS [--json]\n"
    "\n"
    "Looks CLASS up along the chain of libraries in the order given (the\n"
    "project's first, then the system's) and tells which library holds it.\n";

const unsigned kPublic = 1, kPrivate = 2, kProtected = 4;

const char* ZoneName(unsigned zone)
{
  switch (zone) {
    case kPublic: return "public";
    case kPrivate: return "private";
    case kProtected: return "protected";
    default: return "unknown";
  }
}

bool ParseZones(const char* text, unsigned* mask)
{
  *mask = 0;
  std::string list(text);
  size_t start = 0;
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
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return *mask != 0;
}

std::string TypeText(const char* type, unsigned pointerLevel, bool isConst)
{
  std::string text;
  if (isConst)
    text += "const ";
  text += type != nullptr ? type : "";
  if (pointerLevel > 0) {
    text += ' ';
    text.append(pointerLevel, '*');
  }
  return text;
}

// The name of the library file a class view came from.
const char* LibraryPathOf(ZuClass* cls, const std::vector<std::unique_ptr<OpenLibrary>>& chain)
{
  for (const auto& library : chain) {
    if (library->Library() == cls->GetLibrary())
      return library->Path().c_str();
  }
  return "";
}

struct MethodInfo {
  std::string name;
  std::string returnType;
  unsigned returnPointerLevel;
  bool returnConst;
  bool isVirtual;
  unsigned zone;
  struct Argument {
    std::string name;
    bool hasName;
    std::string type;
    unsigned pointerLevel;
    bool isConst;
    std::string defaultValue;
    bool hasDefault;
  };
  std::vector<Argument> arguments;
};

struct MemberInfo {
  std::string name;
  bool hasName;
  std::string type;
  unsigned pointerLevel;
  bool isConst;
  unsigned zone;
};

std::string Str(const char* text) { return text != nullptr ? text : ""; }

std::vector<MethodInfo> CollectMethods(ZuClass* cls, unsigned zones)
{
  std::vector<MethodInfo> methods;
  for (std::unique_ptr<ZuMethod> method(cls->GetFirstMethod(zones)); method;
       method.reset(cls->GetNextMethod())) {
    MethodInfo info;
    info.name = Str(method->GetName());
    info.returnType = Str(method->GetReturnTypeName());
    info.returnPointerLevel = method->GetReturnPointerLevel();
    info.returnConst = method->IsReturnTypeConst();
    info.isVirtual = method->IsVirtual();
    info.zone = method->GetZone();
    for (std::unique_ptr<ZuVariable> argument(method->GetFirstArgument()); argument;
         argument.reset(method->GetNextArgument())) {
      MethodInfo::Argument a;
      a.hasName = argument->GetName() != nullptr && *argument->GetName() != '\0';
      a.name = Str(argument->GetName());
      a.type = Str(argument->GetTypeName());
      a.pointerLevel = argument->GetPointerLevel();
      a.isConst = argument->IsConst();
      a.hasDefault = argument->GetDefaultValue() != nullptr;
      a.defaultValue = Str(argument->GetDefaultValue());
      info.arguments.push_back(a);
    }
    methods.push_back(info);
  }
  return methods;
}

std::vector<MemberInfo> CollectMembers(ZuClass* cls, unsigned zones)
{
  std::vector<MemberInfo> members;
  for (std::unique_ptr<ZuVariable> member(cls->GetFirstMember(zones)); member;
       member.reset(cls->GetNextMember())) {
    MemberInfo info;
    info.hasName = member->GetName() != nullptr;
    info.name = Str(member->GetName());
    info.type = Str(member->GetTypeName());
    info.pointerLevel = member->GetPointerLevel();
    info.isConst = member->IsConst();
    info.zone = member->GetZone();
    members.push_back(info);
  }
  return members;
}

std::vector<std::string> BaseNames(ZuClass* cls)
{
  std::vector<std::string> names;
  for (unsigned i = 0; i < cls->CountFathers(); ++i)
    names.push_back(Str(cls->GetFatherName(i)));
  return names;
}

std::vector<std::string> FriendNames(ZuClass* cls)
{
  std::vector<std::string> names;
  for (unsigned i = 0; i < cls->CountFriends(); ++i)
    names.push_back(Str(cls->GetFriendName(i)));
  return names;
}

void PrintClassJson(ZuClass* cls, const char* libraryPath, unsigned zones)
{
  JsonWriter json(stdout);
  json.BeginObject();
  json.Field("name", cls->GetName());
  json.Field("library", libraryPath);
  json.Field("header", cls->GetHeaderFile());
  json.Key("bases");
  json.BeginArray();
  for (const std::string& base : BaseNames(cls)) {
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
  json.Key("methods");
  json.BeginArray();
  for (const MethodInfo& method : CollectMethods(cls, zones)) {
    json.BeginObject();
    json.Field("name", method.name.c_str());
    json.Field("zone", ZoneName(method.zone));
    json.Key("returns");
    json.BeginObject();
    json.Field("type", method.returnType.c_str());
    json.Field("pointerLevel", static_cast<int64_t>(method.returnPointerLevel));
    json.Field("const", method.returnConst);
    json.EndObject();
    json.Field("virtual", method.isVirtual);
    json.Key("arguments");
    json.BeginArray();
    for (const MethodInfo::Argument& argument : method.arguments) {
      json.BeginObject();
      json.Key("name");
      if (argument.hasName)
        json.String(argument.name.c_str());
      else
        json.Null();
      json.Field("type", argument.type.c_str());
      json.Field("pointerLevel", static_cast<int64_t>(argument.pointerLevel));
      json.Field("const", argument.isConst);
      json.Key("default");
      if (argument.hasDefault)
        json.String(argument.defaultValue.c_str());
      else
        json.Null();
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.Key("members");
  json.BeginArray();
  for (const MemberInfo& member : CollectMembers(cls, zones)) {
    json.BeginObject();
    json.Key("name");
    if (member.hasName)
      json.String(member.name.c_str());
    else
      json.Null();
    json.Field("type", member.type.c_str());
    json.Field("pointerLevel", static_cast<int64_t>(member.pointerLevel));
    json.Field("const", member.isConst);
    json.Field("zone", ZoneName(member.zone));
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.Finish();
}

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

void PrintClassText(ZuClass* cls, const char* libraryPath, unsigned zones)
{
  printf("class %s\n", cls->GetName());
  printf("  library:  %s\n", libraryPath);
  printf("  header:   %s\n", cls->GetHeaderFile() != nullptr ? cls->GetHeaderFile() : "-");
  std::vector<std::string> bases;
  for (const std::string& base : BaseNames(cls)) {
    std::unique_ptr<ZuClass> resolved(cls->GetLibrary()->GetClass(base.c_str()));
    bases.push_back(resolved ? base : base + " (not in the libraries)");
  }
  printf("  bases:    %s\n", Joined(bases).c_str());
  printf("  friends:  %s\n", Joined(FriendNames(cls)).c_str());

  std::vector<MethodInfo> methods = CollectMethods(cls, zones);
  printf("  methods:%s\n", methods.empty() ? "  -" : "");
  for (const MethodInfo& method : methods) {
    std::string line = method.isVirtual ? "virtual " : "";
    std::string returns = TypeText(method.returnType.c_str(), method.returnPointerLevel, method.returnConst);
    if (!returns.empty())
      line += returns + " ";
    line += method.name + "(";
    for (size_t i = 0; i < method.arguments.size(); ++i) {
      const MethodInfo::Argument& argument = method.arguments[i];
      if (i > 0)
        line += ", ";
      line += TypeText(argument.type.c_str(), argument.pointerLevel, argument.isConst);
      if (argument.hasName)
        line += " " + argument.name;
      if (argument.hasDefault)
        line += " = " + argument.defaultValue;
    }
    line += ")";
    printf("    %-10s %s\n", ZoneName(method.zone), line.c_str());
  }

  std::vector<MemberInfo> members = CollectMembers(cls, zones);
  printf("  members:%s\n", members.empty() ? "  -" : "");
  for (const MemberInfo& member : members) {
    std::string line = TypeText(member.type.c_str(), member.pointerLevel, member.isConst);
    line += " ";
    line += member.hasName ? member.name : "(unnamed)";
    printf("    %-10s %s\n", ZoneName(member.zone), line.c_str());
  }
}

}  // namespace

int CommandClasses(Arguments& args)
{
  args.Flag("--help");
  args.Flag("--json");
  if (!args.Parse("classes"))
    return kExitUsage;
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

  struct Row {
    std::string name;
    std::string header;
    bool hasHeader;
  };
  std::vector<Row> rows;
  size_t width = 0;
  for (std::unique_ptr<ZuClass> cls(lib->GetFirstClass()); cls; cls.reset(lib->GetNextClass())) {
    const char* name = cls->GetName();
    if (name == nullptr || (pattern != nullptr && fnmatch(pattern, name, 0) != 0))
      continue;
    const char* header = cls->GetHeaderFile();
    rows.push_back({name, Str(header), header != nullptr});
    width = std::max(width, rows.back().name.size());
  }

  if (args.Has("--json")) {
    JsonWriter json(stdout);
    json.BeginArray();
    for (const Row& row : rows) {
      json.BeginObject();
      json.Field("name", row.name.c_str());
      json.Field("header", row.hasHeader ? row.header.c_str() : nullptr);
      json.EndObject();
    }
    json.EndArray();
    json.Finish();
  } else {
    for (const Row& row : rows)
      printf("%-*s  %s\n", static_cast<int>(width), row.name.c_str(), row.hasHeader ? row.header.c_str() : "-");
  }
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
  if (args.Has("--zones") && !ParseZones(args.Value("--zones"), &zones)) {
    Error("show: --zones takes a list of public, protected and private, not '%s'", args.Value("--zones"));
    return kExitUsage;
  }

  std::vector<std::string> paths{positional[0]};
  for (const std::string& path : args.Values("--chain"))
    paths.push_back(path);
  std::vector<std::unique_ptr<OpenLibrary>> chain;
  if (!OpenChain(paths, &chain))
    return kExitError;

  // Only the first library holds the class shown; the others serve its
  // base classes and types.
  ZuLibrary* head = chain.front()->Library();
  const std::string& name = positional[1];
  std::unique_ptr<ZuClass> cls(head->GetClass(name.c_str()));
  if (!cls || cls->GetLibrary() != head) {
    Error("%s: no class '%s'", chain.front()->Path().c_str(), name.c_str());
    return kExitNotFound;
  }
  const char* libraryPath = LibraryPathOf(cls.get(), chain);
  if (args.Has("--json"))
    PrintClassJson(cls.get(), libraryPath, zones);
  else
    PrintClassText(cls.get(), libraryPath, zones);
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
  std::vector<std::string> positional = args.Positional();
  if (positional.size() < 2) {
    Error("find: needs at least one library file and a class name (see 'zu find --help')");
    return kExitUsage;
  }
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
  const char* libraryPath = LibraryPathOf(cls.get(), chain);
  if (args.Has("--json")) {
    JsonWriter json(stdout);
    json.BeginObject();
    json.Field("name", cls->GetName());
    json.Field("library", libraryPath);
    json.Field("header", cls->GetHeaderFile());
    json.EndObject();
    json.Finish();
  } else {
    printf("%s  %s  %s\n", cls->GetName(), libraryPath,
           cls->GetHeaderFile() != nullptr ? cls->GetHeaderFile() : "-");
  }
  return kExitOk;
}
