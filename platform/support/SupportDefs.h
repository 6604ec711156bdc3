// Basic integer types and helpers of the platform layer.
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <Errors.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;

// BFile::Seek checks for overflow against INT64_MAX, which fits only a 64-bit off_t; a narrower
// one stops the build here.
static_assert(sizeof(off_t) == 8, "the platform layer needs a 64-bit off_t");

#ifndef B_EMPTY_STRING
#define B_EMPTY_STRING ""
#endif

// Both arguments must have one type: min_c(1, 2.0) does not compile.
template <typename T>
inline T min_c(T a, T b) { return a < b ? a : b; }
template <typename T>
inline T max_c(T a, T b) { return a > b ? a : b; }

#endif
