#include "ZuNamesakes.h"

#include "ZuClassBytes.h"
#include "ZuFNamesList.h"
#include "ZuFile.h"
#include "ZuLittleEndian.h"

#include <string.h>

#include <algorithm>
#include <vector>

namespace zu_names {

namespace {

// What a byte of a name is to PlainNameOf.
enum ByteKind : uint8 { kOther, kEnd, kOpen, kAngle, kClose, kColon };

struct ByteKinds {
  uint8 of[256];
  constexpr ByteKinds() : of()
  {
    of[0] = kEnd;
    of[static_cast<unsigned char>('(')] = kOpen;
    of[static_cast<unsigned char>('[')] = kOpen;
    of[static_cast<unsigned char>('<')] = kAngle;
    of[static_cast<unsigned char>(')')] = kClose;
    of[static_cast<unsigned char>(']')] = kClose;
    of[static_cast<unsigned char>('>')] = kClose;
    of[static_cast<unsigned char>(':')] = kColon;
  }
};

constexpr ByteKinds kKinds;

inline uint8 KindAt(const char* name, size_t i)
{
  return kKinds.of[static_cast<unsigned char>(name[i])];
}

}  // namespace

std::string_view PlainNameOf(const char* name)
{
  // Most names hold neither "::" nor '<' at all, and no bracket either:
  // up to the first colon or opening bracket nothing counts (a closing
  // one outside brackets is passed over), and a name without any is told
  // at once. Each byte is told by one look into a table.
  size_t i = 0;
  for (uint8 kind = KindAt(name, 0); kind == kOther || kind == kClose; kind = KindAt(name, ++i)) {
  }
  if (name[i] == '\0')
    return std::string_view();
  size_t start = 0;
  size_t end = std::string_view::npos;
  int depth = 0;
  bool qualified = false;
  for (;; ++i) {
    const uint8 kind = KindAt(name, i);
    if (kind == kOther)
      continue;
    if (kind == kEnd)
      break;
    if (kind == kOpen || kind == kAngle) {
      if (kind == kAngle && depth == 0 && end == std::string_view::npos) {
        end = i;
        qualified = true;
      }
      ++depth;
    } else if (kind == kClose) {
      if (depth > 0)
        --depth;
    } else if (depth == 0 && name[i + 1] == ':') {
      start = i + 2;
      end = std::string_view::npos;
      qualified = true;
      ++i;
    }
  }
  if (!qualified)
    return std::string_view();
  if (end == std::string_view::npos)
    end = i;
  return std::string_view(name + start, end - start);
}

}  // namespace zu_names

namespace zu_namesakes {

namespace {

constexpr uint32 kVersion = 1;
constexpr size_t kHeader = 16;

// The first eight bytes of name, those past its end as zero, read so that
// comparing two of them compares the names' first eight bytes in the
// order of unsigned bytes, a prefix first (a plain name holds no NUL).
uint64 PrefixOf(std::string_view name)
{
  uint64 prefix = 0;
  for (size_t k = 0; k < 8; ++k)
    prefix = (prefix << 8) | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
  return prefix;
}

// The order of the NUL-terminated key beside plain, as comparing the
// views would give it, without measuring the key first.
int CompareKey(const char* key, std::string_view plain)
{
  // Most keys walked past differ from the plain name in their first byte.
  const unsigned char first = static_cast<unsigned char>(key[0]);
  const unsigned char plainFirst = static_cast<unsigned char>(plain[0]);
  if (first != plainFirst)
    return first < plainFirst ? -1 : 1;
  const int order = strncmp(key, plain.data(), plain.size());
  if (order != 0)
    return order;
  return key[plain.size()] == '\0' ? 0 : 1;
}

}  // namespace

void Encode(const ZuFNamesList& table, const char* text, unsigned int length, std::string* data)
{
  // The entries keyed by a qualified name, by plain name and then in
  // table order.
  struct Keyed {
    uint64 prefix;  // the plain name's first eight bytes, as PrefixOf
    std::string_view plain;
    uint32 index;
  };
  std::vector<Keyed> qualified;
  unsigned int count = table.CountNames();
  for (unsigned int i = 0; i < count; ++i) {
    if (table.ValueAt(i) == ZU_NO_OFFSET)
      continue;  // no class: its name is not read
    const char* key = zu_text::StringIn(text, length, table.NameOffsetAt(i));
    if (key == nullptr)
      continue;
    std::string_view plain = zu_names::PlainNameOf(key);
    if (!plain.empty())
      qualified.push_back({PrefixOf(plain), plain, i});
  }
  // Most plain names differ in their first eight bytes: those decide
  // without a comparison of the names.
  std::sort(qualified.begin(), qualified.end(), [](const Keyed& a, const Keyed& b) {
    if (a.prefix != b.prefix)
      return a.prefix < b.prefix;
    const int order = a.plain.compare(b.plain);
    return order != 0 ? order < 0 : a.index < b.index;
  });

  // One record per plain name: the entry keyed by the plain name itself,
  // found by walking the table (in name order) beside the sorted plain
  // names, then the qualified ones. The records are written one behind
  // the other as they are made, their positions beside them.
  std::string body;
  std::vector<uint32> positions;
  std::vector<uint32> entries;
  unsigned int cursor = 0;
  for (size_t first = 0; first < qualified.size();) {
    std::string_view plain = qualified[first].plain;
    size_t last = first;
    while (last < qualified.size() && qualified[last].plain == plain)
      ++last;
    bool plainKeyed = false;
    for (; cursor < count; ++cursor) {
      const char* key = zu_text::StringIn(text, length, table.NameOffsetAt(cursor));
      if (key == nullptr)
        continue;
      const int order = CompareKey(key, plain);
      if (order < 0)
        continue;
      plainKeyed = order == 0 && table.ValueAt(cursor) != ZU_NO_OFFSET;
      break;
    }
    // The qualified entries are in table order already; the plain name's
    // own entry goes among them in order.
    entries.clear();
    for (size_t k = first; k < last; ++k)
      entries.push_back(qualified[k].index);
    if (plainKeyed)
      entries.insert(std::lower_bound(entries.begin(), entries.end(), cursor), cursor);

    positions.push_back(static_cast<uint32>(body.size()));
    zu_le::Append32(body, static_cast<uint32>(entries.size()));
    zu_le::Append32(body, static_cast<uint32>(plain.size()));
    body.append(plain.data(), plain.size());
    for (uint32 entry : entries)
      zu_le::Append32(body, entry);
    first = last;
  }

  zu_le::Append32(*data, kVersion);
  zu_le::Append32(*data, static_cast<uint32>(positions.size()));
  zu_le::Append32(*data, count);
  zu_le::Append32(*data, length);
  const size_t start = kHeader + 4 * positions.size();
  data->reserve(data->size() + 4 * positions.size() + body.size());
  for (uint32 position : positions)
    zu_le::Append32(*data, static_cast<uint32>(start + position));
  data->append(body);
}

Lookup Find(const uint8* data, size_t size, unsigned int tableCount, unsigned int textLength,
  std::string_view plain, const uint8** entries, uint32* count)
{
  if (data == nullptr || size < kHeader || zu_le::Decode32(data) != kVersion ||
      zu_le::Decode32(data + 8) != tableCount || zu_le::Decode32(data + 12) != textLength)
    return Lookup::kUnusable;
  uint64 names = zu_le::Decode32(data + 4);
  if (names > (size - kHeader) / 4)
    return Lookup::kUnusable;
  uint64 low = 0;
  uint64 high = names;
  while (low < high) {
    uint64 middle = low + (high - low) / 2;
    uint64 at = zu_le::Decode32(data + kHeader + 4 * middle);
    if (at > size || size - at < 8)
      return Lookup::kUnusable;
    uint64 entryCount = zu_le::Decode32(data + at);
    uint64 nameLength = zu_le::Decode32(data + at + 4);
    if (nameLength > size - at - 8)
      return Lookup::kUnusable;
    std::string_view name(reinterpret_cast<const char*>(data + at + 8), size_t(nameLength));
    int order = name.compare(plain);
    if (order < 0) {
      low = middle + 1;
    } else if (order > 0) {
      high = middle;
    } else {
      uint64 listed = at + 8 + nameLength;
      if (entryCount > (size - listed) / 4)
        return Lookup::kUnusable;
      *entries = data + listed;
      *count = static_cast<uint32>(entryCount);
      return Lookup::kListed;
    }
  }
  return Lookup::kNotListed;
}

}  // namespace zu_namesakes
