// Class record emission: the strings of a class, the up-to-date test, the
// place of each record in the class list, and putting the list in order.
//
// A record that is replaced by one of another length would, written in
// place, move every record behind it: one scan that changes every class
// would then copy the class list once per class. Instead such a record is
// written behind the list, and the list is put in its final order once,
// when the file is completed. The file that results is the same, byte for
// byte, as if every tail had been moved at once.
#include "ZuParser.h"

#include "ZuLittleEndian.h"
#include "ZuRecordLayout.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <set>
#include <type_traits>
#include <unordered_set>

namespace {

// Records out of place, when the list is put in order, are held in memory
// up to this many bytes at once; more are copied through the space behind
// the file in pieces of kCopyPiece. Held, they are read and written in
// pieces of kPieceSize, which the allocator hands out again without
// mapping fresh pages for each.
constexpr uint64 kGatherInMemory = uint64(64) << 20;
constexpr size_t kCopyPiece = size_t(1) << 20;
constexpr uint64 kPieceSize = uint64(64) << 10;

// The header path recorded in a whole class record, read as the views
// read it: false when the record has none or it cannot be read.
bool RecordHeaderPath(const std::string& record, std::string* path)
{
  const uint8* bytes = reinterpret_cast<const uint8*>(record.data());
  const size_t size = record.size();
  size_t infoAt = 0, stringsAt = 0;
  uint32 infoSize = 0, stringsSize = 0;
  bool info = false, strings = false;
  for (size_t pos = 8; pos + 8 <= size;) {
    uint32 id = zu_le::Decode32(bytes + pos);
    uint32 length = zu_le::Decode32(bytes + pos + 4);
    if (length < ZU_CHUNK_HEADER_SIZE || length > size - pos)
      break;
    if (id == ZU_CHUNK_INFO && !info) {
      info = true;
      infoAt = pos + 8;
      infoSize = length - 8;
    } else if (id == ZU_CHUNK_STRINGS && !strings) {
      strings = true;
      stringsAt = pos + 8;
      stringsSize = length - 8;
    }
    pos += length;
  }
  if (!info || !strings || infoSize < zu_layout::kInfoFixedSize)
    return false;
  size_t names = size_t(bytes[infoAt + zu_layout::kInfoBaseCount]) +
                 bytes[infoAt + zu_layout::kInfoFriendCount];
  uint32 field;
  if (!zu_le::Get32(bytes + infoAt, infoSize, zu_layout::InfoHeaderPath(names), &field) ||
      field >= stringsSize)
    return false;
  const char* start = record.data() + stringsAt + field;
  size_t length = strnlen(start, stringsSize - field);
  if (length == stringsSize - field)
    return false;
  path->assign(start, length);
  return true;
}

}  // namespace

ZuParser::SegmentList::~SegmentList()
{
  free(fItems);
}

void ZuParser::SegmentList::reserve(size_t capacity)
{
  static_assert(std::is_trivially_copyable<Segment>::value, "segments are moved by realloc");
  if (capacity <= fCapacity)
    return;
  if (capacity > SIZE_MAX / sizeof(Segment))
    throw std::bad_alloc();
  void* grown = realloc(fItems, capacity * sizeof(Segment));
  if (grown == nullptr)
    throw std::bad_alloc();
  fItems = static_cast<Segment*>(grown);
  fCapacity = capacity;
}

void ZuParser::SegmentList::push_back(const Segment& segment)
{
  if (fSize == fCapacity)
    reserve(fCapacity == 0 ? 256 : fCapacity * 2);
  fItems[fSize++] = segment;
}

void ZuParser::SegmentList::swap(SegmentList& other)
{
  std::swap(fItems, other.fItems);
  std::swap(fSize, other.fSize);
  std::swap(fCapacity, other.fCapacity);
}

uint32 ZuParser::SegmentOfEntry(long entry)
{
  if (entry < 0)
    return kNoSegment;
  if (!fEntrySegmentsValid || fEntrySegmentsOrder != fNames.Order())
    IndexSegmentsByEntry();
  return size_t(entry) < fEntrySegments.size() ? fEntrySegments[size_t(entry)] : kNoSegment;
}

void ZuParser::SetSegmentOfEntry(long entry, uint32 segment)
{
  if (entry < 0)
    return;
  if (!fEntrySegmentsValid || fEntrySegmentsOrder != fNames.Order())
    IndexSegmentsByEntry();
  if (size_t(entry) >= fEntrySegments.size()) {
    if (segment == kNoSegment)
      return;
    // Entries are added at the end: the room grows ahead of them, twice
    // as large each time. An entry not added yet holds no segment.
    fEntrySegments.resize(std::max<size_t>({size_t(entry) + 1, 2 * fEntrySegments.size(), 1024}),
                          kNoSegment);
  }
  fEntrySegments[size_t(entry)] = segment;
}

void ZuParser::IndexSegmentsByEntry()
{
  fEntrySegments.assign(fNames.CountNames(), kNoSegment);
  fEntrySegmentsOrder = fNames.Order();
  fEntrySegmentsValid = true;
  const char* text = static_cast<const char*>(fNameText.Buffer());
  for (size_t i = 0; i < fSegments.size(); ++i) {
    if (fSegments[i].nameOffset == ZU_NO_OFFSET)
      continue;
    const long entry = EntryOf(text + fSegments[i].nameOffset);
    if (entry >= 0 && size_t(entry) < fEntrySegments.size())
      fEntrySegments[size_t(entry)] = static_cast<uint32>(i);
  }
}

uint32 ZuParser::CreateTempString(const char* text, BMallocIO& buffer)
{
  if (text == nullptr)
    text = "";
  off_t offset = buffer.Position();
  size_t length = strlen(text) + 1;
  if (offset < 0 || !zu_le::InFile(uint64(offset), length))
    return ZU_NO_OFFSET;
  if (buffer.Write(text, length) != ssize_t(length))
    return ZU_NO_OFFSET;
  return static_cast<uint32>(offset);
}

bool ZuParser::BuildSegments()
{
  fSegments.clear();
  fEntrySegments.assign(fNames.CountNames(), kNoSegment);
  fEntrySegmentsOrder = fNames.Order();
  fEntrySegmentsValid = true;
  struct Class {
    uint32 value;
    uint32 nameOffset;
    uint32 entry;
  };
  std::vector<Class> classes;
  for (unsigned int i = 0; i < fNames.CountNames(); ++i) {
    if (fNames.ValueAt(i) != ZU_NO_OFFSET)
      classes.push_back({fNames.ValueAt(i), fNames.NameOffsetAt(i), i});
  }
  std::sort(classes.begin(), classes.end(), [](const Class& a, const Class& b) {
    return a.value != b.value ? a.value < b.value : a.nameOffset < b.nameOffset;
  });
  uint32 listLength = fClassListEnd - fClassListBase;
  if (!classes.empty() && classes.front().value > 0)
    fSegments.push_back({ZU_NO_OFFSET, classes.front().value, fClassListBase, false});
  for (size_t k = 0; k < classes.size(); ++k) {
    uint32 start = classes[k].value;
    uint32 next = k + 1 < classes.size() ? classes[k + 1].value : listLength;
    // Two names on one record, or a record outside the list: damaged.
    if (start >= listLength || next < start || next - start < ZU_CHUNK_HEADER_SIZE)
      return false;
    fEntrySegments[classes[k].entry] = static_cast<uint32>(fSegments.size());
    fSegments.push_back({classes[k].nameOffset, next - start, fClassListBase + start, false});
  }
  if (classes.empty() && listLength > 0)
    fSegments.push_back({ZU_NO_OFFSET, listLength, fClassListBase, false});
  fPhysicalEnd = fClassListEnd;
  return true;
}

status_t ZuParser::MarkInProgress()
{
  if (!fExisting || fMarked)
    return B_OK;
  // A file header of length 0 is no valid chunk: until the file is
  // completed, it does not pass for a valid library.
  if (!zu_le::Write32At(fStream, 4, 0)) {
    fStatus = B_IO_ERROR;
    return fStatus;
  }
  fMarked = true;
  return B_OK;
}

status_t ZuParser::TestStored(const char* className, const char* path, int32 time,
                              StoredTest* result)
{
  if (className == nullptr)
    className = "";
  return TestStored({className, ZuPNamesList::HashName(className)}, path != nullptr, time, result);
}

status_t ZuParser::TestStored(const HashedName& className, bool hasPath, int32 time,
                              StoredTest* result)
{
  *result = StoredTest();
  const long entry = fNames.FindEntry(className.text, className.hash, fNameText.Buffer());
  if (entry < 0 || fNames.EntryValue(static_cast<unsigned int>(entry)) == ZU_NO_OFFSET)
    return B_OK;
  const uint32 found = SegmentOfEntry(entry);
  if (found == kNoSegment)
    return B_OK;
  const Segment& segment = fSegments[found];
  // The extended rules take a record written by this same scan as no
  // sign that the header was recorded before: a header may declare one
  // name twice (specialisations, variants under #if).
  if (fExtended && segment.writtenHere)
    return B_OK;

  uint8 header[16];  // the CLAS header and the INFO header
  if (!zu_le::ReadAt(fStream, segment.where, header, sizeof header))
    return B_IO_ERROR;
  uint32 classLength = zu_le::Decode32(header + 4);
  uint32 infoLength = zu_le::Decode32(header + 12);
  if (classLength != segment.size || zu_le::Decode32(header + 8) != ZU_CHUNK_INFO ||
      infoLength < ZU_CHUNK_HEADER_SIZE + 20 || infoLength > classLength - 8)
    return B_OK;  // no usable record: the class is parsed and written

  uint8 counts[2];
  if (!zu_le::ReadAt(fStream, uint64(segment.where) + 16 + 10, counts, 2))
    return B_IO_ERROR;
  uint32 needed = 20 + 4 * (uint32(counts[0]) + counts[1]);
  if (infoLength - ZU_CHUNK_HEADER_SIZE < needed)
    return B_OK;
  uint64 field = uint64(segment.where) + 16 + 12 + 4 * (uint32(counts[0]) + counts[1]);

  if (hasPath) {
    uint32 stored;
    if (!zu_le::Read32At(fStream, field + 4, &stored))
      return B_IO_ERROR;
    result->upToDate = !fStoreEveryClass && static_cast<int32>(stored) >= time;
    return B_OK;
  }

  uint32 pathOffset;
  if (!zu_le::Read32At(fStream, field, &pathOffset))
    return B_IO_ERROR;
  if (pathOffset == ZU_NO_OFFSET)
    return B_OK;
  // The kept path lies in the record's own strings.
  unsigned int pos = segment.where + 8;
  const unsigned int classEnd = segment.where + classLength;
  unsigned int id;
  unsigned int size;
  while (pos < classEnd && ChunkInfo(pos, &id, &size)) {
    if (uint64(pos) + 8 + size > classEnd)
      break;
    if (id == ZU_CHUNK_STRINGS) {
      if (pathOffset >= size)
        break;
      std::string strings(size, '\0');
      if (!ChunkRead(&pos, &strings[0]))
        return B_IO_ERROR;
      size_t length = strnlen(strings.data() + pathOffset, size - pathOffset);
      if (pathOffset + length < size) {
        result->hasKeptPath = true;
        result->keptPath.assign(strings.data() + pathOffset, length);
      }
      break;
    }
    pos += size + 8;
  }
  return B_OK;
}

uint32 ZuParser::ReadyToWriteClass(BString& className, uint32 size)
{
  const char* name = className.String();
  uint32 index = 0;
  uint32 where = PlaceRecord({name, ZuPNamesList::HashName(name)}, size, &index);
  // What the caller writes there is not known here.
  if (where != ZU_NO_OFFSET)
    fSegments[index].identityKnown = false;
  return where;
}

uint32 ZuParser::PlaceRecord(const HashedName& className, uint32 size, uint32* segmentIndex,
                             uint32 newName, long keyEntry, long* entryOut)
{
  long unused;
  long& entry = entryOut != nullptr ? *entryOut : unused;
  entry = keyEntry;
  if (fStatus != B_OK || MarkInProgress() != B_OK)
    return ZU_NO_OFFSET;
  fRecordsChanged = true;
  ++fStoreCount;
  // Every failure below leaves the list as it was and ends the scan: the
  // file is then not completed.
  if (size < ZU_CHUNK_HEADER_SIZE) {
    fStatus = B_BAD_VALUE;
    return ZU_NO_OFFSET;
  }

  unsigned int offset = newName;
  if (newName == ZU_NO_OFFSET && entry < 0)
    entry = fNames.FindEntry(className.text, className.hash, fNameText.Buffer());
  const bool known = newName != ZU_NO_OFFSET || entry >= 0;
  if (newName == ZU_NO_OFFSET && entry >= 0)
    offset = fNames.EntryOffset(static_cast<unsigned int>(entry));
  const uint32 found = known && newName == ZU_NO_OFFSET ? SegmentOfEntry(entry) : kNoSegment;

  if (found == kNoSegment) {
    // A new class goes at the end of the list.
    uint32 where = fMoved ? fPhysicalEnd : fClassListEnd;
    if (!zu_le::InFile(where, size) || !zu_le::InFile(fClassListEnd, size)) {
      fStatus = B_BAD_VALUE;
      return ZU_NO_OFFSET;
    }
    // A class list whose length runs past the end of the stream is damaged:
    // the record would land far behind the data.
    off_t streamSize = 0;
    if (fStream->GetSize(&streamSize) != B_OK || off_t(where) > streamSize) {
      fStatus = B_BAD_DATA;
      return ZU_NO_OFFSET;
    }
    // Not found just now: the name is appended without looking again.
    if (!known)
      offset = fNames.AppendName(className.text, strlen(className.text), className.hash, &fNameText,
                                 ZU_NO_OFFSET, &entry);
    // No record holds the name: its entry takes the new segment.
    *segmentIndex = static_cast<uint32>(fSegments.size());
    SetSegmentOfEntry(entry, *segmentIndex);
    fSegments.push_back({offset, size, where, true});
    fClassListEnd += size;
    fPhysicalEnd = std::max(fPhysicalEnd, where + size);
    fStream->Seek(where, SEEK_SET);
    return where;
  }

  uint32 index = found;
  *segmentIndex = index;
  Segment& segment = fSegments[index];
  uint32 stored;
  if (!zu_le::Read32At(fStream, uint64(segment.where) + 4, &stored)) {
    fStatus = B_IO_ERROR;
    return ZU_NO_OFFSET;
  }
  uint64 listEnd = uint64(fClassListEnd) - segment.size + size;
  if (stored != segment.size || listEnd > zu_le::kFileLimit) {
    fStatus = stored != segment.size ? B_BAD_DATA : B_BAD_VALUE;
    return ZU_NO_OFFSET;
  }

  if (size != segment.size) {
    bool lastInFile = index + 1 == fSegments.size() && segment.where + segment.size == fPhysicalEnd;
    if (lastInFile) {
      fPhysicalEnd = segment.where + size;
    } else {
      if (!zu_le::InFile(fPhysicalEnd, size)) {
        fStatus = B_BAD_VALUE;
        return ZU_NO_OFFSET;
      }
      segment.where = fPhysicalEnd;
      fPhysicalEnd += size;
      fMoved = true;
    }
    segment.size = size;
    fClassListEnd = static_cast<uint32>(listEnd);
  }
  segment.writtenHere = true;
  fStream->Seek(segment.where, SEEK_SET);
  return segment.where;
}

bool ZuParser::PutClassListInOrder()
{
  if (!fMoved)
    return true;
  // The first record not at its final place; those before it stay.
  size_t first = 0;
  uint32 place = fClassListBase;
  while (first < fSegments.size() && fSegments[first].where == place) {
    place += fSegments[first].size;
    ++first;
  }
  const uint32 firstPlace = place;
  const uint64 total = uint64(fClassListEnd) - firstPlace;
  const uint64 staging = fPhysicalEnd;
  if (!zu_le::InFile(staging, total))
    return false;

  // The records from the first one out of place, as runs that lie one
  // behind the other both in the list and in the file: a record replaced
  // by one of another length moves alone, and the records stored after it
  // follow one another behind the list, so there are few runs however
  // many records there are.
  struct Run {
    uint64 from;
    uint64 length;
  };
  std::vector<Run> runs;
  for (size_t i = first; i < fSegments.size(); ++i) {
    const Segment& segment = fSegments[i];
    if (!runs.empty() && runs.back().from + runs.back().length == segment.where)
      runs.back().length += segment.size;
    else
      runs.push_back({segment.where, segment.size});
  }

  // The runs are copied in pieces small enough for the allocator to hand
  // the same memory back again, in list order, each straight to its
  // place. A piece is read before anything is written over its bytes:
  // before a piece is written, every piece whose bytes begin below the end
  // of its place is read and held until its own turn.
  struct Piece {
    uint64 from;
    uint64 to;
    uint32 length;
  };
  std::vector<Piece> pieces;
  uint64 to = firstPlace;
  for (const Run& run : runs) {
    for (uint64 done = 0; done < run.length;) {
      const uint32 length = static_cast<uint32>(std::min<uint64>(run.length - done, kPieceSize));
      pieces.push_back({run.from + done, to, length});
      done += length;
      to += length;
    }
  }
  std::vector<uint32> bySource(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i)
    bySource[i] = static_cast<uint32>(i);
  std::sort(bySource.begin(), bySource.end(),
            [&pieces](uint32 a, uint32 b) { return pieces[a].from < pieces[b].from; });
  // The pieces held at once, worked out before anything is copied: too
  // many, and the list is put in order through the space behind the file.
  enum : uint8 { kUnread, kHeld, kWritten };
  std::vector<uint8> state(pieces.size(), kUnread);
  auto walk = [&](auto&& read, auto&& write) {
    size_t next = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const uint64 end = pieces[i].to + pieces[i].length;
      for (; next < bySource.size() && pieces[bySource[next]].from < end; ++next) {
        if (state[bySource[next]] == kUnread && !read(bySource[next]))
          return false;
      }
      if (state[i] == kUnread && !read(i))
        return false;
      if (!write(i))
        return false;
    }
    return true;
  };
  uint64 heldBytes = 0;
  uint64 mostHeld = 0;
  walk(
    [&](size_t k) {
      state[k] = kHeld;
      heldBytes += pieces[k].length;
      mostHeld = std::max(mostHeld, heldBytes);
      return true;
    },
    [&](size_t k) {
      state[k] = kWritten;
      heldBytes -= pieces[k].length;
      return true;
    });
  std::fill(state.begin(), state.end(), kUnread);

  if (mostHeld <= kGatherInMemory) {
    std::vector<std::string> held(pieces.size());
    const bool copied = walk(
      [&](size_t k) {
        try {
          held[k].resize(pieces[k].length);
        } catch (...) {
          return false;  // the file is left incomplete, as after a failed read
        }
        state[k] = kHeld;
        return zu_le::ReadAt(fStream, pieces[k].from, &held[k][0], pieces[k].length);
      },
      [&](size_t k) {
        state[k] = kWritten;
        if (!zu_le::WriteAt(fStream, pieces[k].to, held[k].data(), pieces[k].length))
          return false;
        std::string().swap(held[k]);
        return true;
      });
    if (!copied)
      return false;
  } else {
    // Gather the records in list order behind everything, then move the
    // whole run down to its place. Both copies run front to back, from
    // higher positions to lower ones or into free space, so no byte is
    // overwritten before it was read.
    std::string piece(kCopyPiece, '\0');
    auto copy = [&](uint64 from, uint64 to, uint64 length) {
      while (length > 0) {
        size_t n = static_cast<size_t>(std::min<uint64>(length, piece.size()));
        if (!zu_le::ReadAt(fStream, from, &piece[0], n) || !zu_le::WriteAt(fStream, to, piece.data(), n))
          return false;
        from += n;
        to += n;
        length -= n;
      }
      return true;
    };
    uint64 to = staging;
    for (const Run& run : runs) {
      if (!copy(run.from, to, run.length))
        return false;
      to += run.length;
    }
    if (!copy(staging, firstPlace, total))
      return false;
  }

  place = firstPlace;
  for (size_t i = first; i < fSegments.size(); ++i) {
    fSegments[i].where = place;
    place += fSegments[i].size;
  }
  fPhysicalEnd = fClassListEnd;
  fMoved = false;

  // Every class's table value is its place in the list: set through the
  // entries' segments where they are known, in the entries' order,
  // rather than by looking each class's name up again.
  if (fEntrySegmentsValid && fEntrySegmentsOrder == fNames.Order() && SetValuesByEntry())
    return true;
  const char* text = static_cast<const char*>(fNameText.Buffer());
  for (const Segment& segment : fSegments) {
    if (segment.nameOffset != ZU_NO_OFFSET)
      fNames.SetValue(text + segment.nameOffset, text, segment.where - fClassListBase);
  }
  return true;
}

bool ZuParser::SetValuesByEntry()
{
  // Each named segment is the segment of its name's entry: a segment of
  // another name there, or one left out, and the values are set by name.
  const size_t count = std::min<size_t>(fEntrySegments.size(), fNames.CountNames());
  size_t named = 0;
  for (size_t entry = 0; entry < count; ++entry) {
    const uint32 index = fEntrySegments[entry];
    if (index == kNoSegment)
      continue;
    if (index >= fSegments.size() ||
        fSegments[index].nameOffset != fNames.EntryOffset(static_cast<unsigned int>(entry)))
      return false;
    ++named;
  }
  size_t segments = 0;
  for (const Segment& segment : fSegments)
    segments += segment.nameOffset != ZU_NO_OFFSET ? 1 : 0;
  if (named != segments)
    return false;
  for (size_t entry = 0; entry < count; ++entry) {
    const uint32 index = fEntrySegments[entry];
    if (index != kNoSegment)
      fNames.SetEntryValue(static_cast<unsigned int>(entry), fSegments[index].where - fClassListBase);
  }
  return true;
}

uint32 ZuParser::CountClasses() const
{
  uint32 count = 0;
  for (const Segment& segment : fSegments)
    count += segment.nameOffset != ZU_NO_OFFSET ? 1 : 0;
  return count;
}

uint32 ZuParser::CountWrittenClasses() const
{
  uint32 count = 0;
  for (const Segment& segment : fSegments)
    count += segment.nameOffset != ZU_NO_OFFSET && segment.writtenHere ? 1 : 0;
  return count;
}

status_t ZuParser::RemoveClassesOfHeaders(const std::vector<std::string>& paths, uint32* removed)
{
  *removed = 0;
  if (fStatus != B_OK)
    return fStatus;
  if (paths.empty())
    return B_OK;
  std::unordered_set<std::string> wanted(paths.begin(), paths.end());
  std::set<std::string> lostPlainNames;  // plain names whose record goes
  SegmentList kept;
  kept.reserve(fSegments.size());
  std::string record;
  const char* text = static_cast<const char*>(fNameText.Buffer());
  for (const Segment& segment : fSegments) {
    bool remove = false;
    if (segment.nameOffset != ZU_NO_OFFSET) {
      record.resize(segment.size);
      if (!zu_le::ReadAt(fStream, segment.where, &record[0], segment.size)) {
        fStatus = B_IO_ERROR;
        return fStatus;
      }
      std::string header;
      remove = RecordHeaderPath(record, &header) && wanted.count(header) != 0;
    }
    if (!remove) {
      kept.push_back(segment);
      continue;
    }
    if (MarkInProgress() != B_OK)
      return fStatus;
    if (IsKeyedByPlainName(record, text + segment.nameOffset))
      lostPlainNames.insert(text + segment.nameOffset);
    fNames.SetValue(text + segment.nameOffset, text, ZU_NO_OFFSET);
    fClassListEnd -= segment.size;
    fMoved = true;
    fRecordsChanged = true;
    ++*removed;
  }
  if (*removed == 0)
    return B_OK;
  fSegments.swap(kept);
  // The segments behind each removed one moved down: indexed again when
  // next needed.
  fEntrySegmentsValid = false;
  // Under the extended rules another class of a lost plain name may be
  // left, keyed by its qualified name: the best of them takes the name.
  return PreferAgain(lostPlainNames);
}
