// ZuVariable: a view over a member variable or a method argument.
//
// Every field is decoded from the class view's bytes when it is asked. The
// class view that produced the variable must outlive it. One thread at a time.
#ifndef ZU_VARIABLE_H
#define ZU_VARIABLE_H

#include "ZuExport.h"

#include <SupportDefs.h>

#include <stddef.h>

#include "ZuQualifiers.h"

class ZuClass;

class ZU_EXPORT ZuVariable {
public:
  // View of the record at pos: a member record when member is true, an
  // argument record otherwise. index is the member's place among the
  // class's members, or the argument's among its method's arguments;
  // method is the argument's method among all methods of the class. They
  // lead to the extension's entry; kNoIndex when unknown.
  static constexpr unsigned int kNoIndex = 0xFFFFFFFF;
  ZuVariable(ZuClass* owner, unsigned int pos, bool member, unsigned int index = kNoIndex,
    unsigned int method = kNoIndex);

  ZuVariable(const ZuVariable&) = delete;
  ZuVariable& operator=(const ZuVariable&) = delete;

  // Walks make and delete views by the hundred: their storage is recycled.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  // The name, or null when the declaration names none.
  const char* GetName();
  const char* GetTypeName();
  // The class named by the type, found along the chain of the class view's
  // library, or null.
  ZuClass* GetClass();
  unsigned int GetPointerLevel();
  bool IsConst();
  // The zone of a member (1, 2 or 4); 0 for an argument.
  unsigned int GetZone();
  // The default-value text of an argument, or null; null for a member.
  const char* GetDefaultValue();

  // What the extended rules record of a member or argument. Without the
  // class extension every query answers "unknown": line 0, no bits, false,
  // ZU_REF_NONE, width 0; HasExtension tells such a variable apart.
  bool HasExtension();
  // Line of a member's name, 1-based; 0 when unknown and for arguments.
  uint32 GetLine();
  // ZU_MEMBER_* bits of a member; 0 for an argument.
  uint16 GetQualifiers();
  bool IsStatic() { return (GetQualifiers() & ZU_MEMBER_STATIC) != 0; }
  bool IsBitField() { return (GetQualifiers() & ZU_MEMBER_BITFIELD) != 0; }
  // ZU_REF_* of the type.
  uint8 GetReference();
  // Width of a bit-field member; 0 otherwise.
  unsigned int GetBitWidth();

private:
  bool Read8(unsigned int offset, uint8* value);
  bool Read32(unsigned int offset, uint32* value);

  // The member's extension entry, or null (always null for an argument).
  const void* MemberEntry();

  ZuClass* fOwner;
  unsigned int fPos;
  bool fMember;
  unsigned int fIndex;
  unsigned int fMethod;
};

#endif
