// zu complete: the completion list of the language server, for a position
// of a source file and a chain of libraries.
#include "../ZuTool.h"
#include "Analysis.h"
#include "Protocol.h"

#include <ZuLibrary.h>
#include <ZuPSourceFile.h>

#include <stdio.h>
#include <string.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kCompleteHelp[] =
    "usage: zu complete FILE (--offset N | --line L --column C) LIBRARY... [--json]\n"
    "\n"
    "Lists what the language server offers to complete at a position of the\n"
    "source FILE ('-' reads standard input): after '.', '->' and '::' the\n"
    "members of the class the expression has, with the inherited ones, and on\n"
    "a plain word the visible variables, the members of the enclosing class\n"
    "and the class names that begin with it. The classes come from the\n"
    "LIBRARY files, looked up in the order given.\n"
    "\n"
    "  --offset N          the position as a byte offset from the start of the file\n"
    "  --line L --column C the position as a line and a column, both counted from 1\n"
    "                      (the column in bytes)\n"
    "  --json              the list as the language server's CompletionList\n";

// The longest word, "variable", has eight letters, which is the width CommandComplete gives the
// first column of its plain listing.
const char* KindName(int kind)
{
  switch (kind) {
    case zu_lsp::kKindMethod: return "method";
    case zu_lsp::kKindField: return "member";
    case zu_lsp::kKindClass: return "class";
    case zu_lsp::kKindVariable: return "variable";
    default: return "other";
  }
}

// Appends to *text and reports every failure itself, so the caller only has to return an exit
// code. After a failure *text may hold part of the file. Standard input is read for "-" and is
// left open on every path.
bool ReadText(const std::string& path, std::string* text)
{
  FILE* file = path == "-" ? stdin : fopen(path.c_str(), "rb");
  if (file == nullptr) {
    Error("%s: cannot read: %s", path.c_str(), strerror(errno));
    return false;
  }
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) {
    text->append(buffer, n);
    // The limit is 256 MiB and is tested after each block is added, so the text can pass it by at
    // most one 64 KiB buffer before reading stops.
    if (text->size() > (256u << 20)) {
      Error("%s: too large for the scope tracker", path.c_str());
      if (file != stdin)
        fclose(file);
      return false;
    }
  }
  // fread answers 0 both at the end of the file and on an error; only ferror tells them apart, and
  // it has to be asked before the stream is closed.
  bool failed = ferror(file) != 0;
  if (file != stdin)
    fclose(file);
  if (failed)
    Error("%s: cannot read the whole file", path.c_str());
  return !failed;
}

}  // namespace

int CommandComplete(Arguments& args)
{
  args.Flag("--help");
  args.Flag("--json");
  args.Option("--offset");
  args.Option("--line");
  args.Option("--column");
  if (!args.Parse("complete"))
    return kExitUsage;
  // Comes before the count of positional arguments, so that "zu complete --help" works without any
  // files.
  if (args.Has("--help")) {
    fputs(kCompleteHelp, stdout);
    return kExitOk;
  }
  const std::vector<std::string>& positional = args.Positional();
  if (positional.size() < 2) {
    Error("complete: needs a source file and at least one library (see 'zu complete --help')");
    return kExitUsage;
  }
  bool byOffset = args.Has("--offset");
  bool byLine = args.Has("--line") || args.Has("--column");
  // The two flags are equal when both forms were given or neither was; the second half catches
  // --line without --column and the reverse.
  if (byOffset == byLine || (byLine && !(args.Has("--line") && args.Has("--column")))) {
    Error("complete: give either --offset N or both --line L and --column C");
    return kExitUsage;
  }
  unsigned long long offsetArg = 0, line = 0, column = 0;
  const unsigned long long maxValue = std::numeric_limits<unsigned>::max();
  if (byOffset && !ParseCount(args.Value("--offset"), maxValue, &offsetArg)) {
    Error("complete: --offset takes a whole number, not '%s'", args.Value("--offset"));
    return kExitUsage;
  }
  // Zero is refused because both numbers are unsigned and are lowered by one below, where 0 would
  // wrap to a huge value.
  if (byLine && (!ParseCount(args.Value("--line"), maxValue, &line) || line == 0 ||
                 !ParseCount(args.Value("--column"), maxValue, &column) || column == 0)) {
    Error("complete: --line and --column take whole numbers from 1");
    return kExitUsage;
  }

  const std::string& path = positional[0];
  std::string text;
  if (!ReadText(path, &text))
    return kExitError;
  size_t offset = 0;
  if (byOffset) {
    // An offset equal to the size is accepted: it is the position right after the last byte.
    if (offsetArg > text.size()) {
      Error("%s: offset %llu is past the end of the file (%zu bytes)", path.c_str(), offsetArg, text.size());
      return kExitUsage;
    }
    offset = static_cast<size_t>(offsetArg);
  } else {
    // Lines are newlines plus one, so an empty text has one line, and a text ending in a newline
    // has an empty last line that can still be asked for.
    size_t lines = 1;
    for (char c : text)
      lines += c == '\n';
    if (line > lines) {
      Error("%s: line %llu is past the end of the file", path.c_str(), line);
      return kExitUsage;
    }
    offset = zu_lsp::OffsetOf(text, zu_lsp::Position{static_cast<size_t>(line - 1), static_cast<size_t>(column - 1)},
                              zu_lsp::Encoding::kUtf8);
  }

  std::vector<std::unique_ptr<OpenLibrary>> chain;
  if (!OpenChain(std::vector<std::string>(positional.begin() + 1, positional.end()), &chain))
    return kExitError;
  // Plain pointers borrowed from chain, in the order given on the command line. chain is declared
  // before the index, so it is destroyed after it and the libraries stay open as long as
  // ClassIndex requires.
  std::vector<ZuLibrary*> libraries;
  for (const auto& library : chain)
    libraries.push_back(library->Library());

  zu_lsp::ClassIndex index(libraries);
  // Starts at 1 because positional[0] is the source file. The aliases go in before the first
  // lookup, since Find remembers misses as well as hits.
  for (size_t i = 1; i < positional.size(); ++i)
    index.ReadAliases(positional[i]);
  ZuPSourceFile tracker;
  zu_lsp::Analysis analysis(index, tracker);
  zu_lsp::CompletionList list = analysis.Complete(text, offset);

  if (args.Has("--json")) {
    // Written on one line. The replace handler puts a substitute character in place of invalid
    // UTF-8, which may come from the source text; the default handler would throw.
    std::string out = zu_lsp::CompletionJson(list)
                          .dump(-1, ' ', false, zu_lsp::Json::error_handler_t::replace);
    printf("%s\n", out.c_str());
    return kExitOk;
  }
  for (const zu_lsp::CompletionItem& item : list.items)
    printf("%-8s %-24s %s\n", KindName(item.kind), item.label.c_str(), item.detail.c_str());
  if (list.incomplete)
    printf("(more than %zu items; type more of the name)\n", list.items.size());
  return kExitOk;
}
