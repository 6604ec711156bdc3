// ZuClass: a view over one class record of a library file.
//
// A class view takes the bytes of its class chunk when it is created: where
// they lie in the library's mapping of the file, or else read from the
// stream in one call. Every answer is decoded from those bytes when it is
// asked, checked against the chunk it lies in. Base classes, methods and members are enumerated with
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

#include "ZuExport.h"

#include <SupportDefs.h>

#include "ZuQualifiers.h"

class ZuLibrary;
class ZuMethod;
class ZuVariable;

namespace zu_ext {
class ClassExtension;
}

// A type declared inside a class (ZU_NESTED_* kinds).
struct ZuNestedType {
  const char* name;  // null when the record holds none
  uint8 kind;
  uint8 zone;        // ZU_ZONE_*
  uint32 line;       // 0 when unknown
};

class ZU_EXPORT ZuClass {
public:
  // View of the class chunk at pos of library.
  ZuClass(ZuLibrary* library, unsigned int pos);
  ~ZuClass();

  ZuClass(const ZuClass&) = delete;
  ZuClass& operator=(const ZuClass&) = delete;

  // The plain name: "TestInfo", "DenseMapInfo".
  const char* GetName();
  // The qualified name that the extended rules record: namespaces,
  // enclosing classes and a specialisation's arguments
  // ("testing::TestInfo", "llvm::DenseMapInfo<T*>"). Null for a record of
  // the plain rules. GetQualifiedName is the same query.
  const char* GetRealName();
  const char* GetQualifiedName() { return GetRealName(); }
  // A class has no other real class or pointer level: null, 0.
  ZuClass* GetRealClass() { return nullptr; }
  unsigned int GetPointerLevel() { return 0; }
  // Path of the header that declares the class, or null when none was
  // recorded.
  const char* GetHeaderFile();
  // Whether name is one of the class's friend classes (case-sensitive).
  bool IsFriend(const char* name);

  // What the extended rules record beyond the plain fields. A record
  // without it (written by the plain rules) answers "unknown": 0 for lines
  // and kind bits, false for every Is... query, null for texts, no nested
  // types; HasExtension tells such a record apart.
  bool HasExtension();
  // Line of the class name in its head, 1-based; 0 when unknown.
  uint32 GetLine();
  // ZU_CLASSKIND_* bits.
  uint16 GetKind();
  bool IsStruct() { return (GetKind() & ZU_CLASSKIND_STRUCT) != 0; }
  bool IsUnion() { return (GetKind() & ZU_CLASSKIND_UNION) != 0; }
  bool IsNested() { return (GetKind() & ZU_CLASSKIND_NESTED) != 0; }
  bool IsTemplate() { return (GetKind() & ZU_CLASSKIND_TEMPLATE) != 0; }
  bool IsSpecialization() { return (GetKind() & ZU_CLASSKIND_SPECIALIZATION) != 0; }
  // Template parameters of a template or partial specialisation as
  // written ("typename T, unsigned N"), or null.
  const char* GetTemplateParameters();
  // Enumerations, typedefs, aliases and classes declared in the class, in
  // declaration order: index from 0 to the count less one. False outside
  // that range.
  unsigned int CountNestedTypes();
  bool GetNestedType(unsigned int index, ZuNestedType* type);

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
  // Position of the class chunk in the library file: with the library, it
  // tells two views of one class apart from views of two classes.
  unsigned int GetPosition() const { return fPos; }

private:
  friend class ZuLibrary;
  friend class ZuMethod;
  friend class ZuVariable;

  // The string at offset in the class string text, or null when it lies
  // outside or is the no-offset value.
  const char* StringAt(unsigned int offset) const;
  // The name at offset in the library's name text (ZuLibrary::NameAt).
  const char* LibraryName(unsigned int offset);
  // Values and chunk headers at file positions, read from the class
  // chunk's bytes; false for anything that does not lie wholly inside them.
  bool Get8(uint64 pos, uint8* value) const;
  bool Get16(uint64 pos, uint16* value) const;
  bool Get32(uint64 pos, uint32* value) const;
  bool ChunkAt(uint64 pos, unsigned int* id, unsigned int* size) const;
  bool ReadInfo8(unsigned int offset, uint8* value);
  bool ReadInfo32(unsigned int offset, uint32* value);
  // The base and friend counts, cut to the names the header holds.
  bool InfoCounts(unsigned int* bases, unsigned int* friends);
  // The decoded extension, loaded on first use; null when there is none.
  const zu_ext::ClassExtension* Extension();
  // Size of the method chunk at the cursor when it is a method whose
  // record can be read, 0 otherwise (the end of the methods).
  bool MethodAt(unsigned int pos, unsigned int* size);
  unsigned int MemberCount();

  ZuLibrary* fLibrary;
  // The class chunk, cut at the end of the stream: fLength bytes from file
  // position fPos, in the mapping or owned.
  const uint8* fBytes;
  unsigned int fPos;
  unsigned int fLength;
  bool fOwnsBytes;
  bool fIsClass;  // the chunk viewed is a class chunk
  unsigned int fInfo;  // position of the INFO data; 0 when absent
  unsigned int fInfoSize;
  unsigned int fMethods;  // position of the METS data; 0 when absent
  unsigned int fMethodsEnd;
  unsigned int fMembers;  // position of the MVRS data; 0 when absent
  unsigned int fMembersSize;
  const char* fStrings;  // the class string text, inside fBytes, or null
  unsigned int fStringsLength;
  unsigned int fExtensionData;  // position of the ZuXC data; 0 when absent
  unsigned int fExtensionSize;
  zu_ext::ClassExtension* fExtension;  // owned; loaded on first use
  bool fExtensionLoaded;

  unsigned int fFatherIndex;
  unsigned int fMethodCursor;
  unsigned int fMethodOrdinal;  // index among all methods of the one at the cursor
  unsigned int fMemberIndex;
  unsigned int fFatherCount;
  uint16 fMemberCount;
  uint8 fMethodZones;
  uint8 fMemberZones;
};

#endif
