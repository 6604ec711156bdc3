// Hand-made library files for the tests of the library object and the
// views: every byte is laid out here, independently of the scanner.
#ifndef ZU_LIBRARY_TEST_FILES_H
#define ZU_LIBRARY_TEST_FILES_H

#include "ZuTestSupport.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zu_test {


// The strings of one class (STRS) and the records that point into them.
class ClassImage {
public:
  // Appends a string with its NUL and returns its offset.
  uint32_t Str(const std::string& s)
  {
    uint32_t offset = static_cast<uint32_t>(fStrings.size());
    AddText(fStrings, s);
    Add8(fStrings, 0);
    return offset;
  }

  // INFO: name, reserved fields, bases, friends, header and time.
  void Info(uint32_t name, const std::vector<uint32_t>& bases,
    const std::vector<uint32_t>& friends, uint32_t header = kNone, int32_t time = 0)
  {
    fInfo.clear();
    Add32(fInfo, name);
    Add32(fInfo, kNone);
    Add16(fInfo, 0);
    Add8(fInfo, static_cast<uint8_t>(bases.size()));
    Add8(fInfo, static_cast<uint8_t>(friends.size()));
    for (uint32_t b : bases)
      Add32(fInfo, b);
    for (uint32_t f : friends)
      Add32(fInfo, f);
    Add32(fInfo, header);
    Add32(fInfo, static_cast<uint32_t>(time));
  }

  // The reserved INFO fields as the extended rules fill them: the
  // qualified name (a name offset) and the kind bits. Call after Info.
  void InfoReserved(uint32_t realName, uint16_t kind)
  {
    for (int i = 0; i < 4; ++i)
      fInfo[4 + i] = static_cast<uint8_t>(realName >> (8 * i));
    fInfo[8] = static_cast<uint8_t>(kind);
    fInfo[9] = static_cast<uint8_t>(kind >> 8);
  }

  struct Arg {
    uint32_t type;
    uint32_t name;
    uint32_t defaultValue;
    uint8_t pointerLevel;
    uint8_t flags;
  };

  // One METH chunk appended to METS.
  void Method(uint32_t name, uint32_t returnType, uint8_t pointerLevel, uint8_t flags,
    uint8_t zone, const std::vector<Arg>& args = {})
  {
    Bytes data;
    Add32(data, name);
    Add32(data, returnType);
    Add8(data, pointerLevel);
    Add8(data, flags);
    Add8(data, static_cast<uint8_t>(args.size()));
    Add8(data, zone);
    for (const Arg& a : args) {
      Add32(data, a.type);
      Add32(data, a.name);
      Add32(data, a.defaultValue);
      Add8(data, a.pointerLevel);
      Add8(data, a.flags);
      Add16(data, 0);
    }
    AddChunk(fMethods, "METH", data);
  }

  // Raw bytes appended to METS (a damaged or unfinished method).
  void RawMethods(const Bytes& bytes) { fMethods.insert(fMethods.end(), bytes.begin(), bytes.end()); }

  void Member(uint32_t type, uint32_t name, uint8_t pointerLevel, uint8_t flags, uint8_t zone)
  {
    Add32(fMembers, type);
    Add32(fMembers, name);
    Add8(fMembers, pointerLevel);
    Add8(fMembers, flags);
    Add8(fMembers, zone);
    Add8(fMembers, 0);
    fMemberCount++;
  }

  // Which sub-chunks Chunk writes; a damaged class lacks some.
  bool withInfo = true;
  bool withMethods = true;
  bool withMembers = true;
  bool withStrings = true;
  // Whole sub-chunks written after INFO, and after STRS (such as the
  // class extension).
  Bytes afterInfo;
  Bytes afterStrings;

  Bytes Chunk() const
  {
    Bytes data;
    if (withInfo)
      AddChunk(data, "INFO", fInfo);
    data.insert(data.end(), afterInfo.begin(), afterInfo.end());
    if (withMethods)
      AddChunk(data, "METS", fMethods);
    if (withMembers) {
      Bytes members;
      Add16(members, fMemberCount);
      Add16(members, 0);
      members.insert(members.end(), fMembers.begin(), fMembers.end());
      AddChunk(data, "MVRS", members);
    }
    if (withStrings)
      AddChunk(data, "STRS", fStrings);
    data.insert(data.end(), afterStrings.begin(), afterStrings.end());
    Bytes chunk;
    AddChunk(chunk, "CLAS", data);
    return chunk;
  }

private:
  Bytes fInfo;
  Bytes fMethods;
  Bytes fMembers;
  uint16_t fMemberCount = 0;
  Bytes fStrings;
};

// The class extension sub-chunk (ZuXC), laid out field by field: entries
// are added in record order, and Chunk gives the whole sub-chunk.
class ExtensionImage {
public:
  uint32_t line = 0;
  uint32_t templateParameters = kNone;

  // An offset into the extension's text.
  uint32_t Str(const std::string& s)
  {
    uint32_t offset = static_cast<uint32_t>(fText.size());
    AddText(fText, s);
    Add8(fText, 0);
    return offset;
  }

  void Method(uint32_t methodLine, uint16_t qualifiers, uint8_t returnReference,
    const std::vector<uint8_t>& argumentReferences = {})
  {
    Add32(fMethods, methodLine);
    Add16(fMethods, qualifiers);
    Add8(fMethods, returnReference);
    Add8(fMethods, static_cast<uint8_t>(argumentReferences.size()));
    fArguments.insert(fArguments.end(), argumentReferences.begin(), argumentReferences.end());
    ++fMethodCount;
  }

  void Member(uint32_t memberLine, uint16_t qualifiers, uint8_t reference, uint8_t bitWidth)
  {
    Add32(fMembers, memberLine);
    Add16(fMembers, qualifiers);
    Add8(fMembers, reference);
    Add8(fMembers, bitWidth);
    ++fMemberCount;
  }

  void Nested(uint32_t name, uint8_t kind, uint8_t zone, uint32_t nestedLine)
  {
    Add32(fNested, name);
    Add8(fNested, kind);
    Add8(fNested, zone);
    Add16(fNested, 0);
    Add32(fNested, nestedLine);
    ++fNestedCount;
  }

  Bytes Chunk() const
  {
    Bytes data;
    Add32(data, line);
    Add32(data, templateParameters);
    Add32(data, fMethodCount);
    Add32(data, static_cast<uint32_t>(fArguments.size()));
    Add32(data, fMemberCount);
    Add32(data, fNestedCount);
    for (const Bytes* part : {&fMethods, &fArguments, &fMembers, &fNested, &fText})
      data.insert(data.end(), part->begin(), part->end());
    Bytes chunk;
    AddChunk(chunk, "ZuXC", data);
    return chunk;
  }

private:
  Bytes fMethods, fArguments, fMembers, fNested, fText;
  uint32_t fMethodCount = 0, fMemberCount = 0, fNestedCount = 0;
};

// A whole library file: class list, name text and sorted name table, in
// the order the writer leaves them.
class LibraryImage {
public:
  // The offset of name in the name text, added at its end the first time.
  uint32_t Name(const std::string& name)
  {
    auto found = fOffsets.find(name);
    if (found != fOffsets.end())
      return found->second;
    uint32_t offset = static_cast<uint32_t>(fNames.size());
    AddText(fNames, name);
    Add8(fNames, 0);
    fOffsets[name] = offset;
    return offset;
  }

  // Appends a class chunk to the class list, stored under name.
  void AddClass(const std::string& name, const Bytes& chunk)
  {
    Name(name);
    fClassPositions[name] = static_cast<uint32_t>(fClasses.size());
    fClasses.insert(fClasses.end(), chunk.begin(), chunk.end());
  }

  // A minimal class: only its name, nothing else.
  void AddEmptyClass(const std::string& name)
  {
    ClassImage c;
    c.Info(Name(name), {}, {});
    AddClass(name, c.Chunk());
  }

  Bytes Build() const
  {
    // std::map orders std::string keys byte-wise as unsigned values.
    Bytes table;
    for (const auto& entry : fOffsets) {
      Add32(table, entry.second);
      auto position = fClassPositions.find(entry.first);
      Add32(table, position != fClassPositions.end() ? position->second : kNone);
    }
    Bytes body;
    AddChunk(body, "LCLA", fClasses);
    AddChunk(body, "CLNM", fNames);
    AddChunk(body, "LIST", table);
    Bytes file;
    AddChunk(file, "ZuFL", body);
    return file;
  }

private:
  Bytes fClasses;
  Bytes fNames;
  std::map<std::string, uint32_t> fOffsets;
  std::map<std::string, uint32_t> fClassPositions;
};

// The 32-byte file of a library without classes.
inline Bytes EmptyLibraryBytes()
{
  return {
    0x4C, 0x46, 0x75, 0x5A, 0x20, 0x00, 0x00, 0x00,  // ZuFL, 32
    0x41, 0x4C, 0x43, 0x4C, 0x08, 0x00, 0x00, 0x00,  // LCLA, 8
    0x4D, 0x4E, 0x4C, 0x43, 0x08, 0x00, 0x00, 0x00,  // CLNM, 8
    0x54, 0x53, 0x49, 0x4C, 0x08, 0x00, 0x00, 0x00,  // LIST, 8
  };
}

}  // namespace zu_test

#endif
