// The layout of a class record (CLAS) and its sub-chunks, in one place for
// the record writer and the readers. See docs/file-format.md, "Class
// records", for the byte tables these constants name.
//
// Offsets are from the start of a chunk's data (just after its 8-byte
// header) unless they say otherwise.
#ifndef ZU_RECORD_LAYOUT_H
#define ZU_RECORD_LAYOUT_H

#include <stddef.h>

namespace zu_layout {

// INFO: the class header. The base names and then the friend names follow
// the fixed part; the header path and time follow them.
constexpr size_t kInfoName = 0;          // u32 name offset
constexpr size_t kInfoReserved = 4;      // u32, 0xFFFFFFFF
constexpr size_t kInfoReserved16 = 8;    // u16, 0
constexpr size_t kInfoBaseCount = 10;    // u8 nf
constexpr size_t kInfoFriendCount = 11;  // u8 nr
constexpr size_t kInfoNames = 12;        // 4 x (nf + nr) name offsets
constexpr size_t kInfoFixedSize = 20;    // data size with no base and no friend
// Offsets of the header path and time, after nf + nr names.
constexpr size_t InfoHeaderPath(size_t names) { return kInfoNames + 4 * names; }
constexpr size_t InfoHeaderTime(size_t names) { return kInfoNames + 4 * names + 4; }

// METH: one method. Offsets from the start of the chunk's data.
constexpr size_t kMethodName = 0;           // u32 string offset
constexpr size_t kMethodReturnType = 4;     // u32 name offset
constexpr size_t kMethodPointerLevel = 8;   // u8
constexpr size_t kMethodFlags = 9;          // u8: ZU_FLAG_CONST, ZU_FLAG_VIRTUAL
constexpr size_t kMethodArgumentCount = 10; // u8 na
constexpr size_t kMethodZone = 11;          // u8
constexpr size_t kMethodFixedSize = 12;     // data size of a method with no argument

// An argument record inside METH, after the fixed part.
constexpr size_t kArgumentType = 0;          // u32 name offset
constexpr size_t kArgumentName = 4;          // u32 string offset
constexpr size_t kArgumentDefault = 8;       // u32 string offset or 0xFFFFFFFF
constexpr size_t kArgumentPointerLevel = 12; // u8
constexpr size_t kArgumentFlags = 13;        // u8: ZU_FLAG_CONST
constexpr size_t kArgumentReserved = 14;     // u16, 0
constexpr size_t kArgumentSize = 16;

// MVRS: a count, then the member records.
constexpr size_t kMembersCount = 0;     // u16 nm
constexpr size_t kMembersReserved = 2;  // u16, 0
constexpr size_t kMembersFixedSize = 4;

// A member record inside MVRS.
constexpr size_t kMemberType = 0;          // u32 name offset
constexpr size_t kMemberName = 4;          // u32 string offset or 0xFFFFFFFF
constexpr size_t kMemberPointerLevel = 8;  // u8
constexpr size_t kMemberFlags = 9;         // u8: ZU_FLAG_CONST
constexpr size_t kMemberZone = 10;         // u8
constexpr size_t kMemberReserved = 11;     // u8, 0
constexpr size_t kMemberSize = 12;

// Limits set by the widths of the fields above.
constexpr unsigned kMaxBases = 255;
constexpr unsigned kMaxFriends = 255;
constexpr unsigned kMaxArguments = 255;
constexpr unsigned kMaxPointerLevel = 255;
constexpr unsigned kMaxMembers = 65535;

}  // namespace zu_layout

#endif
