#include "ZuLibrary.h"

#include "ZuClass.h"
#include "ZuClassBytes.h"
#include "ZuFNamesList.h"
#include "ZuFileMap.h"
#include "ZuLittleEndian.h"
#include "ZuNamesakes.h"
#include "ZuParser.h"
#include "ZuTableProbe.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// A library that probes its file maps it once its probes have made this
// many reads: about what mapping a large file, touching the pages of a
// lookup and unmapping it cost, and what two lookups in a table of 100,000
// names read.
constexpr unsigned int kProbeReads = 48;

// Chains are short lists linked through their next fields. A chain that
// loops is detected with a second cursor moving at half speed: when the
// two meet, every library of the loop has been visited.
class ChainWalk {
public:
  explicit ChainWalk(ZuLibrary* head) : fCurrent(head), fSlow(head) {}

  ZuLibrary* Current() const { return fCurrent; }
  bool Looped() const { return fLooped; }

  template <typename Next>
  void Advance(Next next)
  {
    fCurrent = next(fCurrent);
    if (fHalf)
      fSlow = next(fSlow);
    fHalf = !fHalf;
    if (fCurrent != nullptr && fCurrent == fSlow) {
      fLooped = true;
      fCurrent = nullptr;
    }
  }

private:
  ZuLibrary* fCurrent;
  ZuLibrary* fSlow;
  bool fHalf = false;
  bool fLooped = false;
};

// Whether the stream holds a library file exactly as a finished scan
// leaves it: a valid file that ends where its header says.
bool IsCompleteFile(ZuFile& file)
{
  unsigned int id;
  unsigned int size;
  if (!file.ChunkInfo(0, &id, &size) || id != ZU_CHUNK_FILE)
    return false;
  bool classList = false;
  bool names = false;
  bool table = false;
  unsigned int pos = ZU_CHUNK_HEADER_SIZE;
  unsigned int chunkId;
  unsigned int chunkSize;
  while (file.ChunkInfo(pos, &chunkId, &chunkSize)) {
    classList = classList || chunkId == ZU_CHUNK_CLASS_LIST;
    names = names || chunkId == ZU_CHUNK_NAMES;
    table = table || chunkId == ZU_CHUNK_NAME_TABLE;
    if (!file.ChunkSkip(&pos))
      return false;
  }
  off_t streamSize = 0;
  return classList && names && table && uint64(pos) == uint64(size) + ZU_CHUNK_HEADER_SIZE &&
         file.Stream()->GetSize(&streamSize) == B_OK && streamSize == off_t(pos);
}

}  // namespace

ZuLibrary::ZuLibrary(BPositionIO* stream, const char** /*unused*/)
  : ZuFile(stream),
    fStatus(-1),
    fParser(nullptr),
    fNames(nullptr),
    fNamesLength(0),
    fTable(nullptr),
    fClassList(0),
    fNext(nullptr),
    fClassCursor(0),
    fStreamSize(0),
    fForeign(false)
{
  if (stream == nullptr) {
    fForeign = true;
    return;
  }
  Map();

  // A file that may be mapped is read header and first chunk header at
  // once.
  uint8 header[2 * ZU_CHUNK_HEADER_SIZE];
  ssize_t got = fMap != nullptr ? stream->ReadAt(0, header, sizeof header) : 0;
  if (got < ssize_t(ZU_CHUNK_HEADER_SIZE) &&
      !zu_le::ReadAt(stream, 0, header, ZU_CHUNK_HEADER_SIZE)) {
    // Empty, or too short to hold a chunk header: a new library. A longer
    // stream whose header cannot be read is not taken for an empty one.
    off_t streamSize = 0;
    if (stream->GetSize(&streamSize) != B_OK || streamSize >= off_t(ZU_CHUNK_HEADER_SIZE))
      return;
    fStatus = BeginParse();
    return;
  }
  if (zu_le::Decode32(header) != ZU_CHUNK_FILE) {
    fForeign = true;
    return;
  }

  uint32 length = zu_le::Decode32(header + 4);
  if (length < ZU_CHUNK_HEADER_SIZE)
    return;
  WalkTopLevel(&fOpenWalk, got == ssize_t(sizeof header) ? header + ZU_CHUNK_HEADER_SIZE : nullptr);
  fOpenWalkValid = true;
  if (fOpenWalk.hasClassList && fOpenWalk.hasNames && fOpenWalk.hasTable &&
      uint64(fOpenWalk.end) == uint64(length))
    fStatus = 0;
}

void ZuLibrary::WalkTopLevel(TopLevel* top, const uint8* first)
{
  unsigned int pos = ZU_CHUNK_HEADER_SIZE;
  // A file that may be mapped, while it is not, is read from a byte in
  // front of each header: that byte ends the chunk before (the name text's
  // last byte, which a load checks), and a read cut short by the end of
  // the file tells the file's size.
  bool early = fMap != nullptr && !HasImage();
  uint8 bytes[ZU_CHUNK_HEADER_SIZE + 1];
  uint8* header = bytes + 1;
  bool afterNames = false;
  for (;; first = nullptr) {
    if (first != nullptr) {
      memcpy(header, first, ZU_CHUNK_HEADER_SIZE);
    } else if (HasImage()) {
      // A mapped file's size is known: a header that cannot lie inside it
      // would not be read.
      if (uint64(pos) + ZU_CHUNK_HEADER_SIZE > fImageSize ||
          !zu_le::ReadAt(fStream, pos, header, ZU_CHUNK_HEADER_SIZE))
        break;
    } else if (early) {
      if (!zu_le::InFile(pos, ZU_CHUNK_HEADER_SIZE))
        break;
      ssize_t got = fStream->ReadAt(off_t(pos) - 1, bytes, sizeof bytes);
      if (got >= 1 && afterNames) {
        top->namesLast = bytes[0];
        top->hasNamesLast = true;
      }
      if (got != ssize_t(sizeof bytes)) {
        if (got >= 1) {
          top->size = uint64(pos) - 1 + uint64(got);
          top->hasSize = true;
        }
        break;
      }
    } else if (!zu_le::ReadAt(fStream, pos, header, ZU_CHUNK_HEADER_SIZE)) {
      break;
    }
    uint32 id = zu_le::Decode32(header);
    uint32 length = zu_le::Decode32(header + 4);
    if (length < ZU_CHUNK_HEADER_SIZE)
      break;
    unsigned int size = length - ZU_CHUNK_HEADER_SIZE;
    afterNames = false;
    if (id == ZU_CHUNK_CLASS_LIST && !top->hasClassList) {
      top->classList = pos;
      top->hasClassList = true;
    } else if (id == ZU_CHUNK_NAMES && !top->hasNames) {
      top->names = pos;
      top->namesSize = size;
      top->hasNames = true;
      afterNames = size > 0;
    } else if (id == ZU_CHUNK_NAME_TABLE && !top->hasTable) {
      top->table = pos;
      top->tableSize = size;
      top->hasTable = true;
    } else if (id == ZU_CHUNK_QUALIFIED && !top->hasNamesakes) {
      top->namesakes = pos;
      top->namesakesSize = size;
      top->hasNamesakes = true;
    }
    if (!zu_le::InFile(pos, length)) {
      top->badLength = true;
      break;
    }
    pos += length;
  }
  top->end = pos;
}

ZuLibrary::~ZuLibrary()
{
  EndScan();
  Unload();
  Unmap();
  delete fProbe;
}

status_t ZuLibrary::BeginParse()
{
  if (fParser != nullptr)
    return fParser->InitCheck();
  // Scanning writes a new file over whatever the stream holds; a stream
  // that held no library file is kept as it is until Empty.
  if (fForeign)
    return -1;
  Unload();
  // The scan writes through the stream; reads follow it there.
  Unmap();
  delete fProbe;
  fProbe = nullptr;
  fOpenWalkValid = false;
  fParser = new ZuParser(fStream);
  fParser->SetExtendedRecognizer(fExtended);
  return fParser->InitCheck();
}

void ZuLibrary::SetExtendedRecognizer(bool on)
{
  fExtended = on;
  if (fParser != nullptr)
    fParser->SetExtendedRecognizer(on);
}

status_t ZuLibrary::Parse(const char* text, unsigned int length)
{
  status_t status = BeginParse();
  if (status != 0)
    return status;
  return fParser->Parse(text, length, nullptr, 0);
}

status_t ZuLibrary::Parse(const char* path, bool isDirectory, unsigned int depth,
  bool recordHeader)
{
  status_t status = BeginParse();
  if (status != 0)
    return status;
  return fParser->Parse(path, isDirectory, depth, recordHeader);
}

status_t ZuLibrary::FinishParse()
{
  bool scanned = fParser != nullptr;
  EndScan();
  return scanned && IsCompleteFile(*this) ? 0 : -1;
}

status_t ZuLibrary::EndParse()
{
  bool scanned = fParser != nullptr;
  EndScan();
  // A scan that could not complete the file (a write failed while it was
  // finished) leaves no valid library behind: that is reported here.
  if (scanned && !IsCompleteFile(*this))
    return -1;
  SyncMap();
  if (IsLoaded())
    return fTableDamaged ? -1 : 0;
  if (scanned)
    Map();
  // The walk made on opening serves the first load; the file may have been
  // written since a failed one. A walk that met the end of the file knows
  // its size as it was then, as a mapping made then would.
  TopLevel top;
  bool walked = fOpenWalkValid && !scanned;
  if (walked)
    top = fOpenWalk;
  fOpenWalkValid = false;
  fStreamSize = top.size;
  if (!top.hasSize && !StreamSize(&fStreamSize))
    return -1;
  if (!walked)
    WalkTopLevel(&top);
  if (top.badLength)
    return -1;
  bool classList = top.hasClassList;
  fClassList = top.classList;
  fNamesakes = top.hasNamesakes ? top.namesakes : ZU_NO_OFFSET;
  fNamesakesSize = top.namesakesSize;
  fNamesakeTableCount = top.tableSize / 8;
  if (classList && !scanned && StartProbing(top))
    return 0;
  MapNow();
  if (top.hasNames)
    LoadNames(top.names, top.namesSize);
  if (top.hasTable)
    LoadTable(top.table, top.tableSize);

  // A table whose names would not end inside the name text is damaged: no
  // lookup may use it. Its entries are checked where they are read (see
  // FindLocalClass), which costs a lookup what its search reads instead of
  // a pass over the whole table when the library is opened.
  if (!classList || fNames == nullptr || fTable == nullptr ||
      (fTable->CountNames() > 0 && (fNamesLength == 0 || fNames[fNamesLength - 1] != '\0'))) {
    Unload();
    return -1;
  }
  return 0;
}

bool ZuLibrary::CheckWholeTable()
{
  // Whole-table walks read from the mapping.
  if (fProbing && !StopProbing())
    return false;
  if (!fTableChecked) {
    if (!fTable->CheckText(fNames, fNamesLength)) {
      fTableDamaged = true;
      return false;
    }
    fTableChecked = true;
  }
  return true;
}

ZuClass* ZuLibrary::GetFirstClass()
{
  if (EndParse() != 0)
    return nullptr;
  // The enumeration reads every record, so the whole table is checked
  // first, as a lookup would find it damaged.
  if (!CheckWholeTable())
    return nullptr;
  fClassCursor = fClassList + ZU_CHUNK_HEADER_SIZE;
  return GetNextClass();
}

ZuClass* ZuLibrary::GetNextClass()
{
  // The cursor stands in the file that was loaded; a scan begun since then
  // has changed it.
  if (!IsLoaded())
    return nullptr;
  unsigned int id;
  unsigned int size;
  if (!ChunkInfo(fClassCursor, &id, &size) || id != ZU_CHUNK_CLASS)
    return nullptr;
  ZuClass* result = new ZuClass(this, fClassCursor);
  if (!ChunkSkip(&fClassCursor))
    fClassCursor = ZU_NO_OFFSET;  // no chunk can start there: the end
  return result;
}

ZuClass* ZuLibrary::GetClass(const char* name)
{
  ChainWalk walk(this);
  for (ZuLibrary* library = this; library != nullptr; library = walk.Current()) {
    if (library->EndParse() != 0)
      return nullptr;
    ZuClass* result = library->FindLocalClass(name);
    if (result != nullptr)
      return result;
    // A library whose table the search found damaged, or that could not
    // load what its probe had located, cannot be loaded.
    if (library->fTableDamaged || !library->IsLoaded())
      return nullptr;
    walk.Advance([](ZuLibrary* l) { return l->fNext; });
  }
  return nullptr;
}

ZuClass* ZuLibrary::GetNextNamesake(const char* plainName, unsigned int* cursor)
{
  if (plainName == nullptr || cursor == nullptr || EndParse() != 0)
    return nullptr;
  const uint8* entries = nullptr;
  uint32 count = 0;
  const uint8* index = NamesakeIndex();
  switch (zu_namesakes::Find(index, fNamesakeIndexSize, fNamesakeTableCount, fNamesLength,
                             plainName, &entries, &count)) {
    case zu_namesakes::Lookup::kListed:
      // The entries are read by index, from the loaded table.
      if (fProbing && !StopProbing())
        return nullptr;
      for (uint32 i = 0; i < count; ++i) {
        unsigned int entry = zu_le::Decode32(entries + 4 * i);
        if (entry < *cursor)
          continue;
        *cursor = entry + 1;
        ZuClass* found = NamesakeAt(entry, plainName);
        if (found != nullptr)
          return found;
      }
      *cursor = fNamesakeTableCount;
      return nullptr;
    case zu_namesakes::Lookup::kNotListed: {
      // No class is keyed by a qualified name of that plain name: the one
      // keyed by the plain name is the only one there can be.
      if (*cursor != 0)
        return nullptr;
      *cursor = fNamesakeTableCount;
      unsigned int value = FindTableValue(plainName);
      if (fTableDamaged)
        return nullptr;
      return ClassOfPlainName(value, plainName, plainName);
    }
    case zu_namesakes::Lookup::kUnusable:
      break;
  }
  // A library without the index: a pass over the names of the table.
  if (!CheckWholeTable())
    return nullptr;
  while (*cursor < fTable->CountNames()) {
    ZuClass* found = NamesakeAt((*cursor)++, plainName);
    if (found != nullptr)
      return found;
  }
  return nullptr;
}

ZuClass* ZuLibrary::NamesakeAt(unsigned int index, const char* plainName)
{
  unsigned int value = fTable->ValueAt(index);
  const char* key = NameAt(fTable->NameOffsetAt(index));
  if (value == ZU_NO_OFFSET || key == nullptr)
    return nullptr;
  // A key is the plain name itself, or a qualified name that holds it.
  if (strcmp(key, plainName) != 0) {
    if (*plainName == '\0' || strstr(key, plainName) == nullptr)
      return nullptr;
    std::string_view plain = zu_names::PlainNameOf(key);
    if (plain.empty() || plain != plainName)
      return nullptr;
  }
  return ClassOfPlainName(value, key, plainName);
}

ZuClass* ZuLibrary::ClassOfPlainName(unsigned int value, const char* key, const char* plainName)
{
  ZuClass* found = ClassAtTableValue(value, key);
  const char* name = found != nullptr ? found->GetName() : nullptr;
  if (name == nullptr || strcmp(name, plainName) != 0) {
    delete found;
    return nullptr;
  }
  return found;
}

const uint8* ZuLibrary::NamesakeIndex()
{
  if (fNamesakes == ZU_NO_OFFSET)
    return nullptr;
  if (!fNamesakeIndexRead) {
    fNamesakeIndexRead = true;
    fNamesakeIndexSize = 0;
    if (!InStream(fNamesakes, fNamesakesSize))
      return nullptr;
    fNamesakeIndexData = ImageAt(uint64(fNamesakes) + ZU_CHUNK_HEADER_SIZE, fNamesakesSize);
    if (fNamesakeIndexData == nullptr) {
      fNamesakeIndexCopy.assign(fNamesakesSize, '\0');
      unsigned int at = fNamesakes;
      if (fNamesakesSize > 0 && !ChunkRead(&at, &fNamesakeIndexCopy[0]))
        return nullptr;
      fNamesakeIndexData = reinterpret_cast<const uint8*>(fNamesakeIndexCopy.data());
    }
    fNamesakeIndexSize = fNamesakesSize;
  }
  return fNamesakeIndexData;
}

void ZuLibrary::AddLibrary(ZuLibrary* library)
{
  if (library == nullptr)
    return;
  auto next = [](ZuLibrary* l) { return l->fNext; };

  ZuLibrary* last = this;
  ChainWalk walk(this);
  for (; walk.Current() != nullptr; walk.Advance(next))
    last = walk.Current();
  if (walk.Looped())
    return;

  // A library that this chain already holds, or whose own chain leads into
  // this one, would make the chain loop: it is not linked.
  for (ChainWalk mine(this); mine.Current() != nullptr; mine.Advance(next)) {
    ChainWalk theirs(library);
    for (; theirs.Current() != nullptr; theirs.Advance(next)) {
      if (theirs.Current() == mine.Current())
        return;
    }
    if (theirs.Looped())
      return;
  }
  last->fNext = library;
}

bool ZuLibrary::Empty()
{
  EndScan();
  Unload();
  Unmap();
  // Libraries of this process that map the file keep what they read.
  ZuFileMap::DetachFile(fStream);
  if (fStream == nullptr || fStream->SetSize(0) != B_OK)
    return false;
  fForeign = false;
  return BeginParse() == 0;
}

status_t ZuLibrary::GetExtraChunk(uint32 id, std::string* data)
{
  if (data == nullptr)
    return B_BAD_VALUE;
  if (fParser != nullptr) {
    if (fParser->InitCheck() != B_OK)
      return B_ERROR;
    const std::string* held = fParser->ExtraChunk(id);
    if (held == nullptr)
      return B_ENTRY_NOT_FOUND;
    *data = *held;
    return B_OK;
  }
  if (fStatus != 0)
    return B_ERROR;
  uint64 streamSize;
  if (!StreamSize(&streamSize))
    return B_ERROR;
  unsigned int pos = ZU_CHUNK_HEADER_SIZE;
  unsigned int chunkId;
  unsigned int size;
  while (ChunkInfo(pos, &chunkId, &size)) {
    if (chunkId == id) {
      if (uint64(pos) + ZU_CHUNK_HEADER_SIZE + size > streamSize)
        return B_ERROR;
      data->assign(size, '\0');
      return ChunkRead(&pos, size > 0 ? &(*data)[0] : nullptr) ? B_OK : B_ERROR;
    }
    if (!ChunkSkip(&pos))
      return B_ERROR;
  }
  return B_ENTRY_NOT_FOUND;
}

status_t ZuLibrary::SetExtraChunk(uint32 id, const void* data, size_t size)
{
  status_t status = BeginParse();
  if (status != 0)
    return status;
  return fParser->SetExtraChunk(id, data, size);
}

status_t ZuLibrary::RemoveExtraChunk(uint32 id)
{
  status_t status = BeginParse();
  if (status != 0)
    return status;
  fParser->RemoveExtraChunk(id);
  return B_OK;
}

const char* ZuLibrary::NameAt(unsigned int offset)
{
  if (fProbing) {
    SyncMap();
    if (fProbing && fProbe->Reads() < kProbeReads) {
      bool failed = false;
      const char* name = fProbe->Name(offset, &failed);
      if (!failed)
        return name;
    }
    if (fProbing && !StopProbing())
      return nullptr;
  }
  return zu_text::StringIn(fNames, fNamesLength, offset);
}

void ZuLibrary::Unload()
{
  if (fOwnsNames)
    delete[] fNames;
  fNames = nullptr;
  fNamesLength = 0;
  fOwnsNames = false;
  delete fTable;
  fTable = nullptr;
  fTableChecked = false;
  fTableDamaged = false;
  fProbing = false;
  fNamesakes = ZU_NO_OFFSET;
  fNamesakesSize = 0;
  fNamesakeTableCount = 0;
  fNamesakeIndexRead = false;
  fNamesakeIndexData = nullptr;
  fNamesakeIndexSize = 0;
  fNamesakeIndexCopy.clear();
}

void ZuLibrary::Map()
{
  Unmap();
  fMap = ZuFileMap::Watch(fStream);
}

bool ZuLibrary::MapNow()
{
  if (fMap == nullptr || !fMap->Map())
    return false;
  fImage = fMap->Data();
  fImageSize = fMap->Size();
  return true;
}

bool ZuLibrary::StartProbing(const TopLevel& top)
{
  // Only a file that could be mapped is probed, once for each load, and
  // only when its parts are sound as far as a load checks them: anything
  // else is loaded at once.
  if (fMap == nullptr || HasImage() || fProbe != nullptr || !top.hasNames || !top.hasTable ||
      top.namesSize == 0 || !InStream(top.names, top.namesSize) ||
      !InStream(top.table, top.tableSize))
    return false;
  uint64 text = uint64(top.names) + ZU_CHUNK_HEADER_SIZE;
  uint8 last = top.namesLast;
  if ((!top.hasNamesLast && !zu_le::ReadAt(fStream, text + top.namesSize - 1, &last, 1)) ||
      last != '\0')
    return false;
  fProbe = new ZuTableProbe(fStream, uint64(top.table) + ZU_CHUNK_HEADER_SIZE, top.tableSize,
    text, top.namesSize);
  fProbed = top;
  fNamesLength = top.namesSize;
  fProbing = true;
  return true;
}

bool ZuLibrary::StopProbing()
{
  fProbing = false;
  MapNow();
  if (!LoadNames(fProbed.names, fProbed.namesSize) ||
      !LoadTable(fProbed.table, fProbed.tableSize)) {
    Unload();
    return false;
  }
  return true;
}

void ZuLibrary::SyncMap()
{
  if (fProbing && fMap != nullptr && fMap->Data() != nullptr)
    StopProbing();
}

void ZuLibrary::Unmap()
{
  fImage = nullptr;
  fImageSize = 0;
  delete fMap;
  fMap = nullptr;
}

void ZuLibrary::EndScan()
{
  // The parser's destructor completes the file.
  delete fParser;
  fParser = nullptr;
}

bool ZuLibrary::InStream(unsigned int pos, unsigned int size)
{
  return uint64(pos) + ZU_CHUNK_HEADER_SIZE + size <= fStreamSize;
}

bool ZuLibrary::StreamSize(uint64* size)
{
  if (IsLoaded()) {
    *size = fStreamSize;
    return true;
  }
  if (HasImage()) {
    *size = fImageSize;
    return true;
  }
  off_t streamSize;
  if (fStream == nullptr || fStream->GetSize(&streamSize) != B_OK)
    return false;
  *size = static_cast<uint64>(streamSize);
  return true;
}

// Both loaders run inside EndParse, which has just measured the stream.
bool ZuLibrary::LoadNames(unsigned int pos, unsigned int size)
{
  // A damaged length must not make us allocate more than the stream holds.
  if (!InStream(pos, size))
    return false;
  const uint8* mapped = ImageAt(uint64(pos) + ZU_CHUNK_HEADER_SIZE, size);
  if (mapped != nullptr) {
    fNames = reinterpret_cast<const char*>(mapped);
    fNamesLength = size;
    return true;
  }
  char* text = new char[size + 1];
  unsigned int at = pos;
  if (!ChunkRead(&at, text)) {
    delete[] text;
    return false;
  }
  // The appended NUL ends every name, even in a damaged text.
  text[size] = '\0';
  fNames = text;
  fNamesLength = size;
  fOwnsNames = true;
  return true;
}

bool ZuLibrary::LoadTable(unsigned int pos, unsigned int size)
{
  if (!InStream(pos, size))
    return false;
  // The entries are searched where they lie: in the mapping, or in a copy
  // of the chunk's data read in one call.
  const uint8* data = ImageAt(uint64(pos) + ZU_CHUNK_HEADER_SIZE, size);
  bool owned = data == nullptr;
  if (owned && size > 0) {
    uint8* copy = static_cast<uint8*>(malloc(size));
    unsigned int at = pos;
    if (copy == nullptr || !ChunkRead(&at, copy)) {
      free(copy);
      return false;
    }
    data = copy;
  }
  fTable = new ZuFNamesList();
  fTable->Attach(data, size, owned);
  return true;
}

unsigned int ZuLibrary::FindTableValue(const char* name)
{
  if (fProbing) {
    SyncMap();
    if (fProbing && fProbe->Reads() < kProbeReads) {
      unsigned int value;
      bool damaged = false;
      if (fProbe->Find(name, &value, &damaged)) {
        if (damaged)
          fTableDamaged = true;
        return value;
      }
    }
    if (fProbing && !StopProbing())
      return ZU_NO_OFFSET;
  }
  if (fTable == nullptr)
    return ZU_NO_OFFSET;
  bool damaged = false;
  unsigned int value = fTable->FindChecked(name, fNames, fNamesLength, &damaged);
  if (damaged)
    fTableDamaged = true;
  return value;
}

ZuClass* ZuLibrary::FindLocalClass(const char* name)
{
  if (name == nullptr)
    name = "";
  unsigned int offset = FindTableValue(name);
  if (fTableDamaged)
    return nullptr;
  if (offset == ZU_NO_OFFSET) {
    // The preferred class of a plain name is keyed by its plain name:
    // its qualified name leads there.
    std::string plain(zu_names::PlainNameOf(name));
    if (plain.empty())
      return nullptr;
    ZuClass* found = ClassAtTableValue(FindTableValue(plain.c_str()), plain.c_str());
    const char* realName = found != nullptr ? found->GetRealName() : nullptr;
    if (realName == nullptr || strcmp(realName, name) != 0) {
      delete found;
      return nullptr;
    }
    return found;
  }
  return ClassAtTableValue(offset, name);
}

ZuClass* ZuLibrary::ClassAtTableValue(unsigned int offset, const char* name)
{
  if (offset == ZU_NO_OFFSET)
    return nullptr;
  uint64 pos = uint64(fClassList) + ZU_CHUNK_HEADER_SIZE + offset;
  if (pos > zu_le::kFileLimit)
    return nullptr;
  // A table entry that does not lead to a class record, or leads to the
  // record of another class, is damaged. (A record whose name cannot be
  // read is still the table's answer.) A class that is not the preferred
  // one of its plain name is keyed by its qualified name.
  ZuClass* found = new ZuClass(this, static_cast<unsigned int>(pos));
  const char* foundName = found->fIsClass ? found->GetName() : nullptr;
  const char* realName = found->fIsClass ? found->GetRealName() : nullptr;
  if (!found->fIsClass || (foundName != nullptr && strcmp(foundName, name) != 0 &&
                           (realName == nullptr || strcmp(realName, name) != 0))) {
    delete found;
    return nullptr;
  }
  return found;
}
