// ZuMethod: a view over one method record of a class.
//
// Every field is read from the library file when it is asked. The class
// view that produced the method must outlive it. One thread at a time.
#ifndef ZU_METHOD_H
#define ZU_METHOD_H

#include <SupportDefs.h>

class ZuClass;
class ZuVariable;

class ZuMethod {
public:
  // View of the method data at pos; created by the class view.
  ZuMethod(ZuClass* owner, unsigned int pos);

  ZuMethod(const ZuMethod&) = delete;
  ZuMethod& operator=(const ZuMethod&) = delete;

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

  // The arguments in declaration order; null at the end.
  ZuVariable* GetFirstArgument();
  ZuVariable* GetNextArgument();

private:
  bool Read8(unsigned int offset, uint8* value);
  bool Read32(unsigned int offset, uint32* value);

  ZuClass* fOwner;
  unsigned int fPos;
  unsigned int fSize;  // data length of the method chunk
  unsigned int fArgumentIndex;
  uint8 fArgumentCount;
};

#endif
