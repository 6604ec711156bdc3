#include <image.h>

#include <ElfCheck.h>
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

namespace {

std::mutex sImagesLock;
std::map<image_id, void*> sImages;
image_id sNextImage = 1;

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
    checked = be_private::CheckSharedObject(fd, static_cast<uint64_t>(st.st_size));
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
