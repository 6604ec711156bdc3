// One variable recorded by the scope tracker: a file-level or block variable,
// or an argument of a recorded function.
#ifndef ZU_P_VARIABLE_H
#define ZU_P_VARIABLE_H

#include <ZuExport.h>

#include <String.h>
#include <SupportDefs.h>

class ZU_EXPORT ZuPVariable {
public:
  ZuPVariable();
  ~ZuPVariable();

  ZuPVariable(const ZuPVariable&) = delete;
  ZuPVariable& operator=(const ZuPVariable&) = delete;

  // The type words of the declaration joined by single blanks, without
  // "const" and without the declarator's stars ("unsigned long", "char").
  BString type;
  BString name;
  // Stars of the declarator plus one for each array suffix.
  uint32 pointerLevel;
  // Offset just past the first word of the declaration. For an argument of
  // a recorded function it is relative to the function's begin, otherwise to
  // the start of the text.
  uint32 position;
};

#endif
