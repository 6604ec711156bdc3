// Shared pieces of the zu command: argument parsing, opening libraries,
// error reporting.
#ifndef ZU_TOOL_H
#define ZU_TOOL_H

#include <SupportDefs.h>
#include <ZuLibraryLock.h>

#include <memory>
#include <string>
#include <vector>

class BFile;
class ZuLibrary;

enum {
  kExitOk = 0,
  kExitError = 1,  // the command could not do its work (missing file, bad library, ...)
  kExitUsage = 2,  // the command line was wrong
  kExitNotFound = 3,  // a query found nothing (unknown class)
};

// Parses "--name", "--name VALUE", "--name=VALUE" options and positional
// arguments. A lone "--" ends the options.
class Arguments {
public:
  Arguments(int argc, char** argv);

  // Declares the options a command takes; call before Parse.
  void Flag(const char* name);
  void Option(const char* name);
  void MultiOption(const char* name);

  // Returns false and prints one error line when an option is unknown or
  // lacks its value.
  bool Parse(const char* command);

  bool Has(const char* name) const;
  const char* Value(const char* name) const;
  std::vector<std::string> Values(const char* name) const;
  const std::vector<std::string>& Positional() const { return fPositional; }

private:
  struct Declared {
    std::string name;
    int kind;  // 0 flag, 1 option, 2 repeated option
  };
  struct Given {
    std::string name;
    std::string value;
  };
  const Declared* Find(const std::string& name) const;

  std::vector<std::string> fRaw;
  std::vector<Declared> fDeclared;
  std::vector<Given> fGiven;
  std::vector<std::string> fPositional;
};

// Prints "zu: MESSAGE" on standard error.
void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A readable reason for a platform status code.
const char* StatusText(status_t status);

// Parses a whole non-negative decimal number; false on anything else.
bool ParseCount(const char* text, unsigned long long max, unsigned long long* value);

// A library file opened for queries, and libraries chained behind it.
class OpenLibrary {
public:
  OpenLibrary();
  ~OpenLibrary();
  OpenLibrary(const OpenLibrary&) = delete;
  OpenLibrary& operator=(const OpenLibrary&) = delete;

  // Opens an existing library file read-only. Prints one error line and
  // returns false when the file is missing, not a library or damaged.
  bool OpenForQuery(const char* path);

  ZuLibrary* Library() const { return fLibrary.get(); }
  const std::string& Path() const { return fPath; }

private:
  std::string fPath;
  ZuLibraryLock fLock;  // shared, while the library is opened
  std::unique_ptr<BFile> fFile;
  std::unique_ptr<ZuLibrary> fLibrary;
};

// Checks that the file at path may receive a library: a missing or empty
// file, or a library. Prints one error line and returns false otherwise.
bool CheckScanTarget(const char* path);

// Opens each path as a library and chains them in order: the first is
// returned head of the chain. Prints an error and returns false on failure.
bool OpenChain(const std::vector<std::string>& paths, std::vector<std::unique_ptr<OpenLibrary>>* chain);

int CommandScan(Arguments& args);
int CommandClasses(Arguments& args);
int CommandShow(Arguments& args);
int CommandFind(Arguments& args);
int CommandScope(Arguments& args);
int CommandComplete(Arguments& args);
int CommandLsp(Arguments& args);

#endif
