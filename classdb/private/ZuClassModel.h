// ZuClassModel: one class as the extended recogniser read it, before it is
// encoded as a class record.
//
// The extended recogniser fills a model from the text and knows nothing of
// the library file; the record writer turns a model into the plain record
// fields and the extension sub-chunk, and the store places the record in the
// library. Plain-rule scans do not use the model.
#ifndef ZU_CLASS_MODEL_H
#define ZU_CLASS_MODEL_H

#include "ZuQualifiers.h"

#include <SupportDefs.h>

#include <string>
#include <string_view>
#include <vector>

// A piece of its class model's text (ZuClassModel::text): length bytes from
// at on, which a NUL follows. An empty piece made by default points at the
// text's start instead, where no NUL need be.
struct ZuText {
  uint32 at = 0;
  uint32 length = 0;

  bool empty() const { return length == 0; }
};

struct ZuArgumentModel {
  // Provided, so that a model made in its list (emplace_back) is not
  // zeroed whole before its members are set.
  ZuArgumentModel() {}

  ZuText type;               // plain type name, without cv words, * and &
  ZuText name;               // empty for an unnamed argument
  ZuText defaultValue;       // as written, spaces normalised
  bool hasDefault = false;
  uint8 pointerLevel = 0;
  bool isConst = false;
  uint8 reference = ZU_REF_NONE;
};

struct ZuMethodModel {
  // Provided, so that a model made in its list (emplace_back) is not
  // zeroed whole before its members are set.
  ZuMethodModel() {}

  ZuText name;               // "operator==", "operator double", "~Name", ...
  ZuText returnType;         // plain type name; empty for constructors and destructors
  uint8 returnPointerLevel = 0;
  bool returnConst = false;
  uint8 returnReference = ZU_REF_NONE;
  bool isVirtual = false;
  uint8 zone = 0;            // ZU_ZONE_*
  uint16 qualifiers = 0;     // ZU_METHOD_*
  uint32 line = 0;           // 1-based line of the method's name; 0 unknown
  // The method's arguments: argumentCount of its class's arguments, from
  // firstArgument on.
  uint32 firstArgument = 0;
  uint32 argumentCount = 0;
};

struct ZuMemberModel {
  // Provided, so that a model made in its list (emplace_back) is not
  // zeroed whole before its members are set.
  ZuMemberModel() {}

  ZuText type;
  ZuText name;               // empty when the declaration names none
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
  ZuText name;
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
  // The arguments of every method, method after method: one list for the
  // class rather than one for each method.
  std::vector<ZuArgumentModel> arguments;
  std::vector<ZuMemberModel> members;
  std::vector<ZuNestedTypeModel> nestedTypes;
  // The names, types and default values of the methods, arguments,
  // members and nested types, each followed by a NUL: one string for the
  // class rather than one for each of them.
  std::string text;

  std::string_view Text(ZuText piece) const
  {
    return std::string_view(text.data() + piece.at, piece.length);
  }
  // Whether sixteen bytes may be read from the piece's first on.
  bool SixteenReadable(ZuText piece) const { return piece.at + size_t(16) <= text.size(); }
  // Appends a piece to the text.
  ZuText AddText(std::string_view value)
  {
    ZuText piece{static_cast<uint32>(text.size()), static_cast<uint32>(value.size())};
    text.append(value.data(), value.size());
    text.push_back('\0');
    return piece;
  }

  const ZuArgumentModel* ArgumentsOf(const ZuMethodModel& method) const
  {
    return arguments.data() + method.firstArgument;
  }
  // Appends a method with count arguments (of their default values), which
  // it returns.
  ZuArgumentModel* AddMethod(const ZuMethodModel& method, size_t count)
  {
    methods.push_back(method);
    methods.back().firstArgument = static_cast<uint32>(arguments.size());
    methods.back().argumentCount = static_cast<uint32>(count);
    arguments.resize(arguments.size() + count);
    return arguments.data() + methods.back().firstArgument;
  }
};

#endif
