// The class extension sub-chunk: encoder (from a class model) and decoder
// (for the views). The bytes are described in docs/file-format.md.
#include "ZuClassExtension.h"

#include "ZuFile.h"
#include "ZuLittleEndian.h"
#include "ZuNameHash.h"

#include <string.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace zu_ext {

namespace {

// Offsets inside the fixed header of the extension's data.
constexpr size_t kLine = 0;
constexpr size_t kTemplateParameters = 4;
constexpr size_t kMethodCount = 8;
constexpr size_t kArgumentCount = 12;
constexpr size_t kMemberCount = 16;
constexpr size_t kNestedCount = 20;

// Strings of the extension's text, each stored once, where they are
// written once the text's size is known. The views point into the model,
// which outlives the text. A class has few such strings, mostly none: they
// are looked for one by one, and through an index by hash once there are
// many. The lists are the thread's, kept from class to class, so that a
// class with many nested types allocates nothing; a thread has one Text
// at a time.
class Text {
public:
  Text() : fRoom(RoomOfThread())
  {
    fRoom.entries.clear();
    fRoom.indexed = false;
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  uint32 Add(std::string_view text)
  {
    // A NUL inside the text would end it early; the part before it is
    // what a reader sees, so that is what is stored.
    const std::string_view value(text.data(), strnlen(text.data(), text.size()));
    std::vector<Entry>& entries = fRoom.entries;
    if (!fRoom.indexed) {
      for (const Entry& entry : entries) {
        if (entry.value == value)
          return entry.offset;
      }
      return Append(value, 0);
    }
    const uint32 hash = zu_name_hash::Of(value.data(), value.size());
    const size_t mask = fRoom.slots.size() - 1;
    size_t slot = hash & mask;
    for (; fRoom.slots[slot] != 0; slot = (slot + 1) & mask) {
      const Entry& entry = entries[fRoom.slots[slot] - 1];
      if (entry.hash == hash && entry.value == value)
        return entry.offset;
    }
    return Append(value, hash);
  }

  size_t Size() const { return fSize; }

  // Writes each string, with its NUL, at its offset from out.
  void WriteTo(char* out) const
  {
    for (const Entry& entry : fRoom.entries) {
      memcpy(out + entry.offset, entry.value.data(), entry.value.size());
      out[entry.offset + entry.value.size()] = '\0';
    }
  }

  // Room for count offsets, the thread's as well.
  uint32* Offsets(size_t count)
  {
    if (fRoom.offsets.size() < count)
      fRoom.offsets.resize(count);
    return fRoom.offsets.data();
  }

private:
  struct Entry {
    std::string_view value;
    uint32 offset;
    uint32 hash;  // once the strings are indexed
  };
  struct Room {
    std::vector<Entry> entries;
    std::vector<uint32> slots;  // entry index + 1; 0 for an empty slot
    bool indexed = false;
    std::vector<uint32> offsets;
  };
  static constexpr size_t kFew = 16;

  static Room& RoomOfThread()
  {
    thread_local Room room;
    return room;
  }

  uint32 Append(std::string_view value, uint32 hash)
  {
    const uint32 offset = static_cast<uint32>(fSize);
    fSize += value.size() + 1;
    std::vector<Entry>& entries = fRoom.entries;
    entries.push_back({value, offset, hash});
    if (fRoom.indexed) {
      if (2 * entries.size() > fRoom.slots.size())
        Index(2 * fRoom.slots.size());
      else
        Place(entries.size() - 1);
    } else if (entries.size() > kFew) {
      for (Entry& entry : entries)
        entry.hash = zu_name_hash::Of(entry.value.data(), entry.value.size());
      fRoom.indexed = true;
      Index(4 * kFew);
    }
    return offset;
  }

  // The index made anew with size slots.
  void Index(size_t size)
  {
    fRoom.slots.assign(size, 0);
    for (size_t k = 0; k < fRoom.entries.size(); ++k)
      Place(k);
  }

  void Place(size_t entry)
  {
    const size_t mask = fRoom.slots.size() - 1;
    size_t slot = fRoom.entries[entry].hash & mask;
    while (fRoom.slots[slot] != 0)
      slot = (slot + 1) & mask;
    fRoom.slots[slot] = static_cast<uint32>(entry + 1);
  }

  Room& fRoom;
  size_t fSize = 0;
};

}  // namespace

void AppendClassExtension(const ZuClassModel& model, std::string& chunk)
{
  WriteClassExtension(model, chunk);
  if (chunk.size() >= ZU_CHUNK_HEADER_SIZE && zu_le::Decode32(chunk.data()) == ZU_CHUNK_CLASS &&
      chunk.size() <= zu_le::kFileLimit)
    zu_le::Encode32(&chunk[4], static_cast<uint32>(chunk.size()));
}

void WriteClassExtension(const ZuClassModel& model, std::string& chunk)
{
  const size_t memberCount = std::min(model.members.size(), kMaxMembers);
  // When the methods take the class's arguments in order, one after the
  // other, as the recogniser lists them, the argument entries are written
  // in one pass rather than method by method.
  size_t argumentCount = 0;
  bool inOrder = true;
  for (const ZuMethodModel& method : model.methods) {
    inOrder &= method.firstArgument == argumentCount && method.argumentCount <= kMaxArguments;
    argumentCount += std::min<size_t>(method.argumentCount, kMaxArguments);
  }

  // The text first, in the order its offsets are handed out: the template
  // parameters, then the nested types' names.
  Text text;
  uint32 templateParameters = ZU_NO_OFFSET;
  if (!model.templateParameters.empty())
    templateParameters = text.Add(model.templateParameters);
  const size_t nestedCount = model.nestedTypes.size();
  uint32* const nestedNames = text.Offsets(nestedCount);
  for (size_t i = 0; i < nestedCount; ++i)
    nestedNames[i] = text.Add(model.Text(model.nestedTypes[i].name));

  const size_t dataSize = kHeaderSize + kMethodEntrySize * model.methods.size() +
                          kArgumentEntrySize * argumentCount + kMemberEntrySize * memberCount +
                          kNestedEntrySize * nestedCount + text.Size();
  const size_t at = chunk.size();
  chunk.resize(at + ZU_CHUNK_HEADER_SIZE + dataSize);
  char* p = &chunk[at];
  auto put32 = [&p](uint32 value) { zu_le::Encode32(p, value); p += 4; };
  auto put16 = [&p](uint16 value) { zu_le::Encode16(p, value); p += 2; };
  auto put8 = [&p](uint8 value) { *p++ = static_cast<char>(value); };

  put32(ZU_CHUNK_CLASS_EXTENSION);
  put32(static_cast<uint32>(dataSize + ZU_CHUNK_HEADER_SIZE));
  put32(model.line);
  put32(templateParameters);
  put32(static_cast<uint32>(model.methods.size()));
  put32(static_cast<uint32>(argumentCount));
  put32(static_cast<uint32>(memberCount));
  put32(static_cast<uint32>(nestedCount));

  for (const ZuMethodModel& method : model.methods) {
    put32(method.line);
    put16(method.qualifiers);
    put8(method.returnReference);
    put8(static_cast<uint8>(std::min<size_t>(method.argumentCount, kMaxArguments)));
  }
  if (inOrder) {
    const ZuArgumentModel* const arguments = model.arguments.data();
    for (size_t i = 0; i < argumentCount; ++i)
      put8(arguments[i].reference);
  } else {
    for (const ZuMethodModel& method : model.methods) {
      size_t count = std::min<size_t>(method.argumentCount, kMaxArguments);
      const ZuArgumentModel* arguments = model.ArgumentsOf(method);
      for (size_t i = 0; i < count; ++i)
        put8(arguments[i].reference);
    }
  }
  for (size_t i = 0; i < memberCount; ++i) {
    const ZuMemberModel& member = model.members[i];
    put32(member.line);
    put16(member.qualifiers);
    put8(member.reference);
    put8(member.bitWidth);
  }
  for (size_t i = 0; i < nestedCount; ++i) {
    const ZuNestedTypeModel& nested = model.nestedTypes[i];
    put32(nestedNames[i]);
    put8(nested.kind);
    put8(nested.zone);
    put16(0);
    put32(nested.line);
  }
  text.WriteTo(p);
}

void ClassExtension::Clear()
{
  fValid = false;
  fData.clear();
  fTextStart = 0;
  fLine = 0;
  fTemplateParameters = nullptr;
  fMethods.clear();
  fArguments.clear();
  fMembers.clear();
  fNested.clear();
}

// Works on its own copy of the data, so the caller's buffer may go away afterwards. Only null data
// or a short header fail; cut parts still give true with fewer entries. Names handed out point
// into fData and last until the next Clear or Decode.
bool ClassExtension::Decode(const void* data, size_t size)
{
  Clear();
  if (data == nullptr || size < kHeaderSize)
    return false;
  fData.assign(static_cast<const char*>(data), size);
  const uint8* bytes = reinterpret_cast<const uint8*>(fData.data());

  fLine = zu_le::Decode32(bytes + kLine);
  uint32 templateParameters = zu_le::Decode32(bytes + kTemplateParameters);
  uint64 methods = zu_le::Decode32(bytes + kMethodCount);
  uint64 arguments = zu_le::Decode32(bytes + kArgumentCount);
  uint64 members = zu_le::Decode32(bytes + kMemberCount);
  uint64 nested = zu_le::Decode32(bytes + kNestedCount);

  // Each part is cut to the entries that lie wholly inside the data; the
  // parts behind a part that was cut are then empty, since their place is
  // unknown.
  size_t at = kHeaderSize;
  auto take = [&](uint64 count, size_t entrySize) {
    // With 20 bytes left, 8-byte entries and a count of 3, two entries fit; at then jumps to the
    // end, so each later part finds no room and comes out empty.
    uint64 fit = (size - at) / entrySize;
    uint64 n = std::min(count, fit);
    size_t start = at;
    at += static_cast<size_t>(n) * entrySize;
    if (n < count)
      at = size;
    return std::make_pair(start, static_cast<size_t>(n));
  };
  auto methodPart = take(methods, kMethodEntrySize);
  auto argumentPart = take(arguments, kArgumentEntrySize);
  auto memberPart = take(members, kMemberEntrySize);
  auto nestedPart = take(nested, kNestedEntrySize);
  // Has to be set before the first TextAt call below, which measures offsets from here.
  fTextStart = at;

  fArguments.assign(bytes + argumentPart.first, bytes + argumentPart.first + argumentPart.second);
  uint32 first = 0;
  fMethods.resize(methodPart.second);
  for (size_t i = 0; i < methodPart.second; ++i) {
    const uint8* p = bytes + methodPart.first + i * kMethodEntrySize;
    MethodEntry& entry = fMethods[i];
    entry.line = zu_le::Decode32(p);
    entry.qualifiers = zu_le::Decode16(p + 4);
    entry.returnReference = p[6];
    entry.argumentCount = p[7];
    // Argument counts of 2, 0 and 3 give first arguments 0, 2 and 2. The sum follows the stored
    // counts even where the argument part was cut.
    entry.firstArgument = first;
    first += entry.argumentCount;
  }
  fMembers.resize(memberPart.second);
  for (size_t i = 0; i < memberPart.second; ++i) {
    const uint8* p = bytes + memberPart.first + i * kMemberEntrySize;
    MemberEntry& entry = fMembers[i];
    entry.line = zu_le::Decode32(p);
    entry.qualifiers = zu_le::Decode16(p + 4);
    entry.reference = p[6];
    entry.bitWidth = p[7];
  }
  fNested.resize(nestedPart.second);
  for (size_t i = 0; i < nestedPart.second; ++i) {
    const uint8* p = bytes + nestedPart.first + i * kNestedEntrySize;
    NestedEntry& entry = fNested[i];
    entry.name = TextAt(zu_le::Decode32(p));
    entry.kind = p[4];
    entry.zone = p[5];
    entry.line = zu_le::Decode32(p + 8);
  }
  fTemplateParameters = TextAt(templateParameters);
  fValid = true;
  return true;
}

const char* ClassExtension::TextAt(uint32 offset) const
{
  // Subtracting the text start from the size, rather than adding the offset to it, keeps a huge
  // offset from wrapping round and passing the test.
  if (offset == ZU_NO_OFFSET || fTextStart > fData.size() || offset >= fData.size() - fTextStart)
    return nullptr;
  const char* start = fData.data() + fTextStart + offset;
  // A string whose NUL lies outside the data was cut off: it is absent.
  if (memchr(start, '\0', fData.size() - fTextStart - offset) == nullptr)
    return nullptr;
  return start;
}

const MethodEntry* ClassExtension::Method(size_t index) const
{
  return index < fMethods.size() ? &fMethods[index] : nullptr;
}

const MemberEntry* ClassExtension::Member(size_t index) const
{
  return index < fMembers.size() ? &fMembers[index] : nullptr;
}

const NestedEntry* ClassExtension::Nested(size_t index) const
{
  return index < fNested.size() ? &fNested[index] : nullptr;
}

bool ClassExtension::ArgumentReference(size_t method, size_t argument, uint8* reference) const
{
  const MethodEntry* entry = Method(method);
  if (entry == nullptr || argument >= entry->argumentCount)
    return false;
  size_t index = size_t(entry->firstArgument) + argument;
  // The method's own count is not enough: the argument part may have been cut or hold fewer bytes
  // than the counts promise. On false, the caller's value is left untouched.
  if (index >= fArguments.size())
    return false;
  *reference = fArguments[index];
  return true;
}

}  // namespace zu_ext
