#include "ZuClass.h"

#include "ZuLibrary.h"
#include "ZuLittleEndian.h"
#include "ZuMethod.h"
#include "ZuVariable.h"

#include <String.h>
#include <string.h>

namespace {

// Offsets inside the records; see docs/file-format.md.
constexpr unsigned int kInfoBaseCount = 10;
constexpr unsigned int kInfoFriendCount = 11;
constexpr unsigned int kInfoNames = 12;
constexpr unsigned int kMethodName = 0;
constexpr unsigned int kMethodZone = 11;
constexpr unsigned int kMethodFixedSize = 12;
constexpr unsigned int kMembersCount = 0;
constexpr unsigned int kMembersFirst = 4;
constexpr unsigned int kMemberSize = 12;
constexpr unsigned int kMemberName = 4;
constexpr unsigned int kMemberZone = 10;

bool Read8At(BPositionIO* stream, uint64 pos, uint8* value)
{
  return zu_le::ReadAt(stream, pos, value, 1);
}

bool Read16At(BPositionIO* stream, uint64 pos, uint16* value)
{
  uint8 bytes[2];
  if (!zu_le::ReadAt(stream, pos, bytes, sizeof bytes))
    return false;
  *value = zu_le::Decode16(bytes);
  return true;
}

}  // namespace

ZuClass::ZuClass(ZuLibrary* library, unsigned int pos)
  : fLibrary(library),
    fIsClass(false),
    fInfo(0),
    fInfoSize(0),
    fMethods(0),
    fMethodsEnd(0),
    fMembers(0),
    fMembersSize(0),
    fStrings(nullptr),
    fStringsLength(0),
    fFatherIndex(0),
    fMethodCursor(0),
    fMemberIndex(0),
    fFatherCount(0),
    fMemberCount(0),
    fMethodZones(0),
    fMemberZones(0)
{
  unsigned int id;
  unsigned int size;
  if (library == nullptr || !library->ChunkInfo(pos, &id, &size) || id != ZU_CHUNK_CLASS)
    return;
  fIsClass = true;

  // Sub-chunks count only when they lie wholly inside the class chunk and
  // inside the stream; a position of 0 stands for a missing one.
  uint64 end = uint64(pos) + ZU_CHUNK_HEADER_SIZE + size;
  uint64 streamSize;
  if (!library->StreamSize(&streamSize))
    return;
  if (end > streamSize)
    end = streamSize;

  uint64 at = uint64(pos) + ZU_CHUNK_HEADER_SIZE;
  while (at < end) {
    unsigned int sub = static_cast<unsigned int>(at);
    if (!library->ChunkInfo(sub, &id, &size))
      break;
    uint64 data = at + ZU_CHUNK_HEADER_SIZE;
    uint64 subEnd = data + size;
    if (subEnd > end)
      break;
    switch (id) {
      case ZU_CHUNK_INFO:
        if (fInfo == 0) {
          fInfo = static_cast<unsigned int>(data);
          fInfoSize = size;
        }
        break;
      case ZU_CHUNK_METHODS:
        if (fMethods == 0) {
          fMethods = static_cast<unsigned int>(data);
          fMethodsEnd = static_cast<unsigned int>(subEnd);
        }
        break;
      case ZU_CHUNK_MEMBERS:
        if (fMembers == 0) {
          fMembers = static_cast<unsigned int>(data);
          fMembersSize = size;
        }
        break;
      case ZU_CHUNK_STRINGS:
        if (fStrings == nullptr) {
          // The chunk's length is known and lies inside the stream: read
          // the data directly.
          char* text = new char[size + 1];
          if (zu_le::ReadAt(library->Stream(), data, text, size)) {
            // The appended NUL ends every string, even in a damaged text.
            text[size] = '\0';
            fStrings = text;
            fStringsLength = size;
          } else {
            delete[] text;
          }
        }
        break;
      default:
        break;
    }
    at = subEnd;
  }
}

ZuClass::~ZuClass()
{
  delete[] fStrings;
}

const char* ZuClass::GetName()
{
  uint32 offset;
  if (!ReadInfo32(0, &offset))
    return nullptr;
  return fLibrary->NameAt(offset);
}

const char* ZuClass::GetHeaderFile()
{
  uint8 bases;
  uint8 friends;
  uint32 offset;
  if (!ReadInfo8(kInfoBaseCount, &bases) || !ReadInfo8(kInfoFriendCount, &friends) ||
      !ReadInfo32(kInfoNames + 4 * (bases + friends), &offset))
    return nullptr;
  return StringAt(offset);
}

bool ZuClass::IsFriend(const char* name)
{
  uint8 bases;
  uint8 friends;
  if (!ReadInfo8(kInfoBaseCount, &bases) || !ReadInfo8(kInfoFriendCount, &friends))
    return false;
  // Counts that the record cannot hold are damage: the names read would be
  // other fields.
  if (!zu_le::Fits(fInfoSize, kInfoNames, 4 * (size_t(bases) + friends)))
    return false;
  BString wanted(name);
  for (unsigned int i = 0; i < friends; i++) {
    uint32 offset;
    if (!ReadInfo32(kInfoNames + 4 * (bases + i), &offset))
      return false;
    const char* friendName = fLibrary->NameAt(offset);
    if (friendName != nullptr && wanted == friendName)
      return true;
  }
  return false;
}

unsigned int ZuClass::CountFathers()
{
  uint8 bases;
  return ReadInfo8(kInfoBaseCount, &bases) ? bases : 0;
}

const char* ZuClass::GetFatherName(unsigned int index)
{
  uint32 offset;
  if (index >= CountFathers() || !ReadInfo32(kInfoNames + 4 * index, &offset))
    return nullptr;
  return fLibrary->NameAt(offset);
}

unsigned int ZuClass::CountFriends()
{
  uint8 friends;
  return ReadInfo8(kInfoFriendCount, &friends) ? friends : 0;
}

const char* ZuClass::GetFriendName(unsigned int index)
{
  uint32 offset;
  if (index >= CountFriends() || !ReadInfo32(kInfoNames + 4 * (CountFathers() + index), &offset))
    return nullptr;
  return fLibrary->NameAt(offset);
}

ZuClass* ZuClass::GetFirstFather()
{
  uint8 friends;
  if (!ReadInfo8(kInfoBaseCount, &fFatherCount) || !ReadInfo8(kInfoFriendCount, &friends) ||
      !zu_le::Fits(fInfoSize, kInfoNames, 4 * (size_t(fFatherCount) + friends)))
    fFatherCount = 0;
  fFatherIndex = 0;
  return GetNextFather();
}

ZuClass* ZuClass::GetNextFather()
{
  while (fFatherIndex < fFatherCount) {
    uint32 offset;
    if (!ReadInfo32(kInfoNames + 4 * fFatherIndex, &offset)) {
      fFatherIndex = fFatherCount;
      break;
    }
    fFatherIndex++;
    const char* name = fLibrary->NameAt(offset);
    if (name == nullptr)
      continue;
    ZuClass* father = fLibrary->GetClass(name);
    if (father != nullptr)
      return father;
  }
  return nullptr;
}

ZuMethod* ZuClass::GetFirstMethod(unsigned int zones)
{
  fMethodZones = static_cast<uint8>(zones);
  fMethodCursor = fMethods;
  return GetNextMethod();
}

ZuMethod* ZuClass::GetNextMethod()
{
  unsigned int size;
  while (MethodAt(fMethodCursor, &size)) {
    unsigned int data = fMethodCursor + ZU_CHUNK_HEADER_SIZE;
    fMethodCursor = data + size;
    uint8 zone;
    if (!Read8At(fLibrary->Stream(), data + kMethodZone, &zone))
      return nullptr;
    if ((zone & fMethodZones) != 0)
      return new ZuMethod(this, data);
  }
  return nullptr;
}

ZuVariable* ZuClass::GetFirstMember(unsigned int zones)
{
  fMemberCount = MemberCount();
  fMemberIndex = 0;
  fMemberZones = static_cast<uint8>(zones);
  return GetNextMember();
}

ZuVariable* ZuClass::GetNextMember()
{
  while (fMemberIndex < fMemberCount) {
    unsigned int record = fMembers + kMembersFirst + kMemberSize * fMemberIndex;
    fMemberIndex++;
    uint8 zone;
    if (!Read8At(fLibrary->Stream(), record + kMemberZone, &zone)) {
      fMemberIndex = fMemberCount;
      break;
    }
    if ((zone & fMemberZones) != 0)
      return new ZuVariable(this, record, true);
  }
  return nullptr;
}

ZuVariable* ZuClass::FindMember(const char* name)
{
  BString wanted(name);
  unsigned int count = MemberCount();
  for (unsigned int i = 0; i < count; i++) {
    unsigned int record = fMembers + kMembersFirst + kMemberSize * i;
    uint32 offset;
    if (!zu_le::Read32At(fLibrary->Stream(), record + kMemberName, &offset))
      return nullptr;
    const char* memberName = StringAt(offset);
    if (memberName != nullptr && wanted == memberName)
      return new ZuVariable(this, record, true);
  }
  return nullptr;
}

ZuMethod* ZuClass::FindMethod(const char* name, unsigned int index)
{
  BString wanted(name);
  unsigned int size;
  for (fMethodCursor = fMethods; MethodAt(fMethodCursor, &size);
       fMethodCursor += ZU_CHUNK_HEADER_SIZE + size) {
    unsigned int data = fMethodCursor + ZU_CHUNK_HEADER_SIZE;
    uint32 offset;
    if (!zu_le::Read32At(fLibrary->Stream(), data + kMethodName, &offset))
      return nullptr;
    const char* methodName = StringAt(offset);
    if (methodName == nullptr || wanted != methodName)
      continue;
    if (index == 0)
      return new ZuMethod(this, data);
    index--;
  }
  return nullptr;
}

const char* ZuClass::StringAt(unsigned int offset) const
{
  if (fStrings == nullptr || offset >= fStringsLength)
    return nullptr;
  // A string whose NUL lies outside the text was cut off: it is absent,
  // not shorter.
  if (memchr(fStrings + offset, '\0', fStringsLength - offset) == nullptr)
    return nullptr;
  return fStrings + offset;
}

bool ZuClass::ReadInfo8(unsigned int offset, uint8* value)
{
  if (fInfo == 0 || !zu_le::Fits(fInfoSize, offset, 1))
    return false;
  return Read8At(fLibrary->Stream(), uint64(fInfo) + offset, value);
}

bool ZuClass::ReadInfo32(unsigned int offset, uint32* value)
{
  if (fInfo == 0 || !zu_le::Fits(fInfoSize, offset, 4))
    return false;
  return zu_le::Read32At(fLibrary->Stream(), uint64(fInfo) + offset, value);
}

bool ZuClass::MethodAt(unsigned int pos, unsigned int* size)
{
  // A method is a METH chunk inside the methods chunk whose data hold at
  // least the fixed part of the record. Anything else, a length below 8
  // among them (a declaration the scanner left open), ends the methods.
  unsigned int id;
  if (fMethods == 0 || pos < fMethods || pos >= fMethodsEnd ||
      !fLibrary->ChunkInfo(pos, &id, size) || id != ZU_CHUNK_METHOD)
    return false;
  uint64 end = uint64(pos) + ZU_CHUNK_HEADER_SIZE + *size;
  return end <= fMethodsEnd && *size >= kMethodFixedSize;
}

unsigned int ZuClass::MemberCount()
{
  uint16 count;
  if (fMembers == 0 || fMembersSize < kMembersFirst ||
      !Read16At(fLibrary->Stream(), fMembers + kMembersCount, &count))
    return 0;
  // Records that do not lie wholly inside the table are not read.
  unsigned int fit = (fMembersSize - kMembersFirst) / kMemberSize;
  return count < fit ? count : fit;
}
