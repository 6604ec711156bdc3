#include "ZuTool.h"

#include "Escape.h"

#include <File.h>
#include <ZuLibrary.h>
#include <ZuLibraryLock.h>

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

Arguments::Arguments(int argc, char** argv) : fRaw(argv, argv + argc) {}

void Arguments::Flag(const char* name) { fDeclared.push_back({name, 0}); }
void Arguments::Option(const char* name) { fDeclared.push_back({name, 1}); }
void Arguments::MultiOption(const char* name) { fDeclared.push_back({name, 2}); }

const Arguments::Declared* Arguments::Find(const std::string& name) const
{
  for (const Declared& declared : fDeclared) {
    if (declared.name == name)
      return &declared;
  }
  return nullptr;
}

bool Arguments::Parse(const char* command)
{
  bool optionsDone = false;
  for (size_t i = 0; i < fRaw.size(); ++i) {
    const std::string& word = fRaw[i];
    if (optionsDone || word.size() < 2 || word[0] != '-') {
      fPositional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsDone = true;
      continue;
    }
    std::string name = word;
    std::string value;
    bool hasValue = false;
    size_t equals = word.find('=');
    if (word.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
      hasValue = true;
    }
    if (name == "-h")
      name = "--help";
    const Declared* declared = Find(name);
    if (declared == nullptr) {
      Error("%s: unknown option '%s' (see 'zu %s --help')", command, name.c_str(), command);
      return false;
    }
    if (declared->kind == 0) {
      if (hasValue) {
        Error("%s: option '%s' takes no value", command, name.c_str());
        return false;
      }
    } else if (!hasValue) {
      if (i + 1 >= fRaw.size()) {
        Error("%s: option '%s' needs a value", command, name.c_str());
        return false;
      }
      value = fRaw[++i];
    }
    if (declared->kind == 1 && Has(name.c_str())) {
      Error("%s: option '%s' given twice", command, name.c_str());
      return false;
    }
    fGiven.push_back({name, value});
  }
  return true;
}

bool Arguments::Has(const char* name) const
{
  for (const Given& given : fGiven) {
    if (given.name == name)
      return true;
  }
  return false;
}

const char* Arguments::Value(const char* name) const
{
  for (const Given& given : fGiven) {
    if (given.name == name)
      return given.value.c_str();
  }
  return nullptr;
}

std::vector<std::string> Arguments::Values(const char* name) const
{
  std::vector<std::string> values;
  for (const Given& given : fGiven) {
    if (given.name == name)
      values.push_back(given.value);
  }
  return values;
}

void Error(const char* format, ...)
{
  fflush(stdout);
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0)
    vsnprintf(&message[0], message.size() + 1, format, again);
  va_end(again);
  // Names and paths in the message are the user's bytes: escaped, they
  // cannot end the line or reach the terminal as control sequences.
  fprintf(stderr, "zu: %s\n", zu_escape::ForText(message).c_str());
}

const char* StatusText(status_t status)
{
  switch (status) {
    case B_OK: return "no error";
    case B_ENTRY_NOT_FOUND: return "no such file or directory";
    case B_PERMISSION_DENIED: return "permission denied";
    case B_NO_MEMORY: return "out of memory";
    case B_IO_ERROR: return "input/output error";
    case B_IS_A_DIRECTORY: return "is a directory";
    case B_NOT_A_DIRECTORY: return "not a directory";
    case B_DEVICE_FULL: return "no space left on device";
    case B_BUSY: return "busy";
    case B_READ_ONLY_DEVICE: return "read-only file system";
    case B_NAME_TOO_LONG: return "name too long";
    case B_LINK_LIMIT: return "too many levels of links";
    case B_NO_MORE_FDS: return "too many open files";
    case B_BAD_VALUE: return "invalid argument";
    default: return "failed";
  }
}

bool ParseCount(const char* text, unsigned long long max, unsigned long long* value)
{
  if (text == nullptr || *text < '0' || *text > '9')
    return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long number = strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || number > max)
    return false;
  *value = number;
  return true;
}

namespace {

// What the first bytes of a file say it is.
enum FileKind { kMissing, kNotRegular, kEmpty, kLibrary, kInterrupted, kOther, kUnreadable };

FileKind Classify(const char* path, status_t* status)
{
  struct stat st;
  if (stat(path, &st) != 0) {
    *status = b_status_from_errno(errno);
    return errno == ENOENT ? kMissing : kUnreadable;
  }
  if (!S_ISREG(st.st_mode))
    return kNotRegular;
  BFile file(path, B_READ_ONLY);
  if ((*status = file.InitCheck()) != B_OK)
    return kUnreadable;
  unsigned char head[8];
  ssize_t n = file.ReadAt(0, head, sizeof(head));
  if (n < 0) {
    *status = static_cast<status_t>(n);
    return kUnreadable;
  }
  if (n < 8)
    return kEmpty;
  // The identifier is stored little-endian: "ZuFL" reads backwards on disk.
  if (memcmp(head, "LFuZ", 4) != 0)
    return kOther;
  // A header length of 0, or of 8 in front of further bytes, marks a scan
  // that wrote into the file in place and did not complete.
  uint32 length = uint32(head[4]) | uint32(head[5]) << 8 | uint32(head[6]) << 16 |
                  uint32(head[7]) << 24;
  if (length < 8 || (length == 8 && st.st_size > 8))
    return kInterrupted;
  return kLibrary;
}

}  // namespace

OpenLibrary::OpenLibrary() = default;

OpenLibrary::~OpenLibrary()
{
  // The library finishes a scan in progress while its stream is still open.
  fLibrary.reset();
  fFile.reset();
}

bool OpenLibrary::OpenForQuery(const char* path)
{
  fPath = path;
  status_t status = B_OK;
  switch (Classify(path, &status)) {
    case kMissing:
      Error("%s: no such library file", path);
      return false;
    case kNotRegular:
      Error("%s: not a library file (not a regular file)", path);
      return false;
    case kUnreadable:
      Error("%s: cannot read the library file: %s", path, StatusText(status));
      return false;
    case kEmpty:
    case kOther:
      Error("%s: not a library file", path);
      return false;
    case kInterrupted:
      Error("%s: a scan of this library was interrupted (scan again with 'zu scan --rebuild')", path);
      return false;
    case kLibrary:
      break;
  }
  // A scan replaces the file whole, under the lock; the shared lock waits
  // for a scan in progress, so that the file opened is the one it leaves.
  status = fLock.Lock(path, ZuLibraryLock::kShared, false);
  if (status == B_BUSY) {
    if (isatty(STDERR_FILENO))
      fprintf(stderr, "zu: %s: waiting for a scan of the library to finish...\n", path);
    status = fLock.Lock(path, ZuLibraryLock::kShared, true);
  }
  if (status != B_OK) {
    Error("%s: cannot lock the library file: %s", path, StatusText(status));
    return false;
  }
  // Read-only: a query never changes the file. A library that turns out to
  // be damaged stays unloaded and answers nothing.
  fFile.reset(new BFile(path, B_READ_ONLY));
  if ((status = fFile->InitCheck()) != B_OK) {
    Error("%s: cannot open the library file: %s", path, StatusText(status));
    return false;
  }
  fLibrary.reset(new ZuLibrary(fFile.get(), nullptr));
  if (fLibrary->InitCheck() != B_OK || fLibrary->EndParse() != B_OK) {
    Error("%s: damaged library file (scan again with 'zu scan --rebuild')", path);
    return false;
  }
  // The file open now is complete and no scan writes into it: scans put a
  // new file in its place. The lock is not needed to go on reading it, and
  // a process that keeps libraries open (the language server) must not
  // hold off its own scans.
  fLock.Unlock();
  return true;
}

bool CheckScanTarget(const char* path)
{
  status_t status = B_OK;
  switch (Classify(path, &status)) {
    case kNotRegular:
      Error("%s: not a library file (not a regular file)", path);
      return false;
    case kUnreadable:
      Error("%s: cannot read the library file: %s", path, StatusText(status));
      return false;
    case kOther:
      Error("%s: not a library file; refusing to overwrite it", path);
      return false;
    case kMissing:
    case kEmpty:
    case kLibrary:
    case kInterrupted:
      break;
  }
  return true;
}

bool OpenChain(const std::vector<std::string>& paths, std::vector<std::unique_ptr<OpenLibrary>>* chain)
{
  for (const std::string& path : paths) {
    std::unique_ptr<OpenLibrary> library(new OpenLibrary);
    if (!library->OpenForQuery(path.c_str()))
      return false;
    if (!chain->empty())
      chain->front()->Library()->AddLibrary(library->Library());
    chain->push_back(std::move(library));
  }
  return true;
}
