// zu_walk_tree: scans a directory tree into a library file with the
// scanner's own walk (ZuParser::Parse of a directory) and prints how long
// it took.
//
// usage: zu_walk_tree LIBRARY DIR [--fresh] [--no-record] [--depth N]
//
// --fresh empties the library first; the depth defaults to 64 levels. The
// walk picks files by type: C and C++ source and header names, or the
// user.mime_type attribute.
#include "ZuParser.h"

#include <File.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>

int main(int argc, char** argv)
{
  if (argc < 3) {
    fprintf(stderr, "usage: zu_walk_tree LIBRARY DIR [--fresh] [--no-record] [--depth N]\n");
    return 2;
  }
  bool fresh = false;
  bool record = true;
  unsigned int depth = 64;
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--fresh") == 0) {
      fresh = true;
    } else if (strcmp(argv[i], "--no-record") == 0) {
      record = false;
    } else if (strcmp(argv[i], "--depth") == 0 && i + 1 < argc) {
      depth = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
    } else {
      fprintf(stderr, "zu_walk_tree: unknown option %s\n", argv[i]);
      return 2;
    }
  }

  uint32 mode = B_READ_WRITE | B_CREATE_FILE | (fresh ? B_ERASE_FILE : 0);
  BFile file(argv[1], mode);
  if (file.InitCheck() != B_OK) {
    fprintf(stderr, "zu_walk_tree: cannot open %s\n", argv[1]);
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  status_t result;
  {
    ZuParser parser(&file);
    if (parser.InitCheck() != B_OK) {
      fprintf(stderr, "zu_walk_tree: %s is not a library file\n", argv[1]);
      return 1;
    }
    result = parser.Parse(argv[2], true, depth, record);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  off_t size = 0;
  file.GetSize(&size);
  printf("walk %s: status %d, %.3f s, library %lld bytes\n", argv[2], static_cast<int>(result),
         seconds, static_cast<long long>(size));
  return result == B_OK ? 0 : 1;
}
