// The extended recogniser (see ZuExtendedRecognizer.h): one function per
// construct over a small reading state.
//
// The text is read in words with the C++ literal rule of the word scanner.
// At the top level statements are passed over, namespace and linkage
// blocks entered, and class heads read. In a class body each statement is
// gathered as a list of words (blocks that are no part of a declaration,
// such as function bodies and brace initialisers, are passed over) and the
// list is then read as one declaration: specifiers, type, declarators.
#include "ZuExtendedRecognizer.h"

#include "ZuByteSearch.h"
#include "ZuConditional.h"
#include "ZuFile.h"
#include "ZuRecordLayout.h"
#include "ZuScanHelpers.h"
#include "ZuWordScanner.h"

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Nested classes read as classes of their own; deeper ones are passed over
// as blocks, so that no text exhausts the stack.
constexpr unsigned kMaxNesting = 16;

// Words in one statement of a class body. A longer statement is no
// declaration anybody writes: the rest of it is passed over unread.
constexpr size_t kMaxStatementWords = 4096;
// No word of a statement's list.
constexpr size_t kNoWord = ~size_t(0);

// The words the readers below look for. The built-in type words, the
// attribute words, the access words and the words that open a class or
// enumeration come first, each group together, so that a group is a range.
enum class Kw : uint8 {
  kNone = 0,
  kVoid,
  kBool,
  kChar,
  kWcharT,
  kChar8T,
  kChar16T,
  kChar32T,
  kShort,
  kInt,
  kLong,
  kSigned,
  kUnsigned,
  kFloat,
  kDouble,
  kInt64,
  kInt128,
  kGnuAttribute,
  kAlignas,
  kDeclspec,
  kCAlignas,
  kGnuAttributeShort,
  kPublic,
  kProtected,
  kPrivate,
  kClass,
  kStruct,
  kUnion,
  kEnum,
  kForceInline,
  kGnuInline,
  kGnuInline2,
  kGnuRestrict,
  kGnuRestrict2,
  kGnuTypeof,
  kConst,
  kConsteval,
  kConstexpr,
  kConstinit,
  kDecltype,
  kDefault,
  kDelete,
  kExplicit,
  kExtern,
  kFinal,
  kFriend,
  kInline,
  kMutable,
  kNamespace,
  kNew,
  kNoexcept,
  kOperator,
  kOverride,
  kRegister,
  kRequires,
  kRestrict,
  kStatic,
  kStaticAssert,
  kTemplate,
  kThreadLocal,
  kTypedef,
  kTypename,
  kTypeof,
  kUsing,
  kVirtual,
  kVolatile,
};

struct KeywordEntry {
  const char* text;
  uint8 length;
  Kw kw;
};

constexpr KeywordEntry kKeywords[] = {
    {"int", 3, Kw::kInt},
    {"new", 3, Kw::kNew},
    {"bool", 4, Kw::kBool},
    {"char", 4, Kw::kChar},
    {"enum", 4, Kw::kEnum},
    {"long", 4, Kw::kLong},
    {"void", 4, Kw::kVoid},
    {"class", 5, Kw::kClass},
    {"const", 5, Kw::kConst},
    {"final", 5, Kw::kFinal},
    {"float", 5, Kw::kFloat},
    {"short", 5, Kw::kShort},
    {"union", 5, Kw::kUnion},
    {"using", 5, Kw::kUsing},
    {"delete", 6, Kw::kDelete},
    {"double", 6, Kw::kDouble},
    {"extern", 6, Kw::kExtern},
    {"friend", 6, Kw::kFriend},
    {"inline", 6, Kw::kInline},
    {"public", 6, Kw::kPublic},
    {"signed", 6, Kw::kSigned},
    {"static", 6, Kw::kStatic},
    {"struct", 6, Kw::kStruct},
    {"typeof", 6, Kw::kTypeof},
    {"__int64", 7, Kw::kInt64},
    {"alignas", 7, Kw::kAlignas},
    {"char8_t", 7, Kw::kChar8T},
    {"default", 7, Kw::kDefault},
    {"mutable", 7, Kw::kMutable},
    {"private", 7, Kw::kPrivate},
    {"typedef", 7, Kw::kTypedef},
    {"virtual", 7, Kw::kVirtual},
    {"wchar_t", 7, Kw::kWcharT},
    {"_Alignas", 8, Kw::kCAlignas},
    {"__inline", 8, Kw::kGnuInline},
    {"__int128", 8, Kw::kInt128},
    {"char16_t", 8, Kw::kChar16T},
    {"char32_t", 8, Kw::kChar32T},
    {"decltype", 8, Kw::kDecltype},
    {"explicit", 8, Kw::kExplicit},
    {"noexcept", 8, Kw::kNoexcept},
    {"operator", 8, Kw::kOperator},
    {"override", 8, Kw::kOverride},
    {"register", 8, Kw::kRegister},
    {"requires", 8, Kw::kRequires},
    {"restrict", 8, Kw::kRestrict},
    {"template", 8, Kw::kTemplate},
    {"typename", 8, Kw::kTypename},
    {"unsigned", 8, Kw::kUnsigned},
    {"volatile", 8, Kw::kVolatile},
    {"consteval", 9, Kw::kConsteval},
    {"constexpr", 9, Kw::kConstexpr},
    {"constinit", 9, Kw::kConstinit},
    {"namespace", 9, Kw::kNamespace},
    {"protected", 9, Kw::kProtected},
    {"__declspec", 10, Kw::kDeclspec},
    {"__inline__", 10, Kw::kGnuInline2},
    {"__restrict", 10, Kw::kGnuRestrict},
    {"__typeof__", 10, Kw::kGnuTypeof},
    {"__attribute", 11, Kw::kGnuAttributeShort},
    {"__restrict__", 12, Kw::kGnuRestrict2},
    {"thread_local", 12, Kw::kThreadLocal},
    {"__attribute__", 13, Kw::kGnuAttribute},
    {"__forceinline", 13, Kw::kForceInline},
    {"static_assert", 13, Kw::kStaticAssert},
};
constexpr size_t kShortestKeyword = 3;
constexpr size_t kLongestKeyword = 13;

// A hash that tells the keywords above apart: one slot each.
constexpr uint8 KeywordHash(const char* p, size_t length)
{
  return static_cast<uint8>(length * 2 + static_cast<unsigned char>(p[0]) * 28 +
                            static_cast<unsigned char>(p[length - 1]) * 15 +
                            static_cast<unsigned char>(p[length / 2]) * 12);
}

struct KeywordSlots {
  uint8 entry[256];  // 1 + the index in kKeywords, or 0
  constexpr KeywordSlots() : entry()
  {
    for (size_t k = 0; k < sizeof kKeywords / sizeof kKeywords[0]; ++k)
      entry[KeywordHash(kKeywords[k].text, kKeywords[k].length)] = static_cast<uint8>(k + 1);
  }
  constexpr bool Distinct() const
  {
    size_t used = 0;
    for (uint8 e : entry)
      used += e != 0;
    return used == sizeof kKeywords / sizeof kKeywords[0];
  }
};

constexpr KeywordSlots kKeywordSlots;
static_assert(kKeywordSlots.Distinct(), "two keywords share a slot");

// Whether the n bytes at a and b are the same, for 3 <= n <= 16, reading
// no byte outside either range. Kept inline: a call costs more than the
// comparison.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool SameBytes(const char* a, const char* b, size_t n)
{
  if (n >= 8) {
    uint64 x, y, u, v;
    memcpy(&x, a, 8);
    memcpy(&y, b, 8);
    memcpy(&u, a + n - 8, 8);
    memcpy(&v, b + n - 8, 8);
    return ((x ^ y) | (u ^ v)) == 0;
  }
  if (n >= 4) {
    uint32 x, y, u, v;
    memcpy(&x, a, 4);
    memcpy(&y, b, 4);
    memcpy(&u, a + n - 4, 4);
    memcpy(&v, b + n - 4, 4);
    return ((x ^ y) | (u ^ v)) == 0;
  }
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline Kw KeywordOf(const char* p, uint32 length)
{
  if (length < kShortestKeyword || length > kLongestKeyword)
    return Kw::kNone;
  uint8 slot = kKeywordSlots.entry[KeywordHash(p, length)];
  if (slot == 0)
    return Kw::kNone;
  const KeywordEntry& e = kKeywords[slot - 1];
  return e.length == length && SameBytes(e.text, p, length) ? e.kw : Kw::kNone;
}

#if defined(__SSE2__)
// A second hash that tells the keywords apart, for a word with sixteen
// bytes of text behind it: its first eight bytes (those of the word alone
// where it is shorter, the others zero) and its length, multiplied. Its
// top byte is the slot; the multiplier was found by a search.
constexpr uint64 kShortKeywordFactor = 0x39c97ab1bb3e780full;

// The bytes of an eight-byte load that belong to a word of each length.
struct WordBytesMask {
  uint64 mask[16];
  constexpr WordBytesMask() : mask()
  {
    for (size_t n = 0; n < 16; ++n)
      mask[n] = n >= 8 ? ~uint64(0) : (uint64(1) << (8 * n)) - 1;
  }
};

constexpr WordBytesMask kWordBytesMask;

constexpr uint8 ShortKeywordSlot(uint64 firstBytes, size_t length)
{
  return static_cast<uint8>(((firstBytes + length) * kShortKeywordFactor) >> 56);
}

// A keyword's first eight bytes as a little-endian load of them would give
// them, past its end zero.
constexpr uint64 FirstBytesOf(const char* text, size_t length)
{
  uint64 bytes = 0;
  for (size_t k = 0; k < length && k < 8; ++k)
    bytes |= uint64(static_cast<unsigned char>(text[k])) << (8 * k);
  return bytes;
}

// The keywords by their slots of that hash, each with its bytes in sixteen
// (the rest zero): one load and one comparison tell whether a word is the
// keyword of its slot.
struct KeywordBytes {
  struct alignas(32) Slot {
    char bytes[16] = {};
    uint8 length = 0;  // 0 for a slot of no keyword
    Kw kw = Kw::kNone;
    uint8 unused[14] = {};
  };
  Slot slots[256];
  constexpr KeywordBytes() : slots()
  {
    for (const KeywordEntry& e : kKeywords) {
      Slot& slot = slots[ShortKeywordSlot(FirstBytesOf(e.text, e.length), e.length)];
      for (size_t k = 0; k < e.length; ++k)
        slot.bytes[k] = e.text[k];
      slot.length = e.length;
      slot.kw = e.kw;
    }
  }
  constexpr bool Distinct() const
  {
    size_t used = 0;
    for (const Slot& slot : slots)
      used += slot.length != 0;
    return used == sizeof kKeywords / sizeof kKeywords[0];
  }
};

constexpr KeywordBytes kKeywordBytes;
static_assert(kKeywordBytes.Distinct(), "two keywords share a slot of the second hash");

// KeywordOf for a word of 1 to 15 bytes with sixteen bytes readable at p.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline Kw KeywordOfShort(const char* p, uint32 length)
{
  uint64 first;
  memcpy(&first, p, 8);
  const KeywordBytes::Slot& slot =
      kKeywordBytes.slots[ShortKeywordSlot(first & kWordBytesMask.mask[length], length)];
  const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i keyword = _mm_load_si128(reinterpret_cast<const __m128i*>(slot.bytes));
  const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(word, keyword)));
  const unsigned within = (1u << length) - 1;
  return (same & within) == within && slot.length == length ? slot.kw : Kw::kNone;
}
#endif

// zu_scan::IsMacroName over a table: bit 1 for the bytes a macro name may
// hold, bit 2 for the capitals among them.
struct MacroBytes {
  uint8 bits[256];
  constexpr MacroBytes() : bits()
  {
    for (int c = 'A'; c <= 'Z'; ++c)
      bits[c] = 3;
    for (int c = '0'; c <= '9'; ++c)
      bits[c] = 1;
    bits[static_cast<unsigned char>('_')] = 1;
  }
};

constexpr MacroBytes kMacroBytes;

inline bool IsMacroWord(const char* p, uint32 length)
{
  if (length < 2)
    return false;
  uint8 all = 0;
  for (uint32 k = 0; k < length; ++k) {
    uint8 b = kMacroBytes.bits[static_cast<unsigned char>(p[k])];
    if (b == 0)
      return false;
    all |= b;
  }
  return all & 2;
}

#if defined(__SSE2__)
// Each byte of v that is in [low, low + count) as a mask of bit per byte.
inline __m128i BytesInRange(__m128i v, unsigned char low, unsigned char count)
{
  // Shifted so that the range begins at -128, a signed comparison tells it.
  __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(low + 128)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(count - 128)));
}

// A bit for each small letter, and for each capital, of sixteen bytes.
inline unsigned SmallLetters(__m128i v)
{
  return static_cast<unsigned>(_mm_movemask_epi8(BytesInRange(v, 'a', 26)));
}

inline unsigned Capitals(__m128i v)
{
  return static_cast<unsigned>(_mm_movemask_epi8(BytesInRange(v, 'A', 26)));
}

#endif

// One word of the text. Name words carry what the readers ask of them
// most: which keyword they are, and whether they have a macro's shape.
struct Tok {
  const char* p = nullptr;
  uint32 length = 0;
  bool sep = false;
  Kw kw = Kw::kNone;
  bool macro = false;  // zu_scan::IsMacroName
  char ch = 0;         // a separator's byte

#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  static Tok Make(const char* p, uint32 length, bool sep)
  {
    if (!sep && length > 0) {
      // No macro name begins with a small letter.
      char c = *p;
      return MakeName(p, length, (c < 'a' || c > 'z') && IsMacroWord(p, length));
    }
    Tok t;
    t.p = p;
    t.length = length;
    t.sep = sep;
    if (sep)
      t.ch = *p;
    return t;
  }

#if defined(__SSE2__)
  // A name word of 1 to 15 bytes with sixteen bytes of text at p, which
  // bytes holds. Its first byte tells most of it: a word that begins with
  // a capital is no keyword, and one that begins with a small letter has
  // no macro's shape (zu_scan::IsMacroName: two bytes or more, capitals,
  // digits and underscores, a capital among them); the others are looked
  // at for both.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  static Tok MakeShortName(const char* p, uint32 length, __m128i bytes)
  {
    Tok t;
    t.p = p;
    t.length = length;
    const unsigned within = (1u << length) - 1;
    const char c = *p;
    if (c >= 'A' && c <= 'Z') {
      t.macro = length >= 2 && (SmallLetters(bytes) & within) == 0;
    } else {
      t.kw = KeywordOfShort(p, length);
      t.macro = (c < 'a' || c > 'z') && length >= 2 && (SmallLetters(bytes) & within) == 0 &&
                (Capitals(bytes) & within) != 0;
    }
    return t;
  }
#endif

  // A name word whose macro shape is known.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  static Tok MakeName(const char* p, uint32 length, bool macro)
  {
    return NameWith(p, length, macro, KeywordOf);
  }

  // A name word, its keyword told by keywordOf.
  template <typename KeywordLookup>
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  static Tok NameWith(const char* p, uint32 length, bool macro, KeywordLookup keywordOf)
  {
    Tok t;
    t.p = p;
    t.length = length;
    // No keyword begins with a capital.
    if (*p < 'A' || *p > 'Z')
      t.kw = keywordOf(p, length);
    t.macro = macro;
    return t;
  }

  bool Is(Kw k) const { return kw == k; }
  // Whether the word is the name given (a class's own name, which
  // constructors repeat): compared inline where it is short.
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  bool IsName(const std::string& name) const
  {
    if (sep || length != name.size())
      return false;
    return length >= 3 && length <= 16 ? SameBytes(p, name.data(), length)
                                       : memcmp(p, name.data(), length) == 0;
  }
  template <size_t N>
  bool Is(const char (&literal)[N]) const
  {
    return !sep && N - 1 == length && memcmp(p, literal, N - 1) == 0;
  }
  // c is no zero byte.
  bool IsSep(char c) const { return ch == c; }
  bool IsName() const { return !sep && length > 0 && (IsNameStart(*p)); }
  std::string Text() const { return std::string(p, length); }

  static bool IsNameStart(char c)
  {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }
};

static_assert(sizeof kKeywords / sizeof kKeywords[0] < 256, "keyword indices are bytes");

bool IsMacroShaped(const Tok& t)
{
  return t.macro;
}

// void bool char wchar_t char8_t char16_t char32_t short int long signed
// unsigned float double __int64 __int128.
bool IsBuiltinTypeWord(const Tok& t)
{
  return t.kw >= Kw::kVoid && t.kw <= Kw::kInt128;
}

bool IsAccessWord(const Tok& t)
{
  return t.kw >= Kw::kPublic && t.kw <= Kw::kPrivate;
}

uint8 ZoneOf(const Tok& t)
{
  if (t.Is(Kw::kPublic))
    return ZU_ZONE_PUBLIC;
  if (t.Is(Kw::kProtected))
    return ZU_ZONE_PROTECTED;
  return ZU_ZONE_PRIVATE;
}

// Attribute-like words whose parenthesised argument belongs to them.
bool IsAttributeCall(const Tok& t)
{
  return t.kw >= Kw::kGnuAttribute && t.kw <= Kw::kGnuAttributeShort;
}

// Writing a piece is part of reading most words of a class: the few
// functions it takes are kept inline whatever the size of their callers.
#if defined(__GNUC__)
#define ZU_PIECE_INLINE __attribute__((always_inline)) inline
#else
#define ZU_PIECE_INLINE inline
#endif

// The text of the classes being read, reused from class to class: a class
// nested in another writes its own behind that of the class around it, and
// takes it away again when it is done.
class PieceText {
public:
  size_t size() const { return fSize; }
  const char* data() const { return fData.get(); }
  char back() const { return fData[fSize - 1]; }
  ZU_PIECE_INLINE void push_back(char c)
  {
    if (fSize == fCapacity)
      Grow(1);
    fData[fSize++] = c;
  }
  ZU_PIECE_INLINE void append(const char* p, size_t n)
  {
    // Most pieces are words of the text, of at most sixteen bytes: copied
    // sixteen at once where the text has them (the bytes past the word
    // are written over next).
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (n <= 16 && at >= fSourceBegin && at + 16 <= fSourceEnd && fCapacity - fSize >= 16) {
      memcpy(fData.get() + fSize, p, 16);
      fSize += n;
      return;
    }
    if (n > fCapacity - fSize)
      Grow(n);
    memcpy(fData.get() + fSize, p, n);
    fSize += n;
  }
  // append, then push_back('\0'): a word of the text shorter than sixteen
  // bytes is copied sixteen bytes at once as append copies it, and its NUL
  // written into the same room.
  ZU_PIECE_INLINE void AppendWithNul(const char* p, size_t n)
  {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (n < 16 && at >= fSourceBegin && at + 16 <= fSourceEnd && fCapacity - fSize >= 16) {
      char* const to = fData.get() + fSize;
      memcpy(to, p, 16);
      to[n] = '\0';
      fSize += n + 1;
      return;
    }
    append(p, n);
    push_back('\0');
  }
  void Truncate(size_t size) { fSize = size; }
  // The text the words come from.
  void SetSource(const char* begin, const char* end)
  {
    fSourceBegin = reinterpret_cast<uintptr_t>(begin);
    fSourceEnd = reinterpret_cast<uintptr_t>(end);
  }
  // Gives the room back when it holds more than limit bytes.
  void ReleaseAbove(size_t limit)
  {
    if (fCapacity > limit) {
      fData.reset();
      fSize = 0;
      fCapacity = 0;
    }
  }

private:
  void Grow(size_t n)
  {
    size_t capacity = std::max<size_t>(4096, 2 * fCapacity);
    while (capacity - fSize < n)
      capacity *= 2;
    std::unique_ptr<char[]> data(new char[capacity]);
    if (fSize > 0)
      memcpy(data.get(), fData.get(), fSize);
    fData = std::move(data);
    fCapacity = capacity;
  }

  std::unique_ptr<char[]> fData;
  size_t fSize = 0;
  size_t fCapacity = 0;
  uintptr_t fSourceBegin = 0;
  uintptr_t fSourceEnd = 0;
};

// One piece being written at the end of a PieceText, with what
// AppendNormalised asks of a string.
class PieceOut {
public:
  explicit PieceOut(PieceText& text) : fText(text), fStart(text.size()) {}
  bool empty() const { return fText.size() == fStart; }
  char back() const { return fText.back(); }
  ZU_PIECE_INLINE void push_back(char c) { fText.push_back(c); }
  ZU_PIECE_INLINE void append(const char* p, size_t n) { fText.append(p, n); }
  size_t start() const { return fStart; }
  size_t length() const { return fText.size() - fStart; }

private:
  PieceText& fText;
  size_t fStart;
};

// Appends the words of [first, last) to out as they would be written with
// spaces normalised: one space between two name or literal words, none
// elsewhere; the text of a word spanning a passed-over block is taken with
// its white space runs made single spaces.
template <typename Out>
void AppendNormalised(const Tok* first, const Tok* last, Out& out)
{
  if (last - first == 1 && out.empty() && (first->sep || first->length == 0 || *first->p != '{')) {
    out.append(first->p, first->length);  // one word, as it is
    return;
  }
  bool previousName = !out.empty() && zu_scan::IsNameChar(static_cast<unsigned char>(out.back()));
  for (const Tok* t = first; t < last; ++t) {
    if (t->sep) {
      // A separator is one byte, which is no name byte.
      out.push_back(*t->p);
      previousName = false;
      continue;
    }
    if (t->length > 0 && zu_scan::IsNameChar(static_cast<unsigned char>(*t->p))) {
      // A name, or a literal with a prefix: a name ends with it where its
      // last byte is a name byte.
      if (previousName)
        out.push_back(' ');
      out.append(t->p, t->length);
      previousName = zu_scan::IsNameChar(static_cast<unsigned char>(t->p[t->length - 1]));
      continue;
    }
    bool name = !t->sep && t->length > 0 &&
                (zu_scan::IsNameChar(static_cast<unsigned char>(*t->p)) || *t->p == '"' ||
                 *t->p == '\'');
    if (name && previousName)
      out.push_back(' ');
    if (t->sep || t->length == 0 || *t->p != '{') {
      out.append(t->p, t->length);
    } else {
      bool space = false;
      for (uint32 k = 0; k < t->length; ++k) {
        char c = t->p[k];
        if (zu_scan::IsSpace(static_cast<unsigned char>(c))) {
          space = true;
          continue;
        }
        if (space && !out.empty() && out.back() != '{')
          out.push_back(' ');
        space = false;
        out.push_back(c);
      }
    }
    previousName = !out.empty() && zu_scan::IsNameChar(static_cast<unsigned char>(out.back()));
    if (!t->sep && t->length > 0 && (*t->p == '"' || *t->p == '\''))
      previousName = true;
  }
}

// The end of a std::string as AppendNormalised asks of it, written through
// a pointer into room made for every word at once: appending word by word
// checked the string's room at each word and grew it now and then, which
// long template argument lists paid many times over.
class StringOut {
public:
  StringOut(std::string& text, size_t most) : fText(text), fSize(text.size())
  {
    text.resize(fSize + most);
    fData = &text[0];
  }
  ~StringOut() { fText.resize(fSize); }
  StringOut(const StringOut&) = delete;
  StringOut& operator=(const StringOut&) = delete;

  bool empty() const { return fSize == 0; }
  char back() const { return fData[fSize - 1]; }
  void push_back(char c) { fData[fSize++] = c; }
  void append(const char* p, size_t n)
  {
    memcpy(fData + fSize, p, n);
    fSize += n;
  }

private:
  std::string& fText;
  char* fData;
  size_t fSize;
};

// AppendNormalised to a std::string. Each word adds at most its length and
// one space: a word spanning a block only loses white space.
void AppendNormalised(const Tok* first, const Tok* last, std::string& out)
{
  size_t most = 0;
  for (const Tok* t = first; t < last; ++t)
    most += t->length + 1;
  StringOut room(out, most);
  AppendNormalised(first, last, room);
}

// Runs of name bytes and of white space, sixteen bytes at a time where the
// text has them; the classes are those of zu_scan::detail::ClassOf.
#if defined(__SSE2__)
// A bit for each name byte of sixteen.
inline unsigned NameMaskOf(__m128i v)
{
  __m128i letter = BytesInRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
  __m128i digit = BytesInRange(v, '0', 10);
  __m128i underscore = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), underscore)));
}

inline unsigned NameMask(const char* p)
{
  return NameMaskOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The name word at p (whose first byte is a name byte), with sixteen bytes
// of text from p on: its length where it is shorter than sixteen bytes,
// else 16. *bytes holds the sixteen bytes, from which Tok::MakeShortName
// tells the word's macro shape where its first byte leaves that open.
inline unsigned ShortName(const char* p, __m128i* bytes)
{
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  *bytes = v;
  return static_cast<unsigned>(__builtin_ctz(NameMaskOf(v) ^ 0x1FFFFu));
}

inline unsigned SpaceMask(const char* p)
{
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
  __m128i control = BytesInRange(v, '\t', 5);  // \t \n \v \f \r
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank, control)));
}
#endif

// The first byte at or after p that is no name byte, or end.
inline const char* AfterNameBytes(const char* p, const char* end)
{
#if defined(__SSE2__)
  while (end - p >= 16) {
    unsigned other = NameMask(p) ^ 0xFFFF;
    if (other != 0)
      return p + __builtin_ctz(other);
    p += 16;
  }
#endif
  while (p < end && zu_scan::detail::ClassOf(*p) == zu_scan::detail::kName)
    ++p;
  return p;
}

// The first byte at or after p that is no white space, or end.
inline const char* AfterSpaces(const char* p, const char* end)
{
  // Most runs are one blank long: the first two bytes are looked at alone.
  if (p < end && zu_scan::detail::ClassOf(*p) == zu_scan::detail::kSpace)
    ++p;
  if (p >= end || zu_scan::detail::ClassOf(*p) != zu_scan::detail::kSpace)
    return p;
#if defined(__SSE2__)
  while (end - p >= 16) {
    unsigned other = SpaceMask(p) ^ 0xFFFF;
    if (other != 0)
      return p + __builtin_ctz(other);
    p += 16;
  }
#endif
  while (p < end && zu_scan::detail::ClassOf(*p) == zu_scan::detail::kSpace)
    ++p;
  return p;
}


// The 1-based line of a position, counted forward from the last one asked
// for (positions are asked for mostly in text order).
// The bytes NextBracket stops at: the brackets, ";", and the bytes that
// may begin a comment, literal or directive.
template <template <char...> class Stops>
using BracketStops = Stops<'(', ')', '<', '>', ';', '{', '}', '"', '\'', '/', '#'>;

class LineCounter {
public:
  explicit LineCounter(const char* text) : fText(text), fAt(text) {}
  // One call, all of whose work is done where the wider compares are used
  // when the processor has them.
  uint32 LineOf(const char* p)
  {
#if defined(ZU_BYTES_WIDE)
    if (zu_bytes::gWideCompares)
      return LineOfWide(p);
#endif
    return LineOfNarrow(p);
  }

private:
  template <bool Wide>
  ZU_BYTES_INLINE uint32 LineOfWith(const char* p)
  {
    if (p >= fAt)
      fLine += LineFeeds<Wide>(fAt, p);
    else
      fLine -= LineFeeds<Wide>(p, fAt);
    fAt = p;
    return fLine;
  }

  __attribute__((noinline)) uint32 LineOfNarrow(const char* p) { return LineOfWith<false>(p); }
#if defined(ZU_BYTES_WIDE)
  ZU_BYTES_WIDE_CODE __attribute__((noinline)) uint32 LineOfWide(const char* p) { return LineOfWith<true>(p); }
#endif

  template <bool Wide>
  ZU_BYTES_INLINE uint32 LineFeeds(const char* p, const char* end) const
  {
#if defined(ZU_BYTES_WIDE)
    if constexpr (Wide)
      return static_cast<uint32>(zu_bytes::detail::CountWide<'\n'>(fText, p, end));
#endif
    return NarrowLineFeeds(p, end);
  }

  // The line feeds in [p, end), counted sixty-four bytes at a time without
  // a branch on what the bytes hold (a step often crosses a long comment).
  static uint32 NarrowLineFeeds(const char* p, const char* end)
  {
#if defined(__SSE2__)
    if (end - p >= 16) {
      const __m128i lf = _mm_set1_epi8('\n');
      uint32 count = 0;
      // Each byte of counts gains one per line feed in its lane: sixty-four
      // bytes a step add at most four, so 63 steps at most go by before
      // the lanes are added up.
      __m128i counts = _mm_setzero_si128();
      auto feeds = [lf](const char* at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), lf);
      };
      while (end - p >= 64) {
        const char* const stop = p + 64 * std::min<ptrdiff_t>((end - p) / 64, 63);
        for (; p < stop; p += 64) {
          const __m128i some = _mm_add_epi8(feeds(p), feeds(p + 16));
          const __m128i more = _mm_add_epi8(feeds(p + 32), feeds(p + 48));
          counts = _mm_sub_epi8(counts, _mm_add_epi8(some, more));
        }
        count += Sum(counts);
        counts = _mm_setzero_si128();
      }
      // Three steps of sixteen at most.
      for (; end - p >= 16; p += 16)
        counts = _mm_sub_epi8(counts, feeds(p));
      // The rest: the last sixteen bytes, of which those already counted
      // are masked off.
      const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
      int rest = static_cast<int>(end - p);
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
      __m128i fresh = _mm_cmpgt_epi8(lanes, _mm_set1_epi8(static_cast<char>(15 - rest)));
      counts = _mm_sub_epi8(counts, _mm_and_si128(_mm_cmpeq_epi8(v, lf), fresh));
      return count + Sum(counts);
    }
#endif
    uint32 count = 0;
    for (; p < end; ++p)
      count += *p == '\n';
    return count;
  }

#if defined(__SSE2__)
  static uint32 Sum(__m128i counts)
  {
    __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<uint32>(_mm_cvtsi128_si32(sums)) +
           static_cast<uint32>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
#endif

  const char* const fText;
  const char* fAt;
  uint32 fLine = 1;
};

// A model read in the place it keeps in its class's list, so that it is not
// moved there afterwards; past the list's limit it is read aside. It leaves
// the list again unless it is kept.
template <typename T>
class ListPlace {
public:
  // *stayed, when given, counts the models that stay in their lists. A
  // list that has no room yet gets room for firstRoom models at once,
  // rather than in steps that each move every model read so far; a class
  // without such models takes none.
  ListPlace(std::vector<T>& list, size_t limit, T& aside, uint32* stayed = nullptr,
            size_t firstRoom = 0)
    : fList(list), fAside(aside), fStayed(stayed), fInList(list.size() < limit)
  {
    if (fInList) {
      if (fList.size() == fList.capacity())
        fList.reserve(std::max(firstRoom, 2 * fList.size()));
      fList.emplace_back();
    } else {
      fAside = T();
    }
  }
  ~ListPlace()
  {
    if (fInList) {
      if (!fKept)
        fList.pop_back();
      else if (fStayed != nullptr)
        ++*fStayed;
    }
  }
  ListPlace(const ListPlace&) = delete;
  ListPlace& operator=(const ListPlace&) = delete;

  T& operator*() { return fInList ? fList.back() : fAside; }
  void Keep() { fKept = true; }
  // Whether the model stays in the list.
  bool Stays() const { return fInList && fKept; }

private:
  std::vector<T>& fList;
  T& fAside;
  uint32* fStayed;
  bool fInList;
  bool fKept = false;
};

// One type as a declaration writes it; its text goes to out, a string or
// a piece of the class's text.
template <typename Out>
struct TypeRead {
  explicit TypeRead(Out* out) : text(out) {}
  TypeRead(const TypeRead&) = delete;
  TypeRead& operator=(const TypeRead&) = delete;

  Out* text;
  bool isConst = false;
  bool found = false;
};

// One declarator's pointer and reference words.
struct Decoration {
  uint8 pointerLevel = 0;
  uint8 reference = ZU_REF_NONE;
  bool isConst = false;

  void AddPointer()
  {
    if (pointerLevel < zu_layout::kMaxPointerLevel)
      ++pointerLevel;
  }
};

// The end of the preprocessor line at p and the lines a backslash
// continues it on.
inline const char* DirectiveEnd(const char* p, const char* end)
{
  return zu_pp::EndOfDirectiveLine(p, end);
}

// The words of a statement. A word is read into the place it takes at the
// end of the list (Place), and joins the list only when it stays (Add):
// a word copied into the list from one just written field by field would
// wait for those writes to reach the memory.
class WordList {
public:
  WordList() = default;
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;

  size_t size() const { return fSize; }
  bool empty() const { return fSize == 0; }
  Tok* data() { return fData.get(); }
  const Tok* data() const { return fData.get(); }
  Tok& operator[](size_t k) { return fData[k]; }
  const Tok& operator[](size_t k) const { return fData[k]; }
  Tok& back() { return fData[fSize - 1]; }
  const Tok* begin() const { return fData.get(); }
  const Tok* end() const { return fData.get() + fSize; }
  void clear() { fSize = 0; }
  void push_back(const Tok& t)
  {
    const Tok word = t;  // t may be a word of the list
    *Place() = word;
    Add();
  }
  void swap(WordList& other)
  {
    fData.swap(other.fData);
    std::swap(fSize, other.fSize);
    std::swap(fCapacity, other.fCapacity);
  }
  // Where the next word goes; it is no part of the list before Add.
  Tok* Place()
  {
    if (fSize == fCapacity)
      Grow();
    return &fData[fSize];
  }
  void Add() { ++fSize; }
  // Takes the last word away.
  void Drop() { --fSize; }
  // Room for at least n words, so that a loop that places words below n
  // need not ask for room each time.
  void Reserve(size_t n)
  {
    if (fCapacity < n)
      Grow(n);
  }
  // The list's words are those below size (at most the room reserved).
  void SetSize(size_t size) { fSize = size; }

private:
  void Grow(size_t least = 0)
  {
    const size_t capacity = std::max(least, fCapacity == 0 ? size_t(64) : 2 * fCapacity);
    std::unique_ptr<Tok[]> data(new Tok[capacity]);
    if (fSize > 0)
      memcpy(static_cast<void*>(data.get()), fData.get(), fSize * sizeof(Tok));
    fData.swap(data);
    fCapacity = capacity;
  }

  std::unique_ptr<Tok[]> fData;
  size_t fSize = 0;
  size_t fCapacity = 0;
};

// A directive line that the pass over the conditionals measured, by
// offsets into the text: its "#" and its end. The line's bytes are the same
// in the text the recogniser reads, so its end there is the same too.
struct DirectiveSpan {
  size_t hash;
  size_t end;
};

// The names of the namespaces and classes around the reading point. A
// name taken off keeps its string, whose room the next name put in that
// place takes again: the scope of one class or header after another is
// written without a fresh string for each name.
class ScopeNames {
public:
  size_t size() const { return fSize; }
  bool empty() const { return fSize == 0; }
  const std::string* begin() const { return fNames.data(); }
  const std::string* end() const { return fNames.data() + fSize; }

  void Push(const char* p, size_t length) { Next().assign(p, length); }
  void Push(const std::string& name) { Next().assign(name); }
  void PushEmpty() { Next().clear(); }
  void Pop() { --fSize; }
  // Back to the first count names (no more than there are).
  void Truncate(size_t count) { fSize = count; }

private:
  std::string& Next()
  {
    if (fSize == fNames.size())
      fNames.emplace_back();
    return fNames[fSize++];
  }

  std::vector<std::string> fNames;
  size_t fSize = 0;
};

// What the recogniser writes while it reads a text, kept by each thread
// from one text to the next so that its room is made once rather than for
// every header.
struct Scratch {
  std::string live;  // the text with the branches not read blanked
  std::vector<DirectiveSpan> directives;
  WordList words;
  // The statement words of the classes around a nested one, by depth.
  WordList outerWords[kMaxNesting];
  std::vector<Tok> angleWords;  // what SkipAngles writes out
  PieceText pieces;
  ScopeNames scope;
  std::vector<size_t> blocks;  // of the top level, see ReadTopLevel
  std::vector<Tok> bases;      // the names ReadBases keeps
  bool busy = false;
};

// The thread's scratch, or a fresh one where the thread's is in use; a
// scratch grown past a large header's size is given back.
class ScratchUse {
public:
  ScratchUse() : fScratch(Thread().busy ? fOwn : Thread()) { fScratch.busy = true; }
  ~ScratchUse()
  {
    constexpr size_t kKept = size_t(1) << 20;
    if (fScratch.live.capacity() > kKept)
      std::string().swap(fScratch.live);
    if (fScratch.directives.capacity() > kKept / sizeof(DirectiveSpan))
      std::vector<DirectiveSpan>().swap(fScratch.directives);
    fScratch.pieces.ReleaseAbove(kKept);
    fScratch.words.clear();
    fScratch.directives.clear();
    fScratch.busy = false;
  }
  ScratchUse(const ScratchUse&) = delete;
  ScratchUse& operator=(const ScratchUse&) = delete;

  Scratch& operator*() { return fScratch; }

private:
  static Scratch& Thread()
  {
    thread_local Scratch scratch;
    return scratch;
  }

  Scratch fOwn;
  Scratch& fScratch;
};

// The rules of Recognizer::fRules as constants, so that the branches of
// the other rules fold away where the word scanner is inlined (textStart is
// not read under the literal rule).
constexpr ZuScanRules kWordRules{false, false, false, nullptr, true};

class Recognizer {
public:
  Recognizer(const char* text, const char* end, std::vector<ZuClassModel>* out, Scratch& scratch,
             const std::vector<DirectiveSpan>* directives = nullptr)
    : fText(text), fEnd(end), fCursor(text), fLines(text), fOut(out), fDirectives(directives),
      fScope(scratch.scope), fBlocks(scratch.blocks), fBases(scratch.bases), fWords(scratch.words),
      fOuterWords(scratch.outerWords), fAngleWords(scratch.angleWords), fPieces(scratch.pieces)
  {
    fScope.Truncate(0);
    fBlocks.clear();
    fWords.clear();
    fPieces.Truncate(0);
    fPieces.SetSource(text, end);
    fRules.textStart = text;
    fRules.cxxLiterals = true;
  }

  bool ReadTopLevel();
  bool ReadClassHere(bool isStruct, const char** cursor);

private:
  struct ClassContext {
    ZuClassModel* model;
    uint8 zone;
    unsigned depth;
  };

  // Words.
  bool Next(Tok* t);
  bool NextHere(Tok* t);
  bool NextWord(Tok* t);
  bool PlainWordAt(const char* p, Tok* t);
  bool Peek(Tok* t);
  char NextChar() const;
  void SkipDirective(const char* hash) { fCursor = DirectiveEndAt(hash); }
  const char* DirectiveEndAt(const char* hash);
  // Past the literal whose quote is at quote, with the prefix of a name that
  // runs into it since from (u8"", R"()", L'') read as the word scanner
  // reads it.
  const char* PastLiteral(const char* from, const char* quote) const;
  void SkipBlock() { zu_scan::SkipToClosingBracket(fRules, &fCursor, fEnd); }
  const char* NextBracket(bool directives = true)
  {
#if defined(ZU_BYTES_WIDE)
    if (zu_bytes::gWideCompares)
      return NextBracketWide(directives);
#endif
    return NextBracketNarrow(directives);
  }
  template <class Stops>
  const char* NextBracketWith(Stops& stops, bool directives);
  const char* NextBracketNarrow(bool directives);
#if defined(ZU_BYTES_WIDE)
  ZU_BYTES_WIDE_CODE const char* NextBracketWide(bool directives);
#endif
  bool SkipCallParens(const char** cursor, zu_scan::Word* onlyWord);
  bool SkipParens();
  bool SkipAngles(std::string* text);
  void SkipStatement()
  {
#if defined(ZU_BYTES_WIDE)
    if (zu_bytes::gWideCompares) {
      SkipStatementWide();
      return;
    }
#endif
    SkipStatementNarrow();
  }
  template <template <char...> class Stops>
  void SkipStatementWith();
  void SkipStatementNarrow();
#if defined(ZU_BYTES_WIDE)
  ZU_BYTES_WIDE_CODE void SkipStatementWide();
#endif
  bool IsClassHead(const char* cursor);
  bool DecoratesName(const Tok& w, const Tok& next, const char* after);
  bool IsMacroAfterName(const Tok& w, const Tok& next, const char* after);

  // The top level.
  void ReadNamespace(const Tok& keyword);
  bool ReadMacroAtTop();
  bool ReadClassStatement(const Tok& keyword, std::string* templateParameters, bool hasTemplate);

  // A class.
  // Takes the text of templateParameters (the caller's is spent).
  bool ReadClass(uint16 kind, std::string* templateParameters, bool hasTemplate,
                 unsigned depth, bool* endedBySemicolon, Tok* nameOut);
  bool ReadClassHead(ZuClassModel& model, bool* endedBySemicolon, Tok* nameOut);
  void ReadBases(ZuClassModel& model, bool* endedBySemicolon, bool* ok);
  enum class End { kStatement, kClassEnd, kTextEnd };
  End ReadMemberStatements(ClassContext& c);
  End ReadMemberStatement(ClassContext& c);
  bool ReadMacroStatement(ClassContext& c, const Tok& name, bool* goOn, bool* isType);
  bool OpensDeclarator(const char* cursor);
  bool IsLabel();
  End GatherStatement(ClassContext& c, bool* anonymousType);
  Tok* GatherPlainWords(size_t* depth, bool* sawParen);
  bool SkipInitializerList();

  // A gathered statement.
  void ReadDeclaration(ClassContext& c, bool anonymousType);
  void ReadFriend(ClassContext& c, size_t i);
  void ReadTypedef(ClassContext& c, size_t i);
  void ReadUsing(ClassContext& c, size_t i);
  size_t SkipDecorations(size_t i, size_t stop) const;
  size_t SkipSomeDecorations(size_t i, size_t stop) const;
  template <typename Out>
  size_t ReadType(size_t i, size_t stop, TypeRead<Out>* type) const;
  template <typename Out>
  size_t ReadTypeWords(size_t i, size_t stop, TypeRead<Out>* type) const;
  size_t ReadDecoration(size_t i, size_t stop, Decoration* d) const;
  size_t ReadDecorationWords(size_t i, size_t stop, Decoration* d) const;
  size_t ReadOperatorName(size_t i, size_t stop, std::string* name,
                          uint8* conversionReference = nullptr) const;
  void ReadMethod(ZuClassModel& model, ZuMethodModel& method, size_t open);
  void ReadParameter(size_t first, size_t last, bool hasEquals, size_t firstEquals,
                     ZuClassModel& model, ZuMethodModel& method);
  void ReadMethodTail(size_t i, size_t stop, ZuMethodModel& method) const;
  size_t Matching(size_t open, size_t stop) const;
  size_t OpeningParen(size_t close, size_t first) const;
  void AddNestedType(ClassContext& c, const Tok& name, uint8 kind);

  std::string QualifiedScope() const;

  // Pieces of the text of the class being read.
  PieceOut BeginPiece() { return PieceOut(fPieces); }
  ZU_PIECE_INLINE ZuText EndPiece(const PieceOut& out)
  {
    ZuText piece{static_cast<uint32>(out.start() - fClassText), static_cast<uint32>(out.length())};
    fPieces.push_back('\0');
    return piece;
  }
#if defined(__GNUC__)
  __attribute__((always_inline))
#endif
  ZuText Piece(const char* p, size_t length)
  {
    const size_t start = fPieces.size();
    fPieces.AppendWithNul(p, length);
    return ZuText{static_cast<uint32>(start - fClassText), static_cast<uint32>(length)};
  }
  ZU_PIECE_INLINE ZuText Piece(const Tok& t) { return Piece(t.p, t.length); }
  std::string_view PieceView(ZuText piece) const
  {
    return std::string_view(fPieces.data() + fClassText + piece.at, piece.length);
  }

  ZuScanRules fRules;
  const char* fText;
  const char* fEnd;
  const char* fCursor;
  LineCounter fLines;
#if defined(ZU_BYTES_WIDE)
  BracketStops<zu_bytes::WideStops> fBrackets{fEnd};
#endif
  std::vector<ZuClassModel>* fOut;
  // Directive lines measured before, in text order, and the one looked up
  // last.
  const std::vector<DirectiveSpan>* fDirectives;
  size_t fDirectiveAt = 0;
  // Names of the namespaces and classes around the reading point; an
  // anonymous namespace or a linkage block adds an empty entry.
  ScopeNames& fScope;
  std::vector<size_t>& fBlocks;
  std::vector<Tok>& fBases;
  WordList& fWords;  // the statement being read
  WordList (&fOuterWords)[kMaxNesting];
  std::vector<Tok>& fAngleWords;
  // The text of the classes being read, and where that of the innermost
  // one begins.
  PieceText& fPieces;
  size_t fClassText = 0;
  // The methods, members and nested types that stayed in their classes'
  // lists, counted as they do.
  uint32 fStayed = 0;
  std::string fOperatorName;
  // The last word Peek read: from fPeekFrom up to fPeekTo.
  const char* fPeekFrom = nullptr;
  const char* fPeekTo = nullptr;
  Tok fPeeked;
  // Where a class's methods and members past the limit are read.
  ZuMethodModel fAsideMethod;
  ZuMemberModel fAsideMember;
  ZuArgumentModel fAsideArgument;
};

// ---- words ------------------------------------------------------------------

// Every word of a class body passes through here. The usual words, a name
// or a separator after blanks, are read in place; comments, literals,
// directives, the end of the text and the word Peek kept go to NextWord,
// into which the word scanner is inlined.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool Recognizer::NextHere(Tok* t)
{
  const char* p = fCursor;
  if (p != fPeekFrom) {
    p = AfterSpaces(p, fEnd);
    if (p < fEnd && PlainWordAt(p, t))
      return true;
  }
  return NextWord(t);
}

// The usual word at p (before fEnd, after blanks): a name that no quote
// follows, or a separator that begins no comment, directive or literal.
// Anything else is left to the word scanner.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool Recognizer::PlainWordAt(const char* p, Tok* t)
{
  using zu_scan::detail::ClassOf;
  const char* const end = fEnd;
  unsigned char kind = ClassOf(*p);
  if (kind == zu_scan::detail::kName) {
#if defined(__SSE2__)
    if (end - p >= 16) {
      __m128i bytes;
      if (unsigned length = ShortName(p, &bytes); length < 16) {
        const char* q = p + length;
        if (*q == '\'' || *q == '"')
          return false;
        *t = Tok::MakeShortName(p, length, bytes);
        fCursor = q;
        return true;
      }
    }
#endif
    const char* q = AfterNameBytes(p + 1, end);
    if (q < end && *q != '\'' && *q != '"') {
      *t = Tok::Make(p, static_cast<uint32>(q - p), false);
      fCursor = q;
      return true;
    }
  } else if (kind == zu_scan::detail::kOther && *p != '#' && *p != '\'') {
    *t = Tok::Make(p, 1, true);
    fCursor = p + 1;
    return true;
  }
  return false;
}

// The statement loop and the loop over the top level read their words
// with NextHere, in place; every other reader calls this.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
bool Recognizer::Next(Tok* t)
{
  return NextHere(t);
}

#if defined(__GNUC__)
__attribute__((flatten, noinline))
#endif
bool Recognizer::NextWord(Tok* t)
{
  if (fCursor == fPeekFrom) {
    *t = fPeeked;
    fCursor = fPeekTo;
    return true;
  }
  for (;;) {
    // Blanks and comments first, as the word scanner would pass them, but
    // sixteen blanks at a time.
    const char* p = AfterSpaces(fCursor, fEnd);
    if (p >= fEnd) {
      fCursor = fEnd;
      return false;
    }
    if (*p == '/' && fEnd - p >= 2 && p[1] == '/') {
      // A line comment, the most common kind, searched here for its end.
      const char* lineFeed = zu_bytes::FindFirstOf<'\n'>(p + 2, fEnd);
      fCursor = lineFeed < fEnd ? lineFeed + 1 : fEnd;
      continue;
    }
    if (*p == '/' && fEnd - p >= 2 && p[1] == '*') {
      p = zu_scan::detail::AfterComment(p, fEnd);
      fCursor = p != nullptr ? p : fEnd;
      if (p == nullptr)
        return false;
      continue;
    }
    fCursor = p;
    if (PlainWordAt(p, t))
      return true;
    const char* start;
    size_t length;
    bool separator;
    if (!zu_scan::NextWord(kWordRules, &fCursor, fEnd, &start, &length, &separator))
      return false;
    if (separator && *start == '#') {
      SkipDirective(start);
      continue;
    }
    *t = Tok::Make(start, static_cast<uint32>(length), separator);
    return true;
  }
}

char Recognizer::NextChar() const
{
  // The byte that begins the next word, or 1 when a comment or directive
  // may stand first (a full look is then needed), or 0 at the end.
  const char* p = fCursor;
  while (p < fEnd && zu_scan::IsSpace(static_cast<unsigned char>(*p)))
    ++p;
  if (p >= fEnd)
    return 0;
  return *p == '/' || *p == '#' ? 1 : *p;
}

bool Recognizer::Peek(Tok* t)
{
  // The word is kept, so that the Next that usually follows takes it as
  // it is. It is read by the inline word reader; Peek itself stays a call
  // (kept inline at its callers it cost more than the call: gen100 and
  // qt5 read more instructions).
  const char* saved = fCursor;
  bool found = NextHere(t);
  if (found) {
    fPeekFrom = saved;
    fPeekTo = fCursor;
    fPeeked = *t;
  }
  fCursor = saved;
  return found;
}

const char* Recognizer::PastLiteral(const char* from, const char* quote) const
{
  using zu_scan::detail::ClassOf;
  const char* p = quote;
  if (p > from && ClassOf(p[-1]) == zu_scan::detail::kName) {
    const char* name = p - 1;
    while (name > from && ClassOf(name[-1]) == zu_scan::detail::kName)
      --name;
    const char* start;
    size_t length;
    bool separator;
    zu_scan::detail::LiteralAfterName(fRules, name, quote, &p, fEnd, &start, &length, &separator);
    return p;
  }
  return zu_scan::AfterLiteral(p, fEnd);
}

const char* Recognizer::DirectiveEndAt(const char* hash)
{
  if (fDirectives != nullptr) {
    // Directives are met mostly in text order, and again where a reader
    // steps back.
    const std::vector<DirectiveSpan>& spans = *fDirectives;
    const size_t at = static_cast<size_t>(hash - fText);
    size_t k = fDirectiveAt;
    while (k > 0 && spans[k - 1].hash >= at)
      --k;
    while (k < spans.size() && spans[k].hash < at)
      ++k;
    fDirectiveAt = k;
    if (k < spans.size() && spans[k].hash == at)
      return fText + spans[k].end;
  }
  return DirectiveEnd(hash, fEnd);
}

// Reads on from the cursor as Next reads, word by word, up to the next
// separator word among ( ) < > ; { }, and returns it with the cursor just
// after it; or returns null, with the cursor at the end, when the text ends
// first. No other word is made: the text is searched for those bytes and
// for the bytes that may begin a comment, literal or directive, which are
// passed over as Next passes them (a name matters only where a quote
// follows it, as in SkipStatement). Without directives, a "#" is a
// separator like any other, as the word scanner reads it.
//
// The stops are found by stops: a NarrowStops of the call's own, or the
// reader's WideStops, which keeps the stops of the block it searched last
// from one call to the next.
template <class Stops>
ZU_BYTES_INLINE const char* Recognizer::NextBracketWith(Stops& stops, bool directives)
{
  const char* const end = fEnd;
  const char* p = fCursor;
  const char* from = p;  // the end of the last word looked at
  for (;;) {
    p = stops.Next(p);
    if (p >= end) {
      fCursor = end;
      return nullptr;
    }
    const char c = *p;
    if (c == '/') {
      if (end - p >= 2 && (p[1] == '/' || p[1] == '*')) {
        p = zu_scan::detail::AfterComment(p, end);
        if (p == nullptr) {
          fCursor = end;
          return nullptr;
        }
      } else {
        ++p;  // a separator of its own
      }
    } else if (c == '#') {
      p = directives ? DirectiveEndAt(p) : p + 1;
    } else if (c == '"' || c == '\'') {
      p = PastLiteral(from, p);
    } else {
      fCursor = p + 1;
      return p;
    }
    from = p;
  }
}

__attribute__((noinline)) const char* Recognizer::NextBracketNarrow(bool directives)
{
  BracketStops<zu_bytes::NarrowStops> stops(fCursor, fEnd);
  return NextBracketWith(stops, directives);
}

#if defined(ZU_BYTES_WIDE)
const char* Recognizer::NextBracketWide(bool directives)
{
  return NextBracketWith(fBrackets, directives);
}
#endif

// zu_scan::SkipParens under kWordRules from *cursor (just after a "("),
// with the same result, cursor and onlyWord; but only the first two words
// are made, which tell whether the parentheses hold one word. The rest is
// searched for brackets, with no directive passed over, as the word scanner
// reads it.
bool Recognizer::SkipCallParens(const char** cursor, zu_scan::Word* onlyWord)
{
  size_t depth = 1;
  size_t words = 0;
  zu_scan::Word w;
  while (words < 2) {
    if (!zu_scan::Next(kWordRules, cursor, fEnd, &w))
      return false;
    if (w.IsSeparator('(')) {
      ++depth;
    } else if (w.IsSeparator(')')) {
      if (--depth == 0) {
        if (words != 1)
          onlyWord->length = 0;
        return true;
      }
    } else if (w.IsSeparator(';') || w.IsSeparator('{') || w.IsSeparator('}')) {
      *cursor = w.start;
      return false;
    }
    if (++words == 1)
      *onlyWord = w;
  }
  const char* const saved = fCursor;
  fCursor = *cursor;
  bool closed = false;
  for (bool done = false; !done;) {
    const char* p = NextBracket(false);
    if (p == nullptr)
      break;
    switch (*p) {
      case '(':
        ++depth;
        break;
      case ')':
        closed = --depth == 0;
        done = closed;
        break;
      case ';':
      case '{':
      case '}':
        fCursor = p;
        done = true;
        break;
      default:  // "<" or ">"
        break;
    }
  }
  *cursor = fCursor;
  fCursor = saved;
  if (closed)
    onlyWord->length = 0;  // two words or more
  return closed;
}

bool Recognizer::SkipParens()
{
  size_t depth = 1;
  while (const char* p = NextBracket()) {
    switch (*p) {
      case '(':
        ++depth;
        break;
      case ')':
        if (--depth == 0)
          return true;
        break;
      case '{':
        SkipBlock();
        break;
      case ';':
      case '}':
        fCursor = p;
        return false;
      default:  // "<" or ">"
        break;
    }
  }
  return false;
}

bool Recognizer::SkipAngles(std::string* text)
{
  // The cursor stands just after "<". Parentheses inside are balanced, so
  // "(a > b)" closes nothing.
  size_t angles = 1;
  size_t parens = 0;
  if (text == nullptr) {
    while (const char* p = NextBracket()) {
      switch (*p) {
        case '(':
          ++parens;
          break;
        case ')':
          if (parens > 0)
            --parens;
          break;
        case '<':
          if (parens == 0)
            ++angles;
          break;
        case '>':
          if (parens == 0 && --angles == 0)
            return true;
          break;
        default:  // ";", "{" or "}"
          fCursor = p;
          return false;
      }
    }
    return false;
  }
  std::vector<Tok>& words = fAngleWords;
  words.clear();
  Tok t;
  bool closed = false;
  while (Next(&t)) {
    if (t.sep) {
      char c = *t.p;
      if (c == '(') {
        ++parens;
      } else if (c == ')') {
        if (parens > 0)
          --parens;
      } else if (c == '<' && parens == 0) {
        ++angles;
      } else if (c == '>' && parens == 0 && --angles == 0) {
        closed = true;
        break;
      } else if (c == ';' || c == '{' || c == '}') {
        fCursor = t.p;
        break;
      }
    }
    if (text != nullptr && words.size() < kMaxStatementWords)
      words.push_back(t);
  }
  if (text != nullptr)
    AppendNormalised(words.data(), words.data() + words.size(), *text);
  return closed;
}

// SkipStatement with the stops found by Stops (zu_bytes::NarrowStops or
// zu_bytes::WideStops).
template <template <char...> class Stops>
ZU_BYTES_INLINE void Recognizer::SkipStatementWith()
{
  // Up to the next ";" of this level; a block right after a closing
  // parenthesis (and the words that may follow one, such as const) ends
  // the statement too: a function body swallows nothing behind it.
  //
  // The text is cut into words as Next cuts it, but only the bytes that
  // can end the statement, open a block, or begin a literal, comment or
  // directive are looked for. Every other byte that is neither a name
  // byte nor a blank is a separator word of its own, which decides only
  // whether a block follows a closing parenthesis: that is read back from
  // the last of them when it matters. A name matters only where a quote
  // follows it (a literal's prefix or a digit separator).
  using zu_scan::detail::ClassOf;
  bool afterParen = false;
  const char* const end = fEnd;
  const char* p = fCursor;
  const char* from = p;  // the end of the last word looked at
  // Whether the last separator word in [from, upTo), if there is one, is
  // a closing parenthesis.
  auto settle = [&](const char* upTo) {
    for (const char* q = upTo; q > from; --q) {
      unsigned char kind = ClassOf(q[-1]);
      if (kind != zu_scan::detail::kName && kind != zu_scan::detail::kSpace) {
        afterParen = q[-1] == ')';
        return;
      }
    }
  };
  // The bytes that may end a statement, open a block, or begin a literal,
  // comment or directive.
  Stops<';', '{', '}', '"', '\'', '/', '#'> stops(p, end);
  for (;;) {
    p = stops.Next(p);
    if (p >= end) {
      fCursor = end;
      return;
    }
    const char c = *p;
    switch (c) {
      case ';':
        fCursor = p + 1;
        return;
      case '}':
        fCursor = p;  // the end of the enclosing block
        return;
      case '{':
        settle(p);
        fCursor = p + 1;
        SkipBlock();
        if (afterParen)
          return;
        afterParen = false;
        p = fCursor;
        break;
      case '/':
        if (end - p >= 2 && (p[1] == '/' || p[1] == '*')) {
          settle(p);
          p = zu_scan::detail::AfterComment(p, end);
          if (p == nullptr) {
            fCursor = end;
            return;
          }
        } else {
          afterParen = false;  // a separator
          ++p;
        }
        break;
      case '#':
        settle(p);
        p = DirectiveEndAt(p);
        break;
      default:
        // A literal, or a name running into a quote: a word, no separator.
        settle(p);
        p = PastLiteral(from, p);
        break;
    }
    from = p;
  }
}

__attribute__((noinline)) void Recognizer::SkipStatementNarrow()
{
  SkipStatementWith<zu_bytes::NarrowStops>();
}

#if defined(ZU_BYTES_WIDE)
void Recognizer::SkipStatementWide()
{
  SkipStatementWith<zu_bytes::WideStops>();
}
#endif

namespace {

// "Foundation_API", "ITKCommon_EXPORT": an underscore before a capital, as
// the export macros of mixed-case names are spelt.
bool IsExportShaped(const Tok& w)
{
  for (uint32 i = 0; i + 1 < w.length; ++i) {
    if (w.p[i] == '_' && w.p[i + 1] >= 'A' && w.p[i + 1] <= 'Z')
      return true;
  }
  return false;
}

}  // namespace

bool Recognizer::DecoratesName(const Tok& w, const Tok& next, const char* after)
{
  // In a class head, a name word followed by another name and then by
  // the base list or "final" can only be a macro, whatever its shape
  // ("class Foundation_API Path : public Base"); before "{" it is taken
  // for one when it holds an underscore, for "struct timespec ts{};"
  // declares a variable. Before a word of capitals, it is the macro only
  // when it is spelt as one ("class Foundation_API URI"); otherwise the
  // capitals are (see IsMacroAfterName). "after" is the end of next.
  if (w.sep || w.kw != Kw::kNone || next.sep || next.kw != Kw::kNone ||
      (next.macro && !IsExportShaped(w)))
    return false;
  const char* saved = fCursor;
  fCursor = after;
  Tok t;
  bool decorates = false;
  if (Next(&t)) {
    if (t.IsSep(':'))
      decorates = !(fCursor < fEnd && *fCursor == ':');
    else if (t.IsSep('{'))
      decorates = memchr(w.p, '_', w.length) != nullptr;
    else
      decorates = t.Is(Kw::kFinal);
  }
  fCursor = saved;
  return decorates;
}

bool Recognizer::IsMacroAfterName(const Tok& w, const Tok& next, const char* after)
{
  // A word of capitals between a class's name and its base list or body
  // stands for "final" or for the base list ("class Impl BOOST_FINAL :
  // public Base", "class Op TRACKED_BASE {"). "after" is the end of next.
  if (w.sep || w.kw != Kw::kNone || w.macro || IsExportShaped(w) || next.sep || !next.macro)
    return false;
  const char* saved = fCursor;
  fCursor = after;
  Tok t;
  bool macro = Next(&t) && (t.IsSep('{') || (t.IsSep(':') && !(fCursor < fEnd && *fCursor == ':')));
  fCursor = saved;
  return macro;
}

bool Recognizer::IsClassHead(const char* cursor)
{
  // The cursor stands after "class", "struct" or "union". A definition or
  // declaration follows when the name (after any decorations and template
  // arguments) is followed by "{", ":", ";" or "final"; anything else is a
  // use of the name as a type ("struct tm* now;").
  const char* saved = fCursor;
  fCursor = cursor;
  bool head = false;
  Tok w;
  if (Next(&w)) {
    if (w.IsSep('[') ) {
      // [[attribute]]
      Tok t;
      while (Next(&t) && !t.IsSep(']')) {
      }
      Next(&t);
      head = Next(&w);
    } else {
      head = true;
    }
  }
  if (head) {
    head = false;
    if (w.sep) {
      head = w.IsSep('{');
    } else {
      for (;;) {
        Tok next;
        if (!Next(&next))
          break;
        if (next.IsSep('(')) {
          if (!SkipParens() || !Next(&w))
            break;
          if (w.sep) {
            head = w.IsSep('{');
            break;
          }
          continue;
        }
        if (next.IsSep(':') && fCursor < fEnd && *fCursor == ':') {
          ++fCursor;  // a qualified name: Outer::Inner
          if (!Next(&w) || w.sep)
            break;
          continue;
        }
        if ((IsMacroShaped(w) && !next.sep && !next.Is(Kw::kFinal)) || DecoratesName(w, next, fCursor)) {
          w = next;
          continue;
        }
        if (next.IsSep('<')) {
          if (!SkipAngles(nullptr) || !Next(&next))
            break;
          if (next.IsSep(':') && fCursor < fEnd && *fCursor == ':') {
            ++fCursor;
            if (!Next(&w) || w.sep)
              break;
            continue;
          }
        }
        head = next.IsSep('{') || next.IsSep(':') || next.IsSep(';') || next.Is(Kw::kFinal) ||
               IsMacroAfterName(w, next, fCursor);
        break;
      }
    }
  }
  fCursor = saved;
  return head;
}

std::string Recognizer::QualifiedScope() const
{
  // Measured first, so that the name is made in one piece of memory.
  size_t length = 0;
  for (const std::string& part : fScope)
    length += part.size() + 2;
  std::string scope;
  scope.reserve(length);
  for (const std::string& part : fScope) {
    if (part.empty())
      continue;
    if (!scope.empty())
      scope += "::";
    scope += part;
  }
  return scope;
}

// ---- the top level ------------------------------------------------------------

bool Recognizer::ReadTopLevel()
{
  // Blocks entered at the top level (namespaces, linkage blocks), with the
  // number of scope names each added.
  std::vector<size_t>& blocks = fBlocks;
  bool complete = true;
  Tok w;
  while (NextHere(&w)) {
    if (w.sep) {
      if (*w.p == '}' && !blocks.empty()) {
        fScope.Truncate(fScope.size() - blocks.back());
        blocks.pop_back();
      }
      continue;
    }
    if (w.Is(Kw::kClass) || w.Is(Kw::kStruct) || w.Is(Kw::kUnion)) {
      if (IsClassHead(fCursor)) {
        if (!ReadClassStatement(w, nullptr, false))
          complete = false;
        continue;
      }
      SkipStatement();
      continue;
    }
    // Only these words start a statement that the top level looks into.
    if (!(w.Is(Kw::kTemplate) || w.Is(Kw::kTypedef) || w.Is(Kw::kExtern) || w.Is(Kw::kInline) ||
          w.Is(Kw::kNamespace) || IsMacroShaped(w))) {
      SkipStatement();
      continue;
    }
    Tok next;
    bool hasNext = Peek(&next);
    if (w.Is(Kw::kTemplate)) {
      if (!hasNext || !next.IsSep('<')) {
        SkipStatement();  // an explicit instantiation
        continue;
      }
      Next(&next);
      // Most templates here are functions': the parameters are written
      // out only once a class is seen to follow them.
      const char* parametersAt = fCursor;
      SkipAngles(nullptr);
      Tok keyword;
      if (Peek(&keyword) && (keyword.Is(Kw::kClass) || keyword.Is(Kw::kStruct) || keyword.Is(Kw::kUnion))) {
        Next(&keyword);
        if (IsClassHead(fCursor)) {
          const char* afterKeyword = fCursor;
          fCursor = parametersAt;
          std::string parameters;
          SkipAngles(&parameters);
          fCursor = afterKeyword;
          complete &= ReadClassStatement(keyword, &parameters, true);
          continue;
        }
      }
      SkipStatement();
      continue;
    }
    if (w.Is(Kw::kTypedef) && hasNext && (next.Is(Kw::kStruct) || next.Is(Kw::kClass) || next.Is(Kw::kUnion))) {
      Next(&next);
      if (IsClassHead(fCursor)) {
        complete &= ReadClassStatement(next, nullptr, false);
        continue;
      }
      SkipStatement();
      continue;
    }
    if (w.Is(Kw::kExtern) && hasNext && !next.sep && *next.p != '"') {
      // "extern EXPORT struct Name {...} *table;": the structure is
      // recorded; the rest of the statement is passed over.
      const char* saved = fCursor;
      Tok v;
      while (Next(&v) && IsMacroShaped(v)) {
      }
      if ((v.Is(Kw::kStruct) || v.Is(Kw::kClass)) && IsClassHead(fCursor)) {
        complete &= ReadClassStatement(v, nullptr, false);
        continue;
      }
      fCursor = saved;
    }
    if (w.Is(Kw::kInline) && hasNext && next.Is(Kw::kNamespace)) {
      Next(&w);
    }
    if (w.Is(Kw::kNamespace) || w.Is(Kw::kExtern)) {
      size_t before = fScope.size();
      const char* saved = fCursor;
      ReadNamespace(w);
      if (fCursor != saved && fScope.size() >= before && fCursor[-1] == '{') {
        blocks.push_back(fScope.size() - before);
        continue;
      }
      fScope.Truncate(before);
      fCursor = saved;
      SkipStatement();
      continue;
    }
    if (IsMacroShaped(w) && ReadMacroAtTop())
      continue;
    SkipStatement();
  }
  return complete;
}

void Recognizer::ReadNamespace(const Tok& keyword)
{
  // "namespace N {", "namespace {", "namespace A::B {" and 'extern "C++" {'
  // are entered: their names join the scope. Leaves the cursor just after
  // the "{", or where it was when the statement opens no block.
  const char* start = fCursor;
  bool isNamespace = keyword.Is(Kw::kNamespace);
  // The names go to the scope as they are read, and are taken off again
  // where the statement opens no block.
  const size_t before = fScope.size();
  Tok v;
  while (Next(&v)) {
    if (v.IsSep('{')) {
      if (fScope.size() == before)
        fScope.PushEmpty();
      return;
    }
    if (v.IsSep('(')) {  // an attribute or visibility macro
      if (!SkipParens())
        break;
      continue;
    }
    if (v.IsSep('[')) {  // [[attribute]]
      continue;
    }
    if (v.IsSep(']'))
      continue;
    if (isNamespace && !v.sep) {
      if (!IsMacroShaped(v) || fScope.size() == before)
        fScope.Push(v.p, v.length);
      continue;
    }
    if (isNamespace && v.IsSep(':'))
      continue;
    if (!isNamespace && !v.sep && *v.p == '"')
      continue;
    break;
  }
  fScope.Truncate(before);
  fCursor = start;
}

bool Recognizer::ReadMacroAtTop()
{
  // A marker macro alone on its line, or a macro call alone on its line or
  // followed by "class" or "struct", starts no statement of its own. A call
  // that wraps the keyword starts the class that follows it.
  Tok next;
  bool hasNext = Peek(&next);
  if (hasNext && next.IsSep('(')) {
    const char* saved = fCursor;
    Next(&next);
    zu_scan::Word inside;
    const char* after = fCursor;
    if (SkipCallParens(&after, &inside)) {
      Tok keyword = Tok::Make(inside.start, static_cast<uint32>(inside.length), inside.isSeparator);
      if (inside.length > 0 && (keyword.Is(Kw::kClass) || keyword.Is(Kw::kStruct))) {
        fCursor = after;
        ReadClassStatement(keyword, nullptr, false);
        return true;
      }
      fCursor = after;
      Tok following;
      if (zu_scan::AtEndOfLine(after, fEnd) ||
          (Peek(&following) && (following.Is(Kw::kClass) || following.Is(Kw::kStruct))))
        return true;
    }
    fCursor = saved;
    return false;
  }
  return zu_scan::AtEndOfLine(fCursor, fEnd) ||
         (hasNext && (next.Is(Kw::kClass) || next.Is(Kw::kStruct)));
}

bool Recognizer::ReadClassStatement(const Tok& keyword, std::string* templateParameters,
                                    bool hasTemplate)
{
  uint16 kind = keyword.Is(Kw::kStruct) ? ZU_CLASSKIND_STRUCT
              : keyword.Is(Kw::kUnion)  ? ZU_CLASSKIND_UNION
                                     : 0;
  bool semicolon = false;
  Tok name;
  bool ok = ReadClass(kind, templateParameters, hasTemplate, 0, &semicolon, &name);
  // What follows a definition ("} name;") belongs to its statement.
  if (ok && !semicolon)
    SkipStatement();
  return ok;
}

// ---- a class --------------------------------------------------------------------

bool Recognizer::ReadClassHere(bool isStruct, const char** cursor)
{
  fCursor = *cursor;
  bool semicolon = false;
  Tok name;
  bool ok = ReadClass(isStruct ? ZU_CLASSKIND_STRUCT : 0, nullptr, false, 0, &semicolon, &name);
  *cursor = fCursor;
  return ok;
}

bool Recognizer::ReadClassHead(ZuClassModel& model, bool* endedBySemicolon, Tok* nameOut)
{
  // Decorations before the name: attribute or macro calls, [[...]], and
  // words of capitals that another name word follows. The name may be
  // qualified (Outer::Inner) and carry a specialisation's arguments.
  Tok w;
  for (;;) {
    if (!Next(&w))
      return false;
    if (w.IsSep('[')) {
      Tok t;
      while (Next(&t) && !t.IsSep(']')) {
      }
      Next(&t);
      continue;
    }
    if (w.sep) {
      if (*w.p == '{')
        SkipBlock();  // an unnamed class: its body is passed over
      *endedBySemicolon = *w.p == ';';
      nameOut->p = nullptr;
      return true;
    }
    Tok next;
    if (!Peek(&next))
      return false;
    if (next.IsSep('(') && (IsAttributeCall(w) || IsMacroShaped(w))) {
      Next(&next);
      SkipParens();
      continue;
    }
    if ((IsMacroShaped(w) && !next.sep && !next.Is(Kw::kFinal)) ||
        DecoratesName(w, next, next.p + next.length))
      continue;
    // A qualified name: the parts before the last go to the scope.
    const char* p = fCursor;
    while (p < fEnd && zu_scan::IsSpace(static_cast<unsigned char>(*p)))
      ++p;
    if (p + 1 < fEnd && p[0] == ':' && p[1] == ':') {
      if (!model.scope.empty())
        model.scope += "::";
      model.scope += w.Text();
      fCursor = p + 2;
      continue;
    }
    break;
  }
  *nameOut = w;
  model.name = w.Text();
  model.name.resize(strnlen(model.name.data(), model.name.size()));
  model.line = fLines.LineOf(w.p);
  Tok next;
  if (Peek(&next) && next.IsSep('<')) {
    Next(&next);
    // The arguments are written into the qualified name itself: what
    // stands before them in it ends in no name byte, as an empty text.
    model.qualifiedName.reserve(model.name.size() + 2);
    model.qualifiedName = model.name;
    model.qualifiedName.push_back('<');
    SkipAngles(&model.qualifiedName);
    model.qualifiedName.push_back('>');
    model.kind |= ZU_CLASSKIND_SPECIALIZATION;
  }
  // Without arguments the qualified name stays empty here: ReadClass makes
  // it once the scope is known, and a forward declaration needs none.
  return true;
}

void Recognizer::ReadBases(ZuClassModel& model, bool* endedBySemicolon, bool* ok)
{
  // Names only: access words, virtual, final and template arguments are
  // left out, and of a qualified name the last part is kept. Words before
  // the list's ":" ("final", a macro standing for it) are no bases. The
  // names are gathered first, so that the model's list is made at once.
  std::vector<Tok>& bases = fBases;
  bases.clear();
  const auto keep = [&]() {
    model.bases.reserve(bases.size());
    for (const Tok& b : bases)
      model.bases.emplace_back(b.p, b.length);
  };
  bool lastWasBase = false;
  bool inList = false;
  unsigned colons = 0;
  Tok w;
  for (;;) {
    if (!Next(&w)) {
      *ok = false;
      return;
    }
    if (!w.sep) {
      bool skipped = !inList || IsAccessWord(w) || w.Is(Kw::kVirtual) || w.Is(Kw::kFinal);
      if (!skipped && lastWasBase && colons == 2 && !bases.empty())
        bases.pop_back();
      lastWasBase = false;
      colons = 0;
      if (!skipped && bases.size() < zu_layout::kMaxBases) {
        bases.push_back(w);
        lastWasBase = true;
      }
      continue;
    }
    switch (*w.p) {
      case ';':  // no definition: the model is not kept
        *endedBySemicolon = true;
        *ok = true;
        return;
      case '{':
        *ok = true;
        keep();
        return;
      case ':':
        if (lastWasBase) {
          ++colons;
          continue;
        }
        inList = true;
        break;
      case '<':
        SkipAngles(nullptr);
        break;
      case '(':
        SkipParens();  // a decoration call after the name
        break;
      default:
        break;
    }
    lastWasBase = false;
    colons = 0;
  }
}

bool Recognizer::ReadClass(uint16 kind, std::string* templateParameters, bool hasTemplate,
                           unsigned depth, bool* endedBySemicolon, Tok* nameOut)
{
  *endedBySemicolon = false;
  ZuClassModel model;
  model.kind = kind;
  if (!ReadClassHead(model, endedBySemicolon, nameOut))
    return false;
  if (nameOut->p == nullptr)
    return true;  // unnamed: passed over
  if (hasTemplate) {
    if (templateParameters != nullptr)
      model.templateParameters = std::move(*templateParameters);
    if (model.templateParameters.empty())
      model.kind |= ZU_CLASSKIND_SPECIALIZATION;
    else if (!(model.kind & ZU_CLASSKIND_SPECIALIZATION))
      model.kind |= ZU_CLASSKIND_TEMPLATE;
  }
  if (depth > 0)
    model.kind |= ZU_CLASSKIND_NESTED;
  bool ok = true;
  ReadBases(model, endedBySemicolon, &ok);
  if (!ok)
    return false;
  if (*endedBySemicolon)
    return true;  // a forward declaration

  // The class as written (with a specialisation's arguments), which the
  // scope holds while its members are read; within a scope the qualified
  // name is then made anew.
  std::string outer = QualifiedScope();
  if (model.scope.empty()) {
    model.scope = std::move(outer);
  } else if (!outer.empty()) {
    outer += "::";
    outer += model.scope;
    model.scope = std::move(outer);
  }
  const std::string& self = model.qualifiedName.empty() ? model.name : model.qualifiedName;
  fScope.Push(self);
  if (!model.scope.empty()) {
    std::string qualified;
    qualified.reserve(model.scope.size() + 2 + self.size());
    qualified += model.scope;
    qualified += "::";
    qualified += self;
    model.qualifiedName = std::move(qualified);
  } else if (model.qualifiedName.empty()) {
    model.qualifiedName = model.name;
  }
  model.initialZone = (model.kind & (ZU_CLASSKIND_STRUCT | ZU_CLASSKIND_UNION)) ? ZU_ZONE_PUBLIC
                                                                                 : ZU_ZONE_PRIVATE;

  // The body.
  ClassContext c{&model, model.initialZone, depth};
  // The class's text is written behind that of the class around it, and
  // taken away again when the class is done.
  const size_t outerText = fClassText;
  fClassText = fPieces.size();
  const End end = ReadMemberStatements(c);
  fScope.Pop();
  const size_t textSize = fPieces.size() - fClassText;
  if (end != End::kTextEnd && textSize > 0) {
    // Sixteen bytes to spare behind the last piece: a short piece may be
    // read sixteen bytes at a time.
    // Copied once, rather than over bytes set to zero first.
    model.text.reserve(textSize + 16);
    model.text.append(fPieces.data() + fClassText, textSize);
    model.text.append(16, '\0');
  }
  fPieces.Truncate(fClassText);
  fClassText = outerText;
  if (end == End::kTextEnd)
    return false;
  // Room for the classes of a usual header at once.
  if (fOut->size() == fOut->capacity())
    fOut->reserve(std::max<size_t>(16, 2 * fOut->capacity()));
  fOut->push_back(std::move(model));
  return true;
}

// The statements of a class body up to its end: each statement is read
// inline, so that the loop over them enters the reader once per class.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
Recognizer::End Recognizer::ReadMemberStatements(ClassContext& c)
{
  End end;
  do {
    end = ReadMemberStatement(c);
  } while (end == End::kStatement);
  return end;
}

#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline Recognizer::End Recognizer::ReadMemberStatement(ClassContext& c)
{
  // The first word is read where it stays if the statement is gathered.
  fWords.clear();
  Tok& w = *fWords.Place();
  if (!NextHere(&w))
    return End::kTextEnd;
  if (w.sep) {
    if (*w.p == '}')
      return End::kClassEnd;
    if (*w.p == ';')
      return End::kStatement;  // a stray ";"
  } else {
    // The next word is looked at only where it decides something.
    char following = NextChar();
    Tok next;
    if (following == ':' && w.kw == Kw::kNone && IsLabel())
      return End::kStatement;
    bool hasNext = (following == '(' || following == 1 || IsAccessWord(w) || IsMacroShaped(w)) &&
                   Peek(&next);
    // An access label ("public:", also "public slots:" and the like).
    if (IsAccessWord(w) && hasNext) {
      if (next.IsSep(':')) {
        Next(&next);
        c.zone = ZoneOf(w);
        return End::kStatement;
      }
      const char* saved = fCursor;
      Tok after;
      if (!next.sep && Next(&next) && Next(&after) && after.IsSep(':') &&
          !(fCursor < fEnd && *fCursor == ':')) {
        c.zone = ZoneOf(w);
        return End::kStatement;
      }
      fCursor = saved;
    }
    // A macro statement: a name followed by "(" with no return type,
    // other than the class's own name.
    if (hasNext && next.IsSep('(') && !w.Is(Kw::kOperator) && !w.Is(Kw::kDecltype) &&
        !IsBuiltinTypeWord(w) && !OpensDeclarator(next.p + 1) &&
        !w.IsName(c.model->name)) {
      bool goOn = false;
      bool isType = false;
      if (!ReadMacroStatement(c, w, &goOn, &isType))
        return End::kTextEnd;
      if (!goOn)
        return End::kStatement;
      if (isType)
        fWords.Add();  // the macro's name stands for the method's type
    } else if (IsMacroShaped(w) && zu_scan::AtEndOfLine(fCursor, fEnd) &&
               !(hasNext && (next.IsSep(':') || next.IsSep(';') || next.IsSep('=')))) {
      return End::kStatement;  // a marker macro alone on its line
    } else {
      fWords.Add();
    }
  }
  if (w.sep)
    fWords.Add();
  bool anonymousType = false;
  End end = GatherStatement(c, &anonymousType);
  if (end == End::kTextEnd)
    return end;
  ReadDeclaration(c, anonymousType);
  return end;
}

bool Recognizer::IsLabel()
{
  // A name word alone before ":" ("signals:", "Q_SIGNALS:") is a label
  // that a macro makes into an access label; what it stands for is not
  // known here, so the zone stays as it is. An unnamed bit-field of a
  // named type ("uint32_t : 3;") has its width after the ":". The cursor
  // stands after the name, and the next byte that is no space is ":".
  const char* colon = fCursor;
  while (*colon != ':')
    ++colon;
  if (colon + 1 < fEnd && colon[1] == ':')
    return false;  // "Name::", a qualified name
  const char* saved = fCursor;
  fCursor = colon + 1;
  Tok after;
  bool label = false;
  if (!Next(&after)) {
    label = true;
  } else if (after.sep) {
    label = after.ch == '}' || after.ch == '~' || after.ch == '[';
  } else if (!(*after.p >= '0' && *after.p <= '9')) {
    // "kBits;" or "kBits," after the ":" is a width.
    char following = NextChar();
    label = following != ';' && following != ',';
  }
  if (!label) {
    fCursor = saved;
    return false;
  }
  fCursor = colon + 1;
  return true;
}

bool Recognizer::OpensDeclarator(const char* cursor)
{
  // After "Type (": "*", "&" or "Class::*" begin a declarator in
  // parentheses (a function pointer), which no macro call does.
  const char* saved = fCursor;
  fCursor = cursor;
  Tok t;
  bool declarator = false;
  if (Next(&t)) {
    declarator = t.IsSep('*') || t.IsSep('&') || t.IsSep('^');
    Tok u;
    if (!declarator && !t.sep && Next(&u) && u.IsSep(':') && Next(&u) && u.IsSep(':') &&
        Next(&u) && u.IsSep('*'))
      declarator = true;
  }
  fCursor = saved;
  return declarator;
}

bool Recognizer::ReadMacroStatement(ClassContext& c, const Tok& name, bool* goOn, bool* isType)
{
  // The statement ends at the closing parenthesis and a ";" right after
  // it. When a name follows on the same line, the call decorated the
  // declaration that follows, which is then read. When a name other than
  // the class's, and not spelt as a macro, follows on a later line and
  // opens a parameter list, the call made the method's type
  // ("RESULT_TYPE(Handler, void())\n  async_send(...)"), and is read as
  // the type.
  *goOn = false;
  *isType = false;
  if (name.Is(Kw::kStaticAssert)) {
    SkipStatement();
    return true;
  }
  Tok open;
  Next(&open);
  if (!SkipParens())
    return fCursor < fEnd;
  Tok next;
  if (!Peek(&next))
    return true;
  if (next.IsSep(';')) {
    Next(&next);
    return true;
  }
  if (!next.sep && !IsAccessWord(next)) {
    const char* lf = static_cast<const char*>(memchr(fCursor, '\n', static_cast<size_t>(next.p - fCursor)));
    *goOn = lf == nullptr;
    if (!*goOn && next.kw == Kw::kNone && !next.macro && !next.IsName(c.model->name)) {
      const char* saved = fCursor;
      Tok open;
      Next(&open);
      *isType = Next(&open) && open.IsSep('(');
      *goOn = *isType;
      fCursor = saved;
    }
  }
  return true;
}

bool Recognizer::SkipInitializerList()
{
  // After "):" of a constructor: member initialisers up to the body, which
  // is passed over. "b{2}" is an initialiser; "{" after ")" or "}" opens
  // the body.
  bool afterGroup = false;
  Tok t;
  while (Next(&t)) {
    if (t.IsSep('(')) {
      if (!SkipParens())
        return false;
      afterGroup = true;
      continue;
    }
    if (t.IsSep('{')) {
      SkipBlock();
      if (afterGroup)
        return true;
      afterGroup = true;
      continue;
    }
    if (t.IsSep(';') || t.IsSep('}')) {
      fCursor = t.p;
      return true;
    }
    if (t.IsSep('<')) {
      SkipAngles(nullptr);
      continue;
    }
    afterGroup = false;
  }
  return false;
}

Recognizer::End Recognizer::GatherStatement(ClassContext& c, bool* anonymousType)
{
  // fWords holds the statement's first word (or nothing). Words are added
  // up to the ";" that ends the statement, a function body, or the "}"
  // that ends the class. Each word is read into the place at the end of
  // the list that it takes if it stays, so that it is not copied there
  // from a word just written byte by byte; a word that does not stay is
  // taken away again.
  size_t depth = 0;
  bool sawParen = false;  // a parameter list at depth 0
  // Words of the statement before its type: a nested class head may only
  // follow these.
  auto onlySpecifiers = [&]() {
    for (const Tok& t : fWords) {
      if (!(t.Is(Kw::kTypedef) || t.Is(Kw::kStatic) || t.Is(Kw::kMutable) || t.Is(Kw::kConstexpr) ||
            t.Is(Kw::kInline) || t.Is(Kw::kConst) || t.Is(Kw::kVolatile) || IsMacroShaped(t)))
        return false;
    }
    return true;
  };
  // A statement of more words keeps its first kMaxStatementWords.
  auto add = [&](const Tok& t) {
    if (fWords.size() < kMaxStatementWords)
      fWords.push_back(t);
  };
  // The first word may open the statement's class or enumeration head.
  auto startsNestedType = [&](const Tok& t) {
    return t.kw >= Kw::kClass && t.kw <= Kw::kEnum && !sawParen && depth == 0;
  };

  bool haveWord = !fWords.empty();
  for (;;) {
    Tok* slot;
    bool placed;  // the word is the last of fWords
    if (haveWord) {
      haveWord = false;
      slot = &fWords.back();
      placed = true;
    } else if (Tok* word = GatherPlainWords(&depth, &sawParen)) {
      // A word the loop over the usual words hands on.
      slot = word;
      placed = word < fWords.data() + kMaxStatementWords;
    } else {
      // Once the statement holds as many words as it keeps, the place
      // past them is where the others are read.
      slot = fWords.Place();
      if (!NextHere(slot))
        return End::kTextEnd;
      placed = fWords.size() < kMaxStatementWords;
      if (placed)
        fWords.Add();
    }
    if (slot->sep) {
      switch (slot->ch) {
        case '(':
          if (depth == 0)
            sawParen = true;
          ++depth;
          break;
        case '[':
          ++depth;
          break;
        case ')':
        case ']':
          if (depth > 0)
            --depth;
          break;
        case '{': {
          const char* open = slot->p;
          if (placed)
            fWords.Drop();
          SkipBlock();
          if (depth == 0 && sawParen) {
            return End::kStatement;  // a function body
          }
          // A brace initialiser or a brace default value: one word.
          add(Tok::Make(open, static_cast<uint32>(fCursor - open), false));
          continue;
        }
        case ';':
          if (depth == 0) {
            if (placed)
              fWords.Drop();
            return End::kStatement;
          }
          break;
        case '}': {
          const char* at = slot->p;
          if (placed)
            fWords.Drop();
          if (depth != 0)
            fCursor = at;
          return End::kClassEnd;
        }
        case ':':
          if (depth == 0 && sawParen && !(fCursor < fEnd && *fCursor == ':') &&
              !(slot->p > fText && slot->p[-1] == ':')) {
            if (placed)
              fWords.Drop();
            if (!SkipInitializerList())
              return End::kTextEnd;
            return End::kStatement;
          }
          break;
        default:
          break;
      }
      continue;
    }
    if (!startsNestedType(*slot) && !slot->Is(Kw::kTemplate))
      continue;  // the usual name word, which stays
    // The rarer words read on: the word leaves the list while they are.
    const Tok w = *slot;
    if (placed)
      fWords.Drop();
    if (startsNestedType(w) && onlySpecifiers()) {
      if (w.Is(Kw::kEnum)) {
        // enum [class|struct] [Name] [: type] { ... }
        Tok t;
        Tok name;
        uint8 kind = ZU_NESTED_ENUM;
        const char* saved = fCursor;
        bool body = false;
        while (Next(&t)) {
          if (t.Is(Kw::kClass) || t.Is(Kw::kStruct)) {
            kind = ZU_NESTED_ENUM_CLASS;
            continue;
          }
          if (t.IsSep('{')) {
            body = true;
            break;
          }
          if (t.IsSep(':') && !(fCursor < fEnd && *fCursor == ':')) {
            // the underlying type: read up to the body
            continue;
          }
          if (t.IsSep(';') || t.IsSep('}') || t.IsSep('(') || t.IsSep('=') || t.IsSep(',') ||
              t.IsSep(')')) {
            break;
          }
          if (!t.sep && name.p == nullptr && !IsMacroShaped(t))
            name = t;
          else if (!t.sep && name.p == nullptr)
            name = t;
        }
        if (body) {
          SkipBlock();
          if (name.p != nullptr)
            AddNestedType(c, name, kind);
          if (name.p != nullptr) {
            add(name);
          } else {
            *anonymousType = true;
          }
          continue;
        }
        fCursor = saved;  // "enum E e;": a use of the type
        add(w);
        continue;
      }
      if (IsClassHead(fCursor)) {
        bool semicolon = false;
        Tok name;
        uint16 kind = w.Is(Kw::kStruct) ? ZU_CLASSKIND_STRUCT : w.Is(Kw::kUnion) ? ZU_CLASSKIND_UNION : 0;
        if (c.depth + 1 >= kMaxNesting) {
          // Too deep: the head and body are passed over.
          Tok t;
          while (Next(&t) && !t.IsSep('{') && !t.IsSep(';')) {
          }
          if (t.IsSep(';'))
            return End::kStatement;
          SkipBlock();
          *anonymousType = true;
          continue;
        }
        // The nested class reads statements of its own.
        fOuterWords[c.depth].clear();
        fOuterWords[c.depth].swap(fWords);
        bool read = ReadClass(kind, nullptr, false, c.depth + 1, &semicolon, &name);
        fWords.swap(fOuterWords[c.depth]);
        if (!read)
          return End::kTextEnd;
        if (semicolon)
          return End::kStatement;  // a forward declaration
        if (name.p != nullptr)
          AddNestedType(c, name, ZU_NESTED_CLASS);
        if (name.p != nullptr)
          add(name);
        else
          *anonymousType = true;
        continue;
      }
    }
    if (w.Is(Kw::kTemplate) && fWords.empty()) {
      Tok t;
      if (Peek(&t) && t.IsSep('<')) {
        Next(&t);
        SkipAngles(nullptr);
        continue;
      }
    }
    add(w);
  }
}

// The usual words of a statement, as NextHere reads them and GatherStatement
// takes them, read with the cursor, the list's end and the brackets' depth
// in locals: names that no quote follows and separators that neither end
// the statement nor open a block. Stops before any other word, or returns
// the word it read that GatherStatement decides on (a ";", "{", "}", a ":"
// after a parameter list, or a word that may open a nested type or a
// template), which is placed as GatherStatement places its words. A word
// Peek kept is read again here: it is the same word.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline Tok* Recognizer::GatherPlainWords(size_t* depthOut, bool* sawParenOut)
{
  using zu_scan::detail::ClassOf;
#if defined(__SSE2__)
  fWords.Reserve(kMaxStatementWords + 1);
  Tok* const words = fWords.data();
  size_t n = fWords.size();
  size_t depth = *depthOut;
  bool sawParen = *sawParenOut;
  const char* p = fCursor;
  const char* const end = fEnd;
  Tok* handed = nullptr;
  for (;;) {
    p = AfterSpaces(p, end);
    if (end - p < 16)
      break;
    Tok* const t = words + n;
    const unsigned char kind = ClassOf(*p);
    if (kind == zu_scan::detail::kName) {
      __m128i bytes;
      const char* q;
      if (unsigned length = ShortName(p, &bytes); length < 16) {
        q = p + length;
        if (*q == '\'' || *q == '"')
          break;
        *t = Tok::MakeShortName(p, length, bytes);
      } else {
        q = AfterNameBytes(p + 1, end);
        if (q >= end || *q == '\'' || *q == '"')
          break;
        *t = Tok::Make(p, static_cast<uint32>(q - p), false);
      }
      p = q;
      n += n < kMaxStatementWords;
      const Kw kw = t->kw;
      if (kw != Kw::kNone &&
          ((kw >= Kw::kClass && kw <= Kw::kEnum && !sawParen && depth == 0) || kw == Kw::kTemplate)) {
        handed = t;
        break;
      }
      continue;
    }
    const char c = *p;
    if (kind != zu_scan::detail::kOther || c == '#' || c == '\'')
      break;
    *t = Tok::Make(p, 1, true);
    ++p;
    n += n < kMaxStatementWords;
    switch (c) {
      case '(':
        if (depth == 0)
          sawParen = true;
        ++depth;
        continue;
      case '[':
        ++depth;
        continue;
      case ')':
      case ']':
        if (depth > 0)
          --depth;
        continue;
      case ':':
        if (depth == 0 && sawParen)
          break;
        continue;
      case '{':
      case ';':
      case '}':
        break;
      default:
        continue;
    }
    handed = t;
    break;
  }
  fCursor = p;
  fWords.SetSize(n);
  *depthOut = depth;
  *sawParenOut = sawParen;
  return handed;
#else
  (void)depthOut;
  (void)sawParenOut;
  return nullptr;
#endif
}

void Recognizer::AddNestedType(ClassContext& c, const Tok& name, uint8 kind)
{
  ZuNestedTypeModel nested;
  nested.name = Piece(name);
  nested.kind = kind;
  nested.zone = c.zone;
  nested.line = fLines.LineOf(name.p);
  // Room for the nested types of a usual class at once, rather than in
  // steps of one, two, four.
  std::vector<ZuNestedTypeModel>& list = c.model->nestedTypes;
  if (list.capacity() == 0)
    list.reserve(8);
  list.push_back(std::move(nested));
  ++fStayed;
}

// ---- a gathered declaration -------------------------------------------------------

size_t Recognizer::Matching(size_t open, size_t stop) const
{
  // The word that closes the bracket at open, or stop.
  char o = *fWords[open].p;
  char cl = o == '(' ? ')' : o == '[' ? ']' : '>';
  size_t depth = 0;
  for (size_t k = open; k < stop; ++k) {
    const Tok& t = fWords[k];
    if (!t.sep)
      continue;
    if (*t.p == o)
      ++depth;
    else if (*t.p == cl && --depth == 0)
      return k;
  }
  return stop;
}

size_t Recognizer::OpeningParen(size_t close, size_t first) const
{
  // The word that opens the parenthesis closed at close, looked for back
  // to first; kNoWord when there is none.
  size_t depth = 0;
  for (size_t k = close + 1; k-- > first;) {
    const Tok& t = fWords[k];
    if (t.IsSep(')'))
      ++depth;
    else if (t.IsSep('(') && --depth == 0)
      return k;
  }
  return kNoWord;
}

inline size_t Recognizer::SkipDecorations(size_t i, size_t stop) const
{
  // Most words are no decoration: only these may begin one.
  if (i < stop) {
    const Tok& t = fWords[i];
    if (t.ch != '[' && !t.macro && !IsAttributeCall(t))
      return i;
  }
  return SkipSomeDecorations(i, stop);
}

size_t Recognizer::SkipSomeDecorations(size_t i, size_t stop) const
{
  // [[attributes]], __attribute__((...)), alignas(...), and macro words of
  // capitals (with their call) that another name word follows.
  while (i < stop) {
    const Tok& t = fWords[i];
    if (t.IsSep('[') && i + 1 < stop && fWords[i + 1].IsSep('[')) {
      size_t k = Matching(i, stop);
      i = k < stop ? k + 1 : stop;
      continue;
    }
    if (IsAttributeCall(t) && i + 1 < stop && fWords[i + 1].IsSep('(')) {
      size_t k = Matching(i + 1, stop);
      i = k < stop ? k + 1 : stop;
      continue;
    }
    if (IsMacroShaped(t) && i + 1 < stop) {
      const Tok& n = fWords[i + 1];
      if (n.IsSep('(')) {
        size_t k = Matching(i + 1, stop);
        if (k + 1 < stop && !fWords[k + 1].sep) {
          i = k + 1;
          continue;
        }
        break;
      }
      // "MACRO type name": dropped when a type and a declarator follow.
      if (!n.sep && i + 2 < stop) {
        const Tok& a = fWords[i + 2];
        bool declaratorFollows = !a.sep || a.IsSep('*') || a.IsSep('&') || a.IsSep(':') ||
                                 a.IsSep('<') || a.IsSep('~');
        if (a.IsSep(':') && !(i + 3 < stop && fWords[i + 3].IsSep(':')))
          declaratorFollows = false;  // a bit-field: "TYPE name : 3"
        if (declaratorFollows) {
          ++i;
          continue;
        }
      }
    }
    break;
  }
  return i;
}

// Most types are one word, often after a "const": a name that is no
// keyword, with neither "::" nor "<" behind it, or one built-in type word
// that no other follows. They are read here, inline, as ReadTypeWords
// would read them; other types go to it.
template <typename Out>
ZU_PIECE_INLINE size_t Recognizer::ReadType(size_t i, size_t stop, TypeRead<Out>* type) const
{
  // Through a local: a byte stored into the text may alias the list.
  const Tok* const words = fWords.data();
  if (i < stop && type->text->empty()) {
    // One "const" may come first ("const QString&").
    const bool isConst = words[i].Is(Kw::kConst) && i + 1 < stop;
    const size_t k = isConst ? i + 1 : i;
    const Tok& t = words[k];
    const bool last = k + 1 >= stop;
    if (!t.sep && t.kw == Kw::kNone && t.length > 0 && *t.p != '{' &&
        (last || (words[k + 1].ch != ':' && words[k + 1].ch != '<'))) {
      type->text->append(t.p, t.length);
      type->found = true;
      type->isConst |= isConst;
      size_t j = k + 1;
      for (; j < stop && (words[j].Is(Kw::kConst) || words[j].Is(Kw::kVolatile)); ++j)
        type->isConst |= words[j].Is(Kw::kConst);
      return j;
    }
    if (IsBuiltinTypeWord(t) && (last || (!IsBuiltinTypeWord(words[k + 1]) && !words[k + 1].Is(Kw::kConst) &&
                                          !words[k + 1].Is(Kw::kVolatile)))) {
      type->text->append(t.p, t.length);
      type->found = true;
      type->isConst |= isConst;
      return k + 1;
    }
  }
  return ReadTypeWords(i, stop, type);
}

template <typename Out>
size_t Recognizer::ReadTypeWords(size_t i, size_t stop, TypeRead<Out>* type) const
{
  // Through a local: a byte stored into the text may alias the list.
  const Tok* const words = fWords.data();
  // Optional cv words, then a name with its "::" parts and balanced
  // "<...>" arguments, or a run of built-in type words.
  for (; i < stop; ++i) {
    const Tok& t = words[i];
    if (t.Is(Kw::kConst)) {
      type->isConst = true;
    } else if (t.Is(Kw::kVolatile) || t.Is(Kw::kTypename) || t.Is(Kw::kStruct) || t.Is(Kw::kClass) ||
               t.Is(Kw::kUnion) || t.Is(Kw::kEnum) || t.Is(Kw::kRegister)) {
    } else {
      break;
    }
  }
  if (i >= stop)
    return i;
  if (IsBuiltinTypeWord(words[i])) {
    for (; i < stop; ++i) {
      const Tok& t = words[i];
      if (IsBuiltinTypeWord(t)) {
        if (!type->text->empty())
          type->text->push_back(' ');
        type->text->append(t.p, t.length);
      } else if (t.Is(Kw::kConst)) {
        type->isConst = true;
      } else if (!t.Is(Kw::kVolatile)) {
        break;
      }
    }
    type->found = true;
    return i;
  }
  size_t start = i;
  bool expectName = true;
  for (; i < stop; ++i) {
    const Tok& t = words[i];
    if (t.IsSep(':') && i + 1 < stop && words[i + 1].IsSep(':')) {
      ++i;
      expectName = true;
      continue;
    }
    if (expectName && !t.sep) {
      if (t.Is(Kw::kDecltype) || t.Is(Kw::kTypeof) || t.Is(Kw::kGnuTypeof)) {
        if (i + 1 < stop && words[i + 1].IsSep('('))
          i = Matching(i + 1, stop);
        expectName = false;
        continue;
      }
      if (t.Is(Kw::kTemplate))
        continue;
      expectName = false;
      continue;
    }
    if (!expectName && t.IsSep('<')) {
      i = Matching(i, stop);
      continue;
    }
    break;
  }
  if (i > stop)
    i = stop;
  if (i == start)
    return i;
  AppendNormalised(words + start, words + i, *type->text);
  type->found = true;
  // cv words after the name ("Type const& x").
  while (i < stop && (words[i].Is(Kw::kConst) || words[i].Is(Kw::kVolatile))) {
    type->isConst |= words[i].Is(Kw::kConst);
    ++i;
  }
  return i;
}

inline size_t Recognizer::ReadDecoration(size_t i, size_t stop, Decoration* d) const
{
  // Most declarators begin with their name, which no decoration is.
  if (i >= stop || (!fWords[i].sep && fWords[i].kw == Kw::kNone))
    return i;
  return ReadDecorationWords(i, stop, d);
}

size_t Recognizer::ReadDecorationWords(size_t i, size_t stop, Decoration* d) const
{
  // Through a local: a byte stored into the text may alias the list.
  const Tok* const words = fWords.data();
  for (; i < stop; ++i) {
    const Tok& t = words[i];
    if (!t.sep && t.kw == Kw::kNone)
      break;  // a name or literal: no decoration
    if (t.IsSep('*')) {
      d->AddPointer();
    } else if (t.IsSep('&')) {
      if (i + 1 < stop && words[i + 1].IsSep('&') && words[i + 1].p == t.p + 1) {
        d->reference = ZU_REF_RVALUE;
        ++i;
      } else {
        d->reference = ZU_REF_LVALUE;
      }
    } else if (t.Is(Kw::kConst)) {
      d->isConst = true;
    } else if (t.Is(Kw::kVolatile) || t.Is(Kw::kGnuRestrict) || t.Is(Kw::kGnuRestrict2) ||
               t.Is(Kw::kRestrict)) {
    } else if (t.IsSep('[') && i + 1 < stop && words[i + 1].IsSep('[')) {
      size_t k = Matching(i, stop);
      i = k;
    } else if (IsAttributeCall(t) && i + 1 < stop && words[i + 1].IsSep('(')) {
      i = Matching(i + 1, stop);
    } else {
      break;
    }
  }
  return i;
}

size_t Recognizer::ReadOperatorName(size_t i, size_t stop, std::string* name,
                                    uint8* conversionReference) const
{
  // i stands on "operator": the whole name, up to its parameter list.
  *name = "operator";
  ++i;
  if (i >= stop)
    return i;
  const Tok& t = fWords[i];
  if (t.IsSep('(') && i + 1 < stop && fWords[i + 1].IsSep(')')) {
    *name += "()";
    return i + 2;
  }
  if (t.Is(Kw::kNew) || t.Is(Kw::kDelete)) {
    *name += " ";
    name->append(t.p, t.length);
    ++i;
    if (i + 1 < stop && fWords[i].IsSep('[') && fWords[i + 1].IsSep(']')) {
      *name += "[]";
      i += 2;
    }
    return i;
  }
  if (t.sep) {
    for (; i < stop && fWords[i].sep && !fWords[i].IsSep('('); ++i)
      name->append(fWords[i].p, fWords[i].length);
    return i;
  }
  if (*t.p == '"') {
    // operator"" _suffix
    *name += "\"\"";
    ++i;
    if (i < stop && !fWords[i].sep) {
      *name += " ";
      name->append(fWords[i].p, fWords[i].length);
      ++i;
    }
    return i;
  }
  // A conversion: operator Type*&
  std::string typeText;
  TypeRead<std::string> type(&typeText);
  size_t k = ReadType(i, stop, &type);
  std::string text = " ";
  if (type.isConst)
    text += "const ";
  text += *type.text;
  // A conversion to a reference returns that reference.
  uint8 reference = ZU_REF_NONE;
  for (; k < stop && (fWords[k].IsSep('*') || fWords[k].IsSep('&') || fWords[k].Is(Kw::kConst)); ++k) {
    if (fWords[k].Is(Kw::kConst))
      text += " const";
    else
      text.append(fWords[k].p, fWords[k].length);
    if (fWords[k].IsSep('&'))
      reference = reference == ZU_REF_LVALUE && fWords[k - 1].p + 1 == fWords[k].p ? ZU_REF_RVALUE
                                                                                   : ZU_REF_LVALUE;
  }
  if (conversionReference != nullptr)
    *conversionReference = reference;
  *name += text;
  return k;
}

void Recognizer::ReadFriend(ClassContext& c, size_t i)
{
  // "friend class Name;" names a friend class; a friend function is no
  // member.
  size_t stop = fWords.size();
  ++i;
  if (i < stop && (fWords[i].Is(Kw::kClass) || fWords[i].Is(Kw::kStruct) || fWords[i].Is(Kw::kUnion))) {
    size_t last = stop;
    for (size_t k = i + 1; k < stop; ++k) {
      if (fWords[k].IsSep('<') || fWords[k].IsSep('(') || fWords[k].IsSep(',')) {
        break;
      }
      if (!fWords[k].sep)
        last = k;
    }
    if (last < stop && c.model->friends.size() < zu_layout::kMaxFriends)
      c.model->friends.push_back(fWords[last].Text());
  }
}

void Recognizer::ReadTypedef(ClassContext& c, size_t i)
{
  // "typedef T Name;", "typedef R (*Name)(...);", "typedef T Name[N];":
  // a nested type, no member.
  size_t stop = fWords.size();
  const Tok* name = nullptr;
  for (size_t k = i + 1; k < stop; ++k) {
    const Tok& t = fWords[k];
    if (t.IsSep('(')) {
      // The first name inside the first parentheses is the function
      // type's name: "(*Name)" or "(Class::*Name)".
      size_t close = Matching(k, stop);
      for (size_t j = k + 1; j < close; ++j) {
        if (!fWords[j].sep && !(j + 1 < close && fWords[j + 1].IsSep(':')))
          name = &fWords[j];
      }
      if (name != nullptr)
        break;
      k = close;
      continue;
    }
    if (t.IsSep('[') || t.IsSep(',') || t.IsSep('='))
      break;
    if (t.IsSep('<')) {
      k = Matching(k, stop);
      continue;
    }
    if (!t.sep && !t.Is(Kw::kConst) && !t.Is(Kw::kVolatile))
      name = &t;
  }
  if (name != nullptr)
    AddNestedType(c, *name, ZU_NESTED_TYPEDEF);
}

void Recognizer::ReadUsing(ClassContext& c, size_t i)
{
  // "using Name = ...;" is a nested type; "using Base::f;" and "using
  // namespace" declare nothing of the class's own.
  size_t stop = fWords.size();
  if (i + 2 < stop && !fWords[i + 1].sep) {
    size_t k = i + 2;
    if (fWords[k].IsSep('[')) {
      k = Matching(k, stop);
      if (k < stop && fWords[k].IsSep(']'))
        ++k;
    }
    if (k < stop && fWords[k].IsSep('='))
      AddNestedType(c, fWords[i + 1], ZU_NESTED_USING);
  }
}

void Recognizer::ReadDeclaration(ClassContext& c, bool anonymousType)
{
  const size_t stop = fWords.size();
  if (stop == 0)
    return;
  ZuClassModel& model = *c.model;
  // The pieces of a declaration that adds nothing to the class are taken
  // away again.
  struct Pieces {
    ~Pieces()
    {
      if (stayed == before)
        text.Truncate(size);
    }
    const uint32& stayed;
    uint32 before;
    PieceText& text;
    size_t size;
  } pieces{fStayed, fStayed, fPieces, fPieces.size()};
  auto isClassNameAt = [&](size_t k) {
    const Tok& t = fWords[k];
    return t.IsName(model.name);
  };
  uint16 methodQualifiers = 0;
  uint16 memberQualifiers = 0;
  bool isVirtual = false;
  size_t i = 0;
  for (;;) {
    i = SkipDecorations(i, stop);
    if (i >= stop)
      return;
    const Tok& t = fWords[i];
    bool specifier = true;
    switch (t.kw) {
      case Kw::kFriend:
        ReadFriend(c, i);
        return;
      case Kw::kTypedef:
        ReadTypedef(c, i);
        return;
      case Kw::kUsing:
        ReadUsing(c, i);
        return;
      case Kw::kStaticAssert:
      case Kw::kTemplate:
        return;
      case Kw::kVirtual:
        isVirtual = true;
        break;
      case Kw::kStatic:
        methodQualifiers |= ZU_METHOD_STATIC;
        memberQualifiers |= ZU_MEMBER_STATIC;
        break;
      case Kw::kInline:
      case Kw::kGnuInline:
      case Kw::kForceInline:
      case Kw::kGnuInline2:
        methodQualifiers |= ZU_METHOD_INLINE;
        break;
      case Kw::kExplicit:
        methodQualifiers |= ZU_METHOD_EXPLICIT;
        if (i + 1 < stop && fWords[i + 1].IsSep('('))
          i = Matching(i + 1, stop);
        break;
      case Kw::kConstexpr:
      case Kw::kConsteval:
      case Kw::kConstinit:
        methodQualifiers |= ZU_METHOD_CONSTEXPR;
        memberQualifiers |= ZU_MEMBER_CONSTEXPR;
        break;
      case Kw::kMutable:
        memberQualifiers |= ZU_MEMBER_MUTABLE;
        break;
      case Kw::kExtern:
      case Kw::kThreadLocal:
      case Kw::kRegister:
        break;
      default:
        // A decoration macro before a constructor, destructor or operator.
        specifier = IsMacroShaped(t) && i + 2 < stop &&
                    ((isClassNameAt(i + 1) && fWords[i + 2].IsSep('(')) ||
                     fWords[i + 1].IsSep('~') || fWords[i + 1].Is(Kw::kOperator));
        break;
    }
    if (!specifier)
      break;
    ++i;
  }

  ListPlace<ZuMethodModel> place(model.methods, zu_layout::kMaxMembers, fAsideMethod, &fStayed, 16);
  ZuMethodModel& method = *place;
  // The arguments read for a method that does not stay leave the class's
  // list with it.
  struct ArgumentsPlace {
    ~ArgumentsPlace()
    {
      if (!place.Stays())
        arguments.resize(first);
    }
    const ListPlace<ZuMethodModel>& place;
    std::vector<ZuArgumentModel>& arguments;
    size_t first;
  } argumentsPlace{place, model.arguments, model.arguments.size()};
  method.firstArgument = static_cast<uint32>(argumentsPlace.first);
  method.argumentCount = 0;
  method.isVirtual = isVirtual;
  method.zone = c.zone;
  method.qualifiers = methodQualifiers;

  // Constructors, destructors and conversion functions have no type.
  const Tok& head = fWords[i];
  const std::string& className = model.name;
  auto isClassName = [&](const Tok& t) {
    return t.IsName(className);
  };
  if (!anonymousType && i > 0 && fWords[i - 1].IsSep(')') && !head.sep && head.kw == Kw::kNone &&
      !head.macro && i + 1 < stop && fWords[i + 1].IsSep('(') && !isClassName(head)) {
    // A method whose type a macro call made, dropped with the decorations
    // before its name ("template <class H> RESULT_TYPE(H, void()) send(H h)"):
    // the macro's name is its type.
    const size_t k = OpeningParen(i - 1, 0);
    if (k != kNoWord && k > 0 && fWords[k - 1].macro) {
      method.name = Piece(head);
      method.line = fLines.LineOf(head.p);
      method.returnType = Piece(fWords[k - 1]);
      ReadMethod(model, method, i + 1);
      place.Keep();
      return;
    }
  }
  if (!anonymousType) {
    if (head.IsSep('~') && i + 1 < stop && !fWords[i + 1].sep) {
      PieceOut name = BeginPiece();
      name.push_back('~');
      name.append(fWords[i + 1].p, fWords[i + 1].length);
      method.name = EndPiece(name);
      method.line = fLines.LineOf(head.p);
      size_t open = i + 2;
      if (open < stop && fWords[open].IsSep('<'))
        open = Matching(open, stop) + 1;
      if (open < stop && fWords[open].IsSep('(')) {
        ReadMethod(model, method, open);
        place.Keep();
      }
      return;
    }
    size_t after = i + 1;
    if (isClassName(head) && after < stop && fWords[after].IsSep('<'))
      after = Matching(after, stop) + 1;
    if (isClassName(head) && after < stop && fWords[after].IsSep('(')) {
      method.name = Piece(className.data(), className.size());
      method.line = fLines.LineOf(head.p);
      ReadMethod(model, method, after);
      place.Keep();
      return;
    }
    if (head.Is(Kw::kOperator)) {
      method.qualifiers |= ZU_METHOD_OPERATOR;
      method.line = fLines.LineOf(head.p);
      size_t open = ReadOperatorName(i, stop, &fOperatorName, &method.returnReference);
      method.name = Piece(fOperatorName.data(), fOperatorName.size());
      if (open < stop && fWords[open].IsSep('(')) {
        ReadMethod(model, method, open);
        place.Keep();
      }
      return;
    }
  }

  PieceOut typeOut = BeginPiece();
  TypeRead<PieceOut> type(&typeOut);
  ZuText typeText;
  if (!anonymousType) {
    i = ReadType(i, stop, &type);
    if (!type.found)
      return;
    typeText = EndPiece(typeOut);
  }
  // Declarators, separated by commas.
  while (i < stop) {
    Decoration d;
    d.isConst = type.isConst;
    i = ReadDecoration(i, stop, &d);
    i = SkipDecorations(i, stop);
    // A decoration macro between the type and the name ("bool
    // Q_DECL_DEPRECATED isNull() const"): a word of capitals that a name
    // follows is no name.
    while (i + 1 < stop && IsMacroShaped(fWords[i]) && !fWords[i + 1].sep)
      i = SkipDecorations(i + 1, stop);
    if (i >= stop)
      return;
    const Tok& t = fWords[i];
    if (t.Is(Kw::kOperator)) {
      method.qualifiers |= ZU_METHOD_OPERATOR;
      method.line = fLines.LineOf(t.p);
      method.returnType = typeText;
      method.returnConst = d.isConst;
      method.returnPointerLevel = d.pointerLevel;
      method.returnReference = d.reference;
      size_t open = ReadOperatorName(i, stop, &fOperatorName);
      method.name = Piece(fOperatorName.data(), fOperatorName.size());
      if (open < stop && fWords[open].IsSep('(')) {
        ReadMethod(model, method, open);
        place.Keep();
      }
      return;
    }
    // The declarator's name; a qualified one keeps its last part.
    size_t nameAt = i;
    if (!t.sep) {
      while (nameAt + 3 < stop && fWords[nameAt + 1].IsSep(':') && fWords[nameAt + 2].IsSep(':') &&
             !fWords[nameAt + 3].sep)
        nameAt += 3;
      if (nameAt + 1 < stop && fWords[nameAt + 1].IsSep('(')) {
        // A method.
        const Tok& name = fWords[nameAt];
        method.name = Piece(name);
        method.line = fLines.LineOf(name.p);
        method.returnType = typeText;
        method.returnConst = d.isConst;
        method.returnPointerLevel = d.pointerLevel;
        method.returnReference = d.reference;
        ReadMethod(model, method, nameAt + 1);
        place.Keep();
        return;
      }
    }
    ListPlace<ZuMemberModel> memberPlace(model.members, zu_layout::kMaxMembers, fAsideMember, &fStayed, 8);
    ZuMemberModel& member = *memberPlace;
    member.zone = c.zone;
    member.qualifiers = memberQualifiers;
    size_t next = i;
    if (t.IsSep('(')) {
      // A function pointer "(*name)(...)", "(Class::*name)(...)", or a
      // reference or pointer to an array "(&name)[N]".
      size_t close = Matching(i, stop);
      const Tok* name = nullptr;
      for (size_t k = i + 1; k < close; ++k) {
        const Tok& u = fWords[k];
        if (u.IsSep('*'))
          d.AddPointer();
        else if (u.IsSep('&'))
          d.reference = ZU_REF_LVALUE;
        else if (!u.sep && !(k + 1 < close && fWords[k + 1].IsSep(':')) && !u.Is(Kw::kConst))
          name = &u;
      }
      if (name == nullptr || close >= stop)
        return;
      member.name = Piece(*name);
      member.hasName = true;
      member.line = fLines.LineOf(name->p);
      next = close + 1;
      if (next < stop && fWords[next].IsSep('('))
        next = Matching(next, stop) + 1;
    } else if (!t.sep) {
      const Tok& name = fWords[nameAt];
      next = nameAt + 1;
      if (*name.p == '"' || *name.p == '\'' || *name.p == '{')
        return;
      member.name = Piece(name);
      member.hasName = true;
      member.line = fLines.LineOf(name.p);
    } else if (t.IsSep(':')) {
      member.line = fLines.LineOf(t.p);  // an unnamed bit-field
    } else {
      return;  // nothing this reader knows
    }
    // Array dimensions, a bit-field width, an initial value.
    while (next < stop && !fWords[next].IsSep(',')) {
      const Tok& u = fWords[next];
      if (u.IsSep('[')) {
        d.AddPointer();
        next = Matching(next, stop) + 1;
        continue;
      }
      if (u.IsSep(':') && next + 1 < stop && !fWords[next + 1].sep) {
        member.qualifiers |= ZU_MEMBER_BITFIELD;
        const Tok& width = fWords[next + 1];
        unsigned value = 0;
        for (uint32 k = 0; k < width.length && width.p[k] >= '0' && width.p[k] <= '9'; ++k)
          value = value * 10 + static_cast<unsigned>(width.p[k] - '0');
        member.bitWidth = static_cast<uint8>(value > 255 ? 255 : value);
        next += 2;
        continue;
      }
      if (u.IsSep('=')) {
        // The initial value, up to a comma outside brackets.
        size_t depth = 0;
        for (++next; next < stop; ++next) {
          const Tok& v = fWords[next];
          if (v.IsSep('(') || v.IsSep('[') || v.IsSep('<'))
            ++depth;
          else if ((v.IsSep(')') || v.IsSep(']') || v.IsSep('>')) && depth > 0)
            --depth;
          else if (v.IsSep(',') && depth == 0)
            break;
        }
        continue;
      }
      ++next;
    }
    member.pointerLevel = d.pointerLevel;
    member.isConst = d.isConst;
    member.reference = d.reference;
    if (member.hasName || (member.qualifiers & ZU_MEMBER_BITFIELD)) {
      member.type = typeText;  // the same for every declarator
      memberPlace.Keep();
    }
    i = next + 1;  // after the comma
  }
}

void Recognizer::ReadMethod(ZuClassModel& model, ZuMethodModel& method, size_t open)
{
  // Through a local: a byte stored into the text may alias the list.
  const Tok* const words = fWords.data();
  const size_t stop = fWords.size();
  std::vector<ZuArgumentModel>& arguments = model.arguments;
  // Parameters: split at commas outside brackets; angle brackets count
  // before a parameter's "=" only. The list ends at the parenthesis that
  // closes the one at open, counting parentheses alone (as Matching finds
  // it), or at the end of the statement.
  size_t close = stop;
  size_t parens = 1;
  for (size_t first = open + 1;;) {
    // The parameter's end, in a loop of its own so that what it counts
    // stays in registers.
    size_t depth = 0;
    bool inDefault = false;
    bool hasEquals = false;  // an "=" at any depth
    size_t firstEquals = stop;  // the first "=" outside brackets
    bool atEnd = false;
    size_t k = first;
    for (; k < stop; ++k) {
      // Names and literals (no separator byte) count nothing.
      switch (words[k].ch) {
        case '(':
          ++parens;
          ++depth;
          continue;
        case ')':
          if (--parens == 0) {
            close = k;
            atEnd = true;
            break;
          }
          if (depth > 0)
            --depth;
          continue;
        case '[':
          ++depth;
          continue;
        case ']':
          if (depth > 0)
            --depth;
          continue;
        case '<':
          if (!inDefault)
            ++depth;
          continue;
        case '>':
          if (!inDefault && depth > 0)
            --depth;
          continue;
        case '=':
          hasEquals = true;
          if (depth == 0 && !inDefault) {
            inDefault = true;
            firstEquals = k;
          }
          continue;
        case ',':
          if (depth > 0)
            continue;
          break;
        default:
          continue;
      }
      break;
    }
    if (k >= stop)
      atEnd = true;
    if (k > first)
      ReadParameter(first, k, hasEquals, firstEquals < k ? firstEquals : k, model, method);
    first = k + 1;
    if (atEnd)
      break;
  }
  method.argumentCount = static_cast<uint32>(arguments.size() - method.firstArgument);
  // "f(void)" takes no argument. Most single arguments have a name, which
  // is looked at before the type's text.
  if (method.argumentCount == 1 && arguments.back().name.empty() &&
      arguments.back().pointerLevel == 0 && PieceView(arguments.back().type) == "void") {
    arguments.pop_back();
    method.argumentCount = 0;
  }
  if (close < stop)
    ReadMethodTail(close + 1, stop, method);
  // A class's own allocation functions are static whether written so or not.
  if ((method.qualifiers & ZU_METHOD_OPERATOR) &&
      (PieceView(method.name) == "operator new" || PieceView(method.name) == "operator new[]" ||
       PieceView(method.name) == "operator delete" || PieceView(method.name) == "operator delete[]"))
    method.qualifiers |= ZU_METHOD_STATIC;
}

void Recognizer::ReadParameter(size_t first, size_t last, bool hasEquals, size_t firstEquals,
                               ZuClassModel& model, ZuMethodModel& method)
{
  // Through a local: a byte stored into the text may alias the list.
  const Tok* const words = fWords.data();
  // [decorations] type declarator [= default]
  size_t i = SkipDecorations(first, last);
  if (last - i == 3 && words[i].IsSep('.') &&
      words[i + 1].IsSep('.') && words[i + 2].IsSep('.')) {
    method.qualifiers |= ZU_METHOD_VARIADIC;
    return;
  }
  // The default value's "=": the first one outside brackets, which the
  // caller found counting from first; counted again from i when
  // decorations were passed over, which need not leave as many brackets
  // open as they opened.
  size_t equals = last;
  if (i == first)
    equals = firstEquals;
  size_t depth = 0;
  for (size_t k = i; i != first && hasEquals && k < last && equals == last; ++k) {
    switch (words[k].ch) {
      case '(':
      case '[':
      case '<':
        ++depth;
        break;
      case ')':
      case ']':
      case '>':
        if (depth > 0)
          --depth;
        break;
      case '=':
        if (depth == 0)
          equals = k;
        break;
      default:
        break;
    }
  }
  // "MOVE_ARG(Handler) handler": the decorations dropped end with a macro
  // call and a name alone is left, so the call stands for the type, which
  // is read from its argument.
  size_t typeFirst = i;
  size_t typeLast = equals;
  const Tok* nameAfterCall = nullptr;
  if (i > first && equals - i == 1 && !words[i].sep && words[i - 1].IsSep(')')) {
    const size_t open = OpeningParen(i - 1, first);
    if (open != kNoWord && open > first && words[open - 1].macro && open + 1 < i - 1) {
      typeFirst = open + 1;
      typeLast = i - 1;
      nameAfterCall = &words[i];
    }
  }
  // The argument is read in its place in the method; one past the limit
  // is read aside, for the qualifiers it gives the method. A class's first
  // argument makes room for those of a usual class at once.
  ListPlace<ZuArgumentModel> place(model.arguments, method.firstArgument + zu_layout::kMaxArguments,
                                   fAsideArgument, nullptr, 32);
  ZuArgumentModel& argument = *place;
  PieceOut typeOut = BeginPiece();
  TypeRead<PieceOut> type(&typeOut);
  size_t k = ReadType(typeFirst, typeLast, &type);
  if (!type.found)
    return;
  argument.type = EndPiece(typeOut);
  place.Keep();
  Decoration d;
  d.isConst = type.isConst;
  k = ReadDecoration(k, typeLast, &d);
  if (nameAfterCall != nullptr) {
    argument.name = Piece(*nameAfterCall);
    k = equals;
  } else if (k + 1 == equals && !words[k].sep) {
    // Most parameters end with their name, which the loop below would take.
    argument.name = Piece(words[k]);
    k = equals;
  }
  while (k < equals) {
    const Tok& t = words[k];
    if (t.IsSep('(') && k > 0 && !words[k - 1].sep && IsMacroShaped(words[k - 1])) {
      // "UNUSED(name)": the macro hides the name, which is then no name.
      argument.name = ZuText();
      break;
    }
    if (t.IsSep('(')) {
      // A function pointer parameter "(*name)(...)", or a reference to an
      // array "(&name)[N]", whose bounds count as pointers.
      size_t close = Matching(k, equals);
      d.reference = ZU_REF_NONE;  // a reference before it is the function's return
      for (size_t j = k + 1; j < close; ++j) {
        if (words[j].IsSep('*'))
          d.AddPointer();
        else if (words[j].IsSep('&'))
          d.reference = d.reference == ZU_REF_LVALUE && words[j - 1].p + 1 == words[j].p
                            ? ZU_REF_RVALUE : ZU_REF_LVALUE;
        else if (!words[j].sep && !words[j].Is(Kw::kConst))
          argument.name = Piece(words[j]);
      }
      for (size_t j = close + 1; j < equals && words[j].IsSep('['); j = Matching(j, equals) + 1)
        d.AddPointer();
      break;
    }
    if (t.IsSep('[')) {
      d.AddPointer();
      k = Matching(k, equals) + 1;
      continue;
    }
    if (t.IsSep('.')) {  // a parameter pack "Ts... args"
      method.qualifiers |= ZU_METHOD_VARIADIC;
      ++k;
      continue;
    }
    if (!t.sep && argument.name.empty())
      argument.name = Piece(t);
    ++k;
  }
  if (equals < last) {
    argument.hasDefault = true;
    PieceOut value = BeginPiece();
    AppendNormalised(words + equals + 1, words + last, value);
    argument.defaultValue = EndPiece(value);
  }
  argument.pointerLevel = d.pointerLevel;
  argument.isConst = d.isConst;
  argument.reference = d.reference;
}

// A macro that stands for a keyword on compilers that know it is named
// after it: wxOVERRIDE, BENCHMARK_OVERRIDE, FOO_NOEXCEPT (a prefix, then
// the keyword in capitals).
static bool NamesKeyword(const Tok& t, const char* capitals)
{
  size_t n = strlen(capitals);
  if (t.sep || t.length <= n || memcmp(t.p + t.length - n, capitals, n) != 0)
    return false;
  char before = t.p[t.length - n - 1];
  return before == '_' || (before >= 'a' && before <= 'z');
}

void Recognizer::ReadMethodTail(size_t i, size_t stop, ZuMethodModel& method) const
{
  // const, volatile, ref-qualifiers, noexcept(...), throw(...), override,
  // final, -> type, requires ..., = 0 / default / delete; other words
  // (decoration macros) are passed over.
  for (; i < stop; ++i) {
    const Tok& t = fWords[i];
    if (t.Is(Kw::kConst)) {
      method.qualifiers |= ZU_METHOD_CONST;
    } else if (t.Is(Kw::kVolatile)) {
      method.qualifiers |= ZU_METHOD_VOLATILE;
    } else if (t.Is(Kw::kOverride) || NamesKeyword(t, "OVERRIDE")) {
      method.qualifiers |= ZU_METHOD_OVERRIDE;
    } else if (t.Is(Kw::kFinal) || NamesKeyword(t, "FINAL")) {
      method.qualifiers |= ZU_METHOD_FINAL;
    } else if (NamesKeyword(t, "NOEXCEPT")) {
      method.qualifiers |= ZU_METHOD_NOEXCEPT;
    } else if (t.Is(Kw::kNoexcept)) {
      method.qualifiers |= ZU_METHOD_NOEXCEPT;
      if (i + 1 < stop && fWords[i + 1].IsSep('('))
        i = Matching(i + 1, stop);
    } else if (t.IsSep('(')) {
      i = Matching(i, stop);
    } else if (t.IsSep('=') && i + 1 < stop) {
      const Tok& v = fWords[i + 1];
      if (v.Is("0"))
        method.qualifiers |= ZU_METHOD_PURE;
      else if (v.Is(Kw::kDefault))
        method.qualifiers |= ZU_METHOD_DEFAULTED;
      else if (v.Is(Kw::kDelete))
        method.qualifiers |= ZU_METHOD_DELETED;
      ++i;
    } else if (t.Is(Kw::kRequires) || (t.IsSep('-') && i + 1 < stop && fWords[i + 1].IsSep('>'))) {
      // A trailing return type or a constraint: up to "= ..." or the end.
      while (i + 1 < stop && !fWords[i + 1].IsSep('=') && !fWords[i + 1].Is(Kw::kOverride) &&
             !fWords[i + 1].Is(Kw::kFinal))
        ++i;
    }
  }
}

}  // namespace

namespace zu_rec {

namespace {

// Makes each byte of [q, q + n) but line feeds a space.
void BlankLines(char* q, size_t n)
{
  char* const end = q + n;
#if defined(__SSE2__)
  // Sixteen bytes at a time: each becomes a line feed where it was one and
  // a space elsewhere.
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i space = _mm_set1_epi8(' ');
  for (; end - q >= 16; q += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    __m128i isLineFeed = _mm_cmpeq_epi8(v, lineFeed);
    __m128i blanked =
        _mm_or_si128(_mm_and_si128(isLineFeed, lineFeed), _mm_andnot_si128(isLineFeed, space));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), blanked);
  }
#endif
  for (; q < end; ++q) {
    if (*q != '\n')
      *q = ' ';
  }
}

// BlankSkippedBranches, which also appends to *spans (when given) the
// directive lines that stay in the text, in text order. With writable (the
// text itself, which the caller may change), the lines are blanked there
// and out is left alone: the text is read only ahead of where it is
// blanked, and a blanked byte is still told from a line feed as before.
bool BlankAndMeasure(const char* text, size_t length, std::string* out,
                     std::vector<DirectiveSpan>* spans, char* writable = nullptr)
{
  const char* end = text + length;
  ZuConditionalStack conditions;
  bool skipped = false;  // a branch is not read: its lines are blanked
  char* target = writable;  // where lines are blanked, once a branch is skipped
  const char* p = text;
  while (p < end) {
    // The next "#" that begins a line (after blanks).
    const char* hash = static_cast<const char*>(memchr(p, '#', static_cast<size_t>(end - p)));
    if (hash == nullptr)
      hash = end;
    const char* lineStart = hash;
    while (lineStart > p && (lineStart[-1] == ' ' || lineStart[-1] == '\t'))
      --lineStart;
    bool atLineStart = hash < end && (lineStart == text || lineStart[-1] == '\n');
    if (hash < end && !atLineStart) {
      // Not a directive: the text up to it belongs to the current branch.
      if (!conditions.IsLive())
        BlankLines(target + (p - text), static_cast<size_t>(hash + 1 - p));
      p = hash + 1;
      continue;
    }
    const char* upTo = hash < end ? lineStart : end;
    if (!conditions.IsLive() && upTo > p)
      BlankLines(target + (p - text), static_cast<size_t>(upTo - p));
    p = upTo;
    if (hash >= end)
      break;
    const char* lineEnd = DirectiveEnd(hash, end);
    bool wasLive = conditions.IsLive();
    zu_pp::Directive kind = conditions.Feed(lineStart, lineEnd);
    // A line that is blanked is not met again.
    if (spans != nullptr && (wasLive || kind != zu_pp::Directive::kNone))
      spans->push_back(DirectiveSpan{static_cast<size_t>(hash - text), static_cast<size_t>(lineEnd - text)});
    if (kind != zu_pp::Directive::kNone && wasLive != conditions.IsLive() && !skipped) {
      if (writable == nullptr) {
        out->assign(text, length);
        target = &(*out)[0];
      }
      skipped = true;
    }
    if (!wasLive && kind == zu_pp::Directive::kNone)
      BlankLines(target + (p - text), static_cast<size_t>(lineEnd - p));
    p = lineEnd;
  }
  return skipped;
}

}  // namespace

bool BlankSkippedBranches(const char* text, size_t length, std::string* out)
{
  return BlankAndMeasure(text, length, out, nullptr);
}

bool Recognize(const char* text, size_t length, std::vector<ZuClassModel>* classes)
{
  if (text == nullptr || length == 0)
    return true;
  ScratchUse use;
  Scratch& scratch = *use;
  std::string& live = scratch.live;
  std::vector<DirectiveSpan>& directives = scratch.directives;
  if (BlankAndMeasure(text, length, &live, &directives)) {
    Recognizer reader(live.data(), live.data() + live.size(), classes, scratch, &directives);
    return reader.ReadTopLevel();
  }
  Recognizer reader(text, text + length, classes, scratch, &directives);
  return reader.ReadTopLevel();
}

bool RecognizeInPlace(char* text, size_t length, std::vector<ZuClassModel>* classes)
{
  if (text == nullptr || length == 0)
    return true;
  ScratchUse use;
  Scratch& scratch = *use;
  std::vector<DirectiveSpan>& directives = scratch.directives;
  BlankAndMeasure(text, length, nullptr, &directives, text);
  Recognizer reader(text, text + length, classes, scratch, &directives);
  return reader.ReadTopLevel();
}

bool RecognizeClassAt(const char** cursor, const char* end, bool isStruct,
                      std::vector<ZuClassModel>* classes)
{
  ScratchUse use;
  Recognizer reader(*cursor, end, classes, *use);
  return reader.ReadClassHere(isStruct, cursor);
}

}  // namespace zu_rec
