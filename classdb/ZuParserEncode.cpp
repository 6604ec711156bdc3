// Class records from the extended recogniser's models, in two steps.
//
// EncodeFile writes every record of one header whole, in its final layout,
// on whatever thread read the header: the plain sub-chunks, the header path
// and time, the kind bits and the class extension. Only the name offsets
// are left out, since they depend on the names stored before; the file's
// names are listed once each with their hashes, in the order in which the
// store first meets them, so that the one thread that stores looks each
// name of a header up once, reads the names from one compact block and
// copies each record once.
#include "ZuParser.h"

#include "ZuClassExtension.h"
#include "ZuClassModel.h"
#include "ZuLittleEndian.h"
#include "ZuNameHash.h"
#include "ZuRecordLayout.h"

#include <stdint.h>
#include <string.h>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>

namespace {

using zu_layout::kMaxArguments;
using zu_layout::kMaxBases;
using zu_layout::kMaxFriends;
using zu_layout::kMaxMembers;

// Offsets inside a class chunk, header included: INFO is its first
// sub-chunk, and its data begin with the name and two reserved fields.
constexpr size_t kInfoData = 2 * ZU_CHUNK_HEADER_SIZE;
constexpr size_t kInfoRealName = kInfoData + zu_layout::kInfoReserved;
constexpr size_t kInfoKind = kInfoData + zu_layout::kInfoReserved16;

constexpr size_t MethodChunkSize(size_t count)
{
  return ZU_CHUNK_HEADER_SIZE + zu_layout::kMethodFixedSize + zu_layout::kArgumentSize * count;
}

// The longest step from one name field to the next: from the qualified
// name past the rest of INFO (kind, counts, header path and time), the
// chunk headers of METHODS and of a METHOD or of MEMBERS, and a method's
// name or the member count, to the method's return type or the member's
// type. An argument's type is a shorter step from the field before it and
// to the next.
constexpr size_t kLongestStep = 4 + 4 + 8 + 2 * ZU_CHUNK_HEADER_SIZE + 4;
static_assert(kLongestStep < 256, "a step between name fields is kept in a byte");

uint8 Flags(bool isConst, bool isVirtual)
{
  return static_cast<uint8>((isConst ? ZU_FLAG_CONST : 0) | (isVirtual ? ZU_FLAG_VIRTUAL : 0));
}

// A string of fewer than sixteen bytes whose storage holds sixteen: it may
// be read sixteen bytes at a time.
constexpr size_t kShortString = 16;

// A model string: a std::string of the class's head, or a piece of the
// class's text.
struct Text {
  const char* data;
  size_t size;
  bool sixteenReadable;  // from data on

  bool IsShort() const { return size < kShortString && sixteenReadable; }
};

inline Text TextOf(const std::string& text)
{
  // A short string's storage holds sixteen bytes, the NUL behind the text
  // among them.
  return Text{text.data(), text.size(), text.capacity() >= kShortString - 1};
}

// A name as the index compares it: its first sixteen bytes (the rest
// zero), or its first and last eight when longer, and its length up to
// its first NUL. Names of up to fifteen bytes, most of them, are equal
// when their keys are; the file hash is computed once per distinct name.
struct NameKey {
  uint64 lo;
  uint64 hi;
  uint32 length;
  uint32 mixed;  // where the index looks first

  bool Whole() const { return length < 16; }
};

inline uint64 Load64(const char* p)
{
  uint64 value;
  memcpy(&value, p, 8);
  return value;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define ZU_SHORT_NAMES_AT_ONCE 1
// Sixteen bytes of ones, then sixteen zeros: the sixteen from 16 - n on
// keep the first n bytes of sixteen.
alignas(32) constexpr char kKeepFirst[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1};

inline __m128i KeepFirst(size_t n)
{
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepFirst + 16 - n));
}

// The length of a short text up to its first NUL, from its sixteen bytes
// with those behind the text made zero (so that the byte at text.size is
// zero if none before it is); without a branch on the length, which varies
// from name to name.
inline unsigned ShortLength(__m128i bytes)
{
  return static_cast<unsigned>(__builtin_ctz(
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())))));
}

inline __m128i ShortBytes(const Text& text)
{
  return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data)),
                       KeepFirst(text.size));
}

// The sixteen bytes of a short text up to its first NUL, those behind it
// made zero, and that length.
inline unsigned LoadShort(const Text& text, uint64* lo, uint64* hi)
{
  __m128i bytes = ShortBytes(text);
  const unsigned length = ShortLength(bytes);
  bytes = _mm_and_si128(bytes, KeepFirst(length));
  *lo = static_cast<uint64>(_mm_cvtsi128_si64(bytes));
  *hi = static_cast<uint64>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes)));
  return length;
}
#else
#define ZU_SHORT_NAMES_AT_ONCE 0
#endif

inline NameKey KeyOf(const Text& name)
{
  NameKey key;
  const char* const text = name.data;
  const size_t size = name.size;
#if ZU_SHORT_NAMES_AT_ONCE
  if (name.IsShort()) {
    key.length = LoadShort(name, &key.lo, &key.hi);
  } else
#endif
  {
    const size_t length = strnlen(text, size);
    key.length = static_cast<uint32>(length);
    if (length < 16) {
      char bytes[16] = {};
      memcpy(bytes, text, length);
      key.lo = Load64(bytes);
      key.hi = Load64(bytes + 8);
    } else {
      key.lo = Load64(text);
      key.hi = Load64(text + length - 8);
    }
  }
  // The high bits of a product depend on every bit of its factors; the
  // two words are multiplied side by side, so that the slot is known a
  // multiplication sooner.
  uint64 mixed = (key.lo * 0x9E3779B97F4A7C15ull) ^ (key.hi * 0xC2B2AE3D27D4EB4Full) ^
                 (uint64(key.length) << 32);
  key.mixed = static_cast<uint32>(mixed >> 32);
  return key;
}

// The names of one file, each once: an open-addressed index by key over
// file->names, whose slots hold the keys themselves. The thread keeps the
// slots from file to file; a slot belongs to the file being encoded when it
// bears the index's stamp, so that none is cleared between files.
class NameIndex {
public:
  explicit NameIndex(ZuParser::EncodedFile* file) : fFile(file)
  {
    thread_local Table table;
    fTable = &table;
    if (table.slots.size() < kFirstSlots)
      table.slots.resize(kFirstSlots);
    fSlots = table.slots.data();
    fMask = kFirstSlots - 1;
    NewStamp();
  }

  // The index in the file's names of text (up to its first NUL), added
  // when new.
  inline uint32 Intern(const Text& name)
  {
    const NameKey key = KeyOf(name);
    size_t slot = key.mixed & fMask;
    for (;; slot = (slot + 1) & fMask) {
      const Slot& known = fSlots[slot];
      if (known.stamp != fStamp)
        break;
      if (known.lo == key.lo && known.hi == key.hi && known.length == key.length &&
          (key.Whole() || memcmp(fFile->nameText.data() + fFile->names[known.entry].text, name.data,
                                 key.length) == 0))
        return known.entry;
    }
    return Add(name, key, slot);
  }

  // Cuts the file's name text to the names written.
  void Finish() { fFile->nameText.resize(fTextEnd); }

private:
  static constexpr size_t kFirstSlots = 256;
  static constexpr size_t kFirstText = 1024;

  struct Slot {
    uint64 lo;
    uint64 hi;
    uint32 length;
    uint32 mixed;
    uint32 entry;
    uint32 stamp;  // of the file the slot is filled for; 0 for none
  };
  struct Table {
    std::vector<Slot> slots;
    uint32 stamp = 0;
    std::vector<Slot> kept;  // room for Grow
  };

  void NewStamp()
  {
    if (++fTable->stamp == 0) {
      for (Slot& slot : fTable->slots)
        slot.stamp = 0;
      fTable->stamp = 1;
    }
    fStamp = fTable->stamp;
  }

  // A new name, in the empty slot where the search for it ended.
#if defined(__GNUC__)
  __attribute__((noinline))
#endif
  uint32 Add(const Text& name, const NameKey& key, size_t slot)
  {
    // ZuPNamesList::HashName, over the name's length: an empty piece of a
    // class's text points at the text's start, not at a NUL. A short name's
    // key holds its bytes already.
    const size_t length = key.length;
    const uint32 hash = key.Whole() ? zu_name_hash::OfShort(key.lo, key.hi, length)
                                    : zu_name_hash::OfLong(name.data, length);
    const uint32 entry = static_cast<uint32>(fFile->names.size());
    fFile->names.push_back({static_cast<uint32>(fTextEnd), static_cast<uint32>(length), hash});
    // The text is written through a pointer into room made ahead, with
    // sixteen bytes to spare, and cut to its length by Finish.
    std::string& text = fFile->nameText;
    if (fTextEnd + length + 1 + 16 > text.size())
      text.resize(std::max(2 * text.size(), fTextEnd + length + 1 + 16 + kFirstText));
    char* const at = &text[fTextEnd];
    if (key.Whole()) {
      // The key's sixteen bytes, a NUL among those behind the name.
      memcpy(at, &key.lo, 8);
      memcpy(at + 8, &key.hi, 8);
    } else {
      memcpy(at, name.data, length);
      at[length] = '\0';
    }
    fTextEnd += length + 1;
    fSlots[slot] = {key.lo, key.hi, key.length, key.mixed, entry, fStamp};
    if (2 * fFile->names.size() > fMask + 1)
      Grow();
    return entry;
  }

  // The file's slots placed again, under a new stamp, in twice the room.
  void Grow()
  {
    std::vector<Slot>& kept = fTable->kept;
    kept.clear();
    for (size_t k = 0; k <= fMask; ++k) {
      if (fSlots[k].stamp == fStamp)
        kept.push_back(fSlots[k]);
    }
    const size_t size = 2 * (fMask + 1);
    if (fTable->slots.size() < size)
      fTable->slots.resize(size);
    fSlots = fTable->slots.data();
    fMask = size - 1;
    NewStamp();
    for (Slot slot : kept) {
      slot.stamp = fStamp;
      size_t at = slot.mixed & fMask;
      while (fSlots[at].stamp == fStamp)
        at = (at + 1) & fMask;
      fSlots[at] = slot;
    }
  }

  ZuParser::EncodedFile* fFile;
  Table* fTable;
  Slot* fSlots;
  size_t fMask;
  uint32 fStamp;
  size_t fTextEnd = 0;  // of the names written in file->nameText
};

// A model string as the record stores it: up to its first NUL.
size_t StoredLength(const Text& text)
{
#if ZU_SHORT_NAMES_AT_ONCE
  // Most are short; their first zero byte is found among sixteen at once.
  if (text.IsShort())
    return ShortLength(ShortBytes(text));
#endif
  return strnlen(text.data, text.size);
}

}  // namespace

void ZuParser::EncodeFile(const std::vector<ZuClassModel>& models, const char* path, int32 time,
                          EncodedFile* file)
{
  // Emptied, keeping the room a file encoded before left.
  file->bytes.clear();
  file->nameText.clear();
  file->names.clear();
  file->fieldSteps.clear();
  file->records.clear();
  file->hasPath = path != nullptr;
  file->time = path != nullptr ? time : 0;
  const size_t pathLength = path != nullptr ? strlen(path) : 0;
  NameIndex index(file);
  std::string& bytes = file->bytes;
  file->records.reserve(models.size());
  {
    // Room for every record at once, rather than the file's bytes and
    // fields copied to bigger places as they grow: the name fields as
    // many as the lists hold, the bytes a little more than they take. The
    // strings of a record are pieces of its class's text, each with the
    // NUL behind it: the text's size measures them as well as their
    // lengths added up, without a walk over every piece.
    size_t fields = 0;
    size_t size = 0;
    for (const ZuClassModel& model : models) {
      const size_t arguments = model.arguments.size();
      fields += 2 + model.bases.size() + model.friends.size() + model.methods.size() + arguments +
                model.members.size();
      size += 256 + model.text.size() + model.templateParameters.size() + pathLength +
              (zu_layout::kMethodFixedSize + 16) * model.methods.size() +
              (zu_layout::kArgumentSize + 3) * arguments + (zu_layout::kMemberSize + 9) * model.members.size() +
              12 * model.nestedTypes.size();
    }
    // The steps are written through a pointer into this room, which each
    // record checks for its own, and cut to the steps written at the end.
    file->fieldSteps.resize(fields);
    file->names.reserve(std::min<size_t>(fields, 1024));
    bytes.reserve(size);
  }
  size_t stepCount = 0;

  for (const ZuClassModel& model : models) {
    // The plain fields: the layout of the plain rules, one METH chunk per
    // method and one member record per member in model order (the
    // extension's entries match them by place).
    const size_t bases = std::min<size_t>(model.bases.size(), kMaxBases);
    const size_t friends = std::min<size_t>(model.friends.size(), kMaxFriends);
    const size_t members = std::min<size_t>(model.members.size(), kMaxMembers);
    size_t methodBytes = 0;
    size_t stringBytes = 0;  // at most
    // The methods take the class's arguments in order, one after the
    // other, as the recogniser lists them: the arguments are then measured
    // in one pass rather than method by method.
    size_t argumentCount = 0;
    bool inOrder = true;
    for (const ZuMethodModel& method : model.methods) {
      inOrder &= method.firstArgument == argumentCount && method.argumentCount <= kMaxArguments;
      const size_t count = std::min<size_t>(method.argumentCount, kMaxArguments);
      argumentCount += count;
      stringBytes += method.name.length + 1;
    }
    methodBytes = MethodChunkSize(0) * model.methods.size() + zu_layout::kArgumentSize * argumentCount;
    if (inOrder) {
      const ZuArgumentModel* const arguments = model.arguments.data();
      for (size_t k = 0; k < argumentCount; ++k)
        stringBytes += arguments[k].name.length + arguments[k].defaultValue.length + 2;
    } else {
      for (const ZuMethodModel& method : model.methods) {
        const size_t count = std::min<size_t>(method.argumentCount, kMaxArguments);
        const ZuArgumentModel* arguments = model.ArgumentsOf(method);
        for (size_t k = 0; k < count; ++k)
          stringBytes += arguments[k].name.length + arguments[k].defaultValue.length + 2;
      }
    }
    for (size_t k = 0; k < members; ++k)
      stringBytes += model.members[k].name.length + 1;
    const size_t recordFields = 2 + bases + friends + model.methods.size() + argumentCount + members;
    if (stepCount + recordFields > file->fieldSteps.size())
      file->fieldSteps.resize(stepCount + recordFields);
    uint8* const steps = file->fieldSteps.data();
    // The class's text as locals: the stores into the record may alias the
    // string's own fields, which would otherwise be read again each time.
    const char* const classText = model.text.data();
    const size_t classTextSize = model.text.size();
    auto piece = [classText, classTextSize](ZuText at) {
      return Text{classText + at.at, at.length, at.at + size_t(16) <= classTextSize};
    };

    const size_t infoSize = zu_layout::kInfoNames + 4 * (bases + friends) + 8;
    const size_t membersSize = zu_layout::kMembersFixedSize + zu_layout::kMemberSize * members;
    const size_t methodsAt = kInfoData + infoSize;
    const size_t membersAt = methodsAt + ZU_CHUNK_HEADER_SIZE + methodBytes;
    const size_t stringsAt = membersAt + ZU_CHUNK_HEADER_SIZE + membersSize;
    const size_t stringsData = stringsAt + ZU_CHUNK_HEADER_SIZE;

    EncodedFile::Record record;
    record.start = bytes.size();
    // Sixteen bytes to spare behind the strings: a short string is copied
    // sixteen bytes at a time (the end is cut off below).
    bytes.resize(record.start + stringsData + stringBytes + pathLength + 1 + kShortString);
    char* const base = &bytes[record.start];
    char* p = base;
    char* strings = base + stringsData;
    auto put32 = [&p](uint32 value) {
      zu_le::Encode32(p, value);
      p += 4;
    };
    auto put16 = [&p](uint16 value) {
      zu_le::Encode16(p, value);
      p += 2;
    };
    auto put8 = [&p](uint8 value) { *p++ = static_cast<char>(value); };
    auto chunk = [&](uint32 id, size_t length) {
      put32(id);
      put32(static_cast<uint32>(length + ZU_CHUNK_HEADER_SIZE));
    };
    // A name field holds its name's index until the store; the steps tell
    // where the fields are.
    size_t lastField = 0;
    auto addField = [&](size_t at) {
      steps[stepCount++] = static_cast<uint8>(at - lastField);
      lastField = at;
    };
    auto name = [&](const Text& text) {
      addField(static_cast<size_t>(p - base));
      const uint32 entry = index.Intern(text);
      put32(entry);
      return entry;
    };
    auto string = [&](const Text& text) {
      uint32 offset = static_cast<uint32>(strings - (base + stringsData));
      size_t length = StoredLength(text);
      if (text.IsShort())
        memcpy(strings, text.data, kShortString);
      else
        memcpy(strings, text.data, length);
      strings[length] = '\0';
      strings += length + 1;
      return offset;
    };

    chunk(ZU_CHUNK_CLASS, 0);  // the length is set below
    chunk(ZU_CHUNK_INFO, infoSize);
    record.plain = name(TextOf(model.name));
    addField(kInfoRealName);
    put32(0);  // the qualified name, below
    put16(model.kind);
    put8(static_cast<uint8>(bases));
    put8(static_cast<uint8>(friends));
    for (size_t k = 0; k < bases; ++k)
      name(TextOf(model.bases[k]));
    for (size_t k = 0; k < friends; ++k)
      name(TextOf(model.friends[k]));
    record.headerField = static_cast<uint32>(p - base);
    put32(0);  // the header path and time, below
    put32(static_cast<uint32>(file->time));

    chunk(ZU_CHUNK_METHODS, methodBytes);
    for (const ZuMethodModel& method : model.methods) {
      size_t count = std::min<size_t>(method.argumentCount, kMaxArguments);
      const ZuArgumentModel* arguments = model.ArgumentsOf(method);
      put32(ZU_CHUNK_METHOD);
      put32(static_cast<uint32>(MethodChunkSize(count)));
      put32(string(piece(method.name)));
      name(piece(method.returnType));
      put8(method.returnPointerLevel);
      put8(Flags(method.returnConst, method.isVirtual));
      put8(static_cast<uint8>(count));
      put8(method.zone);
      for (size_t k = 0; k < count; ++k) {
        const ZuArgumentModel& argument = arguments[k];
        name(piece(argument.type));
        put32(string(piece(argument.name)));
        put32(argument.hasDefault ? string(piece(argument.defaultValue)) : ZU_NO_OFFSET);
        put8(argument.pointerLevel);
        put8(Flags(argument.isConst, false));
        put16(0);
      }
    }

    chunk(ZU_CHUNK_MEMBERS, membersSize);
    put16(static_cast<uint16>(members));
    put16(0);
    for (size_t k = 0; k < members; ++k) {
      const ZuMemberModel& member = model.members[k];
      name(piece(member.type));
      put32(member.hasName ? string(piece(member.name)) : ZU_NO_OFFSET);
      put8(member.pointerLevel);
      put8(Flags(member.isConst, false));
      put8(member.zone);
      put8(0);
    }

    // The strings end with the header path, when there is one.
    record.stringsAt = static_cast<uint32>(stringsAt);
    record.stringsEnd = static_cast<uint32>(strings - base);
    uint32 header = ZU_NO_OFFSET;
    if (path != nullptr) {
      header = static_cast<uint32>(strings - (base + stringsData));
      memcpy(strings, path, pathLength + 1);
      strings += pathLength + 1;
    }
    zu_le::Encode32(base + record.headerField, header);
    const size_t stringsSize = static_cast<size_t>(strings - (base + stringsData));
    zu_le::Encode32(base + stringsAt, ZU_CHUNK_STRINGS);
    zu_le::Encode32(base + stringsAt + 4, static_cast<uint32>(stringsSize + ZU_CHUNK_HEADER_SIZE));
    bytes.resize(record.start + stringsData + stringsSize);

    // The class extension sub-chunk goes behind the plain ones, which plain
    // readers pass over.
    zu_ext::WriteClassExtension(model, bytes);
    record.size = bytes.size() - record.start;
    zu_le::Encode32(&bytes[record.start + 4], static_cast<uint32>(record.size));

    // The store adds the plain name, then the qualified one, behind the
    // names of the record's fields.
    record.qualified = index.Intern(TextOf(model.qualifiedName.empty() ? model.name : model.qualifiedName));
    zu_le::Encode32(&bytes[record.start + kInfoRealName], record.qualified);
    record.kind = model.kind;
    record.fieldEnd = static_cast<uint32>(stepCount);
    record.nameEnd = static_cast<uint32>(file->names.size());
    file->records.push_back(record);
  }
  file->fieldSteps.resize(stepCount);
  index.Finish();
}

status_t ZuParser::StoreFile(EncodedFile& file)
{
  std::vector<uint32>& offsets = fNameOffsets;
  offsets.resize(file.names.size());
  // Each name of the file is looked up in the table once, when the store
  // first meets it; its entry serves every later use, until the entries
  // change places (which only a table short of memory does).
  std::vector<long>& entries = fNameEntries;
  entries.resize(file.names.size());
  const char* const nameText = file.nameText.data();
  uint32 order = fNames.Order();
  auto findAgain = [&](uint32 end) {
    for (uint32 k = 0; k < end; ++k) {
      const EncodedFile::Name& known = file.names[k];
      entries[k] = fNames.FindEntry(nameText + known.text, known.hash, fNameText.Buffer());
    }
    order = fNames.Order();
  };
  size_t field = 0;
  uint32 name = 0;
  // A record's bytes were written on the thread that encoded them: the
  // lines its name fields go into, and that are copied into the stream
  // then, are fetched one record ahead, while the names of the record
  // before are looked up; so are the steps to its fields and the names it
  // meets first, written there too. (Their first few kilobytes each: most
  // records are shorter.)
  auto fetch = [](const void* from, size_t length) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(from);
    const uintptr_t end = start + std::min<size_t>(length, 4096);
    for (uintptr_t line = start & ~uintptr_t(63); line < end; line += 64) {
      const char* const at = reinterpret_cast<const char*>(line);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
      // An instruction of its own: GCC 12 leaves out the built-in
      // prefetch of this loop altogether.
      asm volatile("prefetcht0 %0" : : "m"(*at));
#elif defined(__GNUC__)
      __builtin_prefetch(at, 1, 3);
#else
      (void)at;
#endif
    }
  };
  auto askFor = [this, &file, &fetch](size_t index) {
    if (index >= file.records.size())
      return;
    const EncodedFile::Record& next = file.records[index];
    const EncodedFile::Record* before = index > 0 ? &file.records[index - 1] : nullptr;
    if (next.size > 0)
      fetch(file.bytes.data() + next.start, static_cast<size_t>(std::min<uint64>(next.size, 4096)));
    const uint32 firstField = before != nullptr ? before->fieldEnd : 0;
    if (next.fieldEnd > firstField)
      fetch(file.fieldSteps.data() + firstField, next.fieldEnd - firstField);
    const uint32 firstName = before != nullptr ? before->nameEnd : 0;
    if (next.nameEnd > firstName)
      fetch(file.names.data() + firstName, (next.nameEnd - firstName) * sizeof(EncodedFile::Name));
    // And the table's slots where those names are looked for: most of the
    // time a lookup waits on nothing else.
    for (uint32 k = firstName; k < next.nameEnd; ++k)
      fNames.FetchSlot(file.names[k].hash);
  };
  askFor(0);
  for (EncodedFile::Record& record : file.records) {
    if (fStatus != B_OK)
      return fStatus;
    askFor(size_t(&record - file.records.data()) + 1);
    if (fNames.Order() != order)
      findAgain(name);
    for (uint32 k = name; k < record.nameEnd; ++k) {
      const EncodedFile::Name& met = file.names[k];
      entries[k] = fNames.FindEntry(nameText + met.text, met.hash, fNameText.Buffer());
    }
    if (fNames.Order() != order)
      findAgain(record.nameEnd);
    const EncodedFile::Name& plainName = file.names[record.plain];
    const EncodedFile::Name& qualifiedName = file.names[record.qualified];
    const HashedName plain{nameText + plainName.text, plainName.hash};
    const HashedName qualified{nameText + qualifiedName.text, qualifiedName.hash};
    StoredTest stored;
    bool unknown = false;
    if (const HashedName* key = StoredKeyFor(plain, entries[record.plain], qualified,
                                             entries[record.qualified],
                                             record.plain != record.qualified, &unknown)) {
      status_t tested = TestStored(*key, file.hasPath, file.time, &stored);
      if (tested != B_OK) {
        // A stored record that cannot be read: nothing more is written.
        fStatus = tested;
        return tested;
      }
      if (stored.upToDate)
        return ZU_UP_TO_DATE;
    }

    // The names this record meets first, in order; then its name fields.
    for (; name < record.nameEnd; ++name) {
      const EncodedFile::Name& added = file.names[name];
      if (entries[name] >= 0) {
        offsets[name] = fNames.EntryOffset(static_cast<unsigned int>(entries[name]));
        continue;
      }
      offsets[name] = fNames.AppendName(nameText + added.text, added.length, added.hash,
                                        &fNameText, ZU_NO_OFFSET, &entries[name]);
      if (fNames.Order() != order)
        findAgain(name + 1);
    }
    char* bytes = &file.bytes[record.start];
    {
      // Through locals: a store into the record may alias anything else.
      // Each field holds its name's index, which its offset replaces.
      const uint8* const steps = file.fieldSteps.data();
      const uint32* const known = offsets.data();
      const size_t end = record.fieldEnd;
      char* at = bytes;
      for (size_t k = field; k < end; ++k) {
        at += steps[k];
        zu_le::Encode32(at, known[zu_le::Decode32(at)]);
      }
      field = end;
    }

    if (record.size > 0xFFFFFFFFull - fClassListEnd)
      return B_BAD_VALUE;  // more than a library file can address
    uint32 size = static_cast<uint32>(record.size);
    if (!file.hasPath && stored.hasKeptPath) {
      // A record stored with a header path keeps it when the scan records
      // none: the path goes at the end of the strings.
      const size_t length = strnlen(stored.keptPath.data(), stored.keptPath.size());
      const size_t stringsAt = record.stringsEnd;
      const uint64 total = record.size + length + 1;
      if (total > 0xFFFFFFFFull - fClassListEnd)
        return B_BAD_VALUE;
      fRecord.assign(bytes, stringsAt);
      fRecord.append(stored.keptPath.data(), length);
      fRecord.push_back('\0');
      fRecord.append(bytes + stringsAt, size - stringsAt);
      size = static_cast<uint32>(total);
      // The lengths of the class chunk and of STRS, the last plain one,
      // and the header path's offset in the strings.
      char* out = &fRecord[0];
      const uint32 stringsLength = zu_le::Decode32(out + record.stringsAt + 4);
      zu_le::Encode32(out + 4, size);
      zu_le::Encode32(out + record.stringsAt + 4, static_cast<uint32>(stringsLength + length + 1));
      zu_le::Encode32(out + record.headerField,
                      static_cast<uint32>(stringsAt - record.stringsAt - ZU_CHUNK_HEADER_SIZE));
      bytes = out;
    }

    // A class whose names were not in the table until this record is new:
    // it takes its plain name and goes at the end of the list, as
    // ClassKeyFor and PlaceRecord would find.
    status_t result;
    if (unknown) {
      result = WriteRecord(plain, bytes, size, offsets[record.qualified], record.kind,
                           offsets[record.plain], entries[record.plain]);
    } else {
      const HashedName& key = ClassKeyFor(plain, qualified, record.kind);
      if (fNames.Order() != order)
        findAgain(record.nameEnd);
      result = WriteRecord(key, bytes, size, offsets[record.qualified], record.kind, ZU_NO_OFFSET,
                           entries[&key == &plain ? record.plain : record.qualified]);
    }
    if (result != B_OK)
      return result;
  }
  return B_OK;
}
