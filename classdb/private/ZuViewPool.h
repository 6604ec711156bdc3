// Storage for the small view objects (ZuMethod, ZuVariable) that a walk of
// a class makes and deletes by the hundred: blocks of a size are kept on a
// list of the thread that freed them and handed out again, instead of going
// back to the heap each time. Each list holds at most a few hundred blocks;
// a thread's lists are freed when it ends. Under AddressSanitizer every
// block goes to the heap, so that a view used after its deletion is found.
#ifndef ZU_VIEW_POOL_H
#define ZU_VIEW_POOL_H

#include <stddef.h>

namespace zu_pool {

// A block of size bytes; throws std::bad_alloc as operator new does.
void* Allocate(size_t size);
// Gives back a block that Allocate returned for the same size; null is
// ignored.
void Release(void* block, size_t size);

}  // namespace zu_pool

#endif
