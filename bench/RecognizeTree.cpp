// zu_recognize_tree: runs the extended recogniser alone over every header
// of a tree, held in memory, and prints how long it took.
//
// usage: zu_recognize_tree DIR... [--repeat N]
//
// The files are read first; the timed part recognises each text N times
// (default 1) and drops the models, as a scan does after encoding them.
// Printed: files, bytes, classes, methods, members, seconds and MB/s, so
// that instruction counts (perf stat, callgrind) of the recogniser alone
// can be compared between builds.
#include "ZuExtendedRecognizer.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsHeader(const fs::path& path)
{
  static const char* const kEndings[] = {".h", ".hh", ".hpp", ".hxx", ".H", ".inc", ".def"};
  std::string ext = path.extension().string();
  return std::any_of(std::begin(kEndings), std::end(kEndings),
                     [&](const char* e) { return ext == e; });
}

}  // namespace

int main(int argc, char** argv)
{
  std::vector<std::string> dirs;
  unsigned repeat = 1;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
      repeat = static_cast<unsigned>(atoi(argv[++i]));
    else
      dirs.push_back(argv[i]);
  }
  if (dirs.empty()) {
    fprintf(stderr, "usage: zu_recognize_tree DIR... [--repeat N]\n");
    return 2;
  }
  std::vector<fs::path> paths;
  for (const std::string& dir : dirs) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::follow_directory_symlink, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file(error) && IsHeader(it->path()))
        paths.push_back(it->path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> texts;
  size_t bytes = 0;
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes += texts.back().size();
  }

  size_t classes = 0, methods = 0, members = 0;
  auto start = std::chrono::steady_clock::now();
  for (unsigned r = 0; r < repeat; ++r) {
    for (const std::string& text : texts) {
      std::vector<ZuClassModel> models;
      zu_rec::Recognize(text.data(), text.size(), &models);
      classes += models.size();
      for (const ZuClassModel& m : models) {
        methods += m.methods.size();
        members += m.members.size();
      }
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("files %zu bytes %zu classes %zu methods %zu members %zu seconds %.3f MB/s %.1f\n",
         texts.size(), bytes * repeat, classes, methods, members, seconds,
         static_cast<double>(bytes) * repeat / 1e6 / seconds);
  return 0;
}
