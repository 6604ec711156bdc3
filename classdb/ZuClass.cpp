/*
 * Reads the record of one class at a given position in a library and answers queries about its
 * names, bases, friends, methods and members. The constructor gets hold of the record's bytes, in
 * the mapping or as a copy, and notes where its sub-chunks lie; the other methods decode fields
 * from there on request, and report a part that cannot be read as null, zero or false. The noted
 * positions count from the start of the library, not of the record. Each First/Next pair keeps its
 * cursor in the object, so walks of the same sort cannot be nested, and FindMethod moves the
 * method cursor too.
 */
#include "ZuClass.h"

#include "ZuClassExtension.h"
#include "ZuClassBytes.h"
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
constexpr unsigned int kInfoRealName = 4;
constexpr unsigned int kInfoKind = 8;
// Four-byte name offsets start here: the bases, then the friends, then the header path. With 2
// bases and 1 friend the header path is at 12 + 4 * 3 = 24.
constexpr unsigned int kInfoNames = 12;
constexpr unsigned int kMethodName = 0;
constexpr unsigned int kMethodZone = 11;
constexpr unsigned int kMethodFixedSize = 12;
constexpr unsigned int kMembersCount = 0;
// The count is read as 16 bits, but the records start at 4: record i is at 4 + 12 * i, so record 2
// is at 28.
constexpr unsigned int kMembersFirst = 4;
constexpr unsigned int kMemberSize = 12;
constexpr unsigned int kMemberName = 4;
constexpr unsigned int kMemberZone = 10;
// Bytes read with a record's header while the file is read through its
// stream: a record of a dozen methods fits.
constexpr size_t kReadAhead = 1024;

}  // namespace

ZuClass::ZuClass(ZuLibrary* library, unsigned int pos)
  : fLibrary(library),
    fBytes(nullptr),
    fPos(pos),
    fLength(0),
    fOwnsBytes(false),
    fIsClass(false),
    fInfo(0),
    fInfoSize(0),
    fMethods(0),
    fMethodsEnd(0),
    fMembers(0),
    fMembersSize(0),
    fStrings(nullptr),
    fStringsLength(0),
    fExtensionData(0),
    fExtensionSize(0),
    fExtension(nullptr),
    fExtensionLoaded(false),
    fFatherIndex(0),
    fMethodCursor(0),
    fMethodOrdinal(0),
    fMemberIndex(0),
    fFatherCount(0),
    fMemberCount(0),
    fMethodZones(0),
    fMemberZones(0)
{
  if (library == nullptr)
    return;
  // A file read through its stream until it is mapped: the header comes
  // with the bytes behind it, most records whole, in one read.
  uint8 ahead[kReadAhead];
  // Signed, so that a failed read, which gives a negative count, fails the comparison with the
  // header size below and takes the ChunkInfo path.
  ssize_t got = 0;
  if (library->fProbing && !library->HasImage() && zu_le::InFile(pos, sizeof ahead))
    got = library->Stream()->ReadAt(off_t(pos), ahead, sizeof ahead);
  unsigned int id;
  unsigned int size;
  if (got >= ssize_t(ZU_CHUNK_HEADER_SIZE)) {
    uint32 chunkLength = zu_le::Decode32(ahead + 4);
    // The stored length includes the header; a smaller one would wrap around in the subtraction
    // below.
    if (chunkLength < ZU_CHUNK_HEADER_SIZE)
      return;
    id = zu_le::Decode32(ahead);
    size = chunkLength - ZU_CHUNK_HEADER_SIZE;
  } else {
    // Drops a short or failed read, since the copy further down takes got bytes from the buffer
    // and a negative count would turn into a huge one.
    got = 0;
    if (!library->ChunkInfo(pos, &id, &size))
      return;
  }
  if (id != ZU_CHUNK_CLASS)
    return;
  // Set before the bounds are checked: a damaged record still counts as a class, though one with
  // no readable parts.
  fIsClass = true;

  // Sub-chunks count only when they lie wholly inside the class chunk and
  // inside the stream; a position of 0 stands for a missing one.
  uint64 end = uint64(pos) + ZU_CHUNK_HEADER_SIZE + size;
  uint64 streamSize;
  if (!library->StreamSize(&streamSize))
    return;
  // A record cut off by the end of the stream keeps the sub-chunks that are still whole.
  if (end > streamSize)
    end = streamSize;
  if (end < uint64(pos) + ZU_CHUNK_HEADER_SIZE)
    return;
  // Counts the header too, so fBytes[0] is the byte at pos and a position p is found at fBytes +
  // (p - pos).
  unsigned int length = static_cast<unsigned int>(end - pos);

  // The chunk's bytes: where they lie in the mapping, or read in one call.
  // A read that fails leaves a class of which no part can be read.
  fBytes = library->ImageAt(pos, length);
  if (fBytes == nullptr) {
    uint8* copy = new uint8[length];
    // Only the part not yet read is fetched: of a 1500-byte record, 1024 bytes come from the
    // buffer and 476 from a second read.
    size_t held = size_t(got) < length ? size_t(got) : length;
    memcpy(copy, ahead, held);
    if (held < length && !library->ReadAt(uint64(pos) + held, copy + held, length - held)) {
      delete[] copy;
      return;
    }
    fBytes = copy;
    fOwnsBytes = true;
  }
  fLength = length;

  uint64 at = uint64(pos) + ZU_CHUNK_HEADER_SIZE;
  while (at < end) {
    if (!ChunkAt(at, &id, &size))
      break;
    uint64 data = at + ZU_CHUNK_HEADER_SIZE;
    // Summed in 64 bits, so a size near the 32-bit limit cannot wrap around and pass the check
    // against end.
    uint64 subEnd = data + size;
    if (subEnd > end)
      break;
    switch (id) {
      case ZU_CHUNK_INFO:
        // The first sub-chunk of each kind counts; later duplicates are passed over.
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
          // Points into fBytes, so the strings last no longer than this object when the bytes are
          // its own copy.
          fStrings = reinterpret_cast<const char*>(fBytes + (data - pos));
          fStringsLength = size;
        }
        break;
      case ZU_CHUNK_CLASS_EXTENSION:
        if (fExtensionData == 0) {
          fExtensionData = static_cast<unsigned int>(data);
          fExtensionSize = size;
        }
        break;
      default:
        break;
    }
    // Moves on by at least a header even when the sub-chunk is empty, so the loop comes to an end.
    at = subEnd;
  }
}

ZuClass::~ZuClass()
{
  // Bytes in the mapping are not this object's to free.
  if (fOwnsBytes)
    delete[] fBytes;
  delete fExtension;
}

const char* ZuClass::GetRealName()
{
  uint32 offset;
  if (!ReadInfo32(kInfoRealName, &offset) || offset == ZU_NO_OFFSET)
    return nullptr;
  return LibraryName(offset);
}

const zu_ext::ClassExtension* ZuClass::Extension()
{
  if (!fExtensionLoaded) {
    // Set before decoding, so that an absent or undecodable extension is tried once and then stays
    // null.
    fExtensionLoaded = true;
    // The chunk lies inside the class chunk's bytes (checked when the view
    // was made).
    if (fExtensionData != 0 && fExtensionSize >= zu_ext::kHeaderSize) {
      zu_ext::ClassExtension* extension = new zu_ext::ClassExtension();
      if (extension->Decode(fBytes + (fExtensionData - fPos), fExtensionSize))
        fExtension = extension;
      else
        delete extension;
    }
  }
  return fExtension;
}

bool ZuClass::HasExtension()
{
  return Extension() != nullptr;
}

uint32 ZuClass::GetLine()
{
  const zu_ext::ClassExtension* extension = Extension();
  return extension != nullptr ? extension->Line() : 0;
}

// The kind lies in the info record, but is reported only when the extension decodes; otherwise the
// result is 0, whatever the two bytes hold.
uint16 ZuClass::GetKind()
{
  uint8 bytes[2];
  if (Extension() == nullptr || !ReadInfo8(kInfoKind, &bytes[0]) ||
      !ReadInfo8(kInfoKind + 1, &bytes[1]))
    return 0;
  return zu_le::Decode16(bytes);
}

const char* ZuClass::GetTemplateParameters()
{
  const zu_ext::ClassExtension* extension = Extension();
  return extension != nullptr ? extension->TemplateParameters() : nullptr;
}

unsigned int ZuClass::CountNestedTypes()
{
  const zu_ext::ClassExtension* extension = Extension();
  return extension != nullptr ? static_cast<unsigned int>(extension->CountNested()) : 0;
}

bool ZuClass::GetNestedType(unsigned int index, ZuNestedType* type)
{
  const zu_ext::ClassExtension* extension = Extension();
  const zu_ext::NestedEntry* entry = extension != nullptr ? extension->Nested(index) : nullptr;
  if (entry == nullptr || type == nullptr)
    return false;
  type->name = entry->name;
  type->kind = entry->kind;
  type->zone = entry->zone;
  type->line = entry->line;
  return true;
}

const char* ZuClass::GetName()
{
  uint32 offset;
  if (!ReadInfo32(0, &offset))
    return nullptr;
  return LibraryName(offset);
}

// Sets both counts to 0 before any check, so callers may ignore the result and still get usable
// numbers. With 2 bases and 1 friend, 4 * 3 + 8 = 20 bytes must follow offset 12, so the info
// record needs at least 32.
bool ZuClass::InfoCounts(unsigned int* bases, unsigned int* friends)
{
  *bases = 0;
  *friends = 0;
  uint8 storedBases;
  uint8 storedFriends;
  if (!ReadInfo8(kInfoBaseCount, &storedBases) || !ReadInfo8(kInfoFriendCount, &storedFriends))
    return false;
  // Counts that the header cannot hold, with the header path and time
  // behind the names, are damage: which of the two is wrong cannot be
  // told, so the class has neither bases nor friends, and no other field
  // is ever read as a name.
  if (!zu_le::Fits(fInfoSize, kInfoNames, 4 * (size_t(storedBases) + storedFriends) + 8))
    return false;
  *bases = storedBases;
  *friends = storedFriends;
  return true;
}

const char* ZuClass::GetHeaderFile()
{
  unsigned int bases;
  unsigned int friends;
  uint32 offset;
  if (!InfoCounts(&bases, &friends) || !ReadInfo32(kInfoNames + 4 * (bases + friends), &offset))
    return nullptr;
  // The header path is looked up with StringAt, as method and member names are; class, base and
  // friend names go through LibraryName.
  return StringAt(offset);
}

bool ZuClass::IsFriend(const char* name)
{
  unsigned int bases;
  unsigned int friends;
  if (!InfoCounts(&bases, &friends))
    return false;
  BString wanted(name);
  for (unsigned int i = 0; i < friends; i++) {
    uint32 offset;
    if (!ReadInfo32(kInfoNames + 4 * (bases + i), &offset))
      return false;
    // A friend whose name cannot be resolved is passed over, and the search goes on.
    const char* friendName = LibraryName(offset);
    if (friendName != nullptr && wanted == friendName)
      return true;
  }
  return false;
}

unsigned int ZuClass::CountFathers()
{
  unsigned int bases;
  unsigned int friends;
  InfoCounts(&bases, &friends);
  return bases;
}

const char* ZuClass::GetFatherName(unsigned int index)
{
  uint32 offset;
  if (index >= CountFathers() || !ReadInfo32(kInfoNames + 4 * index, &offset))
    return nullptr;
  return LibraryName(offset);
}

unsigned int ZuClass::CountFriends()
{
  unsigned int bases;
  unsigned int friends;
  InfoCounts(&bases, &friends);
  return friends;
}

const char* ZuClass::GetFriendName(unsigned int index)
{
  uint32 offset;
  // Friends follow the bases, so friend 0 of a class with 2 bases is at 12 + 4 * 2 = 20.
  if (index >= CountFriends() || !ReadInfo32(kInfoNames + 4 * (CountFathers() + index), &offset))
    return nullptr;
  return LibraryName(offset);
}

ZuClass* ZuClass::GetFirstFather()
{
  unsigned int friends;
  InfoCounts(&fFatherCount, &friends);
  fFatherIndex = 0;
  return GetNextFather();
}

// Passes over bases without a readable name or without a class in the library, so a walk may give
// fewer classes than CountFathers says.
ZuClass* ZuClass::GetNextFather()
{
  while (fFatherIndex < fFatherCount) {
    uint32 offset;
    if (!ReadInfo32(kInfoNames + 4 * fFatherIndex, &offset)) {
      // Ends the walk for later calls as well, until GetFirstFather starts it anew.
      fFatherIndex = fFatherCount;
      break;
    }
    fFatherIndex++;
    const char* name = LibraryName(offset);
    if (name == nullptr)
      continue;
    ZuClass* father = fLibrary->GetClass(name);
    if (father != nullptr)
      return father;
  }
  return nullptr;
}

// The zones are a bit mask cut to 8 bits: 7 takes methods with any of the three lowest zone bits
// set.
ZuMethod* ZuClass::GetFirstMethod(unsigned int zones)
{
  fMethodZones = static_cast<uint8>(zones);
  fMethodCursor = fMethods;
  fMethodOrdinal = 0;
  return GetNextMethod();
}

ZuMethod* ZuClass::GetNextMethod()
{
  unsigned int size;
  while (MethodAt(fMethodCursor, &size)) {
    unsigned int data = fMethodCursor + ZU_CHUNK_HEADER_SIZE;
    // The cursor moves on before the zone is tested, so the next call starts behind this method
    // whether or not it is returned.
    fMethodCursor = data + size;
    // Methods that the mask leaves out are numbered too: if only the second method matches, it
    // gets ordinal 1, its place in the record.
    unsigned int ordinal = fMethodOrdinal++;
    uint8 zone;
    if (!Get8(data + kMethodZone, &zone))
      return nullptr;
    if ((zone & fMethodZones) != 0)
      return new ZuMethod(this, data, ordinal);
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
    if (!Get8(record + kMemberZone, &zone)) {
      fMemberIndex = fMemberCount;
      break;
    }
    // The index has already moved on, hence the 1 taken off for the variable's own place in the
    // table.
    if ((zone & fMemberZones) != 0)
      return new ZuVariable(this, record, true, fMemberIndex - 1);
  }
  return nullptr;
}

// Searches in all zones with a local index, so a walk through GetNextMember is not disturbed.
ZuVariable* ZuClass::FindMember(const char* name)
{
  BString wanted(name);
  unsigned int count = MemberCount();
  for (unsigned int i = 0; i < count; i++) {
    unsigned int record = fMembers + kMembersFirst + kMemberSize * i;
    uint32 offset;
    if (!Get32(record + kMemberName, &offset))
      return nullptr;
    const char* memberName = StringAt(offset);
    if (memberName != nullptr && wanted == memberName)
      return new ZuVariable(this, record, true, i);
  }
  return nullptr;
}

// The index picks among methods of the same name: 0 is the first, 1 the second. The search uses
// the cursor of GetNextMethod and leaves it on the method found, so a walk under way must be
// restarted with GetFirstMethod.
ZuMethod* ZuClass::FindMethod(const char* name, unsigned int index)
{
  BString wanted(name);
  unsigned int size;
  for (fMethodCursor = fMethods, fMethodOrdinal = 0; MethodAt(fMethodCursor, &size);
       fMethodCursor += ZU_CHUNK_HEADER_SIZE + size, fMethodOrdinal++) {
    unsigned int data = fMethodCursor + ZU_CHUNK_HEADER_SIZE;
    uint32 offset;
    if (!Get32(data + kMethodName, &offset))
      return nullptr;
    const char* methodName = StringAt(offset);
    if (methodName == nullptr || wanted != methodName)
      continue;
    if (index == 0)
      return new ZuMethod(this, data, fMethodOrdinal);
    index--;
  }
  return nullptr;
}

bool ZuClass::ReadInfo8(unsigned int offset, uint8* value)
{
  // The offset is held against the info record's own size, so a short record cannot have bytes of
  // the next sub-chunk read as its fields.
  if (fInfo == 0 || !zu_le::Fits(fInfoSize, offset, 1))
    return false;
  return Get8(uint64(fInfo) + offset, value);
}

bool ZuClass::ReadInfo32(unsigned int offset, uint32* value)
{
  if (fInfo == 0 || !zu_le::Fits(fInfoSize, offset, 4))
    return false;
  return Get32(uint64(fInfo) + offset, value);
}

bool ZuClass::MethodAt(unsigned int pos, unsigned int* size)
{
  // A method is a METH chunk inside the methods chunk whose data hold at
  // least the fixed part of the record. Anything else, a length below 8
  // among them (a declaration the scanner left open), ends the methods.
  unsigned int id;
  // The lower bound also turns away the cursor's initial 0, so GetNextMethod without a
  // GetFirstMethod gives null.
  if (fMethods == 0 || pos < fMethods || pos >= fMethodsEnd || !ChunkAt(pos, &id, size) ||
      id != ZU_CHUNK_METHOD)
    return false;
  uint64 end = uint64(pos) + ZU_CHUNK_HEADER_SIZE + *size;
  return end <= fMethodsEnd && *size >= kMethodFixedSize;
}

unsigned int ZuClass::MemberCount()
{
  uint16 count;
  // The size test comes first because the subtraction below would wrap around for a table shorter
  // than 4 bytes.
  if (fMembers == 0 || fMembersSize < kMembersFirst || !Get16(fMembers + kMembersCount, &count))
    return 0;
  // Records that do not lie wholly inside the table are not read.
  unsigned int fit = (fMembersSize - kMembersFirst) / kMemberSize;
  // A 40-byte table holds (40 - 4) / 12 = 3 records, so a stored count of 5 gives 3.
  return count < fit ? count : fit;
}
