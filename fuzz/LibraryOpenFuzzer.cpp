// A library opened over arbitrary bytes, then every query walked.
#include "ZuFuzzWalk.h"

#include <DataIO.h>

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  BMallocIO stream;
  if (size > 0)
    stream.WriteAt(0, data, size);
  ZuLibrary library(&stream);
  (void)library.InitCheck();
  zu_fuzz::WalkLibrary(library);
  // A second load after the first one is answered from memory.
  (void)library.EndParse();
  zu_fuzz::WalkLibrary(library);
  return 0;
}
