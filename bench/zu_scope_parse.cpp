// Parses a source file with the scope tracker, for side-by-side timing.
//
//   zu_scope_parse FILE [REPEAT] [--extended]
//                                  parse FILE to its end REPEAT times
//   zu_scope_parse --write FILE    write the generated 10,000-line source
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "ScopeSource.h"
#include "ZuPSourceFile.h"

int main(int argc, char** argv)
{
  if (argc == 3 && strcmp(argv[1], "--write") == 0) {
    FILE* out = fopen(argv[2], "wb");
    std::string text = MakeScopeSource(10000);
    if (out == nullptr || fwrite(text.data(), 1, text.size(), out) != text.size() || fclose(out) != 0) {
      fprintf(stderr, "zu_scope_parse: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc < 2) {
    fprintf(stderr, "usage: zu_scope_parse FILE [REPEAT] | --write FILE\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  if (in == nullptr) {
    fprintf(stderr, "zu_scope_parse: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0)
    text.append(buffer, n);
  fclose(in);
  long repeat = argc > 2 ? atol(argv[2]) : 1;
  ZuPSourceFile file;
  file.SetExtendedScopes(argc > 3 && strcmp(argv[3], "--extended") == 0);
  timespec start, stop;
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Each parse from the start: emptying the tracker drops the checkpoints
  // from which the next parse of the same text would resume.
  for (long i = 0; i < repeat; ++i) {
    file.Empty();
    file.Parse(text.c_str(), text.c_str() + text.size());
  }
  clock_gettime(CLOCK_MONOTONIC, &stop);
  double seconds = double(stop.tv_sec - start.tv_sec) + double(stop.tv_nsec - start.tv_nsec) / 1e9;
  printf("%ld parses of %zu bytes: %.3f ms each, %.1f MB/s, %d functions\n", repeat, text.size(),
         seconds * 1e3 / double(repeat), double(text.size()) * double(repeat) / seconds / 1e6,
         static_cast<int>(file.functions.CountItems()));
  return 0;
}
