// zu: the command-line host of the class database and the scope tracker.
//
//   zu scan LIBRARY PATH... [--depth N] [--no-headers] [--strict] [--rebuild]
//   zu classes LIBRARY [PATTERN] [--chain LIB]... [--json]
//   zu show LIBRARY CLASS [--chain LIB]... [--zones LIST] [--json]
//   zu find LIBRARY... CLASS [--json]
//   zu scope FILE (--offset N | --line L --column C) [--strict] [--json]
//   zu complete FILE (--offset N | --line L --column C) LIBRARY... [--json]
//   zu lsp
#include "ZuTool.h"

#include <stdio.h>
#include <string.h>

namespace {

const char kUsage[] =
    "usage: zu COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  scan LIBRARY PATH...     scan header files and directory trees into a library file\n"
    "  classes LIBRARY [PATTERN]  list the classes of a library\n"
    "  show LIBRARY CLASS       show a class: bases, friends, methods, members, header\n"
    "  find LIBRARY... CLASS    find a class along a chain of libraries\n"
    "  scope FILE --offset N    tell the function, class and variables at a position\n"
    "  complete FILE --offset N LIBRARY...  list what to complete at a position\n"
    "  lsp                      run a language server on standard input and output\n"
    "\n"
    "Run 'zu COMMAND --help' for the options of a command.\n";

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    fputs(kUsage, stderr);
    return kExitUsage;
  }
  const char* command = argv[1];
  if (strcmp(command, "--help") == 0 || strcmp(command, "-h") == 0 || strcmp(command, "help") == 0) {
    fputs(kUsage, stdout);
    return kExitOk;
  }
  if (strcmp(command, "--version") == 0) {
    printf("zu %s\n", ZU_VERSION);
    return kExitOk;
  }

  Arguments args(argc - 2, argv + 2);
  if (strcmp(command, "scan") == 0)
    return CommandScan(args);
  if (strcmp(command, "classes") == 0)
    return CommandClasses(args);
  if (strcmp(command, "show") == 0)
    return CommandShow(args);
  if (strcmp(command, "find") == 0)
    return CommandFind(args);
  if (strcmp(command, "scope") == 0)
    return CommandScope(args);
  if (strcmp(command, "complete") == 0)
    return CommandComplete(args);
  if (strcmp(command, "lsp") == 0)
    return CommandLsp(args);

  fprintf(stderr, "zu: unknown command '%s' (see 'zu --help')\n", command);
  return kExitUsage;
}
