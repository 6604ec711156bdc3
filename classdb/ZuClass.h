// ZuClass: a view over one class record of a library file.
//
// A class view reads the chunk headers of its class when it is created and
// loads the class's string text; every other answer is read from the file
// when it is asked. Base classes, methods and members are enumerated with
// GetFirst.../GetNext... pairs; every view returned is a new object that the
// caller deletes.
//
// The library that produced the view must outlive it, keep its name text
// loaded and begin no new scan while the view is used. Strings returned
// point into the library's name text or the class's string text.
//
// A damaged record answers as for an absent part: no name, no methods, no
// members, false, the end of an enumeration. Nothing is read outside the
// record's chunks or the loaded texts. One thread at a time.
#ifndef ZU_CLASS_H
#define ZU_CLASS_H

#include <SupportDefs.h>

class ZuLibrary;
class ZuMethod;
class ZuVariable;

class ZuClass {
public:
  // View of the class chunk at pos of library.
  ZuClass(ZuLibrary* library, unsigned int pos);
  ~ZuClass();

  ZuClass(const ZuClass&) = delete;
  ZuClass& operator=(const ZuClass&) = delete;

  const char* GetName();
  // A class has no other real name, class or pointer level: null, null, 0.
  const char* GetRealName() { return nullptr; }
  ZuClass* GetRealClass() { return nullptr; }
  unsigned int GetPointerLevel() { return 0; }
  // Path of the header that declares the class, or null when none was
  // recorded.
  const char* GetHeaderFile();
  // Whether name is one of the class's friend classes (case-sensitive).
  bool IsFriend(const char* name);

  // Base classes in declaration order, as views found along the chain of
  // the class's library; a base that no library holds is passed over.
  ZuClass* GetFirstFather();
  ZuClass* GetNextFather();

  // The names of the base and friend classes as declared, whether or not a
  // library holds them: index from 0 to the count less one; null outside
  // that range or when the record is damaged.
  unsigned int CountFathers();
  const char* GetFatherName(unsigned int index);
  unsigned int CountFriends();
  const char* GetFriendName(unsigned int index);

  // Methods whose zone is in the mask (1 public, 2 private, 4 protected;
  // only the low 8 bits count), in declaration order.
  ZuMethod* GetFirstMethod(unsigned int zones);
  ZuMethod* GetNextMethod();

  // Member variables whose zone is in the mask, in declaration order.
  ZuVariable* GetFirstMember(unsigned int zones);
  ZuVariable* GetNextMember();

  // The first member of that name, whatever its zone, or null. The member
  // enumeration is not disturbed.
  ZuVariable* FindMember(const char* name);
  // The method of that name with the given overload index (0 the first
  // declaration), whatever its zone, or null. The method enumeration then
  // continues from the method found.
  ZuMethod* FindMethod(const char* name, unsigned int index);

  ZuLibrary* GetLibrary() { return fLibrary; }

private:
  friend class ZuLibrary;
  friend class ZuMethod;
  friend class ZuVariable;

  // The string at offset in the class string text, or null when it lies
  // outside or is the no-offset value.
  const char* StringAt(unsigned int offset) const;
  bool ReadInfo8(unsigned int offset, uint8* value);
  bool ReadInfo32(unsigned int offset, uint32* value);
  // Size of the method chunk at the cursor when it is a method whose
  // record can be read, 0 otherwise (the end of the methods).
  bool MethodAt(unsigned int pos, unsigned int* size);
  unsigned int MemberCount();

  ZuLibrary* fLibrary;
  bool fIsClass;  // the chunk viewed is a class chunk
  unsigned int fInfo;  // position of the INFO data; 0 when absent
  unsigned int fInfoSize;
  unsigned int fMethods;  // position of the METS data; 0 when absent
  unsigned int fMethodsEnd;
  unsigned int fMembers;  // position of the MVRS data; 0 when absent
  unsigned int fMembersSize;
  char* fStrings;  // class string text with a NUL appended, or null
  unsigned int fStringsLength;

  unsigned int fFatherIndex;
  unsigned int fMethodCursor;
  unsigned int fMemberIndex;
  uint8 fFatherCount;
  uint16 fMemberCount;
  uint8 fMethodZones;
  uint8 fMemberZones;
};

#endif
