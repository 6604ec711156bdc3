#ifndef ZU_BYTE_SEARCH_H
#define ZU_BYTE_SEARCH_H

// Searches of a text for a few kinds of byte, sixteen bytes at a time where
// the processor has the instructions for it, shared by the readers that
// pass over text they do not keep.

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zu_bytes {

// The first byte at or after p that is one of Stops, or end.
template <char... Stops>
inline const char* FindFirstOf(const char* p, const char* end)
{
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, _mm_set1_epi8(Stops)))), ...);
    const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (bits != 0)
      return p + __builtin_ctz(bits);
    p += 16;
  }
#endif
  while (p < end && ((*p != Stops) && ...))
    ++p;
  return p;
}

// The position just after the first "*/" that begins at or after from and
// ends before end, or null when the comment is not closed there.
inline const char* FindCommentClose(const char* from, const char* end)
{
  const char* q = from;
#if defined(__SSE2__)
  // Each position where a "*" stands before a "/", sixteen at a time.
  const __m128i star = _mm_set1_epi8('*');
  const __m128i slash = _mm_set1_epi8('/');
  while (end - q >= 17) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
    unsigned bits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, star), _mm_cmpeq_epi8(next, slash))));
    if (bits != 0)
      return q + __builtin_ctz(bits) + 2;
    q += 16;
  }
#endif
  while (end - q >= 2) {
    q = static_cast<const char*>(memchr(q, '*', static_cast<size_t>(end - q - 1)));
    if (q == nullptr)
      return nullptr;
    if (q[1] == '/')
      return q + 2;
    ++q;
  }
  return nullptr;
}

}  // namespace zu_bytes

#endif
