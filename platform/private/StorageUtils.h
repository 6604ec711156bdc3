// Path helpers shared by the storage kit.
#ifndef _ZU_STORAGE_UTILS_H
#define _ZU_STORAGE_UTILS_H

#include <SupportDefs.h>

#include <string>

namespace be_storage {

// Makes path absolute (against the working directory) and tidies it without
// touching the file system: repeated and trailing slashes and "." parts go.
// *hasDotDot tells whether a ".." part remains. B_BAD_VALUE for an empty or
// null path.
status_t MakeAbsolute(const char* path, std::string* out, bool* hasDotDot);

// Resolves the directory part of an absolute, tidy path with realpath(3),
// keeping the last part as it is (it need not exist). A last part of ".."
// resolves the whole path. Fails when the directory does not exist.
status_t ResolveParent(std::string* path);

// Follows the links of an existing path to the final node. A dangling link
// or a loop of links leaves path unchanged. True when the path now ends in
// something that is not a link.
bool ResolveLinks(std::string* path);

// The resolved path of the node open at fd, which was opened by path: asked
// of the kernel in one call where it can tell, else resolved with
// realpath(3). False when neither works.
bool ResolveOpenNode(int fd, const std::string& path, std::string* out);

// The last part of an absolute, tidy path ("" for the root).
const char* LeafOf(const std::string& path);

// The path of the parent directory; false for the root.
bool ParentOf(const std::string& path, std::string* parent);

// Joins a directory path and a relative path.
std::string Join(const std::string& directory, const char* relative);

}  // namespace be_storage

#endif
