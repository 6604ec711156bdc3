// A whole-process lookup, to compare with other lookup tools run the same
// way (see compare_lookup.sh).
//
//   zu_lookup make DIR COUNT   writes DIR/classes.h (COUNT classes) and
//                              DIR/classes.zulib scanned from it
//   zu_lookup LIBRARY NAME     prints the class NAME: its name, then one
//                              line per method; exits 1 if it is absent
#include "ZuBenchLibrary.h"

#include <File.h>
#include <ZuClass.h>
#include <ZuLibrary.h>
#include <ZuMethod.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

int main(int argc, char** argv)
{
  if (argc == 4 && strcmp(argv[1], "make") == 0) {
    std::string dir = argv[2];
    std::string header = zu_bench::MakeHeader(static_cast<unsigned int>(atoi(argv[3])));
    FILE* out = fopen((dir + "/classes.h").c_str(), "w");
    if (out == nullptr || fwrite(header.data(), 1, header.size(), out) != header.size()) {
      fprintf(stderr, "zu_lookup: cannot write %s/classes.h\n", dir.c_str());
      return 2;
    }
    fclose(out);
    if (!zu_bench::MakeLibrary(header, dir + "/classes.zulib")) {
      fprintf(stderr, "zu_lookup: cannot make %s/classes.zulib\n", dir.c_str());
      return 2;
    }
    return 0;
  }
  if (argc != 3) {
    fprintf(stderr, "usage: zu_lookup make DIR COUNT | zu_lookup LIBRARY NAME\n");
    return 2;
  }
  BFile file(argv[1], B_READ_ONLY);
  if (file.InitCheck() != B_OK) {
    fprintf(stderr, "zu_lookup: cannot open %s\n", argv[1]);
    return 2;
  }
  ZuLibrary library(&file, nullptr);
  std::unique_ptr<ZuClass> c(library.GetClass(argv[2]));
  if (c == nullptr)
    return 1;
  printf("%s\n", c->GetName());
  for (ZuMethod* m = c->GetFirstMethod(7); m != nullptr; m = c->GetNextMethod()) {
    printf("\t%s %s\n", m->GetReturnTypeName(), m->GetName());
    delete m;
  }
  return 0;
}
