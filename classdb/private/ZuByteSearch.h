#ifndef ZU_BYTE_SEARCH_H
#define ZU_BYTE_SEARCH_H

// Searches of a text for a few kinds of byte, sixteen bytes at a time where
// the processor has the instructions for it, shared by the readers that
// pass over text they do not keep.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Thirty-two-byte compares where the processor has them, chosen when the
// program starts: the code is built for processors without them.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZU_BYTES_WIDE 1
#include <immintrin.h>
#define ZU_BYTES_WIDE_CODE __attribute__((target("avx2,popcnt")))
#endif

// Inlined wherever it is used, so that in code built for the wider
// compares it uses them too.
#if defined(__GNUC__)
#define ZU_BYTES_INLINE inline __attribute__((always_inline))
#else
#define ZU_BYTES_INLINE inline
#endif

namespace zu_bytes {

#if defined(ZU_BYTES_WIDE)
inline bool DetectWideCompares()
{
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}
// Whether the wider compares are used: where the processor has them. Read
// before the program's own initialisers have run, it is false, which only
// means the narrower compares; tests turn it off to read with those.
inline bool gWideCompares = DetectWideCompares();
#endif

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

#if defined(ZU_BYTES_WIDE)
// FindFirstOf, thirty-two bytes a step, for code built for it.
template <char... Stops>
ZU_BYTES_WIDE_CODE inline const char* FindFirstOfWide(const char* p, const char* end)
{
  while (end - p >= 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i hits = _mm256_setzero_si256();
    ((hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(Stops)))), ...);
    const unsigned bits = static_cast<unsigned>(_mm256_movemask_epi8(hits));
    if (bits != 0)
      return p + __builtin_ctz(bits);
    p += 32;
  }
  return FindFirstOf<Stops...>(p, end);
}

// FindCommentClose, thirty-two places a step, for code built for it.
ZU_BYTES_WIDE_CODE inline const char* FindCommentCloseWide(const char* from, const char* end)
{
  const char* q = from;
  const __m256i star = _mm256_set1_epi8('*');
  const __m256i slash = _mm256_set1_epi8('/');
  while (end - q >= 33) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
    const __m256i closes = _mm256_and_si256(_mm256_cmpeq_epi8(here, star), _mm256_cmpeq_epi8(next, slash));
    const unsigned bits = static_cast<unsigned>(_mm256_movemask_epi8(closes));
    if (bits != 0)
      return q + __builtin_ctz(bits) + 2;
    q += 32;
  }
  return FindCommentClose(q, end);
}
#endif

namespace detail {

#if defined(ZU_BYTES_WIDE)
// A set of stops told by two table look-ups, one by each half of a byte:
// a stop's low half picks the groups of stops that have it, its high half
// the one group of stops with that high half, and a byte is a stop where
// the two share a group. Each table is held twice, once for each half of
// a 32-byte register.
template <char... Stops>
struct NibbleSets {
  unsigned char low[32] = {};
  unsigned char high[32] = {};
  bool fits = true;  // stops below 0x80, of eight high halves at most

  constexpr NibbleSets()
  {
    const unsigned char stops[] = {static_cast<unsigned char>(Stops)...};
    unsigned char highs[8] = {};
    int groups = 0;
    for (unsigned char stop : stops) {
      const int hi = stop >> 4;
      int g = 0;
      while (g < groups && highs[g] != hi)
        ++g;
      if (stop >= 0x80 || g == 8) {
        fits = false;
        return;
      }
      if (g == groups)
        highs[groups++] = static_cast<unsigned char>(hi);
      for (int half = 0; half < 32; half += 16) {
        low[half + (stop & 15)] = static_cast<unsigned char>(low[half + (stop & 15)] | 1 << g);
        high[half + hi] = static_cast<unsigned char>(high[half + hi] | 1 << g);
      }
    }
  }
};

// Stops below 0x80, told by their low halves: a table by low half gives the
// one stop a byte may be, and the byte is a stop where it equals it. A low
// half that no stop has gives a byte of 0x80 or more, which no byte below
// 0x80 equals (and a byte of 0x80 or more looks up zero). A stop whose low
// half another has already taken is compared with on its own, two at most.
template <char... Stops>
struct LowHalfStops {
  unsigned char stop[32] = {};
  unsigned char extra[2] = {};
  int extras = 0;
  bool fits = true;

  constexpr LowHalfStops()
  {
    const unsigned char stops[] = {static_cast<unsigned char>(Stops)...};
    bool taken[16] = {};
    for (int lo = 0; lo < 16; ++lo)
      stop[lo] = stop[lo + 16] = static_cast<unsigned char>(0x80 | lo);
    for (unsigned char s : stops) {
      if (s >= 0x80 || (taken[s & 15] && extras == 2)) {
        fits = false;
        return;
      }
      if (taken[s & 15]) {
        extra[extras++] = s;
        continue;
      }
      taken[s & 15] = true;
      stop[s & 15] = stop[(s & 15) + 16] = s;
    }
  }
};

// Bit i set where p[i] is one of Stops, for the 64 bytes at p: up to two
// stops by comparing with each, more by LowHalfStops where they fit and
// by NibbleSets elsewhere.
template <char... Stops>
ZU_BYTES_WIDE_CODE inline uint64_t StopBitsWide(const char* p)
{
  const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  uint32_t firstBits;
  uint32_t secondBits;
  if constexpr (sizeof...(Stops) <= 2) {
    __m256i firstHits = _mm256_setzero_si256();
    __m256i secondHits = _mm256_setzero_si256();
    ((firstHits = _mm256_or_si256(firstHits, _mm256_cmpeq_epi8(first, _mm256_set1_epi8(Stops))),
      secondHits = _mm256_or_si256(secondHits, _mm256_cmpeq_epi8(second, _mm256_set1_epi8(Stops)))),
     ...);
    firstBits = static_cast<uint32_t>(_mm256_movemask_epi8(firstHits));
    secondBits = static_cast<uint32_t>(_mm256_movemask_epi8(secondHits));
  } else if constexpr (LowHalfStops<Stops...>().fits) {
    static constexpr LowHalfStops<Stops...> kStops;
    const __m256i table = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kStops.stop));
    auto stops = [&](__m256i v) ZU_BYTES_WIDE_CODE {
      __m256i hits = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v);
      for (int k = 0; k < kStops.extras; ++k) {
        const __m256i extra = _mm256_set1_epi8(static_cast<char>(kStops.extra[k]));
        hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(v, extra));
      }
      return static_cast<uint32_t>(_mm256_movemask_epi8(hits));
    };
    firstBits = stops(first);
    secondBits = stops(second);
  } else {
    static constexpr NibbleSets<Stops...> kSets;
    static_assert(kSets.fits, "stops below 0x80, of eight high halves at most");
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSets.low));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSets.high));
    const __m256i halfMask = _mm256_set1_epi8(0x0f);
    const __m256i zero = _mm256_setzero_si256();
    // Zero where a byte is no stop. A byte of 0x80 or more has a high half
    // in no group, and its low look-up gives zero too.
    auto groups = [&](__m256i v) ZU_BYTES_WIDE_CODE {
      const __m256i highHalves = _mm256_and_si256(_mm256_srli_epi16(v, 4), halfMask);
      return _mm256_cmpeq_epi8(
          _mm256_and_si256(_mm256_shuffle_epi8(low, v), _mm256_shuffle_epi8(high, highHalves)), zero);
    };
    firstBits = ~static_cast<uint32_t>(_mm256_movemask_epi8(groups(first)));
    secondBits = ~static_cast<uint32_t>(_mm256_movemask_epi8(groups(second)));
  }
  return firstBits | static_cast<uint64_t>(secondBits) << 32;
}

// StopBitsWide for the last bytes of a text, fewer than 64: they are read
// from a copy, so that no byte after them is read, and the copy's padding
// is masked off. A call of its own, so that its room is not made in every
// caller.
template <char... Stops>
ZU_BYTES_WIDE_CODE __attribute__((noinline)) uint64_t LastStopBitsWide(const char* p, size_t left)
{
  char block[64] = {};
  memcpy(block, p, left);
  return StopBitsWide<Stops...>(block) & ((uint64_t(1) << left) - 1);
}

// The bytes equal to C in [p, end), which lies in a text that begins at
// start: a last block shorter than sixty-four bytes is read as the
// sixty-four that end at end where the text has them.
template <char C>
ZU_BYTES_WIDE_CODE inline size_t CountWide(const char* start, const char* p, const char* end)
{
  // Most ranges asked for are short: the sixty-four bytes that end at end,
  // of which those before p are shifted out, and nothing else.
  const ptrdiff_t distance = end - p;
  if (distance < 64 && end - start >= 64)
    return distance == 0 ? 0
                         : static_cast<size_t>(__builtin_popcountll(StopBitsWide<C>(end - 64) >> (64 - distance)));
  size_t count = 0;
  if (end - p >= 128) {
    const __m256i c = _mm256_set1_epi8(C);
    // Each byte of counts gains one for each C in its lane: a step of 128
    // bytes adds at most four, so 63 steps at most go by before the lanes
    // are added up.
    while (end - p >= 128) {
      const char* const stop = p + 128 * (end - p >= 128 * 63 ? 63 : (end - p) / 128);
      __m256i counts = _mm256_setzero_si256();
      for (; p < stop; p += 128) {
        auto at = [p](int k) { return reinterpret_cast<const __m256i*>(p + 32 * k); };
        const __m256i some = _mm256_add_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at(0)), c),
                                             _mm256_cmpeq_epi8(_mm256_loadu_si256(at(1)), c));
        const __m256i more = _mm256_add_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at(2)), c),
                                             _mm256_cmpeq_epi8(_mm256_loadu_si256(at(3)), c));
        counts = _mm256_sub_epi8(counts, _mm256_add_epi8(some, more));
      }
      const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
      const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
      count += static_cast<size_t>(_mm_cvtsi128_si64(half)) +
               static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
    }
  }
  for (; end - p >= 64; p += 64)
    count += static_cast<size_t>(__builtin_popcountll(StopBitsWide<C>(p)));
  const ptrdiff_t rest = end - p;
  if (rest == 0)
    return count;
  if (end - start >= 64)
    return count + static_cast<size_t>(__builtin_popcountll(StopBitsWide<C>(end - 64) >> (64 - rest)));
  for (; p < end; ++p)
    count += *p == C;
  return count;
}
#endif

}  // namespace detail

// The stops of a text [p, end), for a reader that asks for one stop after
// another, each at or after the last.
template <char... Stops>
class NarrowStops {
public:
  ZU_BYTES_INLINE NarrowStops(const char*, const char* end) : fEnd(end) {}

  // The first stop at or after p, or end; p itself when it lies at or
  // past end.
  ZU_BYTES_INLINE const char* Next(const char* p) { return FindFirstOf<Stops...>(p, fEnd); }

private:
  const char* const fEnd;
};

#if defined(ZU_BYTES_WIDE)
// As NarrowStops, with thirty-two-byte compares, for code built for them
// (ZU_BYTES_WIDE_CODE) and run where gWideCompares is true. The stops of
// sixty-four bytes are found at once and kept, so that they are searched
// for once however many of them are asked for; a reader that jumps ahead
// (past a comment, say) has the block there searched.
template <char... Stops>
class WideStops {
public:
  ZU_BYTES_INLINE WideStops(const char* p, const char* end) : fEnd(end) { Load(p); }
  // With no block searched yet: one is at the first stop asked for. Kept
  // from one search to the next, the stops found stay valid as long as the
  // text does not change.
  explicit WideStops(const char* end) : fEnd(end) {}

  ZU_BYTES_INLINE const char* Next(const char* p)
  {
    for (;;) {
      const uintptr_t offset = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(fBase);
      if (offset < 64) {
        const uint64_t bits = fBits >> offset;
        if (bits != 0)
          return p + __builtin_ctzll(bits);
        if (fLast)
          return p > fEnd ? p : fEnd;
        p = fBase + 64;
      }
      if (p >= fEnd)
        return p;
      Load(p);
    }
  }

private:
  ZU_BYTES_INLINE void Load(const char* p)
  {
    fBase = p;
    const ptrdiff_t left = fEnd - p;
    fLast = left <= 64;
    if (left >= 64) {
      fBits = detail::StopBitsWide<Stops...>(p);
      return;
    }
    fBits = left > 0 ? detail::LastStopBitsWide<Stops...>(p, static_cast<size_t>(left)) : 0;
  }

  const char* const fEnd;
  const char* fBase = nullptr;
  uint64_t fBits = 0;
  bool fLast = true;
};
#endif

}  // namespace zu_bytes

#endif
