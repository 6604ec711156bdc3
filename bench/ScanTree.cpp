// zu_scan_tree: scans a directory tree of headers into a library file and
// prints how long it took.
//
// usage: zu_scan_tree LIBRARY DIR... [--fresh] [--no-record] [--extended]
//                     [--names FILE]
//
// --fresh empties the library first; --extended turns on the extended
// recogniser; --names writes the names of the stored classes, one a line. Files are taken in directory order,
// as the scanner's own walk takes them; every file whose name ends in a C
// or C++ header or source ending is read whole and scanned, with its path
// and modification time unless --no-record is given.
#include "ZuParser.h"

#include <File.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsSource(const fs::path& path)
{
  static const char* const kEndings[] = {".h", ".hh", ".hpp", ".hxx", ".H", ".c", ".cc",
                                         ".cpp", ".cxx"};
  std::string ext = path.extension().string();
  for (const char* e : kEndings) {
    if (ext == e)
      return true;
  }
  return false;
}

struct Totals {
  uint64_t files = 0;
  uint64_t bytes = 0;
  uint64_t upToDate = 0;
  uint64_t failed = 0;
};

void ScanDirectory(ZuParser& parser, const fs::path& dir, bool record, Totals& totals,
                   std::vector<char>& buffer)
{
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    if (entry.is_directory(error)) {
      ScanDirectory(parser, entry.path(), record, totals, buffer);
      continue;
    }
    if (!entry.is_regular_file(error) || !IsSource(entry.path()))
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0);
    buffer.resize(static_cast<size_t>(size));
    in.read(buffer.data(), size);
    struct stat st;
    stat(entry.path().c_str(), &st);
    std::string path = entry.path().string();
    status_t result = parser.Parse(buffer.data(), static_cast<unsigned>(size),
                                   record ? path.c_str() : nullptr,
                                   record ? static_cast<int32>(st.st_mtime) : 0);
    ++totals.files;
    totals.bytes += static_cast<uint64_t>(size);
    if (result == ZU_UP_TO_DATE)
      ++totals.upToDate;
    else if (result != B_OK && result != B_ERROR)
      ++totals.failed;
  }
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 3) {
    fprintf(stderr, "usage: zu_scan_tree LIBRARY DIR... [--fresh] [--no-record] [--extended]"
                    " [--names FILE]\n");
    return 2;
  }
  bool fresh = false;
  bool record = true;
  bool extended = false;
  const char* namesFile = nullptr;
  std::vector<std::string> dirs;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--fresh") == 0)
      fresh = true;
    else if (strcmp(argv[i], "--extended") == 0)
      extended = true;
    else if (strcmp(argv[i], "--names") == 0 && i + 1 < argc)
      namesFile = argv[++i];
    else if (strcmp(argv[i], "--no-record") == 0)
      record = false;
    else
      dirs.push_back(argv[i]);
  }
  BFile file(argv[1], B_READ_WRITE | B_CREATE_FILE | (fresh ? B_ERASE_FILE : 0));
  if (file.InitCheck() != B_OK) {
    fprintf(stderr, "zu_scan_tree: cannot open %s\n", argv[1]);
    return 1;
  }
  Totals totals;
  uint64_t classes = 0;
  auto start = std::chrono::steady_clock::now();
  {
    ZuParser parser(&file);
    if (parser.InitCheck() != B_OK) {
      fprintf(stderr, "zu_scan_tree: %s is no library file\n", argv[1]);
      return 1;
    }
    parser.SetExtendedRecognizer(extended);
    std::vector<char> buffer;
    for (const std::string& dir : dirs)
      ScanDirectory(parser, dir, record, totals, buffer);
    FILE* names = namesFile != nullptr ? fopen(namesFile, "w") : nullptr;
    const ZuPNamesList& table = parser.NameTable();
    const char* text = static_cast<const char*>(parser.NameText().Buffer());
    for (unsigned i = 0; i < table.CountNames(); ++i) {
      if (table.ValueAt(i) == ZU_NO_OFFSET)
        continue;
      ++classes;
      if (names != nullptr)
        fprintf(names, "%s\n", text + table.NameOffsetAt(i));
    }
    if (names != nullptr)
      fclose(names);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  off_t size = 0;
  file.GetSize(&size);
  printf("files %llu bytes %llu up-to-date %llu failed %llu seconds %.3f MB/s %.1f library %lld"
         " classes %llu\n",
         static_cast<unsigned long long>(totals.files),
         static_cast<unsigned long long>(totals.bytes),
         static_cast<unsigned long long>(totals.upToDate),
         static_cast<unsigned long long>(totals.failed), seconds,
         totals.bytes / 1e6 / seconds, static_cast<long long>(size),
         static_cast<unsigned long long>(classes));
  return totals.failed > 0 ? 1 : 0;
}
