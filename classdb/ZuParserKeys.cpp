// Keying of class records under the extended rules: each qualified name
// has a record of its own, and a class's plain name leads to the preferred
// class of that name. Every record has exactly one table entry (its key),
// so the class list and the table keep the shape the plain rules give
// them: the preferred class is keyed by its plain name, every other class
// by its qualified name. docs/file-format.md describes the rule.
#include "ZuParser.h"

#include "ZuClassExtension.h"
#include "ZuClassModel.h"
#include "ZuLittleEndian.h"

#include <string.h>

#include <map>
#include <utility>

namespace {

// Offsets inside a class chunk, header included: INFO is its first
// sub-chunk, and its data begin with the name and two reserved fields.
constexpr size_t kInfoId = 8;
constexpr size_t kInfoData = 16;
constexpr size_t kInfoRealName = kInfoData + 4;
constexpr size_t kInfoKind = kInfoData + 8;
constexpr size_t kInfoFixedSize = 20;

// How strongly a class claims its plain name: lower is preferred. A class
// at namespace scope beats a nested one, and a primary template or plain
// class beats a specialisation.
unsigned Rank(uint16 kind)
{
  return ((kind & ZU_CLASSKIND_NESTED) != 0 ? 2u : 0u) +
         ((kind & ZU_CLASSKIND_SPECIALIZATION) != 0 ? 1u : 0u);
}

// A name as the name text keeps it: up to its first NUL, if any.
std::string Stored(const std::string& name)
{
  return std::string(name.c_str());
}

std::string QualifiedOf(const ZuClassModel& model)
{
  return Stored(model.qualifiedName.empty() ? model.name : model.qualifiedName);
}

}  // namespace

bool ZuParser::HashedName::operator==(const HashedName& other) const
{
  return hash == other.hash && strcmp(text, other.text) == 0;
}

bool ZuParser::StoredIdentity(Segment& segment, uint32* realName, uint16* kind)
{
  if (!segment.identityKnown) {
    uint8 info[kInfoData + kInfoFixedSize];
    if (segment.size < sizeof info || !zu_le::ReadAt(fStream, segment.where, info, sizeof info))
      return false;
    bool usable = zu_le::Decode32(info + kInfoId) == ZU_CHUNK_INFO &&
                  zu_le::Decode32(info + kInfoId + 4) >= ZU_CHUNK_HEADER_SIZE + kInfoFixedSize;
    segment.realName = usable ? zu_le::Decode32(info + kInfoRealName) : ZU_NO_OFFSET;
    segment.kind = zu_le::Decode16(info + kInfoKind);
    segment.identityKnown = true;
  }
  // The offset is checked against the text as it is now, which grows.
  const uint32 offset = segment.realName;
  const char* text = static_cast<const char*>(fNameText.Buffer());
  size_t length = fNameText.BufferLength();
  if (offset == ZU_NO_OFFSET || text == nullptr || offset >= length ||
      memchr(text + offset, '\0', length - offset) == nullptr)
    return false;
  *realName = offset;
  *kind = segment.kind;
  return true;
}

const ZuParser::HashedName& ZuParser::ClassKeyFor(const HashedName& plain,
                                                  const HashedName& qualified, uint16 kind)
{
  const char* text = static_cast<const char*>(fNameText.Buffer());
  const bool distinct = qualified != plain;
  // The class is stored under its qualified name already. (A qualified
  // name that is a plain name, of a class at file scope, is the plain
  // name's entry: its holder is looked at below.)
  if (distinct) {
    const long entry = fNames.FindEntry(qualified.text, qualified.hash, text);
    if (entry >= 0 && fNames.EntryValue(static_cast<unsigned int>(entry)) != ZU_NO_OFFSET &&
        SegmentOfEntry(entry) != kNoSegment)
      return qualified;
  }
  const long plainEntry = fNames.FindEntry(plain.text, plain.hash, text);
  if (plainEntry < 0 || fNames.EntryValue(static_cast<unsigned int>(plainEntry)) == ZU_NO_OFFSET)
    return plain;
  const uint32 found = SegmentOfEntry(plainEntry);
  if (found == kNoSegment)
    return plain;

  // The plain name leads to a record: this class's own, a plain record
  // (which the class replaces, as the plain rules would), or another
  // class's.
  uint32 holderAt = 0;
  uint16 holderKind = 0;
  if (!StoredIdentity(fSegments[found], &holderAt, &holderKind) ||
      strcmp(text + holderAt, qualified.text) == 0)
    return plain;
  if (distinct && Rank(kind) >= Rank(holderKind))
    return qualified;

  // The new class takes the plain name; the holder moves to its own
  // qualified name, unless a record holds that already (a damaged table).
  const std::string holder(text + holderAt);
  unsigned int holderOffset;
  unsigned int holderValue;
  if (fNames.Find(holder.c_str(), text, &holderOffset, &holderValue) &&
      holderValue != ZU_NO_OFFSET)
    return distinct ? qualified : plain;
  uint32 index = found;
  Segment& segment = fSegments[index];
  SetSegmentOfEntry(plainEntry, kNoSegment);
  holderOffset = fNames.AddName(holder.c_str(), &fNameText, segment.where - fClassListBase);
  text = static_cast<const char*>(fNameText.Buffer());
  segment.nameOffset = holderOffset;
  SetSegmentOfEntry(EntryOf(holder.c_str()), index);
  fNames.SetValue(plain.text, text, ZU_NO_OFFSET);
  return plain;
}

bool ZuParser::IsKeyedByPlainName(const std::string& record, const char* key) const
{
  if (record.size() < kInfoData + kInfoFixedSize)
    return false;
  uint32 offset = zu_le::Decode32(record.data() + kInfoData);
  const char* text = static_cast<const char*>(fNameText.Buffer());
  size_t length = fNameText.BufferLength();
  return text != nullptr && offset < length && memchr(text + offset, '\0', length - offset) != nullptr &&
         strcmp(text + offset, key) == 0;
}

status_t ZuParser::PreferAgain(const std::set<std::string>& plainNames)
{
  if (plainNames.empty())
    return B_OK;
  // The best candidate of each plain name: its segment and rank.
  std::map<std::string, std::pair<size_t, unsigned>> best;
  for (size_t i = 0; i < fSegments.size(); ++i) {
    const Segment& segment = fSegments[i];
    if (segment.nameOffset == ZU_NO_OFFSET)
      continue;
    uint8 info[kInfoData + kInfoFixedSize];
    if (segment.size < sizeof info)
      continue;
    if (!zu_le::ReadAt(fStream, segment.where, info, sizeof info)) {
      fStatus = B_IO_ERROR;
      return fStatus;
    }
    if (zu_le::Decode32(info + kInfoId) != ZU_CHUNK_INFO)
      continue;
    const char* text = static_cast<const char*>(fNameText.Buffer());
    size_t length = fNameText.BufferLength();
    uint32 plain = zu_le::Decode32(info + kInfoData);
    if (plain >= length || memchr(text + plain, '\0', length - plain) == nullptr ||
        plainNames.count(text + plain) == 0 || strcmp(text + plain, text + segment.nameOffset) == 0)
      continue;
    unsigned rank = Rank(zu_le::Decode16(info + kInfoKind));
    auto found = best.find(text + plain);
    if (found == best.end() || rank < found->second.second)
      best[text + plain] = {i, rank};
  }
  for (const auto& [plain, choice] : best) {
    const char* text = static_cast<const char*>(fNameText.Buffer());
    unsigned int offset;
    unsigned int value;
    if (fNames.Find(plain.c_str(), text, &offset, &value) && value != ZU_NO_OFFSET)
      continue;
    Segment& segment = fSegments[choice.first];
    fNames.SetValue(text + segment.nameOffset, text, ZU_NO_OFFSET);
    SetSegmentOfEntry(EntryOf(text + segment.nameOffset), kNoSegment);
    offset = fNames.AddName(plain.c_str(), &fNameText, segment.where - fClassListBase);
    segment.nameOffset = offset;
    SetSegmentOfEntry(EntryOf(plain.c_str()), static_cast<uint32>(choice.first));
  }
  return B_OK;
}

const ZuParser::HashedName* ZuParser::StoredKeyFor(const HashedName& plain,
                                                   const HashedName& qualified, bool* unknown)
{
  const void* text = fNameText.Buffer();
  const bool distinct = qualified != plain;
  const long qualifiedEntry = distinct ? fNames.FindEntry(qualified.text, qualified.hash, text) : -1;
  const long plainEntry = fNames.FindEntry(plain.text, plain.hash, text);
  bool none = false;
  return StoredKeyFor(plain, plainEntry, qualified, distinct ? qualifiedEntry : plainEntry, distinct,
                      unknown != nullptr ? unknown : &none);
}

const ZuParser::HashedName* ZuParser::StoredKeyFor(const HashedName& plain, long plainEntry,
                                                   const HashedName& qualified, long qualifiedEntry,
                                                   bool distinct, bool* unknown)
{
  const char* text = static_cast<const char*>(fNameText.Buffer());
  if (distinct && qualifiedEntry >= 0 && fNames.EntryValue(qualifiedEntry) != ZU_NO_OFFSET)
    return &qualified;
  *unknown = plainEntry < 0 && (!distinct || qualifiedEntry < 0);
  if (plainEntry >= 0 && fNames.EntryValue(plainEntry) != ZU_NO_OFFSET) {
    const uint32 found = SegmentOfEntry(plainEntry);
    if (found == kNoSegment)
      return nullptr;
    // A plain record stands for the class of its name, as under the
    // plain rules.
    uint32 holderAt;
    uint16 kind;
    if (!StoredIdentity(fSegments[found], &holderAt, &kind) ||
        strcmp(text + holderAt, qualified.text) == 0)
      return &plain;
  }
  return nullptr;
}

std::string ZuParser::StoredKeyOf(const ZuClassModel& model)
{
  const std::string qualified = QualifiedOf(model);
  const std::string plain = Stored(model.name);
  const HashedName plainName{plain.c_str(), ZuPNamesList::HashName(plain.c_str())};
  const HashedName qualifiedName{qualified.c_str(), ZuPNamesList::HashName(qualified.c_str())};
  const HashedName* key = StoredKeyFor(plainName, qualifiedName);
  return key != nullptr ? std::string(key->text) : std::string();
}

status_t ZuParser::StoreClass(const ZuClassModel& model, std::string& record)
{
  if (fStatus != B_OK)
    return fStatus;
  if (record.size() < kInfoData + kInfoFixedSize || record.size() > zu_le::kFileLimit ||
      zu_le::Decode32(record.data()) != ZU_CHUNK_CLASS ||
      zu_le::Decode32(record.data() + kInfoId) != ZU_CHUNK_INFO)
    return B_BAD_VALUE;
  const std::string qualified = QualifiedOf(model);
  const std::string plain = Stored(model.name);
  const HashedName plainName{plain.c_str(), ZuPNamesList::HashName(plain.c_str())};
  const HashedName qualifiedName{qualified.c_str(), ZuPNamesList::HashName(qualified.c_str())};

  // The qualified name lives in the library name text, where the host's
  // real-name query reads it; the plain name is written here too, so that
  // the header always names the class the record is keyed for.
  uint32 plainOffset = fNames.AddName(plainName.text, plainName.hash, &fNameText, ZU_NO_OFFSET);
  zu_le::Encode32(&record[kInfoData], plainOffset);
  uint32 realName = fNames.AddName(qualifiedName.text, qualifiedName.hash, &fNameText, ZU_NO_OFFSET);
  zu_le::Encode32(&record[kInfoRealName], realName);
  zu_le::Encode16(&record[kInfoKind], model.kind);

  const HashedName& key = ClassKeyFor(plainName, qualifiedName, model.kind);
  if (record.size() > 0xFFFFFFFFu - fClassListEnd)
    return B_BAD_VALUE;
  return WriteRecord(key, record.data(), static_cast<uint32>(record.size()), realName, model.kind);
}

status_t ZuParser::WriteRecord(const HashedName& key, const char* record, uint32 size,
                               uint32 realName, uint16 kind, uint32 newName, long keyEntry)
{
  uint32 index = 0;
  long entry = -1;
  uint32 position = PlaceRecord(key, size, &index, newName, keyEntry, &entry);
  if (position == ZU_NO_OFFSET)
    return fStatus;
  // A record below a gigabyte goes in one call to the stream; a larger one
  // in the pieces that zu_le::WriteAt cuts.
  const bool written = size < (uint32(1) << 30)
                           ? fStream->WriteAt(off_t(position), record, size) == ssize_t(size)
                           : zu_le::WriteAt(fStream, position, record, size);
  if (!written) {
    // The list no longer matches what the parser knows of it: the file is
    // not completed, and stays marked as a scan in progress.
    fStatus = B_IO_ERROR;
    return fStatus;
  }
  Segment& segment = fSegments[index];
  segment.identityKnown = true;
  segment.realName = realName;
  segment.kind = kind;
  if (entry >= 0)
    fNames.SetEntryValue(static_cast<unsigned int>(entry), position - fClassListBase);
  else
    fNames.AddName(key.text, key.hash, &fNameText, position - fClassListBase);
  return B_OK;
}
