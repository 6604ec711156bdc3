// ZuMethod: a view over one method record of a class.
//
// Every field is decoded from the class view's bytes when it is asked. The
// class view that produced the method must outlive it. One thread at a time.
#ifndef ZU_METHOD_H
#define ZU_METHOD_H

#include "ZuExport.h"

#include <SupportDefs.h>

#include <stddef.h>

#include "ZuQualifiers.h"

class ZuClass;
class ZuVariable;

class ZU_EXPORT ZuMethod {
public:
  // View of the method data at pos; created by the class view. index is
  // the method's place among all methods of the class (its extension
  // entry); kNoIndex when unknown.
  static constexpr unsigned int kNoIndex = 0xFFFFFFFF;
  ZuMethod(ZuClass* owner, unsigned int pos, unsigned int index = kNoIndex);

  ZuMethod(const ZuMethod&) = delete;
  ZuMethod& operator=(const ZuMethod&) = delete;

  // Walks make and delete views by the hundred: their storage is recycled.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  const char* GetName();
  const char* GetReturnTypeName();
  // The class named by the return type, found along the chain of the class
  // view's library, or null (a built-in type, or a class no library holds).
  ZuClass* GetReturnClass();
  unsigned int GetReturnPointerLevel();
  bool IsReturnTypeConst();
  bool IsVirtual();
  // 1 public, 2 private, 4 protected.
  unsigned int GetZone();

  // What the extended rules record of the method. Without the class
  // extension every query answers "unknown": line 0, no qualifier bits,
  // false, ZU_REF_NONE; HasExtension tells such a method apart.
  bool HasExtension();
  // Line of the method's name, 1-based; 0 when unknown.
  uint32 GetLine();
  // ZU_METHOD_* bits.
  uint16 GetQualifiers();
  bool IsConstMethod() { return (GetQualifiers() & ZU_METHOD_CONST) != 0; }
  bool IsStatic() { return (GetQualifiers() & ZU_METHOD_STATIC) != 0; }
  bool IsPure() { return (GetQualifiers() & ZU_METHOD_PURE) != 0; }
  bool IsDeleted() { return (GetQualifiers() & ZU_METHOD_DELETED) != 0; }
  bool IsDefaulted() { return (GetQualifiers() & ZU_METHOD_DEFAULTED) != 0; }
  bool IsOverride() { return (GetQualifiers() & ZU_METHOD_OVERRIDE) != 0; }
  bool IsFinal() { return (GetQualifiers() & ZU_METHOD_FINAL) != 0; }
  bool IsNoexcept() { return (GetQualifiers() & ZU_METHOD_NOEXCEPT) != 0; }
  // ZU_REF_* of the return type.
  uint8 GetReturnReference();

  // The arguments in declaration order; null at the end.
  ZuVariable* GetFirstArgument();
  ZuVariable* GetNextArgument();

private:
  // This method's extension entry, or null.
  const void* Entry();

  bool Read8(unsigned int offset, uint8* value);
  bool Read32(unsigned int offset, uint32* value);

  ZuClass* fOwner;
  unsigned int fPos;
  unsigned int fSize;  // data length of the method chunk
  unsigned int fIndex;
  unsigned int fArgumentIndex;
  uint8 fArgumentCount;
};

#endif
