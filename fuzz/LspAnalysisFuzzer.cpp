// The language server's editor services on an arbitrary source text at an
// arbitrary position, against a small library of classes that derive from
// one another (one of them through itself, as damaged libraries may):
// completion, the symbol under the cursor, signature help, and the
// conversions between positions and offsets with an edit of the text.
//
// The first four bytes of the input choose the offset and a line and
// character for the edit; the rest is the text.
#include "../tools/zu/lsp/Analysis.h"
#include "../tools/zu/lsp/ClassIndex.h"
#include "../tools/zu/lsp/Document.h"

#include <DataIO.h>
#include <ZuLibrary.h>
#include <ZuPSourceFile.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

const char kHeaders[] =
    "class Base { public: virtual void Draw(int x, int y = 0); int Width() const;\n"
    "  Base* Next(); protected: int fCount; private: char* fName; friend class Panel; };\n"
    "class Panel : public Base { public: Panel(const char* title); void Draw(int x, int y);\n"
    "  Base* Child(int index); static Panel* Make(); Panel* fParent; };\n"
    "class Loop : public Loop, public Panel { public: Loop* Self(); };\n"
    "#define LoopX Loop\n"
    "typedef Panel Pane;\n";

struct Library {
  BMallocIO stream;
  std::unique_ptr<ZuLibrary> library;
  std::unique_ptr<zu_lsp::ClassIndex> index;

  Library()
  {
    library = std::make_unique<ZuLibrary>(&stream);
    library->SetExtendedRecognizer(true);
    library->Parse(kHeaders, sizeof kHeaders - 1);
    library->EndParse();
    index = std::make_unique<zu_lsp::ClassIndex>(std::vector<ZuLibrary*>{library.get()});
    for (const auto& [name, target] : zu_lsp::AliasesOf(kHeaders))
      index->AddAlias(name, target);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static Library* shared = new Library();
  if (size < 4)
    return 0;
  std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
  size_t offset = (static_cast<size_t>(data[0]) << 8 | data[1]) % (text.size() + 2);

  ZuPSourceFile tracker;
  zu_lsp::Analysis analysis(*shared->index, tracker);
  zu_lsp::CompletionList list = analysis.Complete(text, offset);
  for (const zu_lsp::CompletionItem& item : list.items) {
    if (item.label.empty())
      __builtin_trap();
  }
  zu_lsp::Symbol symbol = analysis.SymbolAt(text, offset);
  if (symbol.localKnown && symbol.localOffset > text.size())
    __builtin_trap();
  zu_lsp::SignatureHelp help = analysis.SignatureAt(text, offset);
  for (const zu_lsp::Signature& signature : help.signatures) {
    for (const auto& [from, to] : signature.parameters) {
      if (from > to || to > signature.label.size())
        __builtin_trap();
    }
  }

  // Offsets and positions: a position read back from an offset leads to it.
  for (zu_lsp::Encoding encoding : {zu_lsp::Encoding::kUtf16, zu_lsp::Encoding::kUtf8}) {
    zu_lsp::Position position{data[2] % 64u, data[3] * 3u};
    size_t at = zu_lsp::OffsetOf(text, position, encoding);
    if (at > text.size())
      __builtin_trap();
    zu_lsp::Position back = zu_lsp::PositionOf(text, at, encoding);
    if (zu_lsp::OffsetOf(text, back, encoding) != at)
      __builtin_trap();
    zu_lsp::Document document("file:///fuzz.cpp", text, 1);
    document.Edit(position, zu_lsp::Position{data[3] % 64u, data[2]}, "->", encoding, 2);
    if (document.Text().size() > text.size() + 2)
      __builtin_trap();
  }
  return 0;
}
