// Two hand-made libraries with a three-level hierarchy and the class
// extension, for the inheritance walk and the command's browser output:
//
//   system library:
//     class Object {                                    /src/Object.h:3
//       Object();                                       line 4
//       virtual const char* Name() const;               line 5
//       virtual void Draw(Canvas& canvas) const;        line 6
//       static int sCount;                              line 8  (private)
//     };
//     class Control : public Object {                   /src/Control.h:2
//       Control();                                      line 3
//       void Draw(Canvas& canvas) const override;       line 4
//       int fState;                                     line 6  (protected)
//     };
//   project library:
//     namespace ui { class Button : public Control {    /src/Button.h:10
//       void Draw(Canvas& canvas) const override;       line 12
//       static Button& Default();                       line 13
//       virtual void Click() = 0;                       line 14
//       unsigned fFlags : 3;                            line 16 (private)
//       const Theme& fTheme;                            line 17 (private)
//     }; }
//     namespace other { class Button { }; }             /src/Other.h:1, keyed
//                                                       by its qualified name
#ifndef ZU_BROWSE_FILES_H
#define ZU_BROWSE_FILES_H

#include "ZuLibraryTestFiles.h"

#include "ZuQualifiers.h"

namespace zu_test {

constexpr uint8_t kPublicZone = 1, kPrivateZone = 2, kProtectedZone = 4;
constexpr uint8_t kConstFlag = 1, kVirtualFlag = 2;

inline Bytes BrowseSystemLibrary()
{
  LibraryImage lib;
  uint32_t canvas = lib.Name("Canvas");
  uint32_t voidType = lib.Name("void");
  uint32_t charType = lib.Name("char");
  uint32_t intType = lib.Name("int");

  ClassImage object;
  ExtensionImage objectExt;
  objectExt.line = 3;
  uint32_t objectHeader = object.Str("/src/Object.h");
  object.Info(lib.Name("Object"), {}, {}, objectHeader, 1);
  object.InfoReserved(lib.Name("Object"), 0);
  object.Method(object.Str("Object"), kNone, 0, 0, kPublicZone);
  objectExt.Method(4, 0, ZU_REF_NONE);
  object.Method(object.Str("Name"), charType, 1, kConstFlag | kVirtualFlag, kPublicZone);
  objectExt.Method(5, ZU_METHOD_CONST, ZU_REF_NONE);
  object.Method(object.Str("Draw"), voidType, 0, kVirtualFlag, kPublicZone,
    {{canvas, object.Str("canvas"), kNone, 0, 0}});
  objectExt.Method(6, ZU_METHOD_CONST, ZU_REF_NONE, {ZU_REF_LVALUE});
  object.Member(intType, object.Str("sCount"), 0, 0, kPrivateZone);
  objectExt.Member(8, ZU_MEMBER_STATIC, ZU_REF_NONE, 0);
  object.afterStrings = objectExt.Chunk();
  lib.AddClass("Object", object.Chunk());

  ClassImage control;
  ExtensionImage controlExt;
  controlExt.line = 2;
  uint32_t controlHeader = control.Str("/src/Control.h");
  control.Info(lib.Name("Control"), {lib.Name("Object")}, {}, controlHeader, 1);
  control.InfoReserved(lib.Name("Control"), 0);
  control.Method(control.Str("Control"), kNone, 0, 0, kPublicZone);
  controlExt.Method(3, 0, ZU_REF_NONE);
  control.Method(control.Str("Draw"), voidType, 0, 0, kPublicZone,
    {{canvas, control.Str("canvas"), kNone, 0, 0}});
  controlExt.Method(4, ZU_METHOD_CONST | ZU_METHOD_OVERRIDE, ZU_REF_NONE, {ZU_REF_LVALUE});
  control.Member(intType, control.Str("fState"), 0, 0, kProtectedZone);
  controlExt.Member(6, 0, ZU_REF_NONE, 0);
  control.afterStrings = controlExt.Chunk();
  lib.AddClass("Control", control.Chunk());
  return lib.Build();
}

inline Bytes BrowseProjectLibrary()
{
  LibraryImage lib;
  uint32_t canvas = lib.Name("Canvas");
  uint32_t voidType = lib.Name("void");

  ClassImage button;
  ExtensionImage buttonExt;
  buttonExt.line = 10;
  uint32_t header = button.Str("/src/Button.h");
  uint32_t buttonName = lib.Name("Button");
  button.Info(buttonName, {lib.Name("Control")}, {}, header, 1);
  button.InfoReserved(lib.Name("ui::Button"), 0);
  button.Method(button.Str("Draw"), voidType, 0, 0, kPublicZone,
    {{canvas, button.Str("canvas"), kNone, 0, 0}});
  buttonExt.Method(12, ZU_METHOD_CONST | ZU_METHOD_OVERRIDE, ZU_REF_NONE, {ZU_REF_LVALUE});
  button.Method(button.Str("Default"), buttonName, 0, 0, kPublicZone);
  buttonExt.Method(13, ZU_METHOD_STATIC, ZU_REF_LVALUE);
  button.Method(button.Str("Click"), voidType, 0, kVirtualFlag, kPublicZone);
  buttonExt.Method(14, ZU_METHOD_PURE, ZU_REF_NONE);
  button.Member(lib.Name("unsigned"), button.Str("fFlags"), 0, 0, kPrivateZone);
  buttonExt.Member(16, ZU_MEMBER_BITFIELD, ZU_REF_NONE, 3);
  button.Member(lib.Name("Theme"), button.Str("fTheme"), 0, kConstFlag, kPrivateZone);
  buttonExt.Member(17, 0, ZU_REF_LVALUE, 0);
  button.afterStrings = buttonExt.Chunk();
  lib.AddClass("Button", button.Chunk());

  ClassImage other;
  ExtensionImage otherExt;
  otherExt.line = 1;
  other.Info(buttonName, {}, {}, other.Str("/src/Other.h"), 1);
  other.InfoReserved(lib.Name("other::Button"), 0);
  other.afterStrings = otherExt.Chunk();
  lib.AddClass("other::Button", other.Chunk());
  return lib.Build();
}

}  // namespace zu_test

#endif
