// A library opened over arbitrary bytes, then every query walked: from a
// memory stream, and from a mapping of a file that holds the same bytes,
// which must answer every query the same way.
#include "ZuFuzzWalk.h"

#include "../classdb/tests/RobustnessSupport.h"

#include <DataIO.h>
#include <File.h>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace {

// Names looked up in both transcripts: a few that scanned files hold.
const std::vector<const char*> kNames = {"A", "B", "Base", "Shape", "int"};

// The transcript of the bytes read from a mapped file, or "" when no file
// could be made for them.
std::string MappedTranscript(const uint8_t* data, size_t size)
{
  int fd = memfd_create("zulib", MFD_CLOEXEC);
  if (fd < 0)
    return "";
  std::string result;
  if (write(fd, data, size) == ssize_t(size)) {
    BFile file(("/proc/self/fd/" + std::to_string(fd)).c_str(), B_READ_ONLY);
    if (file.InitCheck() == B_OK) {
      ZuLibrary library(&file);
      result = zu_test::Transcript(library, kNames);
    }
  }
  close(fd);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  BMallocIO stream;
  if (size > 0)
    stream.WriteAt(0, data, size);
  {
    ZuLibrary library(&stream);
    (void)library.InitCheck();
    zu_fuzz::WalkLibrary(library);
    // A second load after the first one is answered from memory.
    (void)library.EndParse();
    zu_fuzz::WalkLibrary(library);
  }
  // Shorter inputs start a new library, which a read-only file cannot take.
  if (size >= 8) {
    BMallocIO fresh;
    fresh.WriteAt(0, data, size);
    ZuLibrary library(&fresh);
    std::string expected = zu_test::Transcript(library, kNames);
    std::string mapped = MappedTranscript(data, size);
    ZU_FUZZ_CHECK(mapped.empty() || mapped == expected);
  }
  return 0;
}
