// zu scope: the function, class and variables at a position of a source file.
#include "Json.h"
#include "ZuTool.h"

#include <File.h>
#include <ZuPSourceFile.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <limits>
#include <string>
#include <vector>

namespace {

const char kScopeHelp[] =
    "usage: zu scope FILE (--offset N | --line L --column C) [--strict] [--json]\n"
    "\n"
    "Reads the source FILE up to a position and tells the function and class\n"
    "the position lies in and the variables visible there, innermost first,\n"
    "with their types and pointer levels. FILE \"-\" reads the text from standard\n"
    "input (an editor's unsaved buffer, say).\n"
    "\n"
    "  --offset N          the position as a byte offset from the start of the file\n"
    "  --line L --column C the position as a line and a column, both counted from 1\n"
    "                      (the column in bytes)\n"
    "  --strict            the plain tracker: namespace and class bodies count as blocks\n";

// Files larger than this are refused rather than read partially.
const off_t kMaxSourceSize = 256 * 1024 * 1024;

// Leaves the buffer one byte longer than the file, with a NUL at its end, so the caller takes the
// text's length as text.size() - 1. An empty file gives a buffer of one byte. Each failure prints
// its own error line, so the caller only has to return an exit code.
bool ReadWholeFile(const char* path, std::vector<char>* text)
{
  BFile file(path, B_READ_ONLY);
  status_t status = file.InitCheck();
  if (status != B_OK) {
    Error("%s: cannot read: %s", path, StatusText(status));
    return false;
  }
  off_t size = 0;
  if ((status = file.GetSize(&size)) != B_OK) {
    Error("%s: cannot read: %s", path, StatusText(status));
    return false;
  }
  // Tested before the buffer is allocated. A file of exactly kMaxSourceSize bytes still passes.
  if (size > kMaxSourceSize) {
    Error("%s: too large for the scope tracker (%lld bytes)", path, static_cast<long long>(size));
    return false;
  }
  text->assign(static_cast<size_t>(size) + 1, '\0');
  // ReadAt returns a negative status on failure and may return fewer bytes than asked. Both differ
  // from size, so the one comparison below catches them.
  ssize_t n = file.ReadAt(0, text->data(), static_cast<size_t>(size));
  if (n != static_cast<ssize_t>(size)) {
    Error("%s: cannot read the whole file", path);
    return false;
  }
  return true;
}

// Reads standard input to its end, under the same size limit as a file.
bool ReadStandardInput(std::vector<char>* text)
{
  text->clear();
  char buffer[65536];
  for (;;) {
    // A read broken off by a signal before any byte came is tried again. Zero bytes means the end
    // of the input.
    ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      Error("standard input: cannot read: %s", strerror(errno));
      return false;
    }
    if (n == 0)
      break;
    // Checked before the block is appended, so the text never grows past the limit, however long
    // the input goes on.
    if (static_cast<off_t>(text->size()) + n > kMaxSourceSize) {
      Error("standard input: too large for the scope tracker (more than %lld bytes)",
            static_cast<long long>(kMaxSourceSize));
      return false;
    }
    text->insert(text->end(), buffer, buffer + n);
  }
  // Gives the buffer the same shape as ReadWholeFile does: the text, then one NUL.
  text->push_back('\0');
  return true;
}

// The byte offset of a 1-based line and column, or false when the line is
// past the end of the text. A column past the end of its line stands at
// the line's end.
bool OffsetOfLine(const std::vector<char>& text, unsigned long long line, unsigned long long column,
                  size_t* offset)
{
  // The closing NUL is not part of the text, so no offset can point past it.
  size_t size = text.size() - 1;
  size_t at = 0;
  for (unsigned long long current = 1; current < line; ++current) {
    const void* newline = memchr(text.data() + at, '\n', size - at);
    if (newline == nullptr)
      return false;
    at = static_cast<size_t>(static_cast<const char*>(newline) - text.data()) + 1;
  }
  const void* newline = memchr(text.data() + at, '\n', size - at);
  size_t lineEnd = newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - text.data()) : size;
  // The column must be at least 1, which CommandScope checks; a 0 would wrap to a huge number.
  // Comparing with the length of the line, instead of adding first, also avoids an overflow.
  // Column 9 of "ab\n" gives wanted 8 against a length of 2, so the offset becomes 2.
  size_t wanted = column - 1;
  *offset = wanted > lineEnd - at ? lineEnd : at + wanted;
  return true;
}

}  // namespace

int CommandScope(Arguments& args)
{
  // Parse rejects names it does not know, so the options have to be declared first.
  args.Flag("--help");
  args.Flag("--json");
  args.Flag("--strict");
  args.Option("--offset");
  args.Option("--line");
  args.Option("--column");
  if (!args.Parse("scope"))
    return kExitUsage;
  // Answered before the arguments are counted, so that help works without a FILE.
  if (args.Has("--help")) {
    fputs(kScopeHelp, stdout);
    return kExitOk;
  }
  const std::vector<std::string>& positional = args.Positional();
  if (positional.size() != 1) {
    Error("scope: needs one source file (see 'zu scope --help')");
    return kExitUsage;
  }
  bool byOffset = args.Has("--offset");
  bool byLine = args.Has("--line") || args.Has("--column");
  // The two are equal when neither or both ways of giving a position were used. The second half
  // refuses a line without a column and the reverse.
  if (byOffset == byLine || (byLine && !(args.Has("--line") && args.Has("--column")))) {
    Error("scope: give either --offset N or both --line L and --column C");
    return kExitUsage;
  }
  unsigned long long offsetArg = 0, line = 0, column = 0;
  // Where unsigned has 32 bits this is far above kMaxSourceSize, so no offset or line within an
  // accepted file is shut out.
  const unsigned long long maxValue = std::numeric_limits<unsigned>::max();
  if (byOffset && !ParseCount(args.Value("--offset"), maxValue, &offsetArg)) {
    Error("scope: --offset takes a whole number, not '%s'", args.Value("--offset"));
    return kExitUsage;
  }
  // ParseCount accepts 0, which is no valid line or column here, so zero is tested separately.
  if (byLine && (!ParseCount(args.Value("--line"), maxValue, &line) || line == 0 ||
                 !ParseCount(args.Value("--column"), maxValue, &column) || column == 0)) {
    Error("scope: --line and --column take whole numbers from 1");
    return kExitUsage;
  }

  // Parse leaves a lone "-" among the positional arguments, since it treats words of fewer than
  // two characters as such.
  const bool fromInput = positional[0] == "-";
  const char* path = fromInput ? "standard input" : positional[0].c_str();
  std::vector<char> text;
  if (fromInput ? !ReadStandardInput(&text) : !ReadWholeFile(path, &text))
    return kExitError;
  size_t size = text.size() - 1;
  size_t offset = 0;
  if (byOffset) {
    // An offset equal to size is allowed: it is the position at the end of the file.
    if (offsetArg > size) {
      Error("%s: offset %llu is past the end of the file (%zu bytes)", path, offsetArg, size);
      return kExitUsage;
    }
    offset = static_cast<size_t>(offsetArg);
  } else if (!OffsetOfLine(text, line, column, &offset)) {
    Error("%s: line %llu is past the end of the file", path, line);
    return kExitUsage;
  }

  ZuPSourceFile tracker;
  tracker.SetExtendedScopes(!args.Has("--strict"));
  // The tracker sees only the text before the position, so the state it ends in is the state at
  // the position.
  tracker.Parse(text.data(), text.data() + offset);

  struct Variable {
    std::string name;
    std::string type;
    unsigned pointerLevel;
  };
  std::vector<Variable> variables;
  for (const char* name = tracker.GetFirstVariableName(); name != nullptr;
       name = tracker.GetNextVariableName()) {
    // An inner declaration hides an outer one of the same name.
    bool hidden = false;
    for (const Variable& seen : variables)
      hidden = hidden || seen.name == name;
    if (hidden)
      continue;
    // The lookup goes by name alone and could not tell two variables of one name apart, which is
    // another reason to skip the hidden ones first.
    uint32 pointerLevel = 0;
    const char* type = tracker.TypeOfVariable(name, &pointerLevel);
    variables.push_back({name, type != nullptr ? type : "", pointerLevel});
  }

  if (args.Has("--json")) {
    JsonWriter json(stdout);
    json.BeginObject();
    // Holds the argument as given, so standard input appears as "-" and not as the wording used in
    // error messages.
    json.Field("file", positional[0].c_str());
    json.Field("offset", static_cast<int64_t>(offset));
    json.Field("function", tracker.CurrentFunction());
    json.Field("class", tracker.CurrentClass());
    json.Key("variables");
    json.BeginArray();
    for (const Variable& variable : variables) {
      json.BeginObject();
      json.Field("name", variable.name.c_str());
      json.Field("type", variable.type.c_str());
      json.Field("pointerLevel", static_cast<int64_t>(variable.pointerLevel));
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    json.Finish();
    return kExitOk;
  }

  const char* function = tracker.CurrentFunction();
  const char* className = tracker.CurrentClass();
  printf("function:  %s\n", *function != '\0' ? function : "-");
  printf("class:     %s\n", *className != '\0' ? className : "-");
  printf("variables:%s\n", variables.empty() ? " -" : "");
  // Room for the type, a blank and its stars: "BView" at level 1 needs 5 + 1 + 1 = 7 columns for
  // "BView *". The blank is counted for plain types too, which only widens the gap.
  size_t width = 0;
  for (const Variable& variable : variables)
    width = std::max(width, variable.type.size() + variable.pointerLevel + 1);
  for (const Variable& variable : variables) {
    std::string type = variable.type;
    if (variable.pointerLevel > 0)
      type += " " + std::string(variable.pointerLevel, '*');
    printf("  %-*s %s\n", static_cast<int>(width), type.c_str(), variable.name.c_str());
  }
  return kExitOk;
}
