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

status_t ZuParser::FinishClass(RecordParts& s, const char* path, int32 time)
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

  uint64 total = 40ull + infoSize + s.methods.size() + s.members.size() + stringsSize;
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
  const HashedName className{s.className.c_str(), ZuPNamesList::HashName(s.className.c_str())};
  return WriteRecord(className, fRecord.data(), size, ZU_NO_OFFSET, 0);
}

status_t ZuParser::StoreClasses(const std::vector<ZuClassModel>& models, const char* path,
                                int32 time)
{
  EncodedFile file;
  EncodeFile(models, path, time, &file);
  return StoreFile(file);
}
