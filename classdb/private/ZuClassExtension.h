// The class extension sub-chunk ("ZuXC"): what the extended rules record of
// a class beyond the plain record fields, for its head, each method, each
// argument, each member and each nested type. docs/file-format.md gives its
// bytes; plain readers pass over it as a sub-chunk they do not know.
//
// The encoder writes from a class model; the decoder checks every count
// and offset against the chunk's length once, and then answers entries by
// index without reading outside the data it was given.
#ifndef ZU_CLASS_EXTENSION_H
#define ZU_CLASS_EXTENSION_H

#include "ZuClassModel.h"
#include "ZuRecordLayout.h"

#include <SupportDefs.h>

#include <stddef.h>

#include <string>
#include <vector>

namespace zu_ext {

// Sizes of the parts of the extension's data.
constexpr size_t kHeaderSize = 24;
constexpr size_t kMethodEntrySize = 8;
constexpr size_t kArgumentEntrySize = 1;
constexpr size_t kMemberEntrySize = 8;
constexpr size_t kNestedEntrySize = 12;

// Limits shared with the plain record: a method keeps at most 255
// arguments and a class at most 65535 members, so that the entries of the
// extension and the plain records correspond one to one.
constexpr size_t kMaxArguments = zu_layout::kMaxArguments;
constexpr size_t kMaxMembers = zu_layout::kMaxMembers;

// Appends the extension sub-chunk of model, header included, to chunk.
// When chunk begins with the header of a class chunk ("CLAS"), its length
// field is updated to cover what was appended. The record writer writes
// one METH chunk per model method and one member record per model member,
// in model order, so that entries match records by position.
void AppendClassExtension(const ZuClassModel& model, std::string& chunk);
// The same sub-chunk appended to out, whatever out holds, without a length
// updated: for a writer that sets the class chunk's length itself.
void WriteClassExtension(const ZuClassModel& model, std::string& out);

struct MethodEntry {
  uint32 line = 0;
  uint16 qualifiers = 0;       // ZU_METHOD_*
  uint8 returnReference = 0;   // ZU_REF_*
  uint8 argumentCount = 0;
  uint32 firstArgument = 0;    // index of its first argument entry
};

struct MemberEntry {
  uint32 line = 0;
  uint16 qualifiers = 0;  // ZU_MEMBER_*
  uint8 reference = 0;
  uint8 bitWidth = 0;
};

struct NestedEntry {
  const char* name = nullptr;  // into the decoder's text; null when absent
  uint8 kind = 0;              // ZU_NESTED_*
  uint8 zone = 0;
  uint32 line = 0;
};

// A decoded extension. Decode keeps a copy of the data; the strings it
// answers point into that copy and live as long as the object.
class ClassExtension {
public:
  ClassExtension() = default;
  ClassExtension(const ClassExtension&) = delete;
  ClassExtension& operator=(const ClassExtension&) = delete;

  // Decodes the data of a ZuXC chunk (its header excluded). False, and
  // nothing decoded, when the fixed header does not fit. Counts that the
  // data cannot hold are cut to the entries that lie wholly inside, and a
  // method's arguments to the argument entries there are.
  bool Decode(const void* data, size_t size);

  bool IsValid() const { return fValid; }
  uint32 Line() const { return fLine; }
  // Template parameters as written, or null.
  const char* TemplateParameters() const { return fTemplateParameters; }

  size_t CountMethods() const { return fMethods.size(); }
  size_t CountArguments() const { return fArguments.size(); }
  size_t CountMembers() const { return fMembers.size(); }
  size_t CountNested() const { return fNested.size(); }
  // Entries by index; null outside the range.
  const MethodEntry* Method(size_t index) const;
  const MemberEntry* Member(size_t index) const;
  const NestedEntry* Nested(size_t index) const;
  // The reference kind of argument argument of method method, or false when
  // the extension holds no such entry.
  bool ArgumentReference(size_t method, size_t argument, uint8* reference) const;

private:
  void Clear();
  const char* TextAt(uint32 offset) const;

  bool fValid = false;
  std::string fData;
  size_t fTextStart = 0;
  uint32 fLine = 0;
  const char* fTemplateParameters = nullptr;
  std::vector<MethodEntry> fMethods;
  std::vector<uint8> fArguments;
  std::vector<MemberEntry> fMembers;
  std::vector<NestedEntry> fNested;
};

}  // namespace zu_ext

#endif
