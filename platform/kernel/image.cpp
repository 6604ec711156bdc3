#include <image.h>

#include <String.h>

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

namespace {

std::mutex sImagesLock;
std::map<image_id, void*> sImages;
image_id sNextImage = 1;

// The identification of this process's own objects: an add-on must carry
// the same to be loaded into it.
constexpr unsigned char kElfClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kElfData = ELFDATA2LSB;
#else
constexpr unsigned char kElfData = ELFDATA2MSB;
#endif
#if defined(__x86_64__)
constexpr ElfW(Half) kElfMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr ElfW(Half) kElfMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr ElfW(Half) kElfMachine = EM_386;
#elif defined(__arm__)
constexpr ElfW(Half) kElfMachine = EM_ARM;
#elif defined(__riscv)
constexpr ElfW(Half) kElfMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr ElfW(Half) kElfMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr ElfW(Half) kElfMachine = EM_S390;
#else
constexpr ElfW(Half) kElfMachine = EM_NONE;  // not known here: the loader decides
#endif

bool ReadFully(int fd, void* buffer, size_t size, off_t offset)
{
  char* p = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t got = pread(fd, p, size, offset);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    p += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

// Whether [offset, offset + length) lies inside a file of `size` bytes.
bool InsideFile(uint64_t offset, uint64_t length, uint64_t size)
{
  return offset <= size && length <= size - offset;
}

// Where the loaded image's bytes [address, address + length) come from in
// the file: true, with the file offset, when they lie in the file-backed
// part of one loadable segment.
bool FileOffsetOf(const std::vector<ElfW(Phdr)>& segments, uint64_t address, uint64_t length,
                  uint64_t* offset)
{
  for (const ElfW(Phdr)& segment : segments) {
    if (segment.p_type == PT_LOAD && address >= segment.p_vaddr
        && InsideFile(address - segment.p_vaddr, length, segment.p_filesz)) {
      *offset = segment.p_offset + (address - segment.p_vaddr);
      return true;
    }
  }
  return false;
}

// Whether [address, address + length) lies in the memory of one loadable
// segment.
bool InsideImage(const std::vector<ElfW(Phdr)>& segments, uint64_t address, uint64_t length)
{
  for (const ElfW(Phdr)& segment : segments) {
    if (segment.p_type == PT_LOAD && address >= segment.p_vaddr
        && InsideFile(address - segment.p_vaddr, length, segment.p_memsz))
      return true;
  }
  return false;
}

// Whether every relocation of the table at `address` (`length` bytes of
// entries of type R) writes inside the image.
template <typename R>
bool RelocationsInside(int fd, const std::vector<ElfW(Phdr)>& segments, uint64_t address,
                       uint64_t length)
{
  if (length == 0)
    return true;
  uint64_t offset;
  if (length % sizeof(R) != 0 || !FileOffsetOf(segments, address, length, &offset))
    return false;
  std::vector<R> entries(length / sizeof(R));
  if (!ReadFully(fd, entries.data(), length, static_cast<off_t>(offset)))
    return false;
  for (const R& entry : entries) {
    if (!InsideImage(segments, entry.r_offset, sizeof(ElfW(Addr))))
      return false;
  }
  return true;
}

// The loader reads the dynamic section and the tables it points to while
// it maps the object, before any of the object's own code runs: each must
// lie where the image has it, each name inside the string table, and every
// relocation must write inside the image.
status_t CheckDynamicSection(int fd, const std::vector<ElfW(Phdr)>& segments, const ElfW(Phdr)& dynamic)
{
  uint64_t offset;
  if (dynamic.p_filesz < sizeof(ElfW(Dyn))
      || !FileOffsetOf(segments, dynamic.p_vaddr, dynamic.p_filesz, &offset))
    return B_NOT_AN_EXECUTABLE;
  std::vector<ElfW(Dyn)> entries(dynamic.p_filesz / sizeof(ElfW(Dyn)));
  if (!ReadFully(fd, entries.data(), entries.size() * sizeof(ElfW(Dyn)), static_cast<off_t>(offset)))
    return B_NOT_AN_EXECUTABLE;

  uint64_t stringTable = 0, stringSize = 0, rela = 0, relaSize = 0, rel = 0, relSize = 0;
  uint64_t plt = 0, pltSize = 0, pltKind = 0, initArray = 0, initSize = 0, finiArray = 0, finiSize = 0;
  bool ended = false;
  for (const ElfW(Dyn)& entry : entries) {
    uint64_t value = entry.d_un.d_val;
    switch (entry.d_tag) {
      case DT_NULL: ended = true; break;
      case DT_STRTAB: stringTable = value; break;
      case DT_STRSZ: stringSize = value; break;
      case DT_RELA: rela = value; break;
      case DT_RELASZ: relaSize = value; break;
      case DT_REL: rel = value; break;
      case DT_RELSZ: relSize = value; break;
      case DT_JMPREL: plt = value; break;
      case DT_PLTRELSZ: pltSize = value; break;
      case DT_PLTREL: pltKind = value; break;
      case DT_INIT_ARRAY: initArray = value; break;
      case DT_INIT_ARRAYSZ: initSize = value; break;
      case DT_FINI_ARRAY: finiArray = value; break;
      case DT_FINI_ARRAYSZ: finiSize = value; break;
      case DT_SYMTAB: case DT_HASH: case DT_GNU_HASH: case DT_VERSYM: case DT_VERDEF: case DT_VERNEED:
        if (!InsideImage(segments, value, 1))
          return B_NOT_AN_EXECUTABLE;
        break;
      default: break;
    }
    if (ended)
      break;
  }
  if (!ended || stringTable == 0 || !FileOffsetOf(segments, stringTable, stringSize, &offset))
    return B_NOT_AN_EXECUTABLE;
  for (const ElfW(Dyn)& entry : entries) {
    if (entry.d_tag == DT_NULL)
      break;
    if ((entry.d_tag == DT_NEEDED || entry.d_tag == DT_SONAME || entry.d_tag == DT_RPATH
         || entry.d_tag == DT_RUNPATH) && entry.d_un.d_val >= stringSize)
      return B_NOT_AN_EXECUTABLE;
  }
  if ((initSize > 0 && !InsideImage(segments, initArray, initSize))
      || (finiSize > 0 && !InsideImage(segments, finiArray, finiSize)))
    return B_NOT_AN_EXECUTABLE;
  bool pltIsRela = pltKind != DT_REL;
  if (!RelocationsInside<ElfW(Rela)>(fd, segments, rela, rela != 0 ? relaSize : 0)
      || !RelocationsInside<ElfW(Rel)>(fd, segments, rel, rel != 0 ? relSize : 0)
      || (pltIsRela ? !RelocationsInside<ElfW(Rela)>(fd, segments, plt, plt != 0 ? pltSize : 0)
                    : !RelocationsInside<ElfW(Rel)>(fd, segments, plt, plt != 0 ? pltSize : 0)))
    return B_NOT_AN_EXECUTABLE;
  return B_OK;
}

// Checks that the open file is a whole shared object for this machine
// before the dynamic loader maps it: the loader trusts the header and maps
// the segments as they are described, so a file cut short (an add-on
// still being copied) would fault when a page beyond its end is touched.
// The dynamic section and the tables the loader reads through it are
// checked too (CheckDynamicSection).
status_t CheckSharedObject(int fd, uint64_t size)
{
  ElfW(Ehdr) header;
  if (size < sizeof(header) || !ReadFully(fd, &header, sizeof(header), 0))
    return B_NOT_AN_EXECUTABLE;
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kElfClass
      || header.e_ident[EI_DATA] != kElfData || header.e_ident[EI_VERSION] != EV_CURRENT
      || header.e_type != ET_DYN || header.e_version != EV_CURRENT
      || (kElfMachine != EM_NONE && header.e_machine != kElfMachine))
    return B_NOT_AN_EXECUTABLE;
  // PN_XNUM (a count kept elsewhere) is not followed by the loader.
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum == PN_XNUM
      || !InsideFile(header.e_phoff, uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), size))
    return B_NOT_AN_EXECUTABLE;

  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!ReadFully(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)),
                 static_cast<off_t>(header.e_phoff)))
    return B_NOT_AN_EXECUTABLE;
  bool loadable = false;
  const ElfW(Phdr)* dynamic = nullptr;
  for (const ElfW(Phdr)& segment : segments) {
    if (segment.p_type == PT_NULL)
      continue;
    if (!InsideFile(segment.p_offset, segment.p_filesz, size))
      return B_NOT_AN_EXECUTABLE;
    if (segment.p_type == PT_LOAD) {
      if (segment.p_filesz > segment.p_memsz)
        return B_NOT_AN_EXECUTABLE;
      loadable = true;
    }
    if (segment.p_type == PT_DYNAMIC && dynamic == nullptr)
      dynamic = &segment;
  }
  if (!loadable || dynamic == nullptr)
    return B_NOT_AN_EXECUTABLE;
  return CheckDynamicSection(fd, segments, *dynamic);
}

// The status for a failed open of an add-on file.
status_t StatusFromOpenError(int error)
{
  if (error == ENOENT || error == ENOTDIR)
    return B_ENTRY_NOT_FOUND;
  if (error == EACCES || error == EPERM)
    return B_PERMISSION_DENIED;
  return b_status_from_errno(error);
}

// The status for a failed dlopen of an existing file, from the loader's
// message.
status_t StatusFromLoaderMessage(const char* message)
{
  if (message == nullptr)
    return B_ERROR;
  if (strstr(message, "Permission denied") != nullptr || strstr(message, "Operation not permitted") != nullptr)
    return B_PERMISSION_DENIED;
  if (strstr(message, "undefined symbol") != nullptr)
    return B_MISSING_SYMBOL;
  if (strstr(message, "cannot open shared object file") != nullptr)
    return B_MISSING_LIBRARY;
  if (strstr(message, "invalid ELF header") != nullptr || strstr(message, "file too short") != nullptr
      || strstr(message, "wrong ELF class") != nullptr || strstr(message, "not a dynamic") != nullptr
      || strstr(message, "ELF file") != nullptr || strstr(message, "cannot dynamically load") != nullptr)
    return B_NOT_AN_EXECUTABLE;
  return B_ERROR;
}

}  // namespace

image_id load_add_on(const char* path)
{
  if (path == nullptr || path[0] == '\0')
    return B_BAD_VALUE;
  // Opening never waits (a FIFO under an add-on's name opens at once and is
  // refused as no regular file).
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return StatusFromOpenError(errno);
  struct stat st;
  status_t checked = B_NOT_AN_EXECUTABLE;
  if (fstat(fd, &st) != 0)
    checked = b_status_from_errno(errno);
  else if (S_ISREG(st.st_mode))
    checked = CheckSharedObject(fd, static_cast<uint64_t>(st.st_size));
  close(fd);
  if (checked != B_OK)
    return checked;

  // dlopen only takes a name without a slash as a library to search for;
  // an add-on is always this file.
  BString file(path);
  if (strchr(path, '/') == nullptr)
    file.Prepend("./");
  void* handle = dlopen(file.String(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr)
    return StatusFromLoaderMessage(dlerror());

  std::lock_guard<std::mutex> lock(sImagesLock);
  if (sNextImage <= 0) {
    dlclose(handle);
    return B_NO_MEMORY;
  }
  image_id id = sNextImage++;
  sImages[id] = handle;
  return id;
}

status_t unload_add_on(image_id image)
{
  void* handle = nullptr;
  {
    std::lock_guard<std::mutex> lock(sImagesLock);
    auto it = sImages.find(image);
    if (it == sImages.end())
      return B_BAD_IMAGE_ID;
    handle = it->second;
    sImages.erase(it);
  }
  return dlclose(handle) == 0 ? B_OK : B_ERROR;
}

status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location)
{
  if (name == nullptr || location == nullptr)
    return B_BAD_VALUE;
  void* handle = nullptr;
  {
    std::lock_guard<std::mutex> lock(sImagesLock);
    auto it = sImages.find(image);
    if (it == sImages.end())
      return B_BAD_IMAGE_ID;
    handle = it->second;
  }
  dlerror();
  void* address = dlsym(handle, name);
  if (address == nullptr || dlerror() != nullptr)
    return B_ENTRY_NOT_FOUND;

  // The symbol must be defined by this image itself (dlsym also finds the
  // symbols of the libraries it depends on) and be of the asked type.
  Dl_info info;
  void* entry = nullptr;
  if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0
      || entry == nullptr || info.dli_sname == nullptr || strcmp(info.dli_sname, name) != 0)
    return B_ENTRY_NOT_FOUND;
  struct link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr
      || info.dli_fname == nullptr || strcmp(map->l_name, info.dli_fname) != 0)
    return B_ENTRY_NOT_FOUND;
  const ElfW(Sym)* symbol = static_cast<const ElfW(Sym)*>(entry);
  int type = ELF64_ST_TYPE(symbol->st_info);
  bool isCode = type == STT_FUNC || type == STT_GNU_IFUNC;
  bool isData = type == STT_OBJECT || type == STT_COMMON || type == STT_TLS;
  if ((symbolType == B_SYMBOL_TYPE_TEXT && !isCode) || (symbolType == B_SYMBOL_TYPE_DATA && !isData)
      || (symbolType != B_SYMBOL_TYPE_TEXT && symbolType != B_SYMBOL_TYPE_DATA
          && symbolType != B_SYMBOL_TYPE_ANY))
    return B_ENTRY_NOT_FOUND;
  *location = address;
  return B_OK;
}
