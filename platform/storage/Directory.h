// BDirectory: a directory opened for reading its entries.
//
// Entries come in the order the file system gives them (no sorting); "."
// and ".." are never given.
#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <Node.h>

#include <dirent.h>

class BEntry;

class BE_EXPORT BDirectory : public BNode {
public:
  BDirectory();
  BDirectory(const char* path);
  BDirectory(const BEntry* entry);
  BDirectory(const BDirectory* dir, const char* path);
  ~BDirectory() override;

  // B_NOT_A_DIRECTORY when the path names something else.
  status_t SetTo(const char* path);
  status_t SetTo(const BEntry* entry);
  status_t SetTo(const BDirectory* dir, const char* path);
  void Unset() override;

  // The directory's own entry.
  status_t GetEntry(BEntry* entry) const;

  // The next entry; with traverse, a link is followed to its target (a
  // dangling link is given as the link). B_ENTRY_NOT_FOUND at the end.
  status_t GetNextEntry(BEntry* entry, bool traverse = false);
  // Starts the entries again from the first.
  status_t Rewind();
  // The number of entries; the position of GetNextEntry is not moved.
  int32 CountEntries() const;

  // The entry at path relative to this directory, which must exist.
  status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
  bool Contains(const char* path) const;

private:
  friend class BEntry;

  DIR* fDir = nullptr;
};

#endif
