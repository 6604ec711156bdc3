// ZuInheritance: a class with what it inherits, as a class browser or a
// completion list shows it.
//
// The walk visits the class and then its base classes along the chain of
// its library, depth first in declaration order; a class reached twice (a
// diamond) or through a loop of damaged records is visited once. It lists
// the methods and members of every class visited with the class that
// declares them:
// - a base method that a class visited before it declares again with the
//   same name, argument types and const qualifier (an override, or a
//   redeclaration that hides it) is listed once, in the most derived class;
// - constructors, destructors and assignment operators of base classes are
//   not listed, since a derived class does not inherit them.
//
// The walk owns the views it returns (the base classes, methods and
// members); they live as long as the walk. The class given is not owned and
// must outlive the walk, and so must its library. The language server's
// completion and `zu show --inherited` give the same answer through it.
// One thread at a time.
#ifndef ZU_INHERITANCE_H
#define ZU_INHERITANCE_H

#include "ZuExport.h"

#include <SupportDefs.h>

class ZuClass;
class ZuMethod;
class ZuVariable;

class ZU_EXPORT ZuInheritance {
public:
  // Walks cls and its bases, keeping the methods and members whose zone is
  // in zones (1 public, 2 private, 4 protected). A null cls gives an empty
  // walk.
  ZuInheritance(ZuClass* cls, unsigned int zones);
  ~ZuInheritance();

  ZuInheritance(const ZuInheritance&) = delete;
  ZuInheritance& operator=(const ZuInheritance&) = delete;

  // The classes visited: index 0 is the class itself, then its bases in
  // walk order. Null outside the range.
  int32 CountClasses() const;
  ZuClass* ClassAt(int32 index) const;
  // How many steps of inheritance lie between the class and the one at
  // index (0 for the class itself, 1 for a direct base); -1 outside.
  int32 DepthAt(int32 index) const;

  // The methods listed, grouped by declaring class in walk order, each
  // class's in declaration order. *classIndex (when not null) receives the
  // index of the declaring class. Null outside the range.
  int32 CountMethods() const;
  ZuMethod* MethodAt(int32 index, int32* classIndex = nullptr) const;

  // The members listed, in the same order.
  int32 CountMembers() const;
  ZuVariable* MemberAt(int32 index, int32* classIndex = nullptr) const;

private:
  struct Data;
  Data* fData;
};

#endif
