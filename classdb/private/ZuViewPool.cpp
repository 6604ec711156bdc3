/*
 * Serves small blocks from per-thread free lists, one per 16-byte size class, so Allocate pops
 * what Release pushed without a lock. Blocks carry no header: both functions derive the list from
 * the size alone, so a wrong size in Release would file a block under the wrong class.
 */
#include "ZuViewPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZU_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZU_POOL_DISABLED 1
#endif
#endif

namespace zu_pool {

#ifndef ZU_POOL_DISABLED

namespace {

// Blocks are pooled in sizes of 16, 32, 48 and 64 bytes.
constexpr size_t kGrain = 16;
constexpr size_t kClasses = 4;
constexpr unsigned int kMaxKept = 512;

// The link overwrites the start of the freed block itself, so a list needs no extra memory.
struct FreeBlock {
  FreeBlock* next;
};

// Plain data in the thread's static block, so that reaching it costs no
// call; the cleanup at the thread's end is registered on first use.
struct Lists {
  FreeBlock* head[kClasses];
  unsigned int count[kClasses];
  bool registered;
};

__attribute__((tls_model("initial-exec"))) thread_local Lists gLists;

struct Cleanup {
  ~Cleanup()
  {
    for (size_t c = 0; c < kClasses; c++) {
      while (gLists.head[c] != nullptr) {
        FreeBlock* block = gLists.head[c];
        gLists.head[c] = block->next;
        ::operator delete(block);
      }
      gLists.count[c] = 0;
    }
  }
};

void Register()
{
  static thread_local Cleanup cleanup;
  (void)cleanup;
  gLists.registered = true;
}

}  // namespace

void* Allocate(size_t size)
{
  // 17 bytes give (17 + 15) / 16 - 1 = 1, the 32-byte class; 65 give 4, past the last list.
  size_t c = (size + kGrain - 1) / kGrain - 1;
  if (size == 0 || c >= kClasses)
    return ::operator new(size);
  Lists& lists = gLists;
  FreeBlock* block = lists.head[c];
  // A new block gets its whole class size, because one requested for 20 bytes may later serve 32.
  if (block == nullptr)
    return ::operator new((c + 1) * kGrain);
  lists.head[c] = block->next;
  lists.count[c]--;
  return block;
}

void Release(void* block, size_t size)
{
  if (block == nullptr)
    return;
  size_t c = (size + kGrain - 1) / kGrain - 1;
  if (size == 0 || c >= kClasses) {
    ::operator delete(block);
    return;
  }
  Lists& lists = gLists;
  if (!lists.registered)
    Register();
  // The cap bounds a thread that frees more than it allocates: at most 512 * (16 + 32 + 48 + 64)
  // bytes, 80 KiB, stay listed.
  if (lists.count[c] >= kMaxKept) {
    ::operator delete(block);
    return;
  }
  FreeBlock* free = static_cast<FreeBlock*>(block);
  free->next = lists.head[c];
  lists.head[c] = free;
  lists.count[c]++;
}

#else

void* Allocate(size_t size)
{
  return ::operator new(size);
}

void Release(void* block, size_t /*size*/)
{
  ::operator delete(block);
}

#endif

}  // namespace zu_pool
