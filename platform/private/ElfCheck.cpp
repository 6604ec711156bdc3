#include <ElfCheck.h>

#include <elf.h>
#include <errno.h>
#include <link.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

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
// The type of a relative relocation here (0: not known, not checked).
#if defined(__x86_64__)
constexpr uint64_t kRelativeRelocation = R_X86_64_RELATIVE;
#elif defined(__aarch64__)
constexpr uint64_t kRelativeRelocation = R_AARCH64_RELATIVE;
#elif defined(__i386__)
constexpr uint64_t kRelativeRelocation = R_386_RELATIVE;
#else
constexpr uint64_t kRelativeRelocation = 0;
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
// segment (with all of `flags`, such as PF_W).
bool InsideImage(const std::vector<ElfW(Phdr)>& segments, uint64_t address, uint64_t length,
                 ElfW(Word) flags = 0)
{
  for (const ElfW(Phdr)& segment : segments) {
    if (segment.p_type == PT_LOAD && (segment.p_flags & flags) == flags && address >= segment.p_vaddr
        && InsideFile(address - segment.p_vaddr, length, segment.p_memsz))
      return true;
  }
  return false;
}

// Reads the image's bytes [address, address + length) from the file;
// false when they are not all in the file-backed part of one segment.
bool ReadImage(int fd, const std::vector<ElfW(Phdr)>& segments, uint64_t address, uint64_t length,
               void* buffer)
{
  uint64_t offset;
  return FileOffsetOf(segments, address, length, &offset)
         && ReadFully(fd, buffer, length, static_cast<off_t>(offset));
}

// Reads `count` entries of type T at `address` of the image.
template <typename T>
bool ReadTable(int fd, const std::vector<ElfW(Phdr)>& segments, uint64_t address, uint64_t count,
               std::vector<T>* table)
{
  uint64_t offset;
  if (count > UINT64_MAX / sizeof(T) || !FileOffsetOf(segments, address, count * sizeof(T), &offset))
    return false;
  table->resize(count);
  return count == 0 || ReadFully(fd, table->data(), count * sizeof(T), static_cast<off_t>(offset));
}

template <typename R>
uint64_t SymbolIndex(const R& relocation)
{
  return sizeof(void*) == 8 ? ELF64_R_SYM(relocation.r_info) : ELF32_R_SYM(relocation.r_info);
}

// Reads the relocation table at `address` (`length` bytes of entries of
// type R): true when every entry writes inside the image; `symbols` is
// raised to one more than the highest symbol index an entry names.
template <typename R>
bool Relocations(int fd, const std::vector<ElfW(Phdr)>& segments, uint64_t address, uint64_t length,
                 bool textRelocations, std::vector<R>* entries, uint64_t* symbols)
{
  entries->clear();
  if (address == 0 || length == 0)
    return true;
  if (length % sizeof(R) != 0 || !ReadTable(fd, segments, address, length / sizeof(R), entries))
    return false;
  for (const R& entry : *entries) {
    if (!InsideImage(segments, entry.r_offset, sizeof(ElfW(Addr)), textRelocations ? 0 : PF_W))
      return false;
    *symbols = std::max(*symbols, SymbolIndex(entry) + 1);
  }
  return true;
}

template <typename R>
uint64_t RelocationType(const R& relocation)
{
  return sizeof(void*) == 8 ? ELF64_R_TYPE(relocation.r_info) : ELF32_R_TYPE(relocation.r_info);
}

// Whether the first `count` relocations exist and are relative ones.
template <typename R>
bool RelativeFirst(const std::vector<R>& entries, uint64_t count)
{
  if (count > entries.size())
    return false;
  for (uint64_t i = 0; kRelativeRelocation != 0 && i < count; i++) {
    if (RelocationType(entries[i]) != kRelativeRelocation)
      return false;
  }
  return true;
}

// Whether [address, address + 1) lies in an executable loadable segment.
bool InsideCode(const std::vector<ElfW(Phdr)>& segments, uint64_t address)
{
  for (const ElfW(Phdr)& segment : segments) {
    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0 && address >= segment.p_vaddr
        && address - segment.p_vaddr < segment.p_memsz)
      return true;
  }
  return false;
}

// Whether each entry of a constructor or destructor array is filled by a
// relocation (the loader calls what the entries hold once relocated, and an
// entry that no relocation fills holds an address of the file, not of the
// process), and each one a relative relocation fills points into code:
// the addend of an entry of `relocations`, or for a packed relative
// relocation (at one of `packed`) the value the file holds there. Both
// lists are sorted by the place they write.
bool ConstructorsInsideCode(int fd, const std::vector<ElfW(Phdr)>& segments,
                            const std::vector<ElfW(Rela)>& relocations, const std::vector<uint64_t>& packed,
                            uint64_t array, uint64_t size)
{
  if (array == 0 || size == 0 || kRelativeRelocation == 0)
    return true;
  if (size % sizeof(ElfW(Addr)) != 0)
    return false;
  for (uint64_t slot = array; slot - array < size; slot += sizeof(ElfW(Addr))) {
    auto found = std::lower_bound(relocations.begin(), relocations.end(), slot,
                                  [](const ElfW(Rela)& r, uint64_t place) { return r.r_offset < place; });
    if (found != relocations.end() && found->r_offset == slot) {
      if (RelocationType(*found) == kRelativeRelocation
          && !InsideCode(segments, static_cast<uint64_t>(found->r_addend)))
        return false;
      continue;
    }
    ElfW(Addr) stored;
    if (!std::binary_search(packed.begin(), packed.end(), slot)
        || !ReadImage(fd, segments, slot, sizeof(stored), &stored) || !InsideCode(segments, stored))
      return false;
  }
  return true;
}

// Whether every relative relocation of the packed table at `address`
// (`length` bytes) writes inside the image, as Relocations; the places are added to
// `places`. An even entry is an address, an odd one a bit map of the 63
// words after the last address.
bool PackedRelocations(int fd, const std::vector<ElfW(Phdr)>& segments, uint64_t address, uint64_t length,
                       bool textRelocations, std::vector<uint64_t>* places)
{
  if (address == 0 || length == 0)
    return true;
  std::vector<ElfW(Addr)> entries;
  if (length % sizeof(ElfW(Addr)) != 0
      || !ReadTable(fd, segments, address, length / sizeof(ElfW(Addr)), &entries))
    return false;
  const uint64_t word = sizeof(ElfW(Addr));
  const int bitsPerMap = static_cast<int>(word * 8) - 1;
  uint64_t where = 0;
  for (ElfW(Addr) entry : entries) {
    if ((entry & 1) == 0) {
      if (!InsideImage(segments, entry, word, textRelocations ? 0 : PF_W))
        return false;
      places->push_back(entry);
      where = entry + word;
      continue;
    }
    for (int bit = 1; bit <= bitsPerMap; bit++) {
      uint64_t place = where + static_cast<uint64_t>(bit - 1) * word;
      if (((entry >> bit) & 1) != 0) {
        if (!InsideImage(segments, place, word, textRelocations ? 0 : PF_W))
          return false;
        places->push_back(place);
      }
    }
    where += static_cast<uint64_t>(bitsPerMap) * word;
  }
  return true;
}

// The number of symbols the hash table the loader searches (the GNU one
// when there is one) leads to, 0 without one; false when that table is
// damaged: an empty bucket array (the loader divides by its size), or
// buckets and chains that lead outside it.
bool CountHashedSymbols(int fd, const std::vector<ElfW(Phdr)>& segments, uint64_t sysvHash,
                        uint64_t gnuHash, uint64_t* count)
{
  if (gnuHash != 0) {
    uint32_t head[4];  // buckets, first hashed symbol, bloom words, bloom shift
    if (!ReadImage(fd, segments, gnuHash, sizeof(head), head) || head[0] == 0 || head[2] == 0)
      return false;
    uint64_t bucketsAt = gnuHash + sizeof(head) + uint64_t{head[2]} * sizeof(ElfW(Addr));
    std::vector<uint32_t> buckets;
    if (!ReadTable(fd, segments, bucketsAt, head[0], &buckets))
      return false;
    uint32_t last = 0;
    for (uint32_t bucket : buckets) {
      if (bucket != 0 && bucket < head[1])
        return false;
      last = std::max(last, bucket);
    }
    if (last == 0) {
      *count = head[1];
      return true;
    }
    // The chain of the last bucket ends the table: its last entry has the
    // low bit set.
    uint64_t chainsAt = bucketsAt + uint64_t{head[0]} * sizeof(uint32_t);
    for (uint64_t index = last;; index++) {
      uint32_t value;
      if (!ReadImage(fd, segments, chainsAt + (index - head[1]) * sizeof(uint32_t), sizeof(value), &value))
        return false;
      if ((value & 1) != 0) {
        *count = index + 1;
        return true;
      }
    }
  }
  if (sysvHash != 0) {
    uint32_t head[2];  // buckets, chains (one a symbol)
    std::vector<uint32_t> table;
    if (!ReadImage(fd, segments, sysvHash, sizeof(head), head) || head[0] == 0
        || !ReadTable(fd, segments, sysvHash + sizeof(head), uint64_t{head[0]} + head[1], &table))
      return false;
    for (uint32_t index : table) {
      if (index >= head[1])
        return false;
    }
    *count = head[1];
    return true;
  }
  *count = 0;
  return true;
}

// Walk the version needs (Verneed, Vernaux) or definitions (Verdef,
// Verdaux) as the loader does, following the offsets to the next entry
// until one is 0 (the counts of the entries are not what the loader goes
// by): every entry must lie in the image and every name inside the string
// table. `highest` is raised to the highest version index they give, the
// size the loader makes its table of versions.
const int kMaxVersionEntries = 65536;

bool VersionNeedsInside(int fd, const std::vector<ElfW(Phdr)>& segments, uint64_t address,
                        uint64_t stringSize, uint64_t* highest)
{
  int steps = 0;
  while (address != 0) {
    ElfW(Verneed) need;
    if (++steps > kMaxVersionEntries || !ReadImage(fd, segments, address, sizeof(need), &need)
        || need.vn_file >= stringSize)
      return false;
    for (uint64_t auxAddress = address + need.vn_aux;;) {
      ElfW(Vernaux) aux;
      if (++steps > kMaxVersionEntries || !ReadImage(fd, segments, auxAddress, sizeof(aux), &aux)
          || aux.vna_name >= stringSize)
        return false;
      *highest = std::max<uint64_t>(*highest, aux.vna_other & 0x7fff);
      if (aux.vna_next == 0)
        break;
      auxAddress += aux.vna_next;
    }
    address = need.vn_next != 0 ? address + need.vn_next : 0;
  }
  return true;
}

bool VersionDefinitionsInside(int fd, const std::vector<ElfW(Phdr)>& segments, uint64_t address,
                              uint64_t stringSize, uint64_t* highest)
{
  int steps = 0;
  while (address != 0) {
    ElfW(Verdef) definition;
    if (++steps > kMaxVersionEntries
        || !ReadImage(fd, segments, address, sizeof(definition), &definition))
      return false;
    *highest = std::max<uint64_t>(*highest, definition.vd_ndx & 0x7fff);
    for (uint64_t auxAddress = address + definition.vd_aux;;) {
      ElfW(Verdaux) aux;
      if (++steps > kMaxVersionEntries || !ReadImage(fd, segments, auxAddress, sizeof(aux), &aux)
          || aux.vda_name >= stringSize)
        return false;
      if (aux.vda_next == 0)
        break;
      auxAddress += aux.vda_next;
    }
    address = definition.vd_next != 0 ? address + definition.vd_next : 0;
  }
  return true;
}

// The loader reads the dynamic section and the tables it points to while
// it maps the object, before any of the object's own code runs: each must
// lie where the image has it, each name inside the string table, and every
// relocation must write inside the image.
status_t CheckDynamicSection(int fd, const std::vector<ElfW(Phdr)>& segments, const ElfW(Phdr)& dynamic)
{
  std::vector<ElfW(Dyn)> entries;
  if (dynamic.p_filesz < sizeof(ElfW(Dyn))
      || !ReadTable(fd, segments, dynamic.p_vaddr, dynamic.p_filesz / sizeof(ElfW(Dyn)), &entries))
    return B_NOT_AN_EXECUTABLE;
  // The loader keeps the last entry of each kind, up to the first DT_NULL.
  std::map<ElfW(Sxword), uint64_t> tags;
  bool ended = false;
  for (const ElfW(Dyn)& entry : entries) {
    if (entry.d_tag == DT_NULL) {
      ended = true;
      break;
    }
    tags[entry.d_tag] = entry.d_un.d_val;
  }
  if (!ended)
    return B_NOT_AN_EXECUTABLE;
  auto has = [&](ElfW(Sxword) tag) { return tags.count(tag) != 0; };
  auto value = [&](ElfW(Sxword) tag) { return has(tag) ? tags[tag] : 0; };

  // Tables come with their sizes, entries have this machine's sizes, as
  // the loader takes for granted.
  const struct {
    ElfW(Sxword) table, size, entry;
    uint64_t entrySize;
  } kTables[] = {
    {DT_RELA, DT_RELASZ, DT_RELAENT, sizeof(ElfW(Rela))},
    {DT_REL, DT_RELSZ, DT_RELENT, sizeof(ElfW(Rel))},
    {DT_JMPREL, DT_PLTRELSZ, 0, 0},
    {DT_INIT_ARRAY, DT_INIT_ARRAYSZ, 0, 0},
    {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, 0, 0},
    {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, 0, 0},
    {DT_SYMTAB, 0, DT_SYMENT, sizeof(ElfW(Sym))},
#ifdef DT_RELR
    {DT_RELR, DT_RELRSZ, DT_RELRENT, sizeof(ElfW(Addr))},
#endif
  };
  for (const auto& t : kTables) {
    if (!has(t.table))
      continue;
    if ((t.size != 0 && !has(t.size)) || (t.entry != 0 && value(t.entry) != t.entrySize))
      return B_NOT_AN_EXECUTABLE;
  }
  // With DT_PLTREL the loader takes the table of DT_JMPREL for given.
  if (has(DT_PLTREL) && ((value(DT_PLTREL) != DT_RELA && value(DT_PLTREL) != DT_REL) || !has(DT_JMPREL)))
    return B_NOT_AN_EXECUTABLE;

  const uint64_t stringSize = value(DT_STRSZ);
  uint64_t offset;
  if (!has(DT_STRTAB) || !FileOffsetOf(segments, value(DT_STRTAB), stringSize, &offset))
    return B_NOT_AN_EXECUTABLE;
  for (const ElfW(Dyn)& entry : entries) {
    if (entry.d_tag == DT_NULL)
      break;
    if ((entry.d_tag == DT_NEEDED || entry.d_tag == DT_SONAME || entry.d_tag == DT_RPATH
         || entry.d_tag == DT_RUNPATH) && entry.d_un.d_val >= stringSize)
      return B_NOT_AN_EXECUTABLE;
  }

  // Code the loader calls before the object's own code runs lies in an
  // executable segment.
  for (ElfW(Sxword) tag : {DT_INIT, DT_FINI}) {
    if (has(tag) && !InsideCode(segments, value(tag)))
      return B_NOT_AN_EXECUTABLE;
  }
  for (const auto& array : {std::make_pair(DT_INIT_ARRAY, DT_INIT_ARRAYSZ),
                            std::make_pair(DT_FINI_ARRAY, DT_FINI_ARRAYSZ),
                            std::make_pair(DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ)}) {
    if (has(array.first) && value(array.second) > 0
        && !InsideImage(segments, value(array.first), value(array.second)))
      return B_NOT_AN_EXECUTABLE;
  }

  // The relocations write inside the image; the symbols they name and the
  // symbols the hash table leads to lie in the symbol table, each named
  // inside the string table, with their versions.
  uint64_t symbols = 0;
  std::vector<ElfW(Rela)> withAddends;
  std::vector<ElfW(Rel)> withoutAddends;
  bool pltWithAddends = value(DT_PLTREL) != DT_REL;
  bool text = has(DT_TEXTREL) || (value(DT_FLAGS) & DF_TEXTREL) != 0;
  if (!Relocations(fd, segments, value(DT_RELA), value(DT_RELASZ), text, &withAddends, &symbols)
      || !Relocations(fd, segments, value(DT_REL), value(DT_RELSZ), text, &withoutAddends, &symbols))
    return B_NOT_AN_EXECUTABLE;
  // The loader applies the first DT_RELACOUNT (DT_RELCOUNT) relocations as
  // relative ones without looking at their type.
  if (!RelativeFirst(withAddends, value(DT_RELACOUNT)) || !RelativeFirst(withoutAddends, value(DT_RELCOUNT)))
    return B_NOT_AN_EXECUTABLE;
  std::vector<uint64_t> packed;
#ifdef DT_RELR
  if (!PackedRelocations(fd, segments, value(DT_RELR), value(DT_RELRSZ), text, &packed))
    return B_NOT_AN_EXECUTABLE;
#endif
  std::sort(packed.begin(), packed.end());
  std::vector<ElfW(Rela)> byPlace = withAddends;
  std::sort(byPlace.begin(), byPlace.end(),
            [](const ElfW(Rela)& a, const ElfW(Rela)& b) { return a.r_offset < b.r_offset; });
  for (const auto& array : {std::make_pair(DT_INIT_ARRAY, DT_INIT_ARRAYSZ),
                            std::make_pair(DT_FINI_ARRAY, DT_FINI_ARRAYSZ),
                            std::make_pair(DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ)}) {
    if (!ConstructorsInsideCode(fd, segments, byPlace, packed, value(array.first), value(array.second)))
      return B_NOT_AN_EXECUTABLE;
  }
  std::vector<ElfW(Rela)> pltWith;
  std::vector<ElfW(Rel)> pltWithout;
  if (pltWithAddends
          ? !Relocations(fd, segments, value(DT_JMPREL), value(DT_PLTRELSZ), text, &pltWith, &symbols)
          : !Relocations(fd, segments, value(DT_JMPREL), value(DT_PLTRELSZ), text, &pltWithout, &symbols))
    return B_NOT_AN_EXECUTABLE;

  uint64_t hashed = 0;
  std::vector<ElfW(Sym)> symbolEntries;
  if (!has(DT_SYMTAB) || !CountHashedSymbols(fd, segments, value(DT_HASH), value(DT_GNU_HASH), &hashed)
      || !ReadTable(fd, segments, value(DT_SYMTAB), std::max(symbols, hashed), &symbolEntries))
    return B_NOT_AN_EXECUTABLE;
  for (const ElfW(Sym)& symbol : symbolEntries) {
    if (symbol.st_name >= stringSize && symbol.st_name != 0)
      return B_NOT_AN_EXECUTABLE;
  }
  // Each symbol's version index is one the version tables give (0 and 1,
  // local and global, need none); with version tables, the loader reads
  // the symbols' versions.
  uint64_t highestVersion = 1;
  if ((has(DT_VERNEED) || has(DT_VERDEF)) && !has(DT_VERSYM))
    return B_NOT_AN_EXECUTABLE;
  std::vector<ElfW(Half)> versionEntries;
  if (!VersionNeedsInside(fd, segments, value(DT_VERNEED), stringSize, &highestVersion)
      || !VersionDefinitionsInside(fd, segments, value(DT_VERDEF), stringSize, &highestVersion)
      || (has(DT_VERSYM) && !ReadTable(fd, segments, value(DT_VERSYM), symbolEntries.size(), &versionEntries)))
    return B_NOT_AN_EXECUTABLE;
  for (ElfW(Half) version : versionEntries) {
    if ((version & 0x7fff) > highestVersion)
      return B_NOT_AN_EXECUTABLE;
  }
  return B_OK;
}

}  // namespace

namespace be_private {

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
  uint64_t loadedEnd = 0;
  const ElfW(Phdr)* dynamic = nullptr;
  for (const ElfW(Phdr)& segment : segments) {
    if (segment.p_type == PT_NULL)
      continue;
    if (!InsideFile(segment.p_offset, segment.p_filesz, size))
      return B_NOT_AN_EXECUTABLE;
    if (segment.p_type == PT_LOAD) {
      // Loadable segments follow each other in memory without overlapping:
      // the loader reserves the span from the first to the last and maps
      // each one at its fixed place inside it.
      if (segment.p_filesz > segment.p_memsz || segment.p_vaddr < loadedEnd
          || segment.p_memsz > UINT64_MAX - segment.p_vaddr)
        return B_NOT_AN_EXECUTABLE;
      loadedEnd = segment.p_vaddr + segment.p_memsz;
      loadable = true;
    }
    if (segment.p_type == PT_DYNAMIC && dynamic == nullptr)
      dynamic = &segment;
  }
  if (!loadable || dynamic == nullptr)
    return B_NOT_AN_EXECUTABLE;
  // The range the loader makes read-only after relocating lies in the image.
  for (const ElfW(Phdr)& segment : segments) {
    if (segment.p_type == PT_GNU_RELRO && segment.p_memsz > 0
        && !InsideImage(segments, segment.p_vaddr, segment.p_memsz))
      return B_NOT_AN_EXECUTABLE;
  }
  return CheckDynamicSection(fd, segments, *dynamic);
}

}  // namespace be_private
