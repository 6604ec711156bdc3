/*
 * Path helpers in two layers: text-only functions that tidy, split and join paths, and functions
 * that ask the file system where a path really leads. MakeAbsolute produces the absolute, tidy
 * form that the splitting helpers and ResolveParent expect. Results go into strings the caller
 * owns, and failures come back as a status or false.
 */
#include "StorageUtils.h"

#include <StorageDefs.h>

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace be_storage {

namespace {

bool CurrentDirectory(std::string* out)
{
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof(buffer)) == nullptr)
    return false;
  out->assign(buffer);
  return true;
}

}  // namespace

status_t MakeAbsolute(const char* path, std::string* out, bool* hasDotDot)
{
  if (path == nullptr || *path == '\0')
    return B_BAD_VALUE;
  std::string raw;
  if (*path != '/') {
    if (!CurrentDirectory(&raw))
      return b_status_from_errno(errno);
    raw += '/';
  }
  raw += path;

  std::string tidy;
  tidy.reserve(raw.size());
  bool dotDot = false;
  size_t i = 0;
  while (i < raw.size()) {
    while (i < raw.size() && raw[i] == '/')
      ++i;
    size_t start = i;
    while (i < raw.size() && raw[i] != '/')
      ++i;
    size_t length = i - start;
    // An empty part arises only from slashes at the end. In /home, "a//./b/" becomes "/home/a/b".
    if (length == 0 || (length == 1 && raw[start] == '.'))
      continue;
    // A ".." stays in the path, because dropping it with the part before it would be wrong when
    // that part is a link.
    if (length == 2 && raw[start] == '.' && raw[start + 1] == '.')
      dotDot = true;
    tidy += '/';
    tidy.append(raw, start, length);
  }
  if (tidy.empty())
    tidy = "/";
  *out = std::move(tidy);
  if (hasDotDot != nullptr)
    *hasDotDot = dotDot;
  return B_OK;
}

// The result points into path, so it is valid only while that string lives unchanged.
const char* LeafOf(const std::string& path)
{
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
}

bool ParentOf(const std::string& path, std::string* parent)
{
  if (path.empty() || path == "/")
    return false;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return false;
  // The parent of "/etc" is "/" and not an empty string; "/a/b" gives "/a".
  parent->assign(path, 0, slash == 0 ? 1 : slash);
  return true;
}

std::string Join(const std::string& directory, const char* relative)
{
  std::string joined = directory;
  if (joined.empty() || joined.back() != '/')
    joined += '/';
  joined += relative;
  return joined;
}

status_t ResolveParent(std::string* path)
{
  if (*path == "/")
    return B_OK;
  // leaf points into *path, so *path must not change until Join has copied the leaf.
  const char* leaf = LeafOf(*path);
  if (strlen(leaf) >= B_FILE_NAME_LENGTH)
    return B_NAME_TOO_LONG;
  char resolved[PATH_MAX];
  // ".." names no entry of its own that could be kept, so the whole path is resolved.
  if (strcmp(leaf, "..") == 0) {
    if (realpath(path->c_str(), resolved) == nullptr)
      return b_status_from_errno(errno);
    path->assign(resolved);
    return B_OK;
  }
  std::string parent;
  if (!ParentOf(*path, &parent))
    return B_BAD_VALUE;
  if (realpath(parent.c_str(), resolved) == nullptr)
    return b_status_from_errno(errno);
  struct stat st;
  if (stat(resolved, &st) != 0)
    return b_status_from_errno(errno);
  // realpath also succeeds for a plain file, which cannot hold the leaf.
  if (!S_ISDIR(st.st_mode))
    return B_NOT_A_DIRECTORY;
  *path = Join(resolved, leaf);
  return B_OK;
}

bool ResolveOpenNode(int fd, const std::string& path, std::string* out)
{
  // Resolving a path part by part costs a look-up for every part; the
  // kernel knows where an open node is.
  char link[64];
  snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  char resolved[PATH_MAX + 1];
  ssize_t length = readlink(link, resolved, sizeof(resolved));
  // readlink adds no NUL and does not report truncation, so a completely filled buffer counts as
  // too long. Pipes and sockets give text that does not start with a slash.
  if (length > 0 && static_cast<size_t>(length) < sizeof(resolved) && resolved[0] == '/') {
    resolved[length] = '\0';
    // A node removed since it was opened has no path any more.
    struct stat byPath;
    struct stat byFd;
    // Device and inode must both match, since another node may have taken the name since the open.
    if (stat(resolved, &byPath) == 0 && fstat(fd, &byFd) == 0 && byPath.st_dev == byFd.st_dev &&
        byPath.st_ino == byFd.st_ino) {
      out->assign(resolved, static_cast<size_t>(length));
      return true;
    }
  }
  if (realpath(path.c_str(), resolved) == nullptr)
    return false;
  out->assign(resolved);
  return true;
}

bool ResolveLinks(std::string* path)
{
  struct stat st;
  // lstat looks at the link itself, so a path that is not a link returns without the cost of
  // realpath.
  if (lstat(path->c_str(), &st) != 0)
    return false;
  if (!S_ISLNK(st.st_mode))
    return true;
  char resolved[PATH_MAX];
  if (realpath(path->c_str(), resolved) == nullptr)
    return false;
  path->assign(resolved);
  return true;
}

}  // namespace be_storage
