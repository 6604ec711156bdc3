// Asks the scope tracker, strict and extended, for the function and class
// at each of a list of offsets in a source file.
//
//   zu_scope_probe FILE < OFFSETS
//
// Reads one byte offset per line and prints, for each,
// "OFFSET<TAB>function<TAB>class<TAB>function<TAB>class" (strict first,
// then extended), then a last line "#seconds<TAB>strict<TAB>extended" with
// the time spent in the parses of each.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "ZuPSourceFile.h"

namespace {

double Now()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    fprintf(stderr, "usage: zu_scope_probe FILE < OFFSETS\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  if (in == nullptr) {
    fprintf(stderr, "zu_scope_probe: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0)
    text.append(buffer, n);
  fclose(in);

  ZuPSourceFile strict;
  ZuPSourceFile extended;
  extended.SetExtendedScopes(true);
  double strictSeconds = 0;
  double extendedSeconds = 0;
  unsigned long offset;
  while (scanf("%lu", &offset) == 1) {
    if (offset > text.size())
      continue;
    const char* end = text.c_str() + offset;
    double t0 = Now();
    strict.Parse(text.c_str(), end);
    double t1 = Now();
    extended.Parse(text.c_str(), end);
    double t2 = Now();
    strictSeconds += t1 - t0;
    extendedSeconds += t2 - t1;
    printf("%lu\t%s\t%s\t%s\t%s\n", offset, strict.CurrentFunction(), strict.CurrentClass(),
           extended.CurrentFunction(), extended.CurrentClass());
  }
  printf("#seconds\t%.6f\t%.6f\n", strictSeconds, extendedSeconds);
  return 0;
}
