/*
 * Decodes one method record on demand from the bytes of its owning class view, holding only a
 * position, a size and the walk's state. The constructor takes the size from the chunk header, and
 * the field queries go through two bounded readers that fail beyond it. Line, qualifiers and
 * return reference come instead from the class extension, looked up by method index. Arguments are
 * walked with a cursor kept in the object, so a walk starts with GetFirstArgument and two walks
 * over one view disturb each other.
 */
#include "ZuMethod.h"

#include "ZuClass.h"
#include "ZuClassBytes.h"
#include "ZuClassExtension.h"
#include "ZuLibrary.h"
#include "ZuLittleEndian.h"
#include "ZuViewPool.h"
#include "ZuVariable.h"

namespace {

// Offsets inside a method record; see docs/file-format.md.
constexpr unsigned int kName = 0;
constexpr unsigned int kReturnType = 4;
constexpr unsigned int kReturnPointerLevel = 8;
constexpr unsigned int kFlags = 9;
constexpr unsigned int kArgumentCount = 10;
constexpr unsigned int kZone = 11;
constexpr unsigned int kFirstArgument = 12;
constexpr unsigned int kArgumentSize = 16;

}  // namespace

// Every field of a walk goes through these: defined first, so that each
// query reads its field in place.
inline bool ZuMethod::Read8(unsigned int offset, uint8* value)
{
  if (!zu_le::Fits(fSize, offset, 1))
    return false;
  // Widened before adding, so a position near the 32-bit limit cannot wrap round to the start of
  // the data.
  return fOwner->Get8(uint64(fPos) + offset, value);
}

inline bool ZuMethod::Read32(unsigned int offset, uint32* value)
{
  if (!zu_le::Fits(fSize, offset, 4))
    return false;
  return fOwner->Get32(uint64(fPos) + offset, value);
}

ZuMethod::ZuMethod(ZuClass* owner, unsigned int pos, unsigned int index)
  : fOwner(owner), fPos(pos), fSize(0), fIndex(index), fArgumentIndex(0), fArgumentCount(0)
{
  // The chunk header in front of the data bounds every field read.
  unsigned int id;
  unsigned int size;
  // When a test fails, fSize stays 0: every field read is then refused before fOwner is touched,
  // so a null owner is tolerated and queries give their defaults.
  if (owner != nullptr && pos >= ZU_CHUNK_HEADER_SIZE &&
      owner->ChunkAt(pos - ZU_CHUNK_HEADER_SIZE, &id, &size) && id == ZU_CHUNK_METHOD)
    fSize = size;
}

const char* ZuMethod::GetName()
{
  uint32 offset;
  return Read32(kName, &offset) ? fOwner->StringAt(offset) : nullptr;
}

const char* ZuMethod::GetReturnTypeName()
{
  uint32 offset;
  // Resolved through LibraryName, whereas the method's own name goes through StringAt: the two
  // offsets are not interchangeable.
  return Read32(kReturnType, &offset) ? fOwner->LibraryName(offset) : nullptr;
}

ZuClass* ZuMethod::GetReturnClass()
{
  const char* name = GetReturnTypeName();
  return name != nullptr ? fOwner->fLibrary->GetClass(name) : nullptr;
}

unsigned int ZuMethod::GetReturnPointerLevel()
{
  uint8 level;
  return Read8(kReturnPointerLevel, &level) ? level : 0;
}

bool ZuMethod::IsReturnTypeConst()
{
  uint8 flags;
  return Read8(kFlags, &flags) && (flags & ZU_FLAG_CONST) != 0;
}

bool ZuMethod::IsVirtual()
{
  uint8 flags;
  return Read8(kFlags, &flags) && (flags & ZU_FLAG_VIRTUAL) != 0;
}

unsigned int ZuMethod::GetZone()
{
  uint8 zone;
  return Read8(kZone, &zone) ? zone : 0;
}

const void* ZuMethod::Entry()
{
  // Without an index the record cannot be matched to its extension entry, even if the class has an
  // extension.
  if (fOwner == nullptr || fIndex == kNoIndex)
    return nullptr;
  const zu_ext::ClassExtension* extension = fOwner->Extension();
  return extension != nullptr ? extension->Method(fIndex) : nullptr;
}

bool ZuMethod::HasExtension()
{
  return Entry() != nullptr;
}

uint32 ZuMethod::GetLine()
{
  auto entry = static_cast<const zu_ext::MethodEntry*>(Entry());
  return entry != nullptr ? entry->line : 0;
}

uint16 ZuMethod::GetQualifiers()
{
  auto entry = static_cast<const zu_ext::MethodEntry*>(Entry());
  return entry != nullptr ? entry->qualifiers : 0;
}

uint8 ZuMethod::GetReturnReference()
{
  auto entry = static_cast<const zu_ext::MethodEntry*>(Entry());
  return entry != nullptr ? entry->returnReference : uint8(ZU_REF_NONE);
}

ZuVariable* ZuMethod::GetFirstArgument()
{
  uint8 count;
  if (!Read8(kArgumentCount, &count) || fSize < kFirstArgument)
    count = 0;
  // Records that do not lie wholly inside the method chunk are not read.
  unsigned int fit = (fSize - kFirstArgument) / kArgumentSize;
  // The smaller count wins: with fSize 44 and a stored count of 3, (44 - 12) / 16 gives 2
  // arguments. A chunk shorter than 12 bytes makes the subtraction wrap, but count is already 0
  // then.
  fArgumentCount = static_cast<uint8>(count < fit ? count : fit);
  fArgumentIndex = 0;
  return GetNextArgument();
}

ZuVariable* ZuMethod::GetNextArgument()
{
  // Also ends a walk never started, since the constructor sets both counters to 0.
  if (fArgumentIndex >= fArgumentCount)
    return nullptr;
  unsigned int record = fPos + kFirstArgument + kArgumentSize * fArgumentIndex;
  fArgumentIndex++;
  // The caller owns the new view. The cursor has already advanced, hence the - 1.
  return new ZuVariable(fOwner, record, false, fArgumentIndex - 1, fIndex);
}

void* ZuMethod::operator new(size_t size)
{
  return zu_pool::Allocate(size);
}

void ZuMethod::operator delete(void* block, size_t size)
{
  zu_pool::Release(block, size);
}
