// Values of the class extension: what the extended rules record of a class
// definition, its methods and members beyond the plain record fields.
// docs/file-format.md gives the bytes that hold them.
#ifndef ZU_QUALIFIERS_H
#define ZU_QUALIFIERS_H

#include <SupportDefs.h>

// Reference kinds of a type.
enum : uint8 {
  ZU_REF_NONE = 0,
  ZU_REF_LVALUE = 1,  // T&
  ZU_REF_RVALUE = 2,  // T&&
};

// What kind of class definition a record is (bits).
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
  ZU_MEMBER_BITFIELD = 0x0010,  // the bit width is recorded
};

// Kinds of nested type.
enum : uint8 {
  ZU_NESTED_ENUM = 1,
  ZU_NESTED_ENUM_CLASS = 2,  // enum class / enum struct
  ZU_NESTED_TYPEDEF = 3,
  ZU_NESTED_USING = 4,       // using Name = ...;
  ZU_NESTED_CLASS = 5,       // class, struct or union (also recorded on its own)
};

#endif
