// ZuFile: chunk access to a library file.
//
// A library file is a sequence of chunks: a 4-byte identifier, a 4-byte
// length that counts the 8-byte header, then the data. All integers are
// little-endian; see docs/file-format.md for the layout of every chunk.
//
// A ZuFile reads and writes chunks at absolute positions of a stream that
// the caller owns: the stream must outlive the ZuFile, which never deletes,
// flushes or repositions it. A subclass may give it an image of the
// stream's bytes in memory (a read-only mapping of the file); reads are then
// served from the image, with the same bounds as the stream's, and the
// stream is only written. One thread at a time.
#ifndef ZU_FILE_H
#define ZU_FILE_H

#include "ZuExport.h"

#include <DataIO.h>
#include <SupportDefs.h>

#include <stddef.h>

// Chunk identifiers: four-character codes, first character in the most
// significant byte (so on disk they read backwards).
enum : unsigned int {
  ZU_CHUNK_FILE = 0x5A75464C,        // "ZuFL": the whole file
  ZU_CHUNK_CLASS_LIST = 0x4C434C41,  // "LCLA": the class records
  ZU_CHUNK_NAMES = 0x434C4E4D,       // "CLNM": the library name text
  ZU_CHUNK_NAME_TABLE = 0x4C495354,  // "LIST": the sorted name table
  ZU_CHUNK_CLASS = 0x434C4153,       // "CLAS": one class
  ZU_CHUNK_INFO = 0x494E464F,        // "INFO": class header record
  ZU_CHUNK_METHODS = 0x4D455453,     // "METS": the methods of a class
  ZU_CHUNK_METHOD = 0x4D455448,      // "METH": one method and its arguments
  ZU_CHUNK_MEMBERS = 0x4D565253,     // "MVRS": the member variables
  ZU_CHUNK_STRINGS = 0x53545253,     // "STRS": the class's own strings
  ZU_CHUNK_CLASS_EXTENSION = 0x5A755843,  // "ZuXC": what the extended rules add to a class

  // Top-level chunks of the extended rules, which the plain readers pass
  // over (see "Extra chunks" in docs/file-format.md).
  ZU_CHUNK_FILE_TABLE = 0x5A755846,  // "ZuXF": the files a scan read
  ZU_CHUNK_ROOTS = 0x5A755852,       // "ZuXR": the paths a library is scanned from
  ZU_CHUNK_QUALIFIED = 0x5A755851,   // "ZuXQ": the namesake index (qualified keys by plain name)
};

// No string, or a name that is not a stored class.
constexpr unsigned int ZU_NO_OFFSET = 0xFFFFFFFF;

// Size of a chunk header.
constexpr unsigned int ZU_CHUNK_HEADER_SIZE = 8;

// Access zones of methods and members; masks combine them (7: all).
enum : unsigned char {
  ZU_ZONE_PUBLIC = 1,
  ZU_ZONE_PRIVATE = 2,
  ZU_ZONE_PROTECTED = 4,
  ZU_ZONE_ALL = 7,
};

// Flags byte of methods, arguments and members.
enum : unsigned char {
  ZU_FLAG_CONST = 1,
  ZU_FLAG_VIRTUAL = 2,  // methods only
};

// Result of a scan that met a class stored already and up to date.
constexpr status_t ZU_UP_TO_DATE = static_cast<status_t>(0x80010000u);

// A library file whose last scan did not complete (its header still marks
// the scan in progress).
constexpr status_t ZU_INTERRUPTED = static_cast<status_t>(0x80010001u);

class ZU_EXPORT ZuFile {
public:
  // The stream is not owned; it must stay alive as long as this object.
  explicit ZuFile(BPositionIO* stream);
  virtual ~ZuFile();

  ZuFile(const ZuFile&) = delete;
  ZuFile& operator=(const ZuFile&) = delete;

  // Reads the header at pos: the identifier into *id and the data length
  // (length - 8) into *size. Fails on a short read or a length below 8.
  bool ChunkInfo(unsigned int pos, unsigned int* id, unsigned int* size);

  // Reads the data of the chunk at *pos into buffer, which the caller has
  // sized from ChunkInfo, and advances *pos past the chunk.
  bool ChunkRead(unsigned int* pos, void* buffer);

  // Advances *pos past the chunk at *pos.
  bool ChunkSkip(unsigned int* pos);

  // Writes a whole chunk of size data bytes at *pos and advances *pos.
  bool ChunkWrite(unsigned int* pos, unsigned int id, const void* data, unsigned int size);

  // Writes only a chunk header (identifier and size + 8) at *pos and
  // advances *pos by size + 8; the data bytes in the stream stay as they
  // are. Opens a container with size 0, or closes it with its final size.
  bool ChunkUpdate(unsigned int* pos, unsigned int id, unsigned int size);

  // Reads size bytes at pos into buffer: from the image when there is one,
  // otherwise from the stream. True only when every byte was read.
  bool ReadAt(uint64 pos, void* buffer, size_t size);

  // The size bytes at pos inside the image, or null when there is no
  // image or they do not lie wholly inside it.
  const uint8* ImageAt(uint64 pos, uint64 size) const
  {
    if (fImage == nullptr || pos > fImageSize || size > fImageSize - pos)
      return nullptr;
    return fImage + pos;
  }
  bool HasImage() const { return fImage != nullptr; }

  BPositionIO* Stream() const { return fStream; }

protected:
  BPositionIO* fStream;
  // The stream's bytes, not owned; null while reads go to the stream.
  const uint8* fImage = nullptr;
  uint64 fImageSize = 0;
};

#endif
