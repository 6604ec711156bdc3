#include "ZuConditional.h"

#include "ZuByteSearch.h"

#include <string.h>

namespace {

// The text is counted, so a name can be compared with a slice of source that has no terminating
// zero.
struct Name {
  const char* text;
  size_t length;
};

struct Macro {
  const char* name;
  size_t length;
  const char* value;
};

constexpr Macro kPredefined[] = {
#define ZU_MACRO(name, value) {name, sizeof(name) - 1, value},
#include "ZuPredefinedMacros.inc"
#undef ZU_MACRO
};

// Macros that a compiler predefines on other systems, compilers or
// processors. Missing from the table, they are not defined here. Sorted
// bytewise.
#define ZU_NAME(name) {name, sizeof(name) - 1}
constexpr Name kForeign[] = {
    ZU_NAME("WIN32"),
    ZU_NAME("WIN64"),
    ZU_NAME("_AIX"),
    ZU_NAME("_CRAYC"),
    ZU_NAME("_MSC_BUILD"),
    ZU_NAME("_MSC_FULL_VER"),
    ZU_NAME("_MSC_VER"),
    ZU_NAME("_M_AMD64"),
    ZU_NAME("_M_ARM"),
    ZU_NAME("_M_ARM64"),
    ZU_NAME("_M_IX86"),
    ZU_NAME("_M_X64"),
    ZU_NAME("_WIN32"),
    ZU_NAME("_WIN32_WCE"),
    ZU_NAME("_WIN64"),
    ZU_NAME("__ANDROID__"),
    ZU_NAME("__APPLE_CC__"),
    ZU_NAME("__APPLE__"),
    ZU_NAME("__BORLANDC__"),
    ZU_NAME("__CODEGEARC__"),
    ZU_NAME("__CUDACC__"),
    ZU_NAME("__CYGWIN32__"),
    ZU_NAME("__CYGWIN__"),
    ZU_NAME("__DragonFly__"),
    ZU_NAME("__EMSCRIPTEN__"),
    ZU_NAME("__FreeBSD__"),
    ZU_NAME("__Fuchsia__"),
    ZU_NAME("__IBMCPP__"),
    ZU_NAME("__ICC"),
    ZU_NAME("__INTEL_COMPILER"),
    ZU_NAME("__MACH__"),
    ZU_NAME("__MINGW32__"),
    ZU_NAME("__MINGW64__"),
    ZU_NAME("__MVS__"),
    ZU_NAME("__NVCC__"),
    ZU_NAME("__NetBSD__"),
    ZU_NAME("__OpenBSD__"),
    ZU_NAME("__QNXNTO__"),
    ZU_NAME("__QNX__"),
    ZU_NAME("__SUNPRO_CC"),
    ZU_NAME("__SVR4"),
    ZU_NAME("__SYMBIAN32__"),
    ZU_NAME("__TOS_WIN__"),
    ZU_NAME("__WIN32__"),
    ZU_NAME("__WINDOWS__"),
    ZU_NAME("__aarch64__"),
    ZU_NAME("__arm__"),
    ZU_NAME("__clang__"),
    ZU_NAME("__clang_major__"),
    ZU_NAME("__clang_minor__"),
    ZU_NAME("__hpux"),
    ZU_NAME("__i386__"),
    ZU_NAME("__mips__"),
    ZU_NAME("__powerpc64__"),
    ZU_NAME("__powerpc__"),
    ZU_NAME("__ppc__"),
    ZU_NAME("__riscv"),
    ZU_NAME("__s390__"),
    ZU_NAME("__sparc__"),
    ZU_NAME("__sun"),
    ZU_NAME("__wasm__"),
    ZU_NAME("__xlC__"),
};

// Compares two counted names, bytewise.
int CompareName(const char* name, size_t length, const char* other, size_t otherLength)
{
  int c = memcmp(name, other, length < otherLength ? length : otherLength);
  if (c != 0)
    return c;
  // Equal over the shared length, the shorter name sorts first, which is the order the tables
  // need.
  return length < otherLength ? -1 : length > otherLength ? 1 : 0;
}

// Binary search over the half-open range low to high. The nameOf callable turns an entry into a
// Name, so both table types share this code. The result points into the table, or is null when no
// entry matches.
template <typename Entry, size_t N, typename NameOf>
const Entry* Find(const Entry (&table)[N], const char* name, size_t length, NameOf nameOf)
{
  size_t low = 0;
  size_t high = N;
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    const Name other = nameOf(table[mid]);
    int c = CompareName(name, length, other.text, other.length);
    if (c == 0)
      return &table[mid];
    if (c < 0)
      high = mid;
    else
      low = mid + 1;
  }
  return nullptr;
}

// Whether a name of either table has the shape of this one: its first
// byte, then its length and its first two and last two bytes. Most names a
// condition names are in neither table, and most are turned away here.
constexpr size_t ShapeOf(const char* name, size_t length)
{
  const size_t last = length - 1;
  auto byte = [name](size_t k) { return static_cast<size_t>(static_cast<unsigned char>(name[k])); };
  return (length * 131 + byte(0) * 31 + byte(length > 1 ? 1 : 0) * 17 + byte(last) * 7 +
          byte(last > 0 ? last - 1 : 0) * 3) % 4096;
}

struct Shapes {
  bool first[256] = {};
  bool known[4096] = {};
  constexpr Shapes()
  {
    for (const Macro& m : kPredefined) {
      first[static_cast<unsigned char>(m.name[0])] = true;
      known[ShapeOf(m.name, m.length)] = true;
    }
    for (const Name& n : kForeign) {
      first[static_cast<unsigned char>(n.text[0])] = true;
      known[ShapeOf(n.text, n.length)] = true;
    }
  }
};

constexpr Shapes kShapes;

bool MayBeKnown(const char* name, size_t length)
{
  return kShapes.first[static_cast<unsigned char>(name[0])] && kShapes.known[ShapeOf(name, length)];
}

// True means that the name counts as not defined; false says only that the table does not list it,
// not that the name is defined.
bool IsForeign(const char* name, size_t length)
{
  return Find(kForeign, name, length, [](const Name& entry) { return entry; }) != nullptr;
}

constexpr bool IsNameStart(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Letters, digits and underscores, by one look-up.
struct NameBytes {
  bool is[256] = {};
  constexpr NameBytes()
  {
    for (int c = 0; c < 256; ++c)
      is[c] = IsNameStart(static_cast<char>(c)) || (c >= '0' && c <= '9');
  }
};
constexpr NameBytes kNameBytes;

inline bool IsNameChar(char c)
{
  return kNameBytes.is[static_cast<unsigned char>(c)];
}

inline bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Just after a line splice (backslash, optional carriage return, line
// feed) at p, or null when there is none.
const char* AfterSplice(const char* p, const char* end)
{
  if (p >= end || *p != '\\')
    return nullptr;
  const char* q = p + 1;
  if (q < end && *q == '\r')
    ++q;
  if (q < end && *q == '\n')
    return q + 1;
  return nullptr;
}

// q stands just after the "/*" of a block comment: just after its "*/",
// or end when it does not close.
inline const char* AfterBlockComment(const char* q, const char* end)
{
  const char* close = zu_bytes::FindCommentClose(q, end);
  return close != nullptr ? close : end;
}

// An integer of the preprocessor: intmax_t or uintmax_t, or not known.
struct Value {
  // Signed values are kept as two's complement in the same 64 bits, so -1 is all ones and
  // isUnsigned alone decides how the bits are read. A default Value is the unknown one.
  uint64_t bits = 0;
  bool isUnsigned = false;
  bool known = false;

  static Value Unknown() { return Value(); }
  static Value Of(uint64_t bits, bool isUnsigned)
  {
    Value v;
    v.bits = bits;
    v.isUnsigned = isUnsigned;
    v.known = true;
    return v;
  }
  static Value Bool(bool b) { return Of(b ? 1 : 0, false); }
  // Neither this nor IsNonZero holds for an unknown value, so !IsZero() does not mean non-zero.
  bool IsZero() const { return known && bits == 0; }
  bool IsNonZero() const { return known && bits != 0; }
};

enum TokenKind : uint8_t {
  kEnd,
  kNumber,
  kName,
  kPunct,
  // A token that no operand or operator rule accepts, so outside a skipped argument list it leaves
  // the condition unknown.
  kBad,
};

// Operator codes of two-byte punctuators; one-byte ones are their byte.
enum : int {
  // Starting at 256 keeps these codes apart from any single byte, and lets Advance tell a two-byte
  // operator by its code.
  kShiftLeft = 256,
  kShiftRight,
  kLessEqual,
  kGreaterEqual,
  kEqual,
  kNotEqual,
  kAnd,
  kOr,
};

struct Token {
  // A default token is the end token; Advance relies on this when the text runs out.
  TokenKind kind = kEnd;
  int op = 0;
  const char* start = nullptr;
  size_t length = 0;
};

// Nesting of parentheses, operators and macro values beyond which a
// condition is unknown (no text can exhaust the stack).
const int kMaxDepth = 200;

class Evaluator {
 public:
  Evaluator(const char* begin, const char* end, int depth) : p_(begin), end_(end), depth_(depth)
  {
    Next();
  }

  // The value of the whole text, or unknown when it does not parse.
  Value Run()
  {
    Value v = Conditional();
    // Leftover tokens count as a parse failure: "1 2" yields unknown, not 1. An empty condition
    // fails earlier, in Primary.
    if (failed_ || token_.kind != kEnd)
      return Value::Unknown();
    return v;
  }

 private:
  // Blanks, splices and comments; stops on a line feed that ends the
  // condition, which reads as the end.
  void SkipSpace()
  {
    for (;;) {
      if (p_ >= end_)
        return;
      char c = *p_;
      if (IsBlank(c)) {
        ++p_;
        continue;
      }
      if (c == '\\') {
        const char* q = AfterSplice(p_, end_);
        // A backslash that is no splice stays in place, and Advance then makes a bad token of it.
        if (q == nullptr)
          return;
        p_ = q;
        continue;
      }
      if (c == '/' && end_ - p_ >= 2 && p_[1] == '*') {
        const char* q = p_ + 2;
        // Line feeds inside a block comment do not end the condition. An unterminated comment
        // takes the rest of the text.
        while (end_ - q >= 2 && !(q[0] == '*' && q[1] == '/'))
          ++q;
        p_ = end_ - q >= 2 ? q + 2 : end_;
        continue;
      }
      if (c == '/' && end_ - p_ >= 2 && p_[1] == '/') {
        p_ = end_;
        return;
      }
      if (c == '\n') {
        // Pulling end_ back makes the end permanent, so later calls cannot run on into the next
        // line.
        end_ = p_;
        return;
      }
      return;
    }
  }

  void Advance()
  {
    SkipSpace();
    token_ = Token();
    if (p_ >= end_)
      return;
    const char* s = p_;
    char c = *s;
    token_.start = s;
    if (IsNameStart(c)) {
      const char* q = s + 1;
      while (q < end_ && IsNameChar(*q))
        ++q;
      token_.kind = kName;
      token_.length = static_cast<size_t>(q - s);
      p_ = q;
      // A prefixed character literal (L'x', u8'x') is no name.
      if (q < end_ && *q == '\'')
        SkipCharLiteral();
      return;
    }
    if ((c >= '0' && c <= '9') || (c == '.' && end_ - s >= 2 && s[1] >= '0' && s[1] <= '9')) {
      // A preprocessing number: digits, letters, dots, digit separators
      // and signs after an exponent letter.
      const char* q = s + 1;
      while (q < end_) {
        char d = *q;
        // The sign belongs to the number, so "1e+5" is one token. So is "0xE+1", which Number then
        // refuses, just as the preprocessor's own token rule makes it invalid.
        if ((d == '+' || d == '-') &&
            (q[-1] == 'e' || q[-1] == 'E' || q[-1] == 'p' || q[-1] == 'P')) {
          ++q;
          continue;
        }
        if (IsNameChar(d) || d == '.' || (d == '\'' && end_ - q >= 2 && IsNameChar(q[1]))) {
          ++q;
          continue;
        }
        break;
      }
      token_.kind = kNumber;
      token_.length = static_cast<size_t>(q - s);
      p_ = q;
      return;
    }
    if (c == '\'') {
      SkipCharLiteral();
      return;
    }
    token_.kind = kPunct;
    token_.length = 1;
    // A zero byte stands in when no second byte exists; it matches none of the cases below.
    char n = end_ - s >= 2 ? s[1] : '\0';
    int op = static_cast<unsigned char>(c);
    switch (c) {
      case '<':
        op = n == '<' ? kShiftLeft : n == '=' ? kLessEqual : op;
        break;
      case '>':
        op = n == '>' ? kShiftRight : n == '=' ? kGreaterEqual : op;
        break;
      case '=':
        op = n == '=' ? kEqual : op;
        break;
      case '!':
        op = n == '=' ? kNotEqual : op;
        break;
      case '&':
        op = n == '&' ? kAnd : op;
        break;
      case '|':
        op = n == '|' ? kOr : op;
        break;
      case '(':
      case ')':
      case '~':
      case '*':
      case '/':
      case '%':
      case '+':
      case '-':
      case '^':
      case '?':
      case ':':
      case ',':
        break;
      default:
        token_.kind = kBad;
        break;
    }
    if (op >= 256)
      token_.length = 2;
    token_.op = op;
    p_ = s + token_.length;
  }

  // A character literal has a value, but conditions hardly use one: it is
  // read over and makes the condition unknown.
  void SkipCharLiteral()
  {
    const char* q = p_ + 1;
    while (q < end_ && *q != '\'' && *q != '\n') {
      // Steps over the escaped byte too, so that an escaped quote does not end the literal.
      if (*q == '\\' && end_ - q >= 2)
        ++q;
      ++q;
    }
    p_ = q < end_ && *q == '\'' ? q + 1 : q;
    token_.kind = kBad;
  }

  bool IsOp(int op) const { return token_.kind == kPunct && token_.op == op; }

  template <size_t N>
  bool NameIs(const char (&word)[N]) const
  {
    return token_.kind == kName && token_.length == N - 1 && memcmp(token_.start, word, N - 1) == 0;
  }

  // Alternative spellings of operators read as the operators.
  void MapAlternativeToken()
  {
    static const struct {
      const char* word;
      size_t length;
      int op;
    } kAlternatives[] = {
        {"and", 3, kAnd},   {"or", 2, kOr},      {"not", 3, '!'},    {"not_eq", 6, kNotEqual},
        {"bitand", 6, '&'}, {"bitor", 5, '|'},   {"xor", 3, '^'},    {"compl", 5, '~'},
    };
    // Every spelling is two to six small letters and underscores long;
    // the names of most conditions are longer.
    if (token_.kind != kName || token_.length > 6)
      return;
    for (const auto& a : kAlternatives) {
      if (token_.length == a.length && memcmp(token_.start, a.word, a.length) == 0) {
        token_.kind = kPunct;
        token_.op = a.op;
        return;
      }
    }
  }

  void Next()
  {
    Advance();
    MapAlternativeToken();
  }

  // Sticky for this evaluator: nothing resets it, and parsing may go on afterwards without
  // changing the outcome.
  void Fail() { failed_ = true; }

  // Pair with Leave on success only. After a refusal the raised count stays, which does not matter
  // because failed_ already fixes the result. One pair of parentheses costs three levels
  // (Conditional, Binary, Unary), so at the outermost level 65 nested pairs around a number still
  // fit into 200 and 66 do not.
  bool Enter()
  {
    if (++depth_ > kMaxDepth) {
      Fail();
      return false;
    }
    return true;
  }
  void Leave() { --depth_; }

  // Gives the type of the result, with zero bits for the caller to fill in: one unsigned operand
  // makes it unsigned.
  static Value Arithmetic(Value a, Value b) { return Value::Of(0, a.isUnsigned || b.isUnsigned); }

  static bool Less(Value a, Value b)
  {
    // With one unsigned operand the other is read as unsigned too, so -1 < 0u is false, as in the
    // language.
    if (a.isUnsigned || b.isUnsigned)
      return a.bits < b.bits;
    return static_cast<int64_t>(a.bits) < static_cast<int64_t>(b.bits);
  }

  Value Conditional()
  {
    if (!Enter())
      return Value::Unknown();
    Value c = LogicalOr();
    if (IsOp('?')) {
      Next();
      Value a = Conditional();
      if (!IsOp(':'))
        Fail();
      Next();
      Value b = Conditional();
      // Both branches have been parsed by now and only the choice is left. With an unknown
      // condition the result is still known if the branches agree: X ? 2 : 2 is 2.
      if (c.IsNonZero())
        c = a;
      else if (c.IsZero())
        c = b;
      else if (a.known && b.known && a.bits == b.bits)
        c = a;
      else
        c = Value::Unknown();
      // The result has the common type of both branches, whichever was chosen: 1 ? -1 : 0u is the
      // largest unsigned value, hence greater than 0.
      if (c.known && (a.isUnsigned || b.isUnsigned))
        c.isUnsigned = true;
    }
    Leave();
    return c;
  }

  Value LogicalOr()
  {
    Value a = LogicalAnd();
    while (IsOp(kOr)) {
      Next();
      Value b = LogicalAnd();
      // One operand known to be non-zero settles it whatever the other is, so X || 1 is true with
      // X unknown. X || 0 stays unknown.
      if (a.IsNonZero() || b.IsNonZero())
        a = Value::Bool(true);
      else if (a.known && b.known)
        a = Value::Bool(false);
      else
        a = Value::Unknown();
    }
    return a;
  }

  Value LogicalAnd()
  {
    Value a = Binary(0);
    while (IsOp(kAnd)) {
      Next();
      Value b = Binary(0);
      // The mirror image of LogicalOr: a known zero settles it, so X && 0 is false with X unknown,
      // while X && 1 stays unknown.
      if (a.IsZero() || b.IsZero())
        a = Value::Bool(false);
      else if (a.known && b.known)
        a = Value::Bool(true);
      else
        a = Value::Unknown();
    }
    return a;
  }

  // Binding strength of a binary operator below && (higher binds tighter),
  // or -1.
  int Precedence() const
  {
    if (token_.kind != kPunct)
      return -1;
    switch (token_.op) {
      case '|':
        return 0;
      case '^':
        return 1;
      case '&':
        return 2;
      case kEqual:
      case kNotEqual:
        return 3;
      case '<':
      case '>':
      case kLessEqual:
      case kGreaterEqual:
        return 4;
      case kShiftLeft:
      case kShiftRight:
        return 5;
      case '+':
      case '-':
        return 6;
      case '*':
      case '/':
      case '%':
        return 7;
      default:
        return -1;
    }
  }

  // Precedence climbing: takes operators that bind at least as tightly as minimum. In 1 + 2 * 3
  // the right side of + is parsed with minimum 7, takes the * and gives 6, and the sum is 7.
  Value Binary(int minimum)
  {
    if (!Enter())
      return Value::Unknown();
    Value a = Unary();
    for (;;) {
      int precedence = Precedence();
      if (precedence < minimum || failed_)
        break;
      int op = token_.op;
      Next();
      // The added one makes operators of equal strength group to the left: in 8 - 3 - 2 the right
      // side stops at the second minus, so the result is (8 - 3) - 2 = 3.
      Value b = Binary(precedence + 1);
      a = Apply(op, a, b);
    }
    Leave();
    return a;
  }

  static Value Apply(int op, Value a, Value b)
  {
    // Strict about unknown operands, even for X * 0; only the logical operators and ?: can recover
    // a known value.
    if (!a.known || !b.known)
      return Value::Unknown();
    // Comparisons drop this and return a signed 0 or 1; the other operators fill in its bits.
    Value r = Arithmetic(a, b);
    switch (op) {
      case '|':
        r.bits = a.bits | b.bits;
        return r;
      case '^':
        r.bits = a.bits ^ b.bits;
        return r;
      case '&':
        r.bits = a.bits & b.bits;
        return r;
      case kEqual:
        // Comparing bits suffices for mixed types, because converting a signed value to unsigned
        // leaves its 64 bits as they are.
        return Value::Bool(a.bits == b.bits);
      case kNotEqual:
        return Value::Bool(a.bits != b.bits);
      case '<':
        return Value::Bool(Less(a, b));
      case '>':
        return Value::Bool(Less(b, a));
      case kLessEqual:
        return Value::Bool(!Less(b, a));
      case kGreaterEqual:
        return Value::Bool(!Less(a, b));
      case kShiftLeft:
      case kShiftRight: {
        // The left operand's type; a count outside 0..63 is left undecided.
        r.isUnsigned = a.isUnsigned;
        if (!b.isUnsigned && static_cast<int64_t>(b.bits) < 0)
          return Value::Unknown();
        if (b.bits >= 64)
          return Value::Unknown();
        // Shifting the unsigned bits left avoids signed overflow. The signed right shift below
        // goes through int64_t to keep the sign: -8 >> 1 is -4.
        if (op == kShiftLeft)
          r.bits = a.bits << b.bits;
        else if (a.isUnsigned)
          r.bits = a.bits >> b.bits;
        else
          r.bits = static_cast<uint64_t>(static_cast<int64_t>(a.bits) >> b.bits);
        return r;
      }
      case '+':
        // Sums, differences and products are formed in unsigned arithmetic, which wraps and is the
        // same bit pattern for signed operands.
        r.bits = a.bits + b.bits;
        return r;
      case '-':
        r.bits = a.bits - b.bits;
        return r;
      case '*':
        r.bits = a.bits * b.bits;
        return r;
      case '/':
      case '%': {
        // Unknown rather than Fail, so a guarded division such as 0 && 1 / 0 still comes out
        // false.
        if (b.bits == 0)
          return Value::Unknown();
        if (r.isUnsigned) {
          r.bits = op == '/' ? a.bits / b.bits : a.bits % b.bits;
          return r;
        }
        // Signed division truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1, which the plain
        // bits would not give.
        int64_t x = static_cast<int64_t>(a.bits);
        int64_t y = static_cast<int64_t>(b.bits);
        if (y == -1) {
          // Avoids the one overflowing case, INT64_MIN / -1.
          r.bits = op == '/' ? 0 - a.bits : 0;
          return r;
        }
        r.bits = static_cast<uint64_t>(op == '/' ? x / y : x % y);
        return r;
      }
      default:
        return Value::Unknown();
    }
  }

  Value Unary()
  {
    if (!Enter())
      return Value::Unknown();
    Value v;
    if (IsOp('!')) {
      Next();
      Value a = Unary();
      v = a.known ? Value::Bool(a.bits == 0) : Value::Unknown();
    } else if (IsOp('~')) {
      Next();
      v = Unary();
      // Changing the bits of an unknown value does no harm, since its known flag stays false.
      v.bits = ~v.bits;
    } else if (IsOp('-')) {
      Next();
      v = Unary();
      v.bits = 0 - v.bits;
    } else if (IsOp('+')) {
      Next();
      v = Unary();
    } else {
      v = Primary();
    }
    Leave();
    return v;
  }

  Value Primary()
  {
    if (IsOp('(')) {
      Next();
      Value v = Conditional();
      // After a missing parenthesis parsing goes on, but the failure is recorded; Next at the end
      // of the text just yields the end token again.
      if (!IsOp(')'))
        Fail();
      Next();
      return v;
    }
    if (token_.kind == kNumber) {
      Value v = Number(token_.start, token_.length);
      Next();
      return v;
    }
    if (token_.kind == kName)
      return Name();
    Fail();
    return Value::Unknown();
  }

  // Takes the token's text, not the parser position; the caller moves on. Malformed numbers fail,
  // while well-formed ones beyond 64 bits are only unknown.
  Value Number(const char* s, size_t length)
  {
    const char* q = s;
    const char* e = s + length;
    unsigned base = 10;
    if (e - q >= 2 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) {
      base = 16;
      q += 2;
    } else if (e - q >= 2 && q[0] == '0' && (q[1] == 'b' || q[1] == 'B')) {
      base = 2;
      q += 2;
    } else if (q[0] == '0') {
      // The leading zero is not skipped, so it counts as a digit and a plain "0" is read as octal
      // zero.
      base = 8;
    }
    uint64_t bits = 0;
    bool overflow = false;
    int digits = 0;
    for (; q < e; ++q) {
      char c = *q;
      if (c == '\'')
        continue;
      unsigned d;
      if (c >= '0' && c <= '9')
        d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        d = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        d = static_cast<unsigned>(c - 'A' + 10);
      else
        break;
      if (d >= base)
        break;  // "1e5", "09", a suffix: no digit of this base
      // Tests before multiplying, which would wrap. With base 10 and bits at 1844674407370955161,
      // a next digit of 5 just reaches UINT64_MAX, while 6 lowers the limit to 1844674407370955160
      // and sets overflow.
      if (bits > (UINT64_MAX - d) / base)
        overflow = true;
      bits = bits * base + d;
      ++digits;
    }
    // Catches a bare "0x" or "0b".
    if (digits == 0 && base != 8)
      return Fail(), Value::Unknown();
    // Suffixes: u, l, ll in either order and case.
    bool isUnsigned = false;
    int longs = 0;
    while (q < e) {
      if ((*q == 'u' || *q == 'U') && !isUnsigned) {
        isUnsigned = true;
        ++q;
      } else if ((*q == 'l' || *q == 'L') && longs == 0) {
        longs = 1;
        ++q;
        // The second letter must have the same case as the first: "ll" and "LL" pass, "lL" is left
        // over and fails below.
        if (q < e && *q == q[-1]) {
          longs = 2;
          ++q;
        }
      } else {
        break;
      }
    }
    if (q != e) {
      // A floating literal or a bad suffix: the compiler refuses it.
      Fail();
      return Value::Unknown();
    }
    if (overflow)
      return Value::Unknown();
    // A literal too large for intmax_t has type uintmax_t.
    if (!isUnsigned && bits > static_cast<uint64_t>(INT64_MAX))
      isUnsigned = true;
    return Value::Of(bits, isUnsigned);
  }

  // Passes over a balanced parenthesised argument list, if the current
  // token opens one. Returns false when it is not closed.
  bool SkipArguments()
  {
    if (!IsOp('('))
      return true;
    int level = 0;
    while (token_.kind != kEnd) {
      if (IsOp('('))
        ++level;
      else if (IsOp(')') && --level == 0) {
        Next();
        return true;
      }
      // Header names and other bytes of the argument are not operators.
      Advance();
      if (token_.kind == kBad)
        token_.kind = kPunct;
    }
    Fail();
    return false;
  }

  Value Defined()
  {
    Next();
    bool parenthesised = IsOp('(');
    if (parenthesised)
      Next();
    if (token_.kind != kName) {
      Fail();
      return Value::Unknown();
    }
    // The name is looked up as written and its value is not evaluated, so a macro with any value
    // counts as defined.
    zu_pp::Truth t = zu_pp::IsDefined(token_.start, token_.length);
    Next();
    if (parenthesised) {
      if (!IsOp(')')) {
        Fail();
        return Value::Unknown();
      }
      Next();
    }
    if (t == zu_pp::Truth::kUnknown)
      return Value::Unknown();
    return Value::Bool(t == zu_pp::Truth::kTrue);
  }

  // Resolves a name in a fixed order: defined and the two truth words, calls, predefined macros,
  // foreign names. Anything left is unknown, not 0 as in the preprocessor, because the project may
  // define it elsewhere.
  Value Name()
  {
    if (NameIs("defined"))
      return Defined();
    if (NameIs("true")) {
      Next();
      return Value::Bool(true);
    }
    if (NameIs("false")) {
      Next();
      return Value::Bool(false);
    }
    const char* name = token_.start;
    size_t length = token_.length;
    Next();
    if (IsOp('(')) {
      // A macro call (__has_include(<x>), PROJECT_VERSION(1, 2)): the
      // compiler's answer depends on more than its predefined macros.
      SkipArguments();
      return Value::Unknown();
    }
    const char* value = zu_pp::PredefinedValue(name, length);
    if (value != nullptr) {
      // The nested evaluator carries the depth on, so a macro whose value leads back to itself
      // stops at the limit instead of recursing without end. Its failure stays its own: here it is
      // just an unknown value, so 1 || NAME remains true.
      if (depth_ >= kMaxDepth)
        return Value::Unknown();
      Evaluator inner(value, value + strlen(value), depth_ + 1);
      return inner.Run();
    }
    // An identifier that is not defined reads as 0 in a condition, so "#if _WIN32" is false here.
    if (IsForeign(name, length))
      return Value::Of(0, false);
    return Value::Unknown();
  }

  const char* p_;
  const char* end_;
  int depth_;
  Token token_;
  // Once set, Run returns unknown whatever value was computed.
  bool failed_ = false;
};

const char* SkipBlanks(const char* p, const char* end)
{
  for (;;) {
    while (p < end && IsBlank(*p))
      ++p;
    const char* q = AfterSplice(p, end);
    if (q == nullptr)
      return p;
    p = q;
  }
}

}  // namespace

namespace zu_pp {

const char* PredefinedValue(const char* name, size_t length)
{
  if (length == 0 || !MayBeKnown(name, length))
    return nullptr;
  const Macro* m = Find(kPredefined, name, length, [](const Macro& entry) { return Name{entry.name, entry.length}; });
  return m != nullptr ? m->value : nullptr;
}

Truth IsDefined(const char* name, size_t length)
{
  if (length == 0 || !MayBeKnown(name, length))
    return Truth::kUnknown;
  if (PredefinedValue(name, length) != nullptr)
    return Truth::kTrue;
  if (IsForeign(name, length))
    return Truth::kFalse;
  return Truth::kUnknown;
}

}  // namespace zu_pp

namespace {

// The most common condition, "defined(NAME)" or "defined NAME" alone on its
// line, read without the evaluator; its answer is the evaluator's. Returns
// false, for the evaluator to read it, on anything else (comments and
// splices included).
bool ReadLoneDefined(const char* p, const char* end, zu_pp::Truth* truth)
{
  auto skipBlanks = [&]() {
    while (p < end && IsBlank(*p))
      ++p;
  };
  skipBlanks();
  if (end - p < 7 || memcmp(p, "defined", 7) != 0)
    return false;
  p += 7;
  if (p < end && IsNameChar(*p))
    return false;
  skipBlanks();
  bool parenthesised = p < end && *p == '(';
  if (parenthesised) {
    ++p;
    skipBlanks();
  }
  const char* name = p;
  if (p >= end || !IsNameStart(*p))
    return false;
  while (p < end && IsNameChar(*p))
    ++p;
  size_t length = static_cast<size_t>(p - name);
  skipBlanks();
  if (parenthesised) {
    if (p >= end || *p != ')')
      return false;
    ++p;
    skipBlanks();
  }
  if (p < end && *p != '\n')
    return false;
  *truth = zu_pp::IsDefined(name, length);
  return true;
}

// The headers of one library test the same few conditions over and over
// ("__cplusplus >= 201103L"): the answers given last are kept by each
// thread, keyed by the condition's bytes, in a table of a few slots that
// each condition may take over. An answer depends on those bytes alone.
class ConditionCache {
public:
  static constexpr size_t kLongest = 62;  // longer conditions are not kept

  // The slot that holds or would hold [begin, end).
  struct Slot {
    uint8_t length = 0;  // 0: empty
    zu_pp::Truth truth = zu_pp::Truth::kUnknown;
    char bytes[kLongest];

    bool Holds(const char* p, size_t n) const { return length == n && memcmp(bytes, p, n) == 0; }
    void Keep(const char* p, size_t n, zu_pp::Truth t)
    {
      memcpy(bytes, p, n);
      length = static_cast<uint8_t>(n);
      truth = t;
    }
  };

  Slot& SlotOf(const char* p, size_t n)
  {
    uint32_t h = 2166136261u;
    for (size_t k = 0; k < n; ++k)
      h = (h ^ static_cast<unsigned char>(p[k])) * 16777619u;
    return fSlots[(h ^ (h >> 15)) % kSlots];
  }

private:
  static constexpr size_t kSlots = 256;
  Slot fSlots[kSlots];
};

zu_pp::Truth Evaluate(const char* begin, const char* end)
{
  Evaluator evaluator(begin, end, 0);
  Value v = evaluator.Run();
  if (!v.known)
    return zu_pp::Truth::kUnknown;
  return v.bits != 0 ? zu_pp::Truth::kTrue : zu_pp::Truth::kFalse;
}

}  // namespace

namespace zu_pp {

Truth EvaluateCondition(const char* begin, const char* end)
{
  if (begin == nullptr || end < begin)
    return Truth::kUnknown;
  Truth lone;
  if (ReadLoneDefined(begin, end, &lone))
    return lone;  // read faster than looked up
  const size_t length = static_cast<size_t>(end - begin);
  if (length == 0 || length > ConditionCache::kLongest)
    return Evaluate(begin, end);
  thread_local ConditionCache cache;
  ConditionCache::Slot& slot = cache.SlotOf(begin, length);
  if (!slot.Holds(begin, length))
    slot.Keep(begin, length, Evaluate(begin, end));
  return slot.truth;
}

}  // namespace zu_pp

namespace {

// EndOfDirectiveLine with the stops found by Stops (zu_bytes::NarrowStops
// or zu_bytes::WideStops).
template <template <char...> class Stops>
ZU_BYTES_INLINE const char* DirectiveLineEnd(const char* p, const char* end)
{
  // The bytes that may end, continue or change the reading of a directive
  // line: a line feed, a backslash, a slash, a double quote or an
  // apostrophe.
  Stops<'\n', '\\', '/', '"', '\''> stops(p, end);
  while (p < end) {
    p = stops.Next(p);
    if (p >= end)
      break;
    char c = *p;
    if (c == '\n')
      return p + 1;
    if (c == '\\') {
      const char* q = AfterSplice(p, end);
      p = q != nullptr ? q : p + 1;
      continue;
    }
    if (c == '/' && end - p >= 2 && p[1] == '*') {
      p = AfterBlockComment(p + 2, end);
      continue;
    }
    if (c == '/' && end - p >= 2 && p[1] == '/') {
      // A line comment ends with the line, unless a splice continues it.
      p += 2;
      while (p < end) {
        p = stops.Next(p);
        if (p >= end || *p == '\n')
          break;
        const char* q = AfterSplice(p, end);
        p = q != nullptr ? q : p + 1;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      // A literal ends at its quote or, unterminated, at the line's end.
      ++p;
      while (p < end) {
        p = stops.Next(p);
        if (p >= end || *p == c || *p == '\n')
          break;
        if (*p == '\\') {
          const char* q = AfterSplice(p, end);
          p = q != nullptr ? q : p + (end - p >= 2 && p[1] != '\n' ? 2 : 1);
          continue;
        }
        ++p;
      }
      if (p < end && *p == c)
        ++p;
      continue;
    }
    ++p;  // a slash that opens no comment
  }
  return end;
}

__attribute__((noinline)) const char* DirectiveLineEndNarrow(const char* p, const char* end)
{
  return DirectiveLineEnd<zu_bytes::NarrowStops>(p, end);
}

#if defined(ZU_BYTES_WIDE)
ZU_BYTES_WIDE_CODE const char* DirectiveLineEndWide(const char* p, const char* end)
{
  return DirectiveLineEnd<zu_bytes::WideStops>(p, end);
}
#endif

}  // namespace

namespace zu_pp {

const char* EndOfDirectiveLine(const char* p, const char* end)
{
#if defined(ZU_BYTES_WIDE)
  if (zu_bytes::gWideCompares)
    return DirectiveLineEndWide(p, end);
#endif
  return DirectiveLineEndNarrow(p, end);
}

Directive ClassifyDirective(const char* p, const char* end, const char** argument)
{
  p = SkipBlanks(p, end);
  if (p >= end || *p != '#')
    return Directive::kNone;
  p = SkipBlanks(p + 1, end);
  // Every name below begins with "i" or "e"; "#define" and "#pragma" are
  // told at their first letter.
  if (p >= end || (*p != 'i' && *p != 'e'))
    return Directive::kNone;
  const char* name = p;
  while (p < end && IsNameChar(*p))
    ++p;
  size_t length = static_cast<size_t>(p - name);
  static const struct {
    Name word;
    Directive directive;
  } kNames[] = {
      {ZU_NAME("if"), Directive::kIf},           {ZU_NAME("ifdef"), Directive::kIfdef},
      {ZU_NAME("ifndef"), Directive::kIfndef},   {ZU_NAME("elif"), Directive::kElif},
      {ZU_NAME("elifdef"), Directive::kElifdef}, {ZU_NAME("elifndef"), Directive::kElifndef},
      {ZU_NAME("else"), Directive::kElse},       {ZU_NAME("endif"), Directive::kEndif},
  };
  if (length < 2 || length > 8)
    return Directive::kNone;
  for (const auto& n : kNames) {
    if (n.word.length == length && memcmp(name, n.word.text, length) == 0) {
      if (argument != nullptr)
        *argument = p;
      return n.directive;
    }
  }
  return Directive::kNone;
}

}  // namespace zu_pp

namespace zu_pp {

// Judges the directive by itself, without regard to earlier branches: #else is true here, and the
// stack decides whether it is still open to be taken.
Truth EvaluateDirective(Directive directive, const char* argument, const char* end)
{
  if (directive == Directive::kElse)
    return Truth::kTrue;
  if (directive == Directive::kEndif || directive == Directive::kNone || argument == nullptr)
    return Truth::kUnknown;
  if (directive == Directive::kIf || directive == Directive::kElif)
    return zu_pp::EvaluateCondition(argument, end);
  // #ifdef NAME: the first name; anything else makes it unknown.
  const char* p = SkipBlanks(argument, end);
  const char* name = p;
  while (p < end && IsNameChar(*p))
    ++p;
  if (p == name || !IsNameStart(*name))
    return Truth::kUnknown;
  Truth t = zu_pp::IsDefined(name, static_cast<size_t>(p - name));
  if (t == Truth::kUnknown)
    return t;
  bool negate = directive == Directive::kIfndef || directive == Directive::kElifndef;
  // The comparison flips the answer for the negated forms: for "#ifndef _WIN32" the name is not
  // defined, false != true holds, and the result is true.
  return (t == Truth::kTrue) != negate ? Truth::kTrue : Truth::kFalse;
}

}  // namespace zu_pp

namespace {

zu_pp::Truth ConditionOf(zu_pp::Directive directive, const char* argument, const char* end)
{
  return zu_pp::EvaluateDirective(directive, argument, end);
}

}  // namespace

// Lines that are no conditional directive leave the state alone, so a caller can pass in any line
// and use the result to tell them apart.
zu_pp::Directive ZuConditionalStack::Feed(const char* line, const char* end)
{
  const char* argument = nullptr;
  zu_pp::Directive directive = zu_pp::ClassifyDirective(line, end, &argument);
  if (directive != zu_pp::Directive::kNone)
    Apply(directive, argument, end);
  return directive;
}

void ZuConditionalStack::Apply(zu_pp::Directive directive, const char* argument, const char* end)
{
  Step(directive, argument, end, nullptr);
}

// For a caller that already has the truth of the condition. Step reads it only where it would have
// evaluated one, so it has no effect for #else and #endif.
void ZuConditionalStack::ApplyTruth(zu_pp::Directive directive, zu_pp::Truth truth)
{
  Step(directive, nullptr, nullptr, &truth);
}

// A group opened in live text raises depth_; one opened in skipped text only raises skippedDepth_.
// The groups around the innermost counted one are therefore in their taken branch, and two flags
// are enough: innermostLive_ for the current branch, innermostDone_ for whether one was taken.
// After a false #if both are off, a true #elif sets both, and a following #else turns live off
// again.
void ZuConditionalStack::Step(zu_pp::Directive directive, const char* argument, const char* end,
                              const zu_pp::Truth* known)
{
  using zu_pp::Directive;
  using zu_pp::Truth;
  // Evaluated on demand, so conditions in skipped groups or after a taken branch cost nothing.
  // With known set, the null argument and end from ApplyTruth are not used.
  auto truthOf = [&]() { return known != nullptr ? *known : ConditionOf(directive, argument, end); };
  switch (directive) {
    case Directive::kIf:
    case Directive::kIfdef:
    case Directive::kIfndef: {
      if (!IsLive()) {
        // Stops at the maximum, since wrapping to 0 would read as no longer being inside a skipped
        // group.
        if (skippedDepth_ != UINT32_MAX)
          ++skippedDepth_;
        return;
      }
      if (depth_ == UINT32_MAX)
        return;
      ++depth_;
      Truth t = truthOf();
      // Unknown counts as taken: the branch is read, and because done is set as well, its #elif
      // and #else branches are skipped.
      innermostLive_ = t != Truth::kFalse;
      innermostDone_ = innermostLive_;
      return;
    }
    case Directive::kElif:
    case Directive::kElifdef:
    case Directive::kElifndef:
      // A branch directive of a skipped group, or one without an open group, changes nothing.
      if (skippedDepth_ > 0 || depth_ == 0)
        return;
      if (innermostDone_) {
        innermostLive_ = false;
        return;
      }
      innermostLive_ = truthOf() != Truth::kFalse;
      innermostDone_ = innermostLive_;
      return;
    case Directive::kElse:
      if (skippedDepth_ > 0 || depth_ == 0)
        return;
      innermostLive_ = !innermostDone_;
      // Set even if a branch was taken before, so that a stray further #else or #elif in the same
      // group is not read.
      innermostDone_ = true;
      return;
    case Directive::kEndif:
      // Skipped groups are the inner ones, so they close first; only then does an #endif close a
      // counted group.
      if (skippedDepth_ > 0) {
        --skippedDepth_;
        return;
      }
      if (depth_ == 0)
        return;
      --depth_;
      // The enclosing group, if any, is in the branch it took.
      innermostLive_ = depth_ > 0;
      innermostDone_ = depth_ > 0;
      return;
    case Directive::kNone:
      return;
  }
}
