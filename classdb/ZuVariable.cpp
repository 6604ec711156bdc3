/*
 * Answers queries about one member variable or method argument by decoding its record in the
 * owner's bytes, from fPos on, anew at each call. Names are stored as offsets, which the owner
 * turns into text. Line, qualifiers, reference kind and bit width come instead from the owner's
 * class extension, looked up by index. Missing data gives null, 0 or false. The owner is used
 * through a plain pointer, so it must still exist at each query.
 */
#include "ZuVariable.h"

#include "ZuClass.h"
#include "ZuClassBytes.h"
#include "ZuClassExtension.h"
#include "ZuLibrary.h"
#include "ZuLittleEndian.h"
#include "ZuViewPool.h"

namespace {

// Offsets inside member and argument records; see docs/file-format.md.
constexpr unsigned int kType = 0;
constexpr unsigned int kName = 4;
// The two layouts part at byte 8: an argument's 4-byte default value offset fills 8 to 11 and
// pushes its pointer level and flags to 12 and 13.
constexpr unsigned int kArgumentDefault = 8;
constexpr unsigned int kMemberPointerLevel = 8;
constexpr unsigned int kMemberFlags = 9;
constexpr unsigned int kMemberZone = 10;
constexpr unsigned int kArgumentPointerLevel = 12;
constexpr unsigned int kArgumentFlags = 13;

}  // namespace

// Every field of a walk goes through these: defined first, so that each
// query reads its field in place.
inline bool ZuVariable::Read8(unsigned int offset, uint8* value)
{
  // The sum is made in 64 bits, since in 32 bits a position of 0xFFFFFFFC plus 8 would wrap to 4.
  return fOwner != nullptr && fOwner->Get8(uint64(fPos) + offset, value);
}

inline bool ZuVariable::Read32(unsigned int offset, uint32* value)
{
  return fOwner != nullptr && fOwner->Get32(uint64(fPos) + offset, value);
}

ZuVariable::ZuVariable(ZuClass* owner, unsigned int pos, bool member, unsigned int index,
  unsigned int method)
  : fOwner(owner), fPos(pos), fMember(member), fIndex(index), fMethod(method)
{
}

const void* ZuVariable::MemberEntry()
{
  if (!fMember || fOwner == nullptr || fIndex == kNoIndex)
    return nullptr;
  const zu_ext::ClassExtension* extension = fOwner->Extension();
  return extension != nullptr ? extension->Member(fIndex) : nullptr;
}

bool ZuVariable::HasExtension()
{
  if (fMember)
    return MemberEntry() != nullptr;
  uint8 reference;
  const zu_ext::ClassExtension* extension =
    fOwner != nullptr && fIndex != kNoIndex ? fOwner->Extension() : nullptr;
  // Only the success of the lookup counts here; the reference kind it yields is dropped.
  return extension != nullptr && extension->ArgumentReference(fMethod, fIndex, &reference);
}

uint32 ZuVariable::GetLine()
{
  auto entry = static_cast<const zu_ext::MemberEntry*>(MemberEntry());
  return entry != nullptr ? entry->line : 0;
}

uint16 ZuVariable::GetQualifiers()
{
  auto entry = static_cast<const zu_ext::MemberEntry*>(MemberEntry());
  return entry != nullptr ? entry->qualifiers : 0;
}

uint8 ZuVariable::GetReference()
{
  if (fMember) {
    auto entry = static_cast<const zu_ext::MemberEntry*>(MemberEntry());
    return entry != nullptr ? entry->reference : uint8(ZU_REF_NONE);
  }
  uint8 reference;
  const zu_ext::ClassExtension* extension =
    fOwner != nullptr && fIndex != kNoIndex ? fOwner->Extension() : nullptr;
  if (extension == nullptr || !extension->ArgumentReference(fMethod, fIndex, &reference))
    return ZU_REF_NONE;
  return reference;
}

unsigned int ZuVariable::GetBitWidth()
{
  auto entry = static_cast<const zu_ext::MemberEntry*>(MemberEntry());
  return entry != nullptr ? entry->bitWidth : 0;
}

const char* ZuVariable::GetName()
{
  uint32 offset;
  // A successful read implies a non-null fOwner, so it needs no check of its own.
  return Read32(kName, &offset) ? fOwner->StringAt(offset) : nullptr;
}

const char* ZuVariable::GetTypeName()
{
  uint32 offset;
  return Read32(kType, &offset) ? fOwner->LibraryName(offset) : nullptr;
}

ZuClass* ZuVariable::GetClass()
{
  const char* name = GetTypeName();
  return name != nullptr ? fOwner->fLibrary->GetClass(name) : nullptr;
}

unsigned int ZuVariable::GetPointerLevel()
{
  uint8 level;
  return Read8(fMember ? kMemberPointerLevel : kArgumentPointerLevel, &level) ? level : 0;
}

bool ZuVariable::IsConst()
{
  uint8 flags;
  return Read8(fMember ? kMemberFlags : kArgumentFlags, &flags) && (flags & ZU_FLAG_CONST) != 0;
}

unsigned int ZuVariable::GetZone()
{
  uint8 zone;
  return fMember && Read8(kMemberZone, &zone) ? zone : 0;
}

const char* ZuVariable::GetDefaultValue()
{
  uint32 offset;
  // Members must be turned away before the read: their bytes from 8 on hold pointer level, flags
  // and zone, not a string offset.
  if (fMember || !Read32(kArgumentDefault, &offset))
    return nullptr;
  return fOwner->StringAt(offset);
}

void* ZuVariable::operator new(size_t size)
{
  return zu_pool::Allocate(size);
}

void ZuVariable::operator delete(void* block, size_t size)
{
  zu_pool::Release(block, size);
}
