#include "ZuParser.h"

#include "ZuFileMap.h"
#include "ZuLittleEndian.h"
#include "ZuNamesakes.h"

namespace {

// Identifiers of the plain format, which no extra chunk may take.
bool IsPlainChunk(uint32 id)
{
  switch (id) {
    case ZU_CHUNK_FILE:
    case ZU_CHUNK_CLASS_LIST:
    case ZU_CHUNK_NAMES:
    case ZU_CHUNK_NAME_TABLE:
    case ZU_CHUNK_CLASS:
    case ZU_CHUNK_INFO:
    case ZU_CHUNK_METHODS:
    case ZU_CHUNK_METHOD:
    case ZU_CHUNK_MEMBERS:
    case ZU_CHUNK_STRINGS:
      return true;
    default:
      return false;
  }
}

}  // namespace

ZuParser::ZuParser(BPositionIO* stream)
  : ZuFile(stream),
    fClassListBase(0),
    fClassListEnd(0),
    fStatus(B_ERROR),
    fPhysicalEnd(0),
    fMoved(false),
    fExisting(false),
    fMarked(false)
{
  // Libraries of this process that map the file go on reading it as it is
  // now, whatever this scan writes into it.
  ZuFileMap::DetachFile(stream);
  // Chunks are checked against the stream's size before anything is
  // allocated or placed from their lengths.
  off_t streamSize = 0;
  if (fStream->GetSize(&streamSize) != B_OK)
    return;
  uint8 header[8];
  bool readHeader = zu_le::ReadAt(fStream, 0, header, sizeof header);
  // A stream that holds a header which cannot be read now is not written
  // over: only an empty or foreign stream receives a new library.
  if (!readHeader && streamSize >= 8)
    return;
  if (!readHeader || zu_le::Decode32(header) != ZU_CHUNK_FILE) {
    // No library here: write the skeleton of a new one. What the stream
    // held behind it is cut off when the file is completed.
    unsigned int end = 0;
    if (ChunkUpdate(&end, ZU_CHUNK_FILE, 0) && ChunkUpdate(&end, ZU_CHUNK_CLASS_LIST, 0)) {
      fClassListBase = fClassListEnd = fPhysicalEnd = end;
      fStatus = B_OK;
    }
    return;
  }

  // A header length below 8 marks a file whose last scan did not complete:
  // its chunks may be half-written, and a scan into it would finish them
  // into a library that passes for sound. It is left for Empty.
  if (zu_le::Decode32(header + 4) < ZU_CHUNK_HEADER_SIZE)
    return;
  bool sawClassList = false;
  unsigned int pos = 8;
  unsigned int id;
  unsigned int size;
  while (ChunkInfo(pos, &id, &size)) {
    switch (id) {
      case ZU_CHUNK_NAMES: {
        if (off_t(pos) + 8 + size > streamSize || fNameText.SetSize(size) != B_OK)
          return;
        // The buffer is ours; it is filled in place.
        void* buffer = const_cast<void*>(fNameText.Buffer());
        if (!ChunkRead(&pos, buffer))
          return;
        fNameText.Seek(0, SEEK_SET);
        break;
      }
      case ZU_CHUNK_CLASS_LIST:
        // Records are written into one class list; a second one would make
        // the list written and the list completed differ.
        if (sawClassList)
          return;
        fClassListBase = pos + 8;
        if (!ChunkSkip(&pos))
          return;
        fClassListEnd = pos;
        sawClassList = true;
        break;
      case ZU_CHUNK_NAME_TABLE:
        if (!fNames.Init(this, pos) || !ChunkSkip(&pos))
          return;
        break;
      default:
        // Chunks of other kinds behind the class list are kept in memory
        // and written back when the file is completed, since the name text
        // and table are written over them. Those in front of the list stay
        // where they are.
        if (sawClassList && !IsPlainChunk(id) && ExtraChunk(id) == nullptr) {
          if (off_t(pos) + 8 + size > streamSize)
            return;
          ExtraChunkData extra{id, std::string(size, '\0'), false};
          if (!ChunkRead(&pos, size > 0 ? &extra.data[0] : nullptr))
            return;
          fExtraChunks.push_back(std::move(extra));
          break;
        }
        if (!ChunkSkip(&pos))
          return;
        break;
    }
  }
  // The walk ends where no chunk header can be read: at the end of the
  // stream. Ending earlier means a read failed or a header is damaged, and
  // the parts not read would be lost.
  if (!sawClassList || off_t(pos) + 8 <= streamSize)
    return;
  // A table whose offsets leave the text is damaged: refuse to write into
  // the library rather than read outside the text.
  if (!fNames.CheckText(fNameText.Buffer(), static_cast<unsigned int>(fNameText.BufferLength())))
    return;
  // So is a table that maps two names to one record or a name outside the
  // class list.
  if (!BuildSegments())
    return;
  fExisting = true;
  fStatus = B_OK;
}

ZuParser::~ZuParser()
{
  Complete();
}

void ZuParser::Complete()
{
  if (fCompleted)
    return;
  fCompleted = true;
  // The makers of later chunks are waited for on every way out, and
  // nothing is stored after.
  struct Waiter {
    ZuParser* parser;
    ~Waiter()
    {
      parser->TakeLaterChunks();
      if (parser->fStatus == B_OK)
        parser->fStatus = B_NOT_ALLOWED;
    }
  } waiter{this};
  if (fStatus != B_OK)
    return;
  // A class list that does not end inside the stream (a damaged length)
  // is not completed: the name text and table would go far behind the
  // data.
  off_t streamSize = 0;
  if (fStream->GetSize(&streamSize) != B_OK || off_t(fClassListEnd) > streamSize)
    return;
  // Until the file header is rewritten at the end, an interrupted
  // completion leaves no file that passes for valid.
  if (MarkInProgress() != B_OK || !PutClassListInOrder())
    return;

  unsigned int pos = 8;
  unsigned int id;
  unsigned int size;
  for (;;) {
    if (!ChunkInfo(pos, &id, &size))
      return;
    if (id == ZU_CHUNK_CLASS_LIST)
      break;
    if (!ChunkSkip(&pos))
      return;
  }
  if (!ChunkUpdate(&pos, ZU_CHUNK_CLASS_LIST, fClassListEnd - pos - 8))
    return;
  if (!ChunkWrite(&pos, ZU_CHUNK_NAMES, fNameText.Buffer(),
                  static_cast<unsigned int>(fNameText.BufferLength())))
    return;
  if (!fNames.Write(this, &pos))
    return;
  if (fExtended) {
    // The namesake index of the table just written (in name order).
    std::string index;
    zu_namesakes::Encode(fNames, static_cast<const char*>(fNameText.Buffer()),
                         static_cast<unsigned int>(fNameText.BufferLength()), &index);
    SetExtraChunk(ZU_CHUNK_QUALIFIED, index.data(), index.size());
  }
  if (!TakeLaterChunks())
    return;
  for (const ExtraChunkData& extra : fExtraChunks) {
    if (fRecordsChanged && !extra.setHere && DescribesRecords(extra.id))
      continue;
    if (!ChunkWrite(&pos, extra.id, extra.data.data(), static_cast<unsigned int>(extra.data.size())))
      return;
  }
  unsigned int start = 0;
  if (!ChunkUpdate(&start, ZU_CHUNK_FILE, pos - 8))
    return;
  // What the stream holds behind the file is cut off; a stream that ends
  // there already is left as it is.
  off_t written = 0;
  if (fStream->GetSize(&written) != B_OK || written != off_t(pos))
    fStream->SetSize(pos);
}

const std::string* ZuParser::ExtraChunk(uint32 id) const
{
  for (const ExtraChunkData& extra : fExtraChunks) {
    if (extra.id == id)
      return &extra.data;
  }
  return nullptr;
}

status_t ZuParser::SetExtraChunk(uint32 id, const void* data, size_t size)
{
  if (IsPlainChunk(id) || size > zu_le::kFileLimit - ZU_CHUNK_HEADER_SIZE ||
      (data == nullptr && size > 0))
    return B_BAD_VALUE;
  const char* bytes = size > 0 ? static_cast<const char*>(data) : "";
  for (ExtraChunkData& extra : fExtraChunks) {
    if (extra.id == id) {
      extra.data.assign(bytes, size);
      extra.setHere = true;
      return B_OK;
    }
  }
  fExtraChunks.push_back({id, std::string(bytes, size), true});
  return B_OK;
}

status_t ZuParser::SetExtraChunkLater(uint32 id, std::function<void(std::string*)> make,
                                      const std::function<bool(std::function<void()>)>& post)
{
  status_t status = SetExtraChunk(id, nullptr, 0);  // takes its place
  if (status != B_OK)
    return status;
  fLaterChunks.reserve(fLaterChunks.size() + 1);  // no throw once the maker runs
  fLaterChunks.emplace_back(new LaterChunk);
  LaterChunk* chunk = fLaterChunks.back().get();
  chunk->id = id;
  auto run = [chunk, make]() {
    try {
      make(&chunk->data);
    } catch (...) {
      chunk->failed = true;
    }
  };
  if (post) {
    chunk->posted = true;
    bool taken = false;
    try {
      taken = post([chunk, run]() {
        run();
        std::lock_guard<std::mutex> hold(chunk->lock);
        chunk->done = true;
        chunk->ended.notify_all();
      });
    } catch (...) {
    }
    if (taken)
      return B_OK;
    chunk->posted = false;
  }
  try {
    chunk->maker = std::thread(run);
  } catch (...) {
    run();  // no thread: made here
  }
  return B_OK;
}

bool ZuParser::TakeLaterChunks()
{
  bool made = true;
  for (std::unique_ptr<LaterChunk>& later : fLaterChunks) {
    if (later->maker.joinable())
      later->maker.join();
    if (later->posted) {
      std::unique_lock<std::mutex> hold(later->lock);
      later->ended.wait(hold, [&later] { return later->done; });
    }
    if (later->failed) {
      made = false;
      continue;
    }
    for (ExtraChunkData& extra : fExtraChunks) {
      if (extra.id == later->id)
        extra.data = std::move(later->data);
    }
  }
  fLaterChunks.clear();
  return made;
}

void ZuParser::RemoveExtraChunk(uint32 id)
{
  for (size_t i = 0; i < fExtraChunks.size();) {
    if (fExtraChunks[i].id == id)
      fExtraChunks.erase(fExtraChunks.begin() + long(i));
    else
      ++i;
  }
}

bool ZuParser::DescribesRecords(uint32 id)
{
  return id == ZU_CHUNK_FILE_TABLE || id == ZU_CHUNK_QUALIFIED;
}
