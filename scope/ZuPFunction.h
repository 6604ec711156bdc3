// One function recorded by the scope tracker.
//
// A function owns its outermost blocks (its body, normally) and its
// arguments.
#ifndef ZU_P_FUNCTION_H
#define ZU_P_FUNCTION_H

#include <ZuExport.h>

#include <List.h>
#include <String.h>
#include <SupportDefs.h>

class ZU_EXPORT ZuPFunction {
public:
  ZuPFunction();
  ~ZuPFunction();

  ZuPFunction(const ZuPFunction&) = delete;
  ZuPFunction& operator=(const ZuPFunction&) = delete;

  // Deletes the blocks (with all they own), then the arguments.
  void Empty();

  // The word before "::" in "Class::Name(...)"; empty without a class.
  BString className;
  // The name; a destructor keeps its "~".
  BString name;
  BList blocks;     // of ZuPBlock*, owned
  BList arguments;  // of ZuPVariable*, owned, in declaration order
  // Offset just past the first word of the declaration.
  uint32 begin;
};

#endif
