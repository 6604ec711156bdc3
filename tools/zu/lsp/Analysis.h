// The editor services over one source text: what to complete at a position,
// what the word under the cursor is, where it is declared, and the methods a
// call's parentheses belong to. They read the text with the scope tracker
// and the classes with a ClassIndex; the language server and `zu complete`
// share them.
#ifndef ZU_LSP_ANALYSIS_H
#define ZU_LSP_ANALYSIS_H

#include "ClassIndex.h"

#include <stddef.h>

#include <string>
#include <vector>

class ZuPSourceFile;

namespace zu_lsp {

// Kinds as the protocol numbers them.
enum ItemKind : int {
  kKindMethod = 2,
  kKindFunction = 3,
  kKindConstructor = 4,
  kKindField = 5,
  kKindVariable = 6,
  kKindClass = 7,
  kKindEnum = 13,
};

struct CompletionItem {
  std::string label;
  int kind = kKindVariable;
  std::string detail;      // the declaration: "virtual void Shape::Draw(Canvas * canvas)"
  std::string owner;       // the class that declares it, empty for a variable
  std::string parameters;  // "(Canvas * canvas)" for a method
  std::string type;        // the type, or a method's return type
  std::string sortText;
};

struct CompletionList {
  std::vector<CompletionItem> items;
  bool incomplete = false;  // more matched than the list holds
};

// What stands under the cursor.
struct Symbol {
  enum Kind { kNone, kClass, kMethod, kMember, kVariable } kind = kNone;
  std::string name;
  std::string declaration;  // "int Shape::Area() const", "Canvas * canvas"
  std::string owner;        // declaring class of a method or member
  std::string header;       // where a class, method or member is declared
  int line = -1;            // 0-based line in header, -1 when unknown
  size_t localOffset = 0;   // for a variable: its declaration in the text
  bool localKnown = false;
};

struct Signature {
  std::string label;  // "void Scene::Render(Canvas * canvas, const Color & background)"
  std::vector<std::pair<size_t, size_t>> parameters;  // byte ranges of label
};

struct SignatureHelp {
  std::vector<Signature> signatures;
  unsigned activeParameter = 0;
};

// Most items a completion list carries; a longer one is marked incomplete,
// and clients ask again as more of the word is typed.
const size_t kMaxItems = 100;
// Most items of a list after ".", "->" or "::": the members of one class
// and its bases, which the client filters as the word is typed. Cut at
// kMaxItems, a toolkit class's list would lose the members of its bases.
const size_t kMaxMemberItems = 2000;

class Analysis {
public:
  // The tracker is reused from call to call (it keeps its records for the
  // next parse). text must end with a zero byte at text.size().
  Analysis(ClassIndex& index, ZuPSourceFile& tracker) : fIndex(index), fTracker(tracker) {}

  CompletionList Complete(const std::string& text, size_t offset);
  Symbol SymbolAt(const std::string& text, size_t offset);
  SignatureHelp SignatureAt(const std::string& text, size_t offset);

private:
  struct Step {
    std::string name;
    std::string op;  // the operator before the name: "", ".", "->" or "::"
    bool call = false;
  };
  // Reads the postfix expression that ends at end ("a.b->c()", "Ns::Type")
  // backwards into its steps; false when the text there is no such chain.
  static bool ChainBefore(const std::string& text, size_t end, std::vector<Step>* steps);
  // The class the steps lead to, or null.
  const ClassInfo* Resolve(const std::vector<Step>& steps);
  // The class of a variable of the given type: the class of that name, or
  // for "auto" the class its initializer gives ("new Widget",
  // "Panel::Make()"), or for a template no library holds the class of its
  // first argument ("std::unique_ptr<Widget>").
  const ClassInfo* VariableClass(const std::string& name, const std::string& type);
  // The text range of the declaration of the variable the tracker finds
  // under name, from its first word to the ";", "," or ")" that ends it.
  bool Declaration(const std::string& name, size_t* begin, size_t* end);
  // The class of a variable declared in the current function's text as
  // "Type name" where the tracker records none (a range-for variable, a
  // caught exception), searched back from the parse position.
  const ClassInfo* TextualVariableClass(const std::string& name);
  // The class of the function the parse position lies in, or null.
  const ClassInfo* EnclosingClass();
  // A method or member reached from cls by name; a method first when
  // preferMethod.
  bool FindMember(const ClassInfo* cls, const std::string& name, bool preferMethod, Inherited* found);
  bool Accessible(const Inherited& entry, const ClassInfo* from);
  void AddMembers(const ClassInfo* cls, const ClassInfo* from, const std::string& prefix, int group,
                  bool scoped, size_t most, CompletionList* list);
  void AddClasses(const std::string& scope, const std::string& prefix, int group, size_t most, CompletionList* list);
  // Parses the text up to offset; false when the offset lies past the text.
  bool ParseTo(const std::string& text, size_t offset);

  ClassIndex& fIndex;
  ZuPSourceFile& fTracker;
  const std::string* fText = nullptr;
  size_t fParseEnd = 0;
  unsigned fDepth = 0;  // initializers followed, so that "auto a = a->b" ends
};

// The declaration text of a method as its class declares it.
std::string MethodDeclaration(const ClassInfo& owner, const MethodInfo& method);

}  // namespace zu_lsp

#endif
