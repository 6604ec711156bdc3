// BEntry: a named place in the file system.
//
// An entry is a directory and a name in it; the name need not exist. Its
// directory part is held resolved (links followed), its last part as
// given, unless the entry was set with traverse, which follows a link in
// the last part to the node it points to. A link that points nowhere, or
// into a loop of links, stays the link itself.
#ifndef _ENTRY_H
#define _ENTRY_H

#include <Statable.h>

#include <string>

class BDirectory;
class BPath;

class BE_EXPORT BEntry : public BStatable {
public:
  BEntry();
  BEntry(const char* path, bool traverse = false);
  BEntry(const BDirectory* dir, const char* path, bool traverse = false);
  BEntry(const BEntry& other);
  ~BEntry() override;

  BEntry& operator=(const BEntry& other);
  bool operator==(const BEntry& other) const;
  bool operator!=(const BEntry& other) const { return !(*this == other); }

  // Fails when the directory part does not exist.
  status_t SetTo(const char* path, bool traverse = false);
  // A path relative to dir; an absolute path ignores dir.
  status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
  void Unset();
  status_t InitCheck() const { return fStatus; }

  // True when something (a link included) exists at the entry.
  bool Exists() const;

  // The stat data of the entry itself: a link is described, not followed.
  status_t GetStat(struct stat* st) const override;

  status_t GetPath(BPath* path) const;
  // Copies the name into buffer, which holds B_FILE_NAME_LENGTH bytes.
  status_t GetName(char* buffer) const;
  // The directory that holds the entry; B_ENTRY_NOT_FOUND for the root.
  status_t GetParent(BEntry* entry) const;
  status_t GetParent(BDirectory* dir) const;

  status_t Remove();

private:
  friend class BDirectory;
  friend class BFile;

  // Sets the entry to name inside the resolved directory path. A name
  // without a slash needs no resolving; knownNotLink skips the look at the
  // node when traverse is asked for.
  status_t SetToChild(const std::string& directory, const char* name, bool traverse,
                      bool knownNotLink);

  std::string fPath;
  status_t fStatus = B_NO_INIT;
  // The last part of fPath was not a link when the entry was set.
  bool fFinal = false;
};

#endif
