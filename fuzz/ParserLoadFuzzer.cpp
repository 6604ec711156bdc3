// A scan of a small fixed text into an arbitrary existing file: the parser
// loading a damaged library, storing classes into it (one of them again,
// with another length, so that the records behind it move) and finishing
// it; then the file reopened and walked.
//
// A parser that cannot open the file for writing leaves it as it was.
#include "ZuFuzzWalk.h"

#include "ZuParser.h"

#include <DataIO.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

const char kFirst[] =
  "class Shape : public Object { public: virtual float Area() const; int x, *y; };\n"
  "class Circle : public Shape { friend class Canvas; float r; };\n"
  "class Canvas { void Draw(Shape* s, int mode = 1); };\n";
const char kSecond[] = "class Shape { public: Shape(); ~Shape(); char** names; };\n";

std::vector<uint8_t> Contents(const BMallocIO& stream)
{
  const uint8_t* p = static_cast<const uint8_t*>(stream.Buffer());
  return p != nullptr ? std::vector<uint8_t>(p, p + stream.BufferLength())
                      : std::vector<uint8_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  BMallocIO stream;
  if (size > 0)
    stream.WriteAt(0, data, size);
  std::vector<uint8_t> before = Contents(stream);
  bool opened;
  {
    ZuParser parser(&stream);
    opened = parser.InitCheck() == B_OK;
    if (opened) {
      (void)parser.Parse(kFirst, sizeof(kFirst) - 1, nullptr, 0);
      (void)parser.Parse(kSecond, sizeof(kSecond) - 1, "/src/Shape.h", 1000);
    }
  }
  if (!opened)
    ZU_FUZZ_CHECK(Contents(stream) == before);
  ZuLibrary library(&stream);
  zu_fuzz::WalkLibrary(library);
  return 0;
}
