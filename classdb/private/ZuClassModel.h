// ZuClassModel: one class as the extended recogniser read it, before it is
// encoded as a class record.
//
// The extended recogniser fills a model from the text and knows nothing of
// the library file; the record writer turns a model into the plain record
// fields and the extension sub-chunk, and the store places the record in the
// library. Plain-rule scans do not use the model.
#ifndef ZU_CLASS_MODEL_H
#define ZU_CLASS_MODEL_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// Reference kinds of a type.
enum : uint8 {
  ZU_REF_NONE = 0,
  ZU_REF_LVALUE = 1,  // T&
  ZU_REF_RVALUE = 2,  // T&&
};

// What kind of class definition a model is (bits).
enum : uint16 {
  ZU_CLASSKIND_STRUCT = 0x0001,          // declared with struct
  ZU_CLASSKIND_UNION = 0x0002,           // declared with union
  ZU_CLASSKIND_NESTED = 0x0004,          // defined inside another class
  ZU_CLASSKIND_TEMPLATE = 0x0008,        // a primary class template
  ZU_CLASSKIND_SPECIALIZATION = 0x0010,  // an explicit or partial specialisation
};

// Qualifiers of a method (bits).
enum : uint16 {
  ZU_METHOD_CONST = 0x0001,       // void f() const
  ZU_METHOD_STATIC = 0x0002,
  ZU_METHOD_PURE = 0x0004,        // = 0
  ZU_METHOD_DELETED = 0x0008,     // = delete
  ZU_METHOD_DEFAULTED = 0x0010,   // = default
  ZU_METHOD_OVERRIDE = 0x0020,
  ZU_METHOD_FINAL = 0x0040,
  ZU_METHOD_NOEXCEPT = 0x0080,    // noexcept or noexcept(...)
  ZU_METHOD_INLINE = 0x0100,      // inline, or a body in the class
  ZU_METHOD_EXPLICIT = 0x0200,
  ZU_METHOD_CONSTEXPR = 0x0400,
  ZU_METHOD_VOLATILE = 0x0800,    // void f() volatile
  ZU_METHOD_OPERATOR = 0x1000,    // an operator or conversion function
  ZU_METHOD_VARIADIC = 0x2000,    // the parameter list ends with ...
};

// Qualifiers of a member variable (bits).
enum : uint16 {
  ZU_MEMBER_STATIC = 0x0001,
  ZU_MEMBER_MUTABLE = 0x0002,
  ZU_MEMBER_CONSTEXPR = 0x0004,
  ZU_MEMBER_VOLATILE = 0x0008,
  ZU_MEMBER_BITFIELD = 0x0010,  // bitWidth holds the width
};

// Kinds of nested type.
enum : uint8 {
  ZU_NESTED_ENUM = 1,
  ZU_NESTED_ENUM_CLASS = 2,  // enum class / enum struct
  ZU_NESTED_TYPEDEF = 3,
  ZU_NESTED_USING = 4,       // using Name = ...;
  ZU_NESTED_CLASS = 5,       // class, struct or union (also recorded on its own)
};

struct ZuArgumentModel {
  std::string type;          // plain type name, without cv words, * and &
  std::string name;          // empty for an unnamed argument
  std::string defaultValue;  // as written, spaces normalised
  bool hasDefault = false;
  uint8 pointerLevel = 0;
  bool isConst = false;
  uint8 reference = ZU_REF_NONE;
};

struct ZuMethodModel {
  std::string name;          // "operator==", "operator double", "~Name", ...
  std::string returnType;    // plain type name; empty for constructors and destructors
  uint8 returnPointerLevel = 0;
  bool returnConst = false;
  uint8 returnReference = ZU_REF_NONE;
  bool isVirtual = false;
  uint8 zone = 0;            // ZU_ZONE_*
  uint16 qualifiers = 0;     // ZU_METHOD_*
  uint32 line = 0;           // 1-based line of the method's name; 0 unknown
  std::vector<ZuArgumentModel> arguments;
};

struct ZuMemberModel {
  std::string type;
  std::string name;          // empty when the declaration names none
  bool hasName = false;
  uint8 pointerLevel = 0;
  bool isConst = false;
  uint8 reference = ZU_REF_NONE;
  uint8 zone = 0;
  uint16 qualifiers = 0;     // ZU_MEMBER_*
  uint8 bitWidth = 0;        // with ZU_MEMBER_BITFIELD
  uint32 line = 0;
};

struct ZuNestedTypeModel {
  std::string name;
  uint8 kind = 0;            // ZU_NESTED_*
  uint8 zone = 0;
  uint32 line = 0;
};

struct ZuClassModel {
  std::string name;            // the plain name: "TestInfo", "DenseMapInfo"
  // Namespaces and enclosing classes with the name, and a specialisation's
  // arguments: "testing::TestInfo", "llvm::DenseMapInfo<T*>". Anonymous
  // namespaces are left out of it.
  std::string qualifiedName;
  // The enclosing scope alone ("testing", "llvm::Outer"); empty at file scope.
  std::string scope;
  // Template parameters of a template or partial specialisation as written
  // ("typename T, unsigned N"); empty otherwise.
  std::string templateParameters;
  uint16 kind = 0;             // ZU_CLASSKIND_*
  uint32 line = 0;             // 1-based line of the class name in the head
  uint8 initialZone = 0;       // ZU_ZONE_PRIVATE for class, ZU_ZONE_PUBLIC for struct
  std::vector<std::string> bases;    // plain names, declaration order
  std::vector<std::string> friends;  // friend classes
  std::vector<ZuMethodModel> methods;
  std::vector<ZuMemberModel> members;
  std::vector<ZuNestedTypeModel> nestedTypes;
};

#endif
