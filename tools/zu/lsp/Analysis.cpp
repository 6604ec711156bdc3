/*
 * Answers an editor's questions about a byte position in a source text: what could complete the
 * word there, what the word names, and which signatures the open call has. Each answer combines a
 * parse of the text up to a point near the position with a backward reading of the expression,
 * which is split into steps. Resolve then follows the steps from left to right to a class in
 * fIndex, whose members supply the answer. ParseTo must come before the lookups, because they
 * share its tracker state and its pointer to the caller's text. The backward readers work on plain
 * characters within a bounded window, so they also cope with code that is still being typed.
 */
#include "Analysis.h"

#include <ZuPSourceFile.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <set>

namespace zu_lsp {

namespace {

// How far back from the position the expression readers look.
const size_t kLookBehind = 4096;

// The cast matters where char is signed: bytes above 127 would otherwise reach isalnum as negative
// values, for which it is not defined.
bool IsWordChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Case-insensitive prefix test.
bool StartsWith(const std::string& name, const std::string& prefix)
{
  // An empty prefix passes for any name, so a completion asked for right after "." is not
  // narrowed.
  if (prefix.size() > name.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (tolower(static_cast<unsigned char>(name[i])) != tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

bool InCommentOrString(const std::string& text, size_t offset);

// Positions in these backward readers are ends: the character looked at is text[pos - 1]. The
// result is limit when there is nothing but blanks.
size_t SkipBlanksBack(const std::string& text, size_t pos, size_t limit)
{
  while (pos > limit && isspace(static_cast<unsigned char>(text[pos - 1])))
    --pos;
  return pos;
}

// Back over blanks to the end of the code before them: a line comment
// that ends a line before is passed over too, so that its last word
// ("... code.") is not taken for an operand.
size_t SkipBlanksBack(const std::string& text, size_t pos, size_t limit, bool (*inComment)(const std::string&, size_t))
{
  // Each round passes one run of blanks and at most one comment, so several comment lines in a row
  // are crossed too. From the "b" of "a. // note\nb", the first round goes back to the slashes and
  // the second stops just after "a.".
  for (;;) {
    pos = SkipBlanksBack(text, pos, limit);
    // With no newline from pos to the end of the text, pos is on the last line, and no comment
    // there can have ended before the position.
    if (pos == limit || text.find('\n', pos) == std::string::npos || !inComment(text, pos))
      return pos;
    // Back to the comment's start on its line, then on.
    size_t lineStart = text.rfind('\n', pos - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    size_t slash = text.find("//", lineStart);
    while (slash != std::string::npos && slash < pos && !inComment(text, slash + 2))
      slash = text.find("//", slash + 1);
    if (slash == std::string::npos || slash >= pos || slash <= limit)
      return limit;
    pos = slash;
  }
}

// From just after a closing bracket, back to its opening one; npos when it
// has none within limit.
size_t MatchBack(const std::string& text, size_t pos, size_t limit)
{
  // The caller must pass a position just after ")", "]" or ">", as anything else is taken for ">".
  // Only brackets of that one kind are counted. From the end of "f(a(b))" the depth goes 1, 2, 1,
  // 0 and the result is 1, the place of the outer "(". A semicolon or brace ends the search, so
  // that an unmatched bracket does not pair with one in an earlier statement.
  char close = text[pos - 1];
  char open = close == ')' ? '(' : close == ']' ? '[' : '<';
  int depth = 0;
  while (pos > limit) {
    char c = text[--pos];
    if (c == close)
      ++depth;
    else if (c == open && --depth == 0)
      return pos;
    else if (c == ';' || c == '{' || c == '}')
      return std::string::npos;
  }
  return std::string::npos;
}

// Whether the position lies in a line comment or a string of its line.
bool InCommentOrString(const std::string& text, size_t offset)
{
  // The scan starts afresh on each line and carries nothing over from the lines above. Offset 0 is
  // handled apart because offset - 1 would wrap. Directly after a newline the range is empty and
  // the answer is false.
  size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  lineStart = lineStart == std::string::npos || offset == 0 ? 0 : lineStart + 1;
  char quote = 0;
  for (size_t i = lineStart; i < offset; ++i) {
    char c = text[i];
    if (quote != 0) {
      // Skips the escaped character, so that the inner quote of "a\"b" does not close the string.
      if (c == '\\')
        ++i;
      else if (c == quote)
        quote = 0;
    } else if (c == '"' || c == '\'') {
      // Remembers which quote opened the text, so that an apostrophe between double quotes does
      // not end it.
      quote = c;
    } else if (c == '/' && i + 1 < offset && text[i + 1] == '/') {
      return true;
    }
  }
  return quote != 0;
}

// Builds a key that sorts correctly as plain text: the group first, then the distance up the class
// hierarchy, then the name. Group 1, depth 2 and "Draw" give "102Draw". Depths are capped at 99 to
// keep the number two digits wide, and groups must stay a single digit for the same reason.
std::string SortKey(int group, unsigned depth, const std::string& name)
{
  char head[8];
  snprintf(head, sizeof head, "%d%02u", group, std::min(depth, 99u));
  return head + name;
}

std::string MemberDeclaration(const ClassInfo& owner, const MemberInfo& member)
{
  return (member.isStatic ? "static " : "") + member.type + " " + owner.name + "::" + member.name;
}

std::string Trimmed(std::string text)
{
  while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
    text.pop_back();
  return text;
}

}  // namespace

// A static method is not also marked virtual. An empty return type, as a constructor has, adds no
// leading blank.
std::string MethodDeclaration(const ClassInfo& owner, const MethodInfo& method)
{
  std::string text = method.isStatic ? "static " : method.isVirtual ? "virtual " : "";
  if (!method.returnType.empty())
    text += method.returnType + " ";
  text += owner.name + "::" + method.name + method.Parameters();
  if (method.isConst)
    text += " const";
  return text;
}

// Keeps a pointer to the text and not a copy, so the string must outlive the lookups made after
// it. An offset past the end returns false and leaves the previous parse in place; the callers
// here limit their offsets beforehand and ignore the result.
bool Analysis::ParseTo(const std::string& text, size_t offset)
{
  if (offset > text.size())
    return false;
  fText = &text;
  fParseEnd = offset;
  fTracker.SetExtendedScopes(true);
  fTracker.Parse(text.c_str(), text.c_str() + offset);
  return true;
}

// Reads backwards from end, then reverses the steps into source order. Each step holds a name, the
// operator in front of it and whether it is called: "list->Item(0).name" becomes list, then Item
// with "->" and call set, then name with ".". The result is false when an operand is not a plain
// name, and steps may then hold part of the chain.
bool Analysis::ChainBefore(const std::string& text, size_t end, std::vector<Step>* steps)
{
  size_t limit = end > kLookBehind ? end - kLookBehind : 0;
  size_t pos = end;
  steps->clear();
  for (;;) {
    pos = SkipBlanksBack(text, pos, limit);
    Step step;
    // A name can be followed by several groups, as in "Make<Widget>(1)" or "rows(2)[0]". All are
    // passed over, and only parentheses mark the step as a call.
    while (pos > limit && (text[pos - 1] == ')' || text[pos - 1] == ']' || text[pos - 1] == '>')) {
      char close = text[pos - 1];
      // This ">" belongs to an arrow and closes no template argument list. Leaving the loop here
      // finds no word, so the chain is refused.
      if (close == '>' && pos >= 2 && text[pos - 2] == '-')
        break;
      size_t open = MatchBack(text, pos, limit);
      if (open == std::string::npos)
        return false;
      if (close == ')')
        step.call = true;
      pos = SkipBlanksBack(text, open, limit);
    }
    size_t wordEnd = pos;
    while (pos > limit && IsWordChar(text[pos - 1]))
      --pos;
    // No word stands in front of the brackets in "(a + b).x", and a number is no operand either.
    if (pos == wordEnd || isdigit(static_cast<unsigned char>(text[pos])))
      return false;
    step.name = text.substr(pos, wordEnd - pos);
    // Comments are crossed here because a long chain is often broken over lines, with a remark at
    // the end of one of them.
    pos = SkipBlanksBack(text, pos, limit, InCommentOrString);
    // Comparing with limit + 2 keeps the two characters of the operator inside the window and also
    // keeps pos - 2 from wrapping.
    if (pos >= limit + 2 && text.compare(pos - 2, 2, "->") == 0) {
      step.op = "->";
      pos -= 2;
    } else if (pos >= limit + 2 && text.compare(pos - 2, 2, "::") == 0) {
      step.op = "::";
      pos -= 2;
    } else if (pos > limit && text[pos - 1] == '.') {
      step.op = ".";
      pos -= 1;
    }
    steps->push_back(step);
    if (step.op.empty() || steps->size() > 64)
      break;
  }
  std::reverse(steps->begin(), steps->end());
  // "::Name" at the start: the global scope.
  if (!steps->empty() && steps->front().op == "::")
    steps->front().op.clear();
  return !steps->empty();
}

// Gives the class whose members can be named without an object. The tracker's class name alone is
// not enough, as it belongs to the last recorded function and the position may lie after that
// function's body. The result is null outside a body and for classes the index does not hold.
const ClassInfo* Analysis::EnclosingClass()
{
  const char* name = fTracker.CurrentClass();
  if (name == nullptr || *name == '\0' || fTracker.currentFunction == nullptr)
    return nullptr;
  // Only inside the body of the function recorded last.
  for (ZuPBlock* block = fTracker.currentBlock; block != nullptr; block = block->parent) {
    if (block->function == fTracker.currentFunction)
      return fIndex.Find(name);
  }
  return nullptr;
}

// A name can belong to both a method and a field. The first entry of the preferred kind wins, and
// otherwise the first of the other kind, so "callback()" still finds a field when no method has
// that name. AllMembers decides which of several classes' entries comes first. When nothing
// matches, found is left untouched.
bool Analysis::FindMember(const ClassInfo* cls, const std::string& name, bool preferMethod, Inherited* found)
{
  bool haveOther = false;
  Inherited other{};
  for (const Inherited& entry : fIndex.AllMembers(cls, true)) {
    const std::string& entryName = entry.method != nullptr ? entry.method->name : entry.member->name;
    if (entryName != name)
      continue;
    if ((entry.method != nullptr) == preferMethod) {
      *found = entry;
      return true;
    }
    if (!haveOther) {
      other = entry;
      haveOther = true;
    }
  }
  if (haveOther)
    *found = other;
  return haveOther;
}

// Carries along the class of the expression read so far. In "fList->ItemAt(0)", fList gives the
// class of its type, and ItemAt is looked up there and gives the class of its return type. Besides
// the steps, the result depends on the position last parsed, which decides the visible variables
// and the enclosing class.
const ClassInfo* Analysis::Resolve(const std::vector<Step>& steps)
{
  const ClassInfo* current = nullptr;
  std::string qualifier;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    // A name in front of "::" can only be a class or a namespace, so the searches for variables
    // and fields are skipped for it.
    bool scopeNext = i + 1 < steps.size() && steps[i + 1].op == "::";
    if (i == 0 || step.op == "::") {
      if (i > 0 && current == nullptr && qualifier.empty())
        return nullptr;
      if (i == 0 && step.name == "this") {
        current = EnclosingClass();
        continue;
      }
      if (i > 0) {
        // Qualified: a nested class, or a member named through its class.
        const ClassInfo* nested = fIndex.Find(qualifier + "::" + step.name);
        Inherited entry{};
        // For "Outer::Name" without a call, a nested class comes first. With a call a member is
        // tried first, and if there is none the nested class is taken, which covers a constructor
        // call such as "Outer::Inner()".
        if (nested != nullptr && !step.call) {
          current = nested;
        } else if (current != nullptr && FindMember(current, step.name, step.call, &entry)) {
          current = entry.method != nullptr ? fIndex.Find(entry.method->returnTypeName)
                                            : fIndex.Find(entry.member->typeName);
        } else {
          current = nested;
        }
        // Grows even while no class is known, since namespaces are not found in the index. For
        // "a::b::C" the lookups of "a" and "a::b" may fail, and "a::b::C" still succeeds.
        qualifier += "::" + step.name;
        if (current == nullptr && !scopeNext)
          return nullptr;
        continue;
      }
      // The first word: a variable, a member of the enclosing class, or a
      // class (or namespace) named before "::".
      qualifier = step.name;
      if (!step.call && !scopeNext) {
        uint32 level = 0;
        const char* type = fTracker.TypeOfVariable(step.name.c_str(), &level);
        if (type != nullptr && *type != '\0') {
          // Once a variable is found, the search ends with it even if its class is unknown. Going
          // on could pick a field of the same name, which the variable hides.
          current = VariableClass(step.name, type);
          if (current == nullptr)
            return nullptr;
          continue;
        }
      }
      if (!scopeNext) {
        const ClassInfo* enclosing = EnclosingClass();
        Inherited entry{};
        // The class's own members come before class names, and as with variables, a member of
        // unknown class ends the search.
        if (enclosing != nullptr && FindMember(enclosing, step.name, step.call, &entry)) {
          current = entry.method != nullptr ? fIndex.Find(entry.method->returnTypeName)
                                            : fIndex.Find(entry.member->typeName);
          if (current == nullptr)
            return nullptr;
          continue;
        }
      }
      // A variable the tracker does not record ("for (Widget* w : list)",
      // "catch (const Error& e)").
      if (!step.call && !scopeNext && (current = TextualVariableClass(step.name)) != nullptr)
        continue;
      // A constructor call or a class named before "::".
      current = fIndex.Find(step.name);
      // An unknown first word is accepted only in front of "::", where it may be a namespace.
      if (current == nullptr && !scopeNext)
        return nullptr;
      continue;
    }
    // From here on the operator is "." or "->", and both are treated alike: the pointer level is
    // not compared with the operator.
    if (current == nullptr)
      return nullptr;
    Inherited entry{};
    if (!FindMember(current, step.name, step.call, &entry))
      return nullptr;
    current = entry.method != nullptr ? fIndex.Find(entry.method->returnTypeName)
                                      : fIndex.Find(entry.member->typeName);
    // A later "::" continues from the class reached here and no longer from the words written
    // before it.
    qualifier = current != nullptr ? current->name : "";
  }
  return current;
}

// Finds the range of text that declares a variable, from its first word up to, but not including,
// the character that ends it. VariableClass reads the initializer or the template argument from
// that range, as the tracker's type does not contain them.
bool Analysis::Declaration(const std::string& name, size_t* begin, size_t* end)
{
  // The record the tracker finds first, as TypeOfVariable searches.
  const ZuPVariable* found = nullptr;
  uint32 base = 0;
  // Does nothing more once a record is found, so the order of the calls below decides: blocks from
  // the inside out, then the function's arguments, then the tracker's own list.
  auto search = [&](const BList& list, uint32 offset) {
    for (int32 i = 0; found == nullptr && i < list.CountItems(); ++i) {
      auto* variable = static_cast<const ZuPVariable*>(list.ItemAt(i));
      if (name == variable->name.String()) {
        found = variable;
        base = offset;
      }
    }
  };
  for (ZuPBlock* block = fTracker.currentBlock; block != nullptr && found == nullptr; block = block->parent)
    search(block->variables, 0);
  // Argument positions count from the start of the function, so its begin is passed along to make
  // them absolute.
  if (found == nullptr && fTracker.currentFunction != nullptr)
    search(fTracker.currentFunction->arguments, fTracker.currentFunction->begin);
  if (found == nullptr)
    search(fTracker.variables, 0);
  if (found == nullptr || fText == nullptr)
    return false;
  const std::string& text = *fText;
  size_t at = std::min<size_t>(static_cast<size_t>(base) + found->position, text.size());
  // Back to the start of the declaration's first word, on to its end.
  while (at > 0 && (IsWordChar(text[at - 1]) || text[at - 1] == ':'))
    --at;
  *begin = at;
  // In "(Widget* w, int n)" the declaration of w ends at the comma and that of n at the
  // parenthesis, which takes the depth below zero. Commas and semicolons inside brackets are
  // passed over, so a lambda or a call in the initializer does not cut it short. Without an end in
  // 1024 bytes, the range stops there and is still returned.
  int depth = 0;
  size_t limit = std::min(text.size(), at + 1024);
  for (size_t i = at; i < limit; ++i) {
    char c = text[i];
    if (c == '(' || c == '[' || c == '{')
      ++depth;
    else if ((c == ')' || c == ']' || c == '}') && --depth < 0) {
      *end = i;
      return true;
    } else if ((c == ';' || (c == ',' && depth == 0)) && depth <= 0) {
      *end = i;
      return true;
    }
  }
  *end = limit;
  return true;
}

// Turns the tracker's type into a class. The declaration's text is consulted only when the type is
// "auto" or is not in the index.
const ClassInfo* Analysis::VariableClass(const std::string& name, const std::string& type)
{
  const ClassInfo* cls = type == "auto" ? nullptr : fIndex.Find(type);
  // Resolving an "auto" calls Resolve, which may come back here for another variable. A
  // declaration such as "auto p = p->Next()" would repeat this endlessly, so fDepth ends it after
  // a few rounds.
  if (cls != nullptr || fDepth > 4)
    return cls;
  size_t begin = 0, end = 0;
  if (!Declaration(name, &begin, &end))
    return nullptr;
  const std::string& text = *fText;
  std::string declaration = text.substr(begin, end - begin);
  // Must be matched by the decrement at the end, so there can be no return between the two.
  ++fDepth;
  if (type == "auto") {
    // "auto* w = new Widget(...)", "auto p = Panel::Make()".
    size_t equals = declaration.find('=');
    if (equals != std::string::npos) {
      size_t from = equals + 1;
      while (from < declaration.size() && isspace(static_cast<unsigned char>(declaration[from])))
        ++from;
      // The word after "new " is the class: "new Widget(3)" gives "Widget", and a qualified name
      // keeps its colons.
      if (declaration.compare(from, 4, "new ") == 0) {
        size_t typeBegin = from + 4, typeEnd = typeBegin;
        while (typeEnd < declaration.size() && (IsWordChar(declaration[typeEnd]) || declaration[typeEnd] == ':'))
          ++typeEnd;
        cls = fIndex.Find(declaration.substr(typeBegin, typeEnd - typeBegin));
      } else {
        std::vector<Step> steps;
        // The initializer is read backwards from its end, so "auto p = Panel::Make()" gives the
        // steps Panel and Make and then the class Make returns. The chain stops at "=", which is
        // no member operator.
        if (ChainBefore(text, SkipBlanksBack(text, end, begin), &steps) && !steps.empty())
          cls = Resolve(steps);
      }
    }
  } else {
    // A template the libraries do not hold, such as a smart pointer: the
    // class of its first argument ("std::unique_ptr<Widget> w").
    size_t open = declaration.find('<');
    size_t close = declaration.find_first_of(",>", open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos)
      cls = fIndex.Find(declaration.substr(open + 1, close - open - 1));
  }
  --fDepth;
  return cls;
}

// Searches the text itself from the parse position back towards the start of the body, so the
// nearest declaration is tried first. The rules only recognize the shape of a declaration; they do
// not know its scope.
const ClassInfo* Analysis::TextualVariableClass(const std::string& name)
{
  if (fText == nullptr || fTracker.currentFunction == nullptr)
    return nullptr;
  // The body of the current function, up to the parse position.
  ZuPBlock* body = nullptr;
  // The walk goes outward and overwrites body each time, which leaves the outermost block of the
  // function.
  for (ZuPBlock* block = fTracker.currentBlock; block != nullptr; block = block->parent) {
    if (block->function == fTracker.currentFunction)
      body = block;
  }
  if (body == nullptr)
    return nullptr;
  const std::string& text = *fText;
  size_t from = std::min<size_t>(body->GetAbsolutePointerToBegin(), text.size());
  size_t to = std::min(fParseEnd, text.size());
  // Looks at no more than the last 64 KiB of a long body, which limits the time a keystroke can
  // cost.
  if (to - from > 16 * kLookBehind)
    from = to - 16 * kLookBehind;
  // Words that can stand directly before a name without being its type, as in "return w;".
  static const char* const kNotTypes[] = {"return", "case", "goto", "delete", "new", "throw", "else", "do",
                                          "sizeof", "co_return", "co_yield", "and", "or", "not"};
  // The nearest "Type [*&] name" followed by what may follow a declarator.
  for (size_t at = to; at > from;) {
    // Starting at at - 1 makes each search begin further left than the last hit, so the loop ends.
    // The loop condition keeps at above zero here.
    at = text.rfind(name, at - 1);
    if (at == std::string::npos || at < from)
      break;
    size_t end = at + name.size();
    // Skips hits inside longer words, such as the "w" of "window".
    if ((at > 0 && IsWordChar(text[at - 1])) || (end < text.size() && IsWordChar(text[end])))
      continue;
    size_t next = end;
    while (next < to && isspace(static_cast<unsigned char>(text[next])))
      ++next;
    // A single colon is allowed for "for (Widget* w : list)", while "w::" makes the name a
    // qualifier. The closing parenthesis covers a catch clause.
    if (next >= to || strchr(":=;,){[(", text[next]) == nullptr || text.compare(next, 2, "::") == 0)
      continue;
    size_t back = at;
    while (back > from && (isspace(static_cast<unsigned char>(text[back - 1])) || text[back - 1] == '*' ||
                           text[back - 1] == '&'))
      --back;
    if (back > from && text[back - 1] == '>') {
      // Steps over the arguments of a template type, so the template's own name is looked up and
      // not that of its argument.
      size_t open = MatchBack(text, back, from);
      if (open == std::string::npos)
        continue;
      back = SkipBlanksBack(text, open, from);
    }
    size_t typeEnd = back;
    while (back > from && (IsWordChar(text[back - 1]) || text[back - 1] == ':'))
      --back;
    std::string type = text.substr(back, typeEnd - back);
    // "auto" names no class, and "const" is what remains of "Widget const& w". Such hits are
    // passed by and an earlier one is tried.
    if (type.empty() || isdigit(static_cast<unsigned char>(type[0])) || type == "auto" || type == "const")
      continue;
    bool keyword = false;
    for (const char* word : kNotTypes)
      keyword = keyword || type == word;
    if (keyword)
      continue;
    // The index has the last word on doubtful hits. "count * w;" has the shape of a declaration,
    // but if no class is called count the search goes on.
    if (const ClassInfo* cls = fIndex.Find(type))
      return cls;
  }
  return nullptr;
}

// Decides whether code in a method of from may name the entry; a null from stands for code outside
// any class. Zone 0 passes like public. Friends are tested before the zones, because they reach
// private and protected members alike.
bool Analysis::Accessible(const Inherited& entry, const ClassInfo* from)
{
  unsigned zone = entry.method != nullptr ? entry.method->zone : entry.member->zone;
  if (zone == kPublic || zone == 0)
    return true;
  if (from == nullptr)
    return false;
  for (const std::string& name : entry.owner->friends) {
    if (name == from->name || BareTypeName(name) == from->name)
      return true;
  }
  // Private needs the owner itself, compared by name. The other zones are also open to classes
  // derived from the owner.
  if (zone == kPrivate)
    return from->name == entry.owner->name;
  return fIndex.DerivesFrom(from, entry.owner);
}

void Analysis::AddMembers(const ClassInfo* cls, const ClassInfo* from, const std::string& prefix, int group,
                          bool scoped, size_t most, CompletionList* list)
{
  // Through "Class::" the static members, and the others too from the
  // methods of the class and its descendants ("Base::Paint()").
  bool instanceToo = !scoped || (from != nullptr && fIndex.DerivesFrom(from, cls));
  for (const Inherited& entry : fIndex.AllMembers(cls)) {
    if (!Accessible(entry, from))
      continue;
    // Operators are not completed as names, and a deleted method cannot be called.
    if (entry.method != nullptr && (entry.method->isOperator || entry.method->isDeleted))
      continue;
    bool isStatic = entry.method != nullptr ? entry.method->isStatic : entry.member->isStatic;
    // A library without qualifiers cannot tell static members apart.
    if (!instanceToo && !isStatic && entry.owner->extended)
      continue;
    CompletionItem item;
    item.owner = entry.owner->name;
    if (entry.method != nullptr) {
      item.label = entry.method->name;
      item.kind = kKindMethod;
      item.parameters = entry.method->Parameters();
      item.type = entry.method->returnType;
      item.detail = MethodDeclaration(*entry.owner, *entry.method);
    } else {
      item.label = entry.member->name;
      item.kind = kKindField;
      item.type = entry.member->type;
      item.detail = MemberDeclaration(*entry.owner, *entry.member);
    }
    if (!StartsWith(item.label, prefix))
      continue;
    // Comes after the filters, so the list is marked incomplete only when a real match is left
    // out. The count includes what earlier calls put in the list, so most limits the whole list
    // and not this class's share.
    if (list->items.size() >= most) {
      list->incomplete = true;
      return;
    }
    item.sortText = SortKey(group, entry.depth, item.label);
    list->items.push_back(std::move(item));
  }
}

void Analysis::AddClasses(const std::string& scope, const std::string& prefix, int group, size_t most,
                          CompletionList* list)
{
  // Starts with the labels already listed, so a class does not repeat a variable, member or nested
  // type of the same name.
  std::set<std::string> seen;
  for (const CompletionItem& item : list->items)
    seen.insert(item.label);
  // With a scope, the classes named "scope::prefix..."; without one, the
  // classes whose own name (after their namespaces) begins with prefix.
  std::string head = scope.empty() ? "" : scope + "::";
  for (const std::string& name : fIndex.ClassNames()) {
    std::string label;
    if (!head.empty()) {
      // For the scope "zu", "zu::Token" is kept and offered as "Token". "zu::Token::Kind" is
      // dropped, as it lies one level deeper.
      if (name.compare(0, head.size(), head) != 0 || name.find("::", head.size()) != std::string::npos)
        continue;
      label = name.substr(head.size());
    } else {
      size_t colon = name.rfind("::");
      label = colon == std::string::npos ? name : name.substr(colon + 2);
    }
    // Names with template arguments are left out. The insertion comes last, so only labels that
    // pass the other tests are recorded; of two namespaces with a class of the same name, the
    // first one listed is offered.
    if (label.find('<') != std::string::npos || !StartsWith(label, prefix) || !seen.insert(label).second)
      continue;
    if (list->items.size() >= most) {
      list->incomplete = true;
      return;
    }
    CompletionItem item;
    item.label = label;
    item.kind = kKindClass;
    item.detail = "class " + name;
    item.sortText = SortKey(group, 0, label);
    list->items.push_back(std::move(item));
  }
}

// Splits the text before the position into the word being typed and the operator in front of it,
// and the operator selects what to offer. The list stays empty in strings and comments, and for a
// word that begins with a digit.
CompletionList Analysis::Complete(const std::string& text, size_t offset)
{
  CompletionList list;
  if (offset > text.size())
    offset = text.size();
  size_t begin = offset;
  while (begin > 0 && offset - begin < 1024 && IsWordChar(text[begin - 1]))
    --begin;
  if (InCommentOrString(text, begin))
    return list;
  std::string prefix = text.substr(begin, offset - begin);
  if (!prefix.empty() && isdigit(static_cast<unsigned char>(prefix[0])))
    return list;

  size_t before = SkipBlanksBack(text, begin, begin > kLookBehind ? begin - kLookBehind : 0, InCommentOrString);
  std::string op;
  if (before >= 2 && text.compare(before - 2, 2, "->") == 0)
    op = "->";
  else if (before >= 2 && text.compare(before - 2, 2, "::") == 0)
    op = "::";
  else if (before >= 1 && text[before - 1] == '.' && !(before >= 2 && isdigit(static_cast<unsigned char>(text[before - 2]))))
    op = ".";

  // Parses only to the start of the word, so the unfinished name does not reach the tracker.
  ParseTo(text, begin);
  const ClassInfo* enclosing = EnclosingClass();

  if (op == "." || op == "->") {
    std::vector<Step> steps;
    if (!ChainBefore(text, before - op.size(), &steps))
      return list;
    const ClassInfo* cls = Resolve(steps);
    if (cls != nullptr)
      AddMembers(cls, enclosing, prefix, 1, false, kMaxMemberItems, &list);
  } else if (op == "::") {
    std::vector<Step> steps;
    if (!ChainBefore(text, before - 2, &steps))
      return list;
    // The name as written is needed when the steps lead to no class, as for a namespace. When they
    // do, the index's full name replaces it, so that a shortened spelling still finds the nested
    // classes.
    std::string qualifier;
    for (const Step& step : steps)
      qualifier += (qualifier.empty() ? "" : "::") + step.name;
    const ClassInfo* cls = Resolve(steps);
    if (cls != nullptr) {
      AddMembers(cls, enclosing, prefix, 1, true, kMaxMemberItems, &list);
      for (const NestedInfo& nested : cls->nested) {
        // Unlike Accessible, this offers a non-public nested type from inside a method of any
        // known class.
        if (!StartsWith(nested.name, prefix) || (nested.zone != kPublic && nested.zone != 0 && enclosing == nullptr))
          continue;
        CompletionItem item;
        item.label = nested.name;
        item.kind = nested.isClass ? kKindClass : kKindEnum;
        item.owner = cls->name;
        item.detail = cls->name + "::" + nested.name;
        item.sortText = SortKey(2, 0, nested.name);
        list.items.push_back(std::move(item));
      }
      qualifier = cls->name;
    }
    // Nested classes and the classes of a namespace.
    AddClasses(qualifier, prefix, 2, kMaxMemberItems, &list);
  } else {
    // A plain word: the visible variables, the enclosing class's members,
    // and class names.
    std::set<std::string> seen;
    for (const char* name = fTracker.GetFirstVariableName(); name != nullptr; name = fTracker.GetNextVariableName()) {
      // Only the first entry of a name is used. The later ones are outer variables that it hides.
      if (!seen.insert(name).second || !StartsWith(name, prefix))
        continue;
      uint32 level = 0;
      const char* type = fTracker.TypeOfVariable(name, &level);
      CompletionItem item;
      item.label = name;
      item.kind = kKindVariable;
      item.type = type != nullptr ? type : "";
      if (level > 0)
        item.type += " " + std::string(level, '*');
      item.detail = Trimmed(item.type + " " + name);
      item.sortText = SortKey(0, 0, name);
      list.items.push_back(std::move(item));
    }
    // The class is both the one searched and the one asking, so its private members are offered
    // too.
    if (enclosing != nullptr)
      AddMembers(enclosing, enclosing, prefix, 1, false, kMaxItems, &list);
    // Without a letter typed, all class names would match and bury the variables and members.
    if (!prefix.empty())
      AddClasses("", prefix, 3, kMaxItems, &list);
  }
  return list;
}

// Describes the word that contains or touches the offset, so a position just after its last letter
// counts too. An empty symbol comes back when nothing is found. The order of the search follows
// scope: a variable, a member of the enclosing class, then a class.
Symbol Analysis::SymbolAt(const std::string& text, size_t offset)
{
  Symbol symbol;
  if (offset > text.size())
    return symbol;
  size_t begin = offset, end = offset;
  while (begin > 0 && offset - begin < 1024 && IsWordChar(text[begin - 1]))
    --begin;
  while (end < text.size() && end - offset < 1024 && IsWordChar(text[end]))
    ++end;
  if (begin == end || isdigit(static_cast<unsigned char>(text[begin])))
    return symbol;
  size_t after = end;
  while (after < text.size() && isspace(static_cast<unsigned char>(text[after])))
    ++after;
  bool call = after < text.size() && text[after] == '(';

  std::vector<Step> steps;
  if (!ChainBefore(text, end, &steps))
    return symbol;
  // ChainBefore was given the end of the word and could not see what follows it, so the call mark
  // is set here. The last step is then split off, which leaves the object or qualifier for
  // Resolve.
  steps.back().call = call;
  const Step last = steps.back();
  steps.pop_back();
  ParseTo(text, end);

  const ClassInfo* owner = nullptr;
  if (!steps.empty()) {
    owner = Resolve(steps);
    // In "zu::Token" the part before "::" is a namespace and resolves to no class, so the whole
    // name is tried as a class.
    if (owner == nullptr && last.op == "::") {
      std::string qualified;
      for (const Step& step : steps)
        qualified += step.name + "::";
      owner = fIndex.Find(qualified + last.name);
      if (owner != nullptr) {
        // Has to run before header and line are read.
        fIndex.LocateLines(owner);
        symbol.kind = Symbol::kClass;
        symbol.name = owner->name;
        symbol.declaration = "class " + owner->name;
        symbol.header = owner->header;
        symbol.line = owner->line;
      }
      return symbol;
    }
    if (owner == nullptr)
      return symbol;
  } else {
    // A variable in scope comes first, then a member of the enclosing class.
    uint32 level = 0;
    const char* type = fTracker.TypeOfVariable(last.name.c_str(), &level);
    // A name followed by "(" skips the variables and is looked up as a method or class.
    if (!call && type != nullptr && *type != '\0') {
      symbol.kind = Symbol::kVariable;
      symbol.name = last.name;
      std::string typeText = type;
      if (level > 0)
        typeText += " " + std::string(level, '*');
      symbol.declaration = typeText + " " + last.name;
      // The class an "auto" or a smart pointer stands for.
      const ClassInfo* cls = VariableClass(last.name, type);
      if (cls != nullptr && cls->name != BareTypeName(type))
        symbol.declaration += "  // " + cls->name;
      // The declaration: the first whole word of that name after the
      // recorded position of the nearest declaration.
      size_t at = 0;
      // Scans from the start of the text and overwrites the result at each fitting hit, so the
      // last one before the word remains. The word itself is excluded. When no hit fits,
      // localKnown is not set.
      for (size_t from = 0; (at = text.find(last.name, from)) != std::string::npos && at < begin;
           from = at + 1) {
        bool whole = (at == 0 || !IsWordChar(text[at - 1])) &&
                     (at + last.name.size() >= text.size() || !IsWordChar(text[at + last.name.size()]));
        if (!whole)
          continue;
        // Preceded by the type's last word, or a star or an ampersand.
        size_t back = SkipBlanksBack(text, at, at > 256 ? at - 256 : 0);
        if (back > 0 && (IsWordChar(text[back - 1]) || text[back - 1] == '*' || text[back - 1] == '&' ||
                         text[back - 1] == ',')) {
          symbol.localOffset = at;
          symbol.localKnown = true;
        }
      }
      return symbol;
    }
    owner = EnclosingClass();
    Inherited entry{};
    // This entry only tells whether the class has such a member. The lookup after the branches
    // fetches it again, for this path and the qualified one together.
    if (owner == nullptr || !FindMember(owner, last.name, call, &entry)) {
      const ClassInfo* cls = fIndex.Find(last.name);
      if (cls == nullptr)
        return symbol;
      fIndex.LocateLines(cls);
      symbol.kind = Symbol::kClass;
      symbol.name = cls->name;
      symbol.declaration = "class " + cls->name;
      if (!cls->bases.empty()) {
        symbol.declaration += " : ";
        for (size_t i = 0; i < cls->bases.size(); ++i)
          symbol.declaration += (i > 0 ? ", " : "") + cls->bases[i];
      }
      symbol.header = cls->header;
      symbol.line = cls->line;
      return symbol;
    }
  }
  Inherited entry{};
  if (!FindMember(owner, last.name, call, &entry))
    return symbol;
  fIndex.LocateLines(entry.owner);
  symbol.owner = entry.owner->name;
  symbol.header = entry.owner->header;
  if (entry.method != nullptr) {
    symbol.kind = Symbol::kMethod;
    symbol.name = entry.method->name;
    symbol.declaration = MethodDeclaration(*entry.owner, *entry.method);
    symbol.line = entry.method->line;
  } else {
    symbol.kind = Symbol::kMember;
    symbol.name = entry.member->name;
    symbol.declaration = MemberDeclaration(*entry.owner, *entry.member);
    symbol.line = entry.member->line;
  }
  // A negative line means the member itself was not located, so the position of its class is given
  // instead.
  if (symbol.line < 0)
    symbol.line = entry.owner->line;
  return symbol;
}

// Finds the call around the position, then lists each method of the called name as one signature.
// Nothing is returned when the position is not inside parentheses or the callee is not known.
SignatureHelp Analysis::SignatureAt(const std::string& text, size_t offset)
{
  SignatureHelp help;
  if (offset > text.size())
    return help;
  size_t limit = offset > kLookBehind ? offset - kLookBehind : 0;
  // The innermost parenthesis still open before the position.
  int depth = 0;
  unsigned commas = 0;
  size_t open = std::string::npos;
  // Commas are counted only outside inner brackets, which makes their number the index of the
  // current argument. For "Draw(a, Size(1, 2), " the comma inside Size is skipped and the count is
  // 2. An open "[" means the position is in a subscript, and a semicolon or brace means that the
  // statement began without an open call.
  for (size_t pos = offset; pos > limit && open == std::string::npos;) {
    char c = text[--pos];
    if (c == ')' || c == ']')
      ++depth;
    else if (c == '(' || c == '[') {
      if (depth == 0) {
        if (c == '[')
          return help;
        open = pos;
      } else {
        --depth;
      }
    } else if (c == ',' && depth == 0)
      ++commas;
    else if (c == ';' || c == '{' || c == '}')
      return help;
  }
  if (open == std::string::npos)
    return help;
  std::vector<Step> steps;
  // A true result guarantees at least one step, so back() is valid. The last step is the function
  // called, and the others lead to its object.
  if (!ChainBefore(text, open, &steps))
    return help;
  Step last = steps.back();
  steps.pop_back();
  ParseTo(text, open);

  const ClassInfo* owner = nullptr;
  bool constructor = false;
  if (!steps.empty()) {
    owner = Resolve(steps);
  } else {
    owner = EnclosingClass();
    Inherited entry{};
    // Without an object, a member of the enclosing class comes first. Otherwise the name may be a
    // class, and the call constructs one.
    if (owner == nullptr || !FindMember(owner, last.name, true, &entry)) {
      owner = fIndex.Find(last.name);
      constructor = owner != nullptr;
    }
  }
  if (owner == nullptr)
    return help;
  // Constructors are listed under the last part of the class name, so "zu::Token" is searched as
  // "Token".
  std::string wanted = constructor ? owner->name.substr(owner->name.rfind(':') == std::string::npos
                                                            ? 0 : owner->name.rfind(':') + 1)
                                   : last.name;
  for (const Inherited& entry : fIndex.AllMembers(owner, true)) {
    // Keeps all overloads, including inherited ones. Constructors are taken from the class itself
    // only, as those of a base do not construct it.
    if (entry.method == nullptr || entry.method->name != wanted || (constructor && entry.depth > 0))
      continue;
    Signature signature;
    const MethodInfo& method = *entry.method;
    signature.label = (method.returnType.empty() ? "" : method.returnType + " ") + entry.owner->name +
                      "::" + method.name + "(";
    for (size_t i = 0; i < method.arguments.size(); ++i) {
      if (i > 0)
        signature.label += ", ";
      // Marks where the parameter lies within the label, so the current one can be highlighted. In
      // "void W::Draw(int x" the first range is 13 to 18. The separating comma stays outside it,
      // and a default value is included.
      size_t from = signature.label.size();
      const ArgumentInfo& argument = method.arguments[i];
      signature.label += argument.type;
      if (!argument.name.empty())
        signature.label += " " + argument.name;
      if (argument.hasDefault)
        signature.label += " = " + argument.defaultValue;
      signature.parameters.push_back({from, signature.label.size()});
    }
    signature.label += ")";
    help.signatures.push_back(std::move(signature));
  }
  // One number serves all the signatures and is not limited to their length, so it can lie past
  // the last parameter of a short overload.
  help.activeParameter = commas;
  return help;
}

}  // namespace zu_lsp
