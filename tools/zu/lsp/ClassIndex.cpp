/*
 * Turns the classes of a list of libraries into plain records on demand, and answers questions
 * about names, bases, members and source lines from them. A lookup strips the type text to a bare
 * name, tries the cache, then the libraries, then the aliases, and last the name without its
 * scope. Base walks resolve each base through that same lookup, and the merged member lists follow
 * the order of the walk. Caches and answers hold plain pointers to the records, so a record must
 * stay in place once it has been handed out. Source lines are searched for separately, on request,
 * in the header text.
 */
#include "ClassIndex.h"

#include "Scanner.h"

#include <ZuClass.h>
#include <ZuLibrary.h>
#include <ZuMethod.h>
#include <ZuQualifiers.h>
#include <ZuVariable.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <set>

namespace zu_lsp {

namespace {

// Deeper hierarchies than this are taken as damaged.
const unsigned kMaxDepth = 32;
// Names looked up, beyond which those that matched nothing are forgotten.
const size_t kMaxCached = 50000;
// Header texts kept for line lookups.
const size_t kMaxHeaders = 32;

// Makes an empty string of a null pointer, from which a std::string must not be built.
std::string Str(const char* text) { return text != nullptr ? text : ""; }

// Puts the parts together in a fixed order: "Canvas" with level 1 and const gives "const Canvas
// *", and "Color" with an lvalue reference gives "Color &". Const goes in front whatever the
// pointer level is.
std::string TypeText(const char* type, unsigned pointerLevel, bool isConst, uint8 reference = ZU_REF_NONE)
{
  std::string text;
  if (isConst)
    text += "const ";
  text += Str(type);
  if (pointerLevel > 0) {
    text += ' ';
    text.append(pointerLevel, '*');
  }
  if (reference == ZU_REF_LVALUE)
    text += " &";
  else if (reference == ZU_REF_RVALUE)
    text += " &&";
  return text;
}

// A 1-based line of the class extension, 0 when unknown, as 0-based or -1.
int LineFrom(uint32 line) { return line == 0 ? -1 : static_cast<int>(line - 1); }

// The cast matters: isalnum is undefined for negative values, which bytes above 127 have where
// char is signed.
bool IsWordChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// "Ns::Shape" gives "Shape"; a name without "::" comes back unchanged.
std::string LastComponent(const std::string& name)
{
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// A word of a header text with the brace depth it stands at and the first
// character after it that is not blank.
struct Word {
  size_t begin;
  size_t end;
  // Counted from the start of the scanned range, not of the file, so a scan that begins inside a
  // class body sees the body's own declarations at 0.
  int depth;
  // A zero byte when only blanks are left in the range.
  char next;
};

// Splits text[from, to) into words, passing over comments, string and
// character literals and preprocessor lines.
std::vector<Word> Words(const std::string& text, size_t from, size_t to)
{
  std::vector<Word> words;
  int depth = 0;
  bool lineStart = true;
  size_t i = from;
  while (i < to) {
    char c = text[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#' && lineStart) {
      while (i < to && text[i] != '\n') {
        // The character after a backslash is skipped unseen, even a line end, so a directive
        // continued on the next line is passed over whole.
        if (text[i] == '\\' && i + 1 < to)
          ++i;
        ++i;
      }
      continue;
    }
    lineStart = false;
    if (c == '/' && i + 1 < to && text[i + 1] == '/') {
      while (i < to && text[i] != '\n')
        ++i;
      continue;
    }
    if (c == '/' && i + 1 < to && text[i + 1] == '*') {
      size_t close = text.find("*/", i + 2);
      // A comment that isn't closed within the range ends the scan.
      i = close == std::string::npos || close >= to ? to : close + 2;
      continue;
    }
    if (c == '"' || c == '\'') {
      ++i;
      // A line end stops the literal as the closing quote does, so an unpaired quote can't swallow
      // the rest of the header.
      while (i < to && text[i] != c && text[i] != '\n') {
        if (text[i] == '\\')
          ++i;
        ++i;
      }
      ++i;
      continue;
    }
    if (c == '{') {
      ++depth;
      ++i;
      continue;
    }
    if (c == '}') {
      --depth;
      ++i;
      // This brace closes the block the range began in. LocateLines relies on it: it passes
      // everything from the body's start to the end of the text, and the scan stops by itself
      // where the class ends.
      if (depth < 0)
        break;
      continue;
    }
    if (IsWordChar(c)) {
      size_t begin = i;
      while (i < to && IsWordChar(text[i]))
        ++i;
      size_t after = i;
      while (after < to && isspace(static_cast<unsigned char>(text[after])))
        ++after;
      words.push_back({begin, i, depth, after < to ? text[after] : '\0'});
      continue;
    }
    ++i;
  }
  return words;
}

// The lengths are compared first, so that "class" doesn't match the start of "classes".
bool WordIs(const std::string& text, const Word& word, const char* what)
{
  size_t length = strlen(what);
  return word.end - word.begin == length && text.compare(word.begin, length, what) == 0;
}

// The count of line ends before the offset is the 0-based line: 0 for the first line, 1 just after
// the first line end. An offset past the text counts as its end.
int LineOf(const std::string& text, size_t offset)
{
  return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(std::min(offset, text.size())), '\n'));
}

}  // namespace

// Gives text such as "(Canvas * canvas, int flags = 0)". An argument without a name shows its type
// alone, and no arguments give "()".
std::string MethodInfo::Parameters() const
{
  std::string text = "(";
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0)
      text += ", ";
    text += arguments[i].type;
    if (!arguments[i].name.empty())
      text += " " + arguments[i].name;
    if (arguments[i].hasDefault)
      text += " = " + arguments[i].defaultValue;
  }
  return text + ")";
}

// Reduces a type text to the name a library may know: "const std::vector<int> &" loses everything
// from "<" on and then the qualifier, leaving "std::vector". "unsigned long" keeps its blank, by
// which Find tells that it is no class.
std::string BareTypeName(const std::string& typeText)
{
  std::string text = typeText;
  size_t angle = text.find('<');
  if (angle != std::string::npos)
    text.erase(angle);
  // Words joined by single blanks; qualifiers dropped.
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !IsWordChar(text[i]) && text[i] != ':')
      ++i;
    size_t begin = i;
    while (i < text.size() && (IsWordChar(text[i]) || text[i] == ':'))
      ++i;
    std::string word = text.substr(begin, i - begin);
    // The word is empty when only signs such as " *" were left at the end of the text.
    if (word.empty() || word == "const" || word == "volatile" || word == "struct" || word == "class" ||
        word == "union" || word == "enum" || word == "typename" || word == "mutable" || word == "static")
      continue;
    if (!result.empty())
      result += ' ';
    result += word;
  }
  // A leading "::" is dropped, so "::Shape" and "Shape" share one cache entry.
  while (result.size() >= 2 && result.compare(0, 2, "::") == 0)
    result.erase(0, 2);
  return result;
}

// The order of the libraries counts: the first one that holds a class supplies its record. The
// index keeps plain pointers and reads through them at later lookups, so the libraries must stay
// open that long.
ClassIndex::ClassIndex(std::vector<ZuLibrary*> libraries) : fLibraries(std::move(libraries)) {}

// Copies all that is needed out of the library's objects, which are freed on the way, and stores
// the outcome under the name asked for, be it a class or null.
ClassInfo* ClassIndex::Load(const std::string& name)
{
  for (ZuLibrary* library : fLibraries) {
    std::unique_ptr<ZuClass> cls(library->GetClass(name.c_str()));
    if (!cls)
      continue;
    auto info = std::make_unique<ClassInfo>();
    const char* qualified = cls->GetQualifiedName();
    info->name = qualified != nullptr && *qualified != '\0' ? qualified : Str(cls->GetName());
    info->header = Str(cls->GetHeaderFile());
    info->extended = cls->HasExtension();
    info->line = LineFrom(cls->GetLine());
    for (unsigned i = 0; i < cls->CountNestedTypes(); ++i) {
      ZuNestedType type;
      if (!cls->GetNestedType(i, &type) || type.name == nullptr)
        continue;
      NestedInfo nested;
      nested.name = type.name;
      nested.isClass = type.kind == ZU_NESTED_CLASS;
      nested.zone = type.zone;
      nested.line = LineFrom(type.line);
      info->nested.push_back(std::move(nested));
    }
    for (unsigned i = 0; i < cls->CountFathers(); ++i) {
      const char* base = cls->GetFatherName(i);
      if (base != nullptr)
        info->bases.push_back(base);
    }
    for (unsigned i = 0; i < cls->CountFriends(); ++i) {
      const char* name = cls->GetFriendName(i);
      if (name != nullptr)
        info->friends.push_back(name);
    }
    // The class object keeps the position of the walk, so no second walk over its methods may
    // start inside this loop. The next method is fetched before reset frees the current one.
    for (std::unique_ptr<ZuMethod> method(cls->GetFirstMethod(kPublic | kPrivate | kProtected)); method;
         method.reset(cls->GetNextMethod())) {
      MethodInfo m;
      m.name = Str(method->GetName());
      m.returnTypeName = Str(method->GetReturnTypeName());
      m.returnPointerLevel = method->GetReturnPointerLevel();
      m.returnType = TypeText(method->GetReturnTypeName(), m.returnPointerLevel, method->IsReturnTypeConst(),
                              method->GetReturnReference());
      m.isVirtual = method->IsVirtual();
      m.zone = method->GetZone();
      uint16 qualifiers = method->GetQualifiers();
      m.isStatic = (qualifiers & ZU_METHOD_STATIC) != 0;
      m.isConst = (qualifiers & ZU_METHOD_CONST) != 0;
      // The name serves as a second sign beside the qualifier, so "operator==" counts even where
      // the flag isn't set.
      m.isOperator = (qualifiers & ZU_METHOD_OPERATOR) != 0 || m.name.compare(0, 8, "operator") == 0;
      m.isDeleted = (qualifiers & ZU_METHOD_DELETED) != 0;
      m.line = LineFrom(method->GetLine());
      for (std::unique_ptr<ZuVariable> argument(method->GetFirstArgument()); argument;
           argument.reset(method->GetNextArgument())) {
        ArgumentInfo a;
        a.type = TypeText(argument->GetTypeName(), argument->GetPointerLevel(), argument->IsConst(),
                          argument->GetReference());
        a.name = Str(argument->GetName());
        // Kept apart from the text, so that a default recorded as an empty string still differs
        // from no default.
        a.hasDefault = argument->GetDefaultValue() != nullptr;
        a.defaultValue = Str(argument->GetDefaultValue());
        m.arguments.push_back(std::move(a));
      }
      // Records without a name are dropped here, so AllMembers can look at a name's first
      // character. The library's order is kept, on which LocateLines depends to tell overloads
      // apart.
      if (!m.name.empty())
        info->methods.push_back(std::move(m));
    }
    for (std::unique_ptr<ZuVariable> member(cls->GetFirstMember(kPublic | kPrivate | kProtected)); member;
         member.reset(cls->GetNextMember())) {
      MemberInfo m;
      m.name = Str(member->GetName());
      m.typeName = Str(member->GetTypeName());
      m.pointerLevel = member->GetPointerLevel();
      m.type = TypeText(member->GetTypeName(), m.pointerLevel, member->IsConst(), member->GetReference());
      m.zone = member->GetZone();
      m.isStatic = member->IsStatic();
      m.line = LineFrom(member->GetLine());
      if (!m.name.empty())
        info->members.push_back(std::move(m));
    }
    // One record for each class, whatever name led to it.
    auto owned = fOwned.find(info->name);
    // An existing record wins and the new copy is dropped, so pointers already given out and lines
    // already located stay good.
    if (owned == fOwned.end())
      owned = fOwned.emplace(info->name, std::move(info)).first;
    return fCache[name] = owned->second.get();
  }
  // The miss is remembered too, so the libraries aren't asked again. Find replaces this null when
  // an alias or the plain name leads to a class.
  fCache[name] = nullptr;
  return nullptr;
}

// Returns null for built-in and unknown types. The order of the steps sets the precedence: a class
// recorded under the very name beats an alias.
const ClassInfo* ClassIndex::Find(const std::string& typeText)
{
  std::string name = BareTypeName(typeText);
  if (name.empty() || name.find(' ') != std::string::npos)
    return nullptr;  // a built-in type such as "unsigned long"
  auto found = fCache.find(name);
  if (found == fCache.end() && fCache.size() >= kMaxCached) {
    // The names that matched no class go; the classes stay, since answers
    // in progress hold them.
    for (auto entry = fCache.begin(); entry != fCache.end();)
      entry = entry->second == nullptr ? fCache.erase(entry) : std::next(entry);
  }
  if (found != fCache.end())
    return found->second;
  const ClassInfo* cls = Load(name);
  if (cls == nullptr && fAliases.count(name) != 0) {
    // Every name the alias may stand for, in the order the headers gave
    // them; the alias is set aside meanwhile, so that a loop of aliases ends.
    std::vector<std::string> targets;
    // The targets are copied because the erase below invalidates the range, and the nested Find
    // may change the aliases as well.
    auto range = fAliases.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
      targets.push_back(it->second);
    fAliases.erase(name);
    for (const std::string& target : targets) {
      // The first target that leads to a class wins; an alias to itself is passed over.
      if (target != name && (cls = Find(target)) != nullptr)
        break;
    }
    for (const std::string& target : targets)
      fAliases.emplace(name, target);
    // Replaces the null that Load stored, so the alias is followed once and later lookups are
    // plain cache hits. A name with aliases ends here, even when none of them led to a class.
    return fCache[name] = const_cast<ClassInfo*>(cls);
  }
  // "Ns::Shape" is tried again as "Shape". No "::" is left in that name, so this step doesn't
  // repeat for it.
  if (cls == nullptr && name.find("::") != std::string::npos) {
    // Libraries that key classes by their plain name.
    cls = Find(LastComponent(name));
    fCache[name] = const_cast<ClassInfo*>(cls);
  }
  return cls;
}

// Lists the class itself at depth 0 and then its bases, each once. With D derived from B and C,
// and both of those from A, the order is D 0, B 1, A 2, C 1.
const std::vector<std::pair<const ClassInfo*, unsigned>>& ClassIndex::Hierarchy(const ClassInfo* cls)
{
  static const std::vector<std::pair<const ClassInfo*, unsigned>> kNone;
  if (cls == nullptr)
    return kNone;
  auto cached = fHierarchies.find(cls);
  if (cached != fHierarchies.end())
    return cached->second;
  std::vector<std::pair<const ClassInfo*, unsigned>> order;
  std::set<const ClassInfo*> seen;
  // Depth first in declaration order, as a reader walks the bases.
  std::vector<std::pair<const ClassInfo*, unsigned>> stack{{cls, 0}};
  while (!stack.empty()) {
    auto [current, depth] = stack.back();
    stack.pop_back();
    // Checked again on the way out, since a shared base can be pushed by two classes before it is
    // first visited.
    if (!seen.insert(current).second)
      continue;
    order.push_back({current, depth});
    // A class at depth 32 is still listed, but its bases aren't followed.
    if (depth >= kMaxDepth)
      continue;
    // Pushed in reverse because the stack hands back the last one first; the first declared base
    // is thus visited first. Bases that no library knows are left out.
    for (auto base = current->bases.rbegin(); base != current->bases.rend(); ++base) {
      const ClassInfo* resolved = Find(*base);
      if (resolved != nullptr && seen.count(resolved) == 0)
        stack.push_back({resolved, depth + 1});
    }
  }
  return fHierarchies[cls] = std::move(order);
}

// A class counts as derived from itself, and null derives from nothing. Names are compared as well
// as pointers, so two records of one name count as the same class.
bool ClassIndex::DerivesFrom(const ClassInfo* derived, const ClassInfo* cls)
{
  if (derived == nullptr || cls == nullptr)
    return false;
  if (derived == cls || derived->name == cls->name)
    return true;
  for (const auto& entry : Hierarchy(derived)) {
    if (entry.first == cls || entry.first->name == cls->name)
      return true;
  }
  return false;
}

// Merges the methods and members along the hierarchy. The first of several equal entries stays, so
// what the class itself declares hides the same declaration in a base. The two forms of the list,
// with and without constructors and destructors, are cached apart.
const std::vector<Inherited>& ClassIndex::AllMembers(const ClassInfo* cls, bool withSpecial)
{
  auto& cache = fMembers[withSpecial ? 1 : 0];
  auto cached = cache.find(cls);
  if (cached != cache.end())
    return cached->second;
  std::vector<Inherited>& result = cache[cls];
  std::set<std::string> methodsSeen;  // name + parameter types
  std::set<std::string> membersSeen;
  for (const auto& [owner, depth] : Hierarchy(cls)) {
    std::string plain = LastComponent(owner->name);
    for (const MethodInfo& method : owner->methods) {
      bool special = method.name == plain || (method.name[0] == '~');
      // Constructors and destructors of bases are left out even when special methods are wanted,
      // since only those of the class itself make or destroy it.
      if (special && (!withSpecial || depth > 0))
        continue;
      // For Draw(Canvas *, int) the key is "Draw(Canvas *,int,", so overloads with other parameter
      // types stay side by side. Const isn't part of the key: a const and a non-const method with
      // equal parameters share one entry.
      std::string key = method.name + "(";
      for (const ArgumentInfo& argument : method.arguments)
        key += argument.type + ",";
      if (!methodsSeen.insert(key).second)
        continue;
      // The entry points into the owner's vector, which therefore must not grow or shrink once the
      // class is loaded.
      result.push_back({owner, &method, nullptr, depth});
    }
    for (const MemberInfo& member : owner->members) {
      if (!membersSeen.insert(member.name).second)
        continue;
      result.push_back({owner, nullptr, &member, depth});
    }
  }
  return result;
}

std::string AliasPath(const std::string& libraryPath) { return libraryPath + ".aliases"; }

// A library without an alias file is normal and adds nothing. The line "a.h TAB Window TAB
// WindowBase" makes Window an alias of WindowBase; a line with fewer than two tabs is skipped.
void ClassIndex::ReadAliases(const std::string& libraryPath)
{
  FILE* file = fopen(AliasPath(libraryPath).c_str(), "r");
  if (file == nullptr)
    return;
  // Lines of "header TAB name TAB target".
  char line[4096];
  while (fgets(line, sizeof line, file) != nullptr) {
    char* first = strchr(line, '\t');
    char* second = first != nullptr ? strchr(first + 1, '\t') : nullptr;
    if (second == nullptr)
      continue;
    std::string name(first + 1, second);
    std::string target(second + 1);
    while (!target.empty() && (target.back() == '\n' || target.back() == '\r'))
      target.pop_back();
    if (!name.empty() && !target.empty())
      AddAlias(name, target);
  }
  fclose(file);
}

// Finds simple aliases line by line and returns pairs of the alias and the name it stands for, the
// order AddAlias takes them in.
std::vector<std::pair<std::string, std::string>> AliasesOf(const std::string& text)
{
  std::vector<std::pair<std::string, std::string>> aliases;
  // Skips blanks and tabs but no line end, so it can't run on into the next line. It returns an
  // empty string when something other than a word follows.
  auto word = [&](size_t* at) {
    while (*at < text.size() && (text[*at] == ' ' || text[*at] == '\t'))
      ++*at;
    size_t begin = *at;
    while (*at < text.size() && IsWordChar(text[*at]))
      ++*at;
    return text.substr(begin, *at - begin);
  };
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    size_t i = at;
    while (i < end && (text[i] == ' ' || text[i] == '\t'))
      ++i;
    bool define = false;
    if (i < end && text[i] == '#') {
      ++i;
      define = word(&i) == "define";
    } else if (text.compare(i, 8, "typedef ") == 0) {
      // One less than the length compared: the blank after "typedef" is left for word to skip.
      i += 7;
      std::string original = word(&i);
      std::string name = word(&i);
      while (i < end && (text[i] == ' ' || text[i] == '\t'))
        ++i;
      // "typedef Shape Figure;" gives Figure for Shape. "typedef Shape * Ptr;" finds no second
      // word and "typedef unsigned long Size;" no ";" after it, so neither is taken.
      if (!original.empty() && !name.empty() && i < end && text[i] == ';' && original != "struct" &&
          original != "class" && original != "enum" && original != "union")
        aliases.push_back({name, original});
    }
    if (define) {
      std::string macro = word(&i);
      std::string value = word(&i);
      while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
        ++i;
      // "#define wxWindowGTK wxWindow": the class recorded under the macro's
      // name is known by the value.
      if (!macro.empty() && !value.empty() && i == end && !isdigit(static_cast<unsigned char>(value[0])))
        aliases.push_back({value, macro});
    }
    at = end + 1;
  }
  return aliases;
}

// Walks the libraries directly without making records, which keeps a pass over everything cheap in
// memory. A false from visit ends the whole walk, not just the current class. A class held by two
// libraries is visited twice.
void ClassIndex::VisitMemberNames(
    const std::function<bool(const char* className, const char* name, bool method, int index)>& visit)
{
  const unsigned kAll = kPublic | kPrivate | kProtected;
  for (ZuLibrary* library : fLibraries) {
    for (std::unique_ptr<ZuClass> cls(library->GetFirstClass()); cls; cls.reset(library->GetNextClass())) {
      const char* className = cls->GetQualifiedName();
      if (className == nullptr || *className == '\0')
        className = cls->GetName();
      if (className == nullptr || *className == '\0')
        continue;
      int index = 0;
      for (std::unique_ptr<ZuMethod> method(cls->GetFirstMethod(kAll)); method; method.reset(cls->GetNextMethod())) {
        const char* name = method->GetName();
        // The index moves on only for entries with a name, the ones Load keeps, so it matches the
        // position in the record's list of methods. Members are numbered from 0 again.
        if (name != nullptr && *name != '\0' && !visit(className, name, true, index++))
          return;
      }
      index = 0;
      for (std::unique_ptr<ZuVariable> member(cls->GetFirstMember(kAll)); member; member.reset(cls->GetNextMember())) {
        const char* name = member->GetName();
        if (name != nullptr && *name != '\0' && !visit(className, name, false, index++))
          return;
      }
    }
  }
}

// Read once and kept, so classes added to a library later don't appear.
const std::vector<std::string>& ClassIndex::ClassNames()
{
  if (fNamesRead)
    return fNames;
  fNamesRead = true;
  for (ZuLibrary* library : fLibraries) {
    for (std::unique_ptr<ZuClass> cls(library->GetFirstClass()); cls; cls.reset(library->GetNextClass())) {
      const char* name = cls->GetQualifiedName();
      if (name == nullptr || *name == '\0')
        name = cls->GetName();
      if (name != nullptr && *name != '\0')
        fNames.push_back(name);
    }
  }
  // Sorting comes first because unique removes only neighbours; a class held by two libraries is
  // then listed once.
  std::sort(fNames.begin(), fNames.end());
  fNames.erase(std::unique(fNames.begin(), fNames.end()), fNames.end());
  return fNames;
}

// Returns null when the file can't be read, and tries again at the next call. The pointer is good
// only until a later call, which may empty the cache.
const std::string* ClassIndex::HeaderText(const std::string& path)
{
  auto found = fHeaders.find(path);
  if (found != fHeaders.end())
    return &found->second;
  if (fHeaders.size() >= kMaxHeaders)
    fHeaders.clear();
  std::string text;
  if (!ReadText(path, &text))
    return nullptr;
  return &(fHeaders[path] = std::move(text));
}

// Fills in missing lines and leaves those it can't find at -1. The record belongs to the index, so
// the const can be cast away; only line numbers and the flag change.
void ClassIndex::LocateLines(const ClassInfo* constCls)
{
  ClassInfo* cls = const_cast<ClassInfo*>(constCls);
  if (cls == nullptr || cls->linesLocated)
    return;
  // Set before the work, so a header that is missing or doesn't hold the class isn't searched
  // again.
  cls->linesLocated = true;
  // Lines the library recorded are kept; the header is read for the rest.
  bool missing = cls->line < 0;
  for (const MethodInfo& method : cls->methods)
    missing = missing || method.line < 0;
  for (const MemberInfo& member : cls->members)
    missing = missing || member.line < 0;
  if (cls->header.empty() || !missing)
    return;
  const std::string* header = HeaderText(cls->header);
  if (header == nullptr)
    return;
  const std::string& text = *header;
  std::string plain = LastComponent(cls->name);

  // The class head: "class|struct|union [MACRO] Name" followed by a base
  // list or a body, not a forward declaration.
  std::vector<Word> words = Words(text, 0, text.size());
  size_t head = std::string::npos;
  for (size_t i = 1; i < words.size() && head == std::string::npos; ++i) {
    const Word& word = words[i];
    // "class Shape;" is passed over by its ";", while "class Shape final" is let through by the
    // word after the name.
    if (word.next != '{' && word.next != ':' && !(word.next == 'f' && i + 1 < words.size() &&
                                                 WordIs(text, words[i + 1], "final")))
      continue;
    if (word.end - word.begin != plain.size() || text.compare(word.begin, plain.size(), plain) != 0)
      continue;
    // Two words back allow for one macro: in "class API Shape {" the keyword is the second word
    // before the name.
    for (size_t back = 1; back <= 2 && back <= i; ++back) {
      const Word& before = words[i - back];
      if (WordIs(text, before, "class") || WordIs(text, before, "struct") || WordIs(text, before, "union")) {
        head = word.begin;
        break;
      }
    }
  }
  if (head == std::string::npos)
    return;
  if (cls->line < 0)
    cls->line = LineOf(text, head);
  // A base list holds no brace as a rule, so the first one after the name opens the body.
  size_t open = text.find('{', head);
  if (open == std::string::npos)
    return;

  // The declarations at the body's own level, in order: the k-th word of a
  // method's name followed by "(" is its k-th overload.
  std::vector<Word> body = Words(text, open + 1, text.size());
  std::map<std::string, std::vector<size_t>> calls, plainWords;
  for (const Word& word : body) {
    // Deeper words belong to inline method bodies and nested types, whose calls would upset the
    // count of overloads.
    if (word.depth != 0)
      continue;
    std::string name = text.substr(word.begin, word.end - word.begin);
    if (word.next == '(') {
      // The "~" is no word character, so it is looked for just before the word and put back to
      // match the recorded name.
      bool destructor = word.begin > 0 && text[word.begin - 1] == '~';
      calls[destructor ? "~" + name : name].push_back(word.begin);
    } else if (word.next == ';' || word.next == '[' || word.next == '=' || word.next == ',' ||
               word.next == ':' || word.next == '{') {
      plainWords[name].push_back(word.begin);
    }
  }
  std::map<std::string, size_t> overload;
  for (MethodInfo& method : cls->methods) {
    auto found = calls.find(method.name);
    // Counted before the test below, so an overload whose line is known still takes its place and
    // the later ones don't shift.
    size_t index = overload[method.name]++;
    if (found == calls.end() || method.line >= 0)
      continue;
    const std::vector<size_t>& places = found->second;
    // With more overloads recorded than found, the rest share the last place: of three recorded
    // and two found, the third has index 2 and takes place 1.
    method.line = LineOf(text, places[std::min(index, places.size() - 1)]);
  }
  for (MemberInfo& member : cls->members) {
    auto found = plainWords.find(member.name);
    // The first match at body level is taken; a member that isn't found keeps -1.
    if (found != plainWords.end() && member.line < 0)
      member.line = LineOf(text, found->second.front());
  }
}

}  // namespace zu_lsp
