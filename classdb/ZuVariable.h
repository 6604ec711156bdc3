// ZuVariable: a view over a member variable or a method argument.
//
// Every field is read from the library file when it is asked. The class
// view that produced the variable must outlive it. One thread at a time.
#ifndef ZU_VARIABLE_H
#define ZU_VARIABLE_H

#include <SupportDefs.h>

class ZuClass;

class ZuVariable {
public:
  // View of the record at pos: a member record when member is true, an
  // argument record otherwise.
  ZuVariable(ZuClass* owner, unsigned int pos, bool member);

  ZuVariable(const ZuVariable&) = delete;
  ZuVariable& operator=(const ZuVariable&) = delete;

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

private:
  bool Read8(unsigned int offset, uint8* value);
  bool Read32(unsigned int offset, uint32* value);

  ZuClass* fOwner;
  unsigned int fPos;
  bool fMember;
};

#endif
