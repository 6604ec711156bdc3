// An arbitrary text scanned into a new library, scanned again from an
// offset (so that stored records are replaced and the records behind them
// move), the library finished, reopened and walked.
//
// The first byte of the input chooses the offset of the second scan; the
// rest is the text. A library written by the scanner is always a valid
// library file, and every class it enumerates is found again by name; under
// the extended rules by its qualified name too, and its namesakes are the
// same with the namesake index and without it.
#include "ZuFuzzWalk.h"

#include <DataIO.h>

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace {

// The positions of the classes GetNextNamesake gives for name, in order.
std::vector<unsigned int> Namesakes(ZuLibrary& library, const char* name)
{
  std::vector<unsigned int> positions;
  unsigned int cursor = 0;
  for (ZuClass* cls = library.GetNextNamesake(name, &cursor); cls != nullptr;
       cls = library.GetNextNamesake(name, &cursor)) {
    positions.push_back(cls->GetPosition());
    delete cls;
  }
  return positions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  // The text in a block of exactly its size, with no NUL after it.
  std::vector<char> text(data + 1, data + size);
  const char* begin = text.data();
  unsigned int length = static_cast<unsigned int>(text.size());
  unsigned int cut = length == 0 ? 0 : data[0] * length / 255;

  BMallocIO stream;
  {
    ZuLibrary library(&stream);
    ZU_FUZZ_CHECK(library.InitCheck() == B_OK);
    (void)library.Parse(begin, length);
    (void)library.Parse(begin + cut, length - cut);
    ZU_FUZZ_CHECK(library.EndParse() == B_OK);
    zu_fuzz::WalkLibrary(library);
  }

  ZuLibrary reopened(&stream);
  ZU_FUZZ_CHECK(reopened.InitCheck() == B_OK);
  ZU_FUZZ_CHECK(reopened.EndParse() == B_OK);
  for (ZuClass* cls = reopened.GetFirstClass(); cls != nullptr; cls = reopened.GetNextClass()) {
    const char* name = cls->GetName();
    ZU_FUZZ_CHECK(name != nullptr);
    ZuClass* found = reopened.GetClass(name);
    ZU_FUZZ_CHECK(found != nullptr && found->GetName() != nullptr &&
                  strcmp(found->GetName(), name) == 0);
    delete found;
    zu_fuzz::WalkClass(cls);
    delete cls;
  }
  zu_fuzz::WalkLibrary(reopened);

  // The extended rules: every class is found again by its qualified name,
  // and its plain name finds a class of that plain name.
  BMallocIO extendedStream;
  {
    ZuLibrary library(&extendedStream);
    library.SetExtendedRecognizer(true);
    (void)library.Parse(begin, length);
    (void)library.Parse(begin + cut, length - cut);
    ZU_FUZZ_CHECK(library.EndParse() == B_OK);
  }
  // The same library without its namesake index, which a pass over the
  // table stands in for: both give the same namesakes, in the same order.
  BMallocIO withoutIndex;
  withoutIndex.WriteAt(0, extendedStream.Buffer(), extendedStream.BufferLength());
  {
    ZuLibrary library(&withoutIndex);
    ZU_FUZZ_CHECK(library.RemoveExtraChunk(ZU_CHUNK_QUALIFIED) == B_OK);
    ZU_FUZZ_CHECK(library.EndParse() == B_OK);
  }
  ZuLibrary passed(&withoutIndex);
  ZuLibrary extended(&extendedStream);
  ZU_FUZZ_CHECK(extended.EndParse() == B_OK);
  for (ZuClass* cls = extended.GetFirstClass(); cls != nullptr; cls = extended.GetNextClass()) {
    const char* name = cls->GetName();
    const char* qualified = cls->GetQualifiedName();
    ZU_FUZZ_CHECK(name != nullptr && qualified != nullptr);
    ZuClass* found = extended.GetClass(qualified);
    ZU_FUZZ_CHECK(found != nullptr && found->GetPosition() == cls->GetPosition());
    delete found;
    found = extended.GetClass(name);
    ZU_FUZZ_CHECK(found != nullptr && found->GetName() != nullptr &&
                  strcmp(found->GetName(), name) == 0);
    delete found;
    ZU_FUZZ_CHECK(Namesakes(extended, name) == Namesakes(passed, name));
    zu_fuzz::WalkClass(cls);
    delete cls;
  }
  return 0;
}
