// The check load_add_on makes before the dynamic loader sees a file.
#ifndef ZU_BE_ELF_CHECK_H
#define ZU_BE_ELF_CHECK_H

#include <SupportDefs.h>

namespace be_private {

// B_OK when the open file (of `size` bytes) holds a whole ELF shared
// object for this process that the loader can map and relocate without
// reading or writing outside it, B_NOT_AN_EXECUTABLE otherwise. See
// load_add_on in docs/platform.md for what is checked.
status_t CheckSharedObject(int fd, uint64_t size);

}  // namespace be_private

#endif
