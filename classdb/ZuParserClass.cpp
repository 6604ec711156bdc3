// The class declaration parser: one "class" declaration becomes one class
// record. A word-level state machine, not a C++ parser; what it does with
// each word is described in docs/file-format.md.
#include "ZuParser.h"

#include "ZuClassExtension.h"
#include "ZuExtendedRecognizer.h"
#include "ZuLittleEndian.h"
#include "ZuRecordLayout.h"
#include "ZuScanHelpers.h"
#include "ZuWordScanner.h"

#include <string.h>

#include <algorithm>

namespace {

enum class Mode {
  ReadMember,         // a member or method declaration
  ReadArguments,      // the argument list of a method
  ReadDefault,        // the default value of the argument stored last
  ReadMethodTail,     // after the argument list, up to ";" or a body
  ReadFriend,         // the word after "friend"
  ReadFriendClasses,  // the names after "friend class"
  ReadInitialValue,   // an initial value, passed over
};

enum class Phase {
  Type,  // the next name word goes to the type text
  Name,  // ... to the name text
  Skip,  // ... nowhere (after an array dimension)
};

// Limits set by the widths of the record fields. A count never wraps:
// what lies beyond a limit is dropped (a pointer level stays at 255).
using zu_layout::kMaxArguments;
using zu_layout::kMaxBases;
using zu_layout::kMaxFriends;
using zu_layout::kMaxMembers;
using zu_layout::kMaxPointerLevel;

// Offsets inside a METH chunk (header included).
constexpr size_t kMethodLengthField = 4;
constexpr size_t kMethodArgumentCountField = ZU_CHUNK_HEADER_SIZE + zu_layout::kMethodArgumentCount;

// The size of a METH chunk (header included) with count arguments.
constexpr size_t MethodChunkSize(size_t count)
{
  return ZU_CHUNK_HEADER_SIZE + zu_layout::kMethodFixedSize + zu_layout::kArgumentSize * count;
}

inline bool Is(const char* word, size_t length, const char* literal)
{
  size_t n = strlen(literal);
  return n == length && memcmp(word, literal, n) == 0;
}

using zu_le::Append16;
using zu_le::Append32;
using zu_le::Append8;

inline uint32 AppendString(std::string& buffer, const char* text, size_t length)
{
  uint32 offset = static_cast<uint32>(buffer.size());
  buffer.append(text, length);
  buffer.push_back('\0');
  return offset;
}

inline uint32 AppendString(std::string& buffer, const std::string& text)
{
  return AppendString(buffer, text.data(), strnlen(text.data(), text.size()));
}

}  // namespace

struct ZuParser::ClassState : RecordParts {
  unsigned argumentCount = 0;
  size_t methodStart = 0;
  bool methodOpen = false;
  bool argumentStored = false;  // the argument a default value belongs to was stored

  Mode mode = Mode::ReadMember;
  uint8 zone = ZU_ZONE_PRIVATE;
  std::string type;
  std::string name;
  Phase phase = Phase::Type;
  unsigned pointerLevel = 0;
  bool isConst = false;
  bool isVirtual = false;

  void EndDeclaration()
  {
    type.clear();
    name.clear();
    pointerLevel = 0;
    phase = Phase::Type;
    isConst = false;
    isVirtual = false;
  }

  void AddPointerLevel()
  {
    if (pointerLevel < kMaxPointerLevel)
      ++pointerLevel;
  }

  uint8 Flags(bool withVirtual) const
  {
    return static_cast<uint8>((isConst ? ZU_FLAG_CONST : 0) |
                              (withVirtual && isVirtual ? ZU_FLAG_VIRTUAL : 0));
  }
};

status_t ZuParser::DoClass(const char** cursor, const char* end, const char* path, int32 time)
{
  if (fExtended) {
    if (fStatus != B_OK)
      return fStatus;
    std::vector<ZuClassModel> models;
    bool complete = zu_rec::RecognizeClassAt(cursor, end, false, &models);
    status_t stored = StoreClasses(models, path, time);
    return stored != B_OK ? stored : complete ? B_OK : B_ERROR;
  }
  return ReadClass(cursor, end, path, time);
}

status_t ZuParser::ReadClass(const char** cursor, const char* end, const char* path, int32 time)
{
  if (fStatus != B_OK)
    return fStatus;

  // Bytes before the cursor are not looked at; bytes this call passes over
  // belong to the text.
  ZuScanRules rules;
  rules.textStart = *cursor;
  const char* word;
  size_t length;
  bool isSeparator;

  // 1. The class name: the first word, whatever it is, unless a separator.
  if (!zu_scan::NextWord(rules, cursor, end, &word, &length, &isSeparator))
    return B_ERROR;
  if (isSeparator)
    return B_ERROR;

  ClassState s;
  s.className.assign(word, length);
  s.className.resize(strnlen(s.className.data(), s.className.size()));

  // 2. Whether the class is stored and up to date.
  status_t tested = TestStored(s.className.c_str(), path, time, &s.stored);
  if (tested != B_OK) {
    // A stored record that cannot be read: nothing more is written.
    fStatus = tested;
    return tested;
  }

  auto addName = [this](const char* name) {
    return fNames.AddName(name, &fNameText, ZU_NO_OFFSET);
  };
  std::string scratch;
  auto addWord = [&](const char* w, size_t n) {
    scratch.assign(w, n);
    return addName(scratch.c_str());
  };

  // 3. The start of the record.
  Append32(s.info, addName(s.className.c_str()));
  Append32(s.info, ZU_NO_OFFSET);
  Append32(s.info, 0);  // reserved field and the two counts, set at the end
  Append32(s.members, 0);

  // 4. The head: every name word but "public" is stored as a base class.
  for (;;) {
    if (!zu_scan::NextWord(rules, cursor, end, &word, &length, &isSeparator))
      return B_ERROR;
    if (!isSeparator) {
      if (!Is(word, length, "public") && s.baseCount < kMaxBases) {
        Append32(s.info, addWord(word, length));
        ++s.baseCount;
      }
    } else if (*word == ';') {
      return B_OK;  // a forward declaration
    }
    if (s.stored.upToDate)
      return ZU_UP_TO_DATE;
    if (isSeparator) {
      if (*word == '#')
        zu_scan::SkipToEndOfLine(rules, cursor, end);
      else if (*word == '{')
        break;
    }
  }

  // Record builders of the body.
  auto storeMember = [&]() {
    if (s.memberCount >= kMaxMembers)
      return;
    Append32(s.members, addName(s.type.c_str()));
    Append32(s.members, s.name.empty() ? ZU_NO_OFFSET : AppendString(s.strings, s.name));
    Append8(s.members, static_cast<uint8>(s.pointerLevel));
    Append8(s.members, s.Flags(false));
    Append8(s.members, s.zone);
    Append8(s.members, 0);
    ++s.memberCount;
  };
  auto storeArgument = [&]() {
    s.argumentStored = false;
    if (!s.methodOpen || s.argumentCount >= kMaxArguments)
      return;
    Append32(s.methods, addName(s.type.c_str()));
    Append32(s.methods, AppendString(s.strings, s.name));
    Append32(s.methods, ZU_NO_OFFSET);
    Append8(s.methods, static_cast<uint8>(s.pointerLevel));
    Append8(s.methods, s.Flags(false));
    Append16(s.methods, 0);
    ++s.argumentCount;
    s.argumentStored = true;
  };
  auto closeMethod = [&]() {
    if (s.methodOpen) {
      uint32 chunkLength = static_cast<uint32>(s.methods.size() - s.methodStart);
      char* chunk = &s.methods[s.methodStart];
      zu_le::Encode32(chunk + kMethodLengthField, chunkLength);
      chunk[kMethodArgumentCountField] = static_cast<char>(s.argumentCount);
      s.methodOpen = false;
    }
    s.argumentCount = 0;
    s.methodStart = s.methods.size();
    s.mode = Mode::ReadMember;
    s.EndDeclaration();
  };
  auto openMethod = [&]() {
    // A method still open (left so by "friend", say) is closed first, so
    // that no METH chunk ever holds another.
    if (s.methodOpen) {
      Mode mode = s.mode;
      std::string type, name;
      type.swap(s.type);
      name.swap(s.name);
      unsigned pointerLevel = s.pointerLevel;
      bool isConst = s.isConst, isVirtual = s.isVirtual;
      Phase phase = s.phase;
      closeMethod();
      s.mode = mode;
      s.type.swap(type);
      s.name.swap(name);
      s.pointerLevel = pointerLevel;
      s.isConst = isConst;
      s.isVirtual = isVirtual;
      s.phase = phase;
    }
    if (s.name.empty())
      s.name.swap(s.type);  // a constructor or destructor: the only word is the name
    s.methodStart = s.methods.size();
    Append32(s.methods, ZU_CHUNK_METHOD);
    Append32(s.methods, 0);  // length, set when the method is closed
    Append32(s.methods, AppendString(s.strings, s.name));
    Append32(s.methods, addName(s.type.c_str()));
    Append8(s.methods, static_cast<uint8>(s.pointerLevel));
    Append8(s.methods, s.Flags(true));
    Append8(s.methods, 0);  // argument count, set when the method is closed
    Append8(s.methods, s.zone);
    s.methodOpen = true;
    s.argumentCount = 0;
    s.argumentStored = false;
  };
  auto finishDefault = [&]() {
    if (s.argumentStored && s.methods.size() >= 8) {
      std::string text = s.type + s.name;
      uint32 offset = AppendString(s.strings, text);
      zu_le::Encode32(&s.methods[s.methods.size() - 8], offset);
    }
    s.argumentStored = false;
    s.EndDeclaration();
  };

  // 5. The body.
  s.mode = Mode::ReadMember;
  s.zone = ZU_ZONE_PRIVATE;
  s.EndDeclaration();
  for (;;) {
    if (!zu_scan::NextWord(rules, cursor, end, &word, &length, &isSeparator))
      return B_ERROR;

    if (!isSeparator) {
      if (s.mode == Mode::ReadMember) {
        if (Is(word, length, "public")) {
          s.zone = ZU_ZONE_PUBLIC;
          continue;
        }
        if (Is(word, length, "protected")) {
          s.zone = ZU_ZONE_PROTECTED;
          continue;
        }
        if (Is(word, length, "private")) {
          s.zone = ZU_ZONE_PRIVATE;
          continue;
        }
      }
      if (Is(word, length, "static") || Is(word, length, "inline"))
        continue;
      if (Is(word, length, "virtual")) {
        s.isVirtual = true;
        continue;
      }
      if (Is(word, length, "const")) {
        s.isConst = true;
        continue;
      }
      switch (s.mode) {
        case Mode::ReadMember:
        case Mode::ReadArguments:
        case Mode::ReadDefault:
        case Mode::ReadMethodTail:
          if (s.phase == Phase::Type) {
            if (Is(word, length, "friend")) {
              s.mode = Mode::ReadFriend;
            } else {
              s.type.append(word, length);
              if (Is(word, length, "unsigned"))
                s.type.push_back(' ');
              else
                s.phase = Phase::Name;
            }
          } else if (s.phase == Phase::Name) {
            s.name.append(word, length);
          }
          break;
        case Mode::ReadFriend:
          s.mode = Is(word, length, "class") ? Mode::ReadFriendClasses : Mode::ReadMember;
          break;
        case Mode::ReadFriendClasses:
          if (s.friendCount < kMaxFriends) {
            Append32(s.friends, addWord(word, length));
            ++s.friendCount;
          }
          break;
        case Mode::ReadInitialValue:
          break;
      }
      continue;
    }

    const char c = *word;
    if (c == '#') {
      zu_scan::SkipToEndOfLine(rules, cursor, end);
      continue;
    }
    if (c == '*' && !(s.phase != Phase::Type && s.name == "operator")) {
      s.AddPointerLevel();
      continue;
    }
    switch (s.mode) {
      case Mode::ReadMember:
        switch (c) {
          case '~':
            s.type = "~";
            break;
          case '[':
            s.phase = Phase::Skip;
            s.AddPointerLevel();
            break;
          case ';':
            storeMember();
            s.EndDeclaration();
            break;
          case ',':
            storeMember();
            s.name.clear();
            break;
          case '=':
            storeMember();
            s.mode = Mode::ReadInitialValue;
            break;
          case '(':
            openMethod();
            s.mode = Mode::ReadArguments;
            s.EndDeclaration();
            break;
          default:
            if (s.phase == Phase::Name && s.name.compare(0, 8, "operator") == 0 &&
                s.name.size() >= 8)
              s.name.push_back(c);
            break;
        }
        break;
      case Mode::ReadArguments:
        switch (c) {
          case ',':
            storeArgument();
            s.EndDeclaration();
            break;
          case '=':
            storeArgument();
            s.mode = Mode::ReadDefault;
            s.EndDeclaration();
            break;
          case '[':
            s.phase = Phase::Skip;
            s.AddPointerLevel();
            break;
          case ')':
          case ';':
          case '}':
            if (!s.type.empty() || !s.name.empty())
              storeArgument();
            s.mode = Mode::ReadMethodTail;
            s.EndDeclaration();
            break;
          default:
            break;
        }
        break;
      case Mode::ReadDefault:
        switch (c) {
          case ',':
            s.mode = Mode::ReadArguments;
            finishDefault();
            break;
          case ')':
          case ';':
          case '}':
            s.mode = Mode::ReadMethodTail;
            finishDefault();
            break;
          default:
            s.name.push_back(c);
            break;
        }
        break;
      case Mode::ReadMethodTail:
        if (c == ';') {
          closeMethod();
        } else if (c == '{') {
          zu_scan::SkipToClosingBracket(rules, cursor, end);
          closeMethod();
        }
        break;
      case Mode::ReadFriend:
      case Mode::ReadFriendClasses:
        s.mode = Mode::ReadMember;
        break;
      case Mode::ReadInitialValue:
        if (c == ',') {
          s.mode = Mode::ReadMember;
          s.name.clear();
        } else if (c == ';') {
          s.mode = Mode::ReadMember;
          s.EndDeclaration();
        }
        break;
    }
    if (c == '}')
      break;
  }

  // A method whose declaration the body cut off is closed with what was
  // read of it.
  if (s.methodOpen)
    closeMethod();

  // 6. Complete and write the record.
  return FinishClass(s, path, time);
}

status_t ZuParser::FinishClass(RecordParts& s, const char* path, int32 time,
                               const ZuClassModel* model)
{
  s.info[10] = static_cast<char>(s.baseCount);
  s.info[11] = static_cast<char>(s.friendCount);
  zu_le::Encode16(&s.members[0], static_cast<uint16>(s.memberCount));

  // The record is sized once and each piece copied into place; the parts
  // themselves do not grow. The INFO data end with the friends, the offset
  // of the header path and the time; the path ends the strings.
  const char* headerText = nullptr;
  size_t headerLength = 0;
  if (path != nullptr) {
    headerText = path;
    headerLength = strlen(path);
  } else if (s.stored.hasKeptPath) {
    headerText = s.stored.keptPath.data();
    headerLength = strnlen(headerText, s.stored.keptPath.size());
  }
  const uint32 header = headerText != nullptr ? static_cast<uint32>(s.strings.size()) : ZU_NO_OFFSET;
  const size_t infoSize = s.info.size() + s.friends.size() + 8;
  const size_t stringsSize = s.strings.size() + (headerText != nullptr ? headerLength + 1 : 0);

  uint64 total = 40ull + infoSize + s.methods.size() + s.members.size() + stringsSize +
                 (model != nullptr ? s.extension.size() : 0);
  if (total > 0xFFFFFFFFull - fClassListEnd)
    return B_BAD_VALUE;  // more than a library file can address
  uint32 size = static_cast<uint32>(total);

  fRecord.resize(size);
  char* out = &fRecord[0];
  auto chunk = [&out](uint32 id, size_t length) {
    zu_le::Encode32(out, id);
    zu_le::Encode32(out + 4, static_cast<uint32>(length + ZU_CHUNK_HEADER_SIZE));
    out += ZU_CHUNK_HEADER_SIZE;
  };
  auto put = [&out](const char* bytes, size_t length) {
    if (length > 0)
      memcpy(out, bytes, length);
    out += length;
  };
  zu_le::Encode32(out, ZU_CHUNK_CLASS);
  zu_le::Encode32(out + 4, size);
  out += ZU_CHUNK_HEADER_SIZE;
  chunk(ZU_CHUNK_INFO, infoSize);
  put(s.info.data(), s.info.size());
  put(s.friends.data(), s.friends.size());
  zu_le::Encode32(out, header);
  zu_le::Encode32(out + 4, path != nullptr ? static_cast<uint32>(time) : 0);
  out += 8;
  chunk(ZU_CHUNK_METHODS, s.methods.size());
  put(s.methods.data(), s.methods.size());
  chunk(ZU_CHUNK_MEMBERS, s.members.size());
  put(s.members.data(), s.members.size());
  chunk(ZU_CHUNK_STRINGS, stringsSize);
  put(s.strings.data(), s.strings.size());
  if (headerText != nullptr) {
    put(headerText, headerLength);
    *out++ = '\0';
  }
  if (model != nullptr) {
    // The extended rules add the class extension sub-chunk behind the
    // plain ones (plain readers pass over it) and key the record by the
    // class's qualified name. EncodeModel made the sub-chunk; the size
    // above counts it.
    if (!s.extension.empty())
      memcpy(out, s.extension.data(), s.extension.size());
    return StoreClass(*model, fRecord);
  }

  BString className(s.className.c_str());
  return WriteRecord(className, fRecord);
}

void ZuParser::EncodeModel(const ZuClassModel& model, RecordParts& s)
{
  // The plain fields of a record, from a model: the same layout as the
  // plain rules write, one METH chunk per method and one member record per
  // member in model order (the extension's entries match them by place).
  // Name offsets are filled in by ResolveNames, on the thread that stores.
  // Each part is sized once and its fields written in place.
  auto flags = [](bool isConst, bool isVirtual) {
    return static_cast<uint8>((isConst ? ZU_FLAG_CONST : 0) | (isVirtual ? ZU_FLAG_VIRTUAL : 0));
  };
  const size_t bases = std::min<size_t>(model.bases.size(), kMaxBases - s.baseCount);
  const size_t friends = std::min<size_t>(model.friends.size(), kMaxFriends - s.friendCount);
  const size_t members = std::min<size_t>(model.members.size(), kMaxMembers - s.memberCount);
  size_t methodBytes = 0;
  size_t stringBytes = 0;
  size_t nameCount = 1 + bases + friends + members;
  for (const ZuMethodModel& method : model.methods) {
    size_t count = std::min<size_t>(method.arguments.size(), kMaxArguments);
    methodBytes += MethodChunkSize(count);
    stringBytes += method.name.size() + 1;
    nameCount += 1 + count;
    for (size_t k = 0; k < count; ++k)
      stringBytes += method.arguments[k].name.size() + method.arguments[k].defaultValue.size() + 2;
  }
  for (size_t k = 0; k < members; ++k)
    stringBytes += model.members[k].name.size() + 1;
  s.strings.reserve(s.strings.size() + stringBytes);
  s.names.reserve(s.names.size() + nameCount);

  // A writer over one part, grown by the bytes about to be written.
  struct Writer {
    std::string& out;
    char* p;
    Writer(std::string& part, size_t bytes) : out(part)
    {
      size_t at = out.size();
      out.resize(at + bytes);
      p = &out[at];
    }
    uint32 At() const { return static_cast<uint32>(p - out.data()); }
    void Put32(uint32 value) { zu_le::Encode32(p, value); p += 4; }
    void Put16(uint16 value) { zu_le::Encode16(p, value); p += 2; }
    void Put8(uint8 value) { *p++ = static_cast<char>(value); }
  };
  auto putName = [&s](Writer& w, std::string RecordParts::*part, const std::string& name) {
    s.names.push_back({part, w.At(), &name, ZuPNamesList::HashName(name.c_str())});
    w.Put32(0);
  };

  s.className = model.name;
  {
    Writer info(s.info, zu_layout::kInfoNames + 4 * bases);
    putName(info, &RecordParts::info, model.name);
    info.Put32(ZU_NO_OFFSET);
    info.Put32(0);  // reserved field and the two counts, set when finished
    for (size_t k = 0; k < bases; ++k)
      putName(info, &RecordParts::info, model.bases[k]);
    s.baseCount += static_cast<unsigned>(bases);
  }
  {
    Writer out(s.friends, 4 * friends);
    for (size_t k = 0; k < friends; ++k)
      putName(out, &RecordParts::friends, model.friends[k]);
    s.friendCount += static_cast<unsigned>(friends);
  }
  {
    Writer out(s.methods, methodBytes);
    for (const ZuMethodModel& method : model.methods) {
      size_t count = std::min<size_t>(method.arguments.size(), kMaxArguments);
      out.Put32(ZU_CHUNK_METHOD);
      out.Put32(static_cast<uint32>(MethodChunkSize(count)));
      out.Put32(AppendString(s.strings, method.name));
      putName(out, &RecordParts::methods, method.returnType);
      out.Put8(method.returnPointerLevel);
      out.Put8(flags(method.returnConst, method.isVirtual));
      out.Put8(static_cast<uint8>(count));
      out.Put8(method.zone);
      for (size_t k = 0; k < count; ++k) {
        const ZuArgumentModel& argument = method.arguments[k];
        putName(out, &RecordParts::methods, argument.type);
        out.Put32(AppendString(s.strings, argument.name));
        out.Put32(argument.hasDefault ? AppendString(s.strings, argument.defaultValue)
                                      : ZU_NO_OFFSET);
        out.Put8(argument.pointerLevel);
        out.Put8(flags(argument.isConst, false));
        out.Put16(0);
      }
    }
  }
  {
    Writer out(s.members, zu_layout::kMembersFixedSize + zu_layout::kMemberSize * members);
    out.Put32(0);  // the count, set when finished
    for (size_t k = 0; k < members; ++k) {
      const ZuMemberModel& member = model.members[k];
      putName(out, &RecordParts::members, member.type);
      out.Put32(member.hasName ? AppendString(s.strings, member.name) : ZU_NO_OFFSET);
      out.Put8(member.pointerLevel);
      out.Put8(flags(member.isConst, false));
      out.Put8(member.zone);
      out.Put8(0);
    }
    s.memberCount += static_cast<unsigned>(members);
  }
  zu_ext::AppendClassExtension(model, s.extension);
}

void ZuParser::GroupNames(RecordParts& s)
{
  // An open-addressed table of the first entry of each name, by hash;
  // records hold a few dozen names, so the table is small and reused.
  thread_local std::vector<uint32> slots;
  const size_t count = s.names.size();
  if (count < 2 || count >= RecordParts::kFirstOfName / 2)
    return;
  size_t slotCount = 16;
  while (slotCount < 2 * count)
    slotCount *= 2;
  slots.assign(slotCount, RecordParts::kFirstOfName);
  const size_t mask = slotCount - 1;
  for (size_t k = 0; k < count; ++k) {
    RecordParts::NameAt& name = s.names[k];
    const char* text = name.name->c_str();
    size_t slot = name.hash & mask;
    for (;; slot = (slot + 1) & mask) {
      uint32 first = slots[slot];
      if (first == RecordParts::kFirstOfName) {
        slots[slot] = static_cast<uint32>(k);
        break;
      }
      const RecordParts::NameAt& other = s.names[first];
      if (other.hash == name.hash && strcmp(other.name->c_str(), text) == 0) {
        name.earlier = first;
        break;
      }
    }
  }
}

void ZuParser::ResolveNames(RecordParts& s)
{
  for (RecordParts::NameAt& name : s.names) {
    // A name met earlier in the record has its offset already: adding it
    // again would find the same entry and change nothing.
    name.offset = name.earlier != RecordParts::kFirstOfName
                    ? s.names[name.earlier].offset
                    : fNames.AddName(name.name->c_str(), name.hash, &fNameText, ZU_NO_OFFSET);
    zu_le::Encode32(&(s.*(name.part))[name.at], name.offset);
  }
  s.names.clear();
}

void ZuParser::EncodeModels(const std::vector<ZuClassModel>& models, std::vector<RecordParts>* parts)
{
  parts->clear();
  parts->resize(models.size());
  for (size_t i = 0; i < models.size(); ++i) {
    EncodeModel(models[i], (*parts)[i]);
    GroupNames((*parts)[i]);
  }
}

status_t ZuParser::StoreClasses(const std::vector<ZuClassModel>& models, const char* path,
                                int32 time)
{
  std::vector<RecordParts> parts;
  EncodeModels(models, &parts);
  return StoreEncoded(models, parts, path, time);
}

status_t ZuParser::StoreEncoded(const std::vector<ZuClassModel>& models,
                                std::vector<RecordParts>& parts, const char* path, int32 time)
{
  if (parts.size() != models.size())
    return B_BAD_VALUE;
  for (size_t i = 0; i < models.size(); ++i) {
    if (fStatus != B_OK)
      return fStatus;
    const ZuClassModel& model = models[i];
    std::string key = StoredKeyOf(model);
    if (!key.empty()) {
      status_t tested = TestStored(key.c_str(), path, time, &parts[i].stored);
      if (tested != B_OK) {
        // A stored record that cannot be read: nothing more is written.
        fStatus = tested;
        return tested;
      }
      if (parts[i].stored.upToDate)
        return ZU_UP_TO_DATE;
    }
    ResolveNames(parts[i]);
    status_t result = FinishClass(parts[i], path, time, &model);
    if (result != B_OK)
      return result;
  }
  return B_OK;
}
