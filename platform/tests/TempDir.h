// A scratch directory made for one test and removed with everything in it.
#ifndef ZU_PLATFORM_TESTS_TEMP_DIR_H
#define ZU_PLATFORM_TESTS_TEMP_DIR_H

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Owns the directory from construction to destruction. Copying is deleted because a second owner
// would remove the same tree.
class TempDir {
public:
  TempDir()
  {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/zu-platform-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable buffer. On failure fPath stays
    // empty, which Ok and the destructor test for.
    if (mkdtemp(&pattern[0]) != nullptr)
      fPath = pattern;
  }

  ~TempDir()
  {
    // FTW_DEPTH visits contents before their directory, which can only be removed once empty.
    // FTW_PHYS does not follow links, so their targets outside the tree stay.
    if (!fPath.empty())
      nftw(fPath.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
  }

  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool Ok() const { return !fPath.empty(); }
  const std::string& Path() const { return fPath; }
  std::string operator/(const std::string& name) const { return fPath + "/" + name; }

  // Writes a file of the given bytes; false when it cannot.
  bool Write(const std::string& name, const std::string& bytes) const
  {
    FILE* file = fopen((*this / name).c_str(), "wb");
    if (file == nullptr)
      return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first, so it happens after a short write too.
    return fclose(file) == 0 && ok;
  }

  bool MakeDir(const std::string& name) const { return mkdir((*this / name).c_str(), 0755) == 0; }

  bool Link(const std::string& target, const std::string& name) const
  {
    return symlink(target.c_str(), (*this / name).c_str()) == 0;
  }

private:
  static int Remove(const char* path, const struct stat*, int, struct FTW*)
  {
    ::remove(path);
    // Returning 0 lets the walk go on past anything that could not be removed.
    return 0;
  }

  std::string fPath;
};

#endif
