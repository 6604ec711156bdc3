/*
 * Wraps a std::string in an interface that takes int32 byte offsets, accepts null C strings as
 * empty in most places and reports bad arguments without throwing. Overloads funnel into a few
 * workers: assignment into SetTo, += and << into Append, Prepend into Insert, and the searches
 * into the versions that take an offset. Most editing methods return the string itself so that
 * calls can be chained. LockBuffer and UnlockBuffer form a pair around direct writing into the
 * bytes. Comparisons work on C strings and so stop at the first zero byte.
 */
#include <String.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace {

// Gives the bytes to take from string, at most maxLength. strnlen looks no further than that
// limit, so the source needs no terminator within it. Null gives 0, which matches the empty text
// OrEmpty supplies in the same calls.
size_t BoundedLength(const char* string, int32 maxLength)
{
  if (string == nullptr || maxLength <= 0)
    return 0;
  return strnlen(string, static_cast<size_t>(maxLength));
}

const char* OrEmpty(const char* string)
{
  return string != nullptr ? string : "";
}

// The C comparison functions promise only the sign of their result; this reduces it to -1, 0 or 1.
int Sign(int value)
{
  return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

}  // namespace

BString::BString() = default;

BString::BString(const char* string) : fData(OrEmpty(string)) {}

BString::BString(const char* string, int32 maxLength)
{
  SetTo(string, maxLength);
}

BString::BString(const BString& other) : fData(other.fData) {}

BString::BString(BString&& other) noexcept : fData(std::move(other.fData)) {}

BString::~BString() = default;

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. The two
// bytes C3 A9 count as one character. The encoding is not checked.
int32 BString::CountChars() const
{
  int32 count = 0;
  for (unsigned char c : fData) {
    if ((c & 0xC0) != 0x80)
      ++count;
  }
  return count;
}

char BString::ByteAt(int32 index) const
{
  // An index outside the string yields 0, which cannot be told from a zero byte stored in it.
  if (index < 0 || index >= Length())
    return 0;
  return fData[static_cast<size_t>(index)];
}

BString& BString::operator=(const BString& other)
{
  if (this != &other)
    fData = other.fData;
  return *this;
}

BString& BString::operator=(BString&& other) noexcept
{
  fData = std::move(other.fData);
  return *this;
}

BString& BString::operator=(const char* string) { return SetTo(string); }

BString& BString::operator=(char c) { return SetTo(c, 1); }

BString& BString::SetTo(const char* string)
{
  fData.assign(OrEmpty(string));
  return *this;
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
  fData.assign(OrEmpty(string), BoundedLength(string, maxLength));
  return *this;
}

BString& BString::SetTo(const BString& other) { return *this = other; }

BString& BString::SetTo(const BString& other, int32 maxLength)
{
  return SetTo(other.String(), maxLength);
}

// A zero or negative count empties the string, whereas Append with such a count changes nothing.
BString& BString::SetTo(char c, int32 count)
{
  fData.assign(count > 0 ? static_cast<size_t>(count) : 0, c);
  return *this;
}

BString& BString::Adopt(BString& from)
{
  fData = std::move(from.fData);
  // A moved-from std::string has unspecified contents, so it is cleared to leave the source
  // reliably empty.
  from.fData.clear();
  return *this;
}

BString& BString::operator+=(const BString& other) { return Append(other); }
BString& BString::operator+=(const char* string) { return Append(string); }
BString& BString::operator+=(char c) { return Append(c, 1); }

BString& BString::Append(const BString& other)
{
  fData.append(other.fData);
  return *this;
}

BString& BString::Append(const char* string)
{
  fData.append(OrEmpty(string));
  return *this;
}

BString& BString::Append(const char* string, int32 length)
{
  fData.append(OrEmpty(string), BoundedLength(string, length));
  return *this;
}

BString& BString::Append(char c, int32 count)
{
  if (count > 0)
    fData.append(static_cast<size_t>(count), c);
  return *this;
}

BString& BString::Prepend(const BString& other) { return Insert(other.String(), 0); }
BString& BString::Prepend(const char* string) { return Insert(string, 0); }

BString& BString::Prepend(const char* string, int32 length)
{
  return Insert(string, length, 0);
}

BString& BString::Prepend(char c, int32 count) { return Insert(c, count, 0); }

BString& BString::Insert(const char* string, int32 position)
{
  return Insert(string, static_cast<int32>(strlen(OrEmpty(string))), position);
}

// A position equal to the length appends. Positions outside the string are turned away here
// because std::string::insert would throw on one past the end.
BString& BString::Insert(const char* string, int32 length, int32 position)
{
  if (position < 0 || position > Length())
    return *this;
  fData.insert(static_cast<size_t>(position), OrEmpty(string), BoundedLength(string, length));
  return *this;
}

BString& BString::Insert(char c, int32 count, int32 position)
{
  if (position < 0 || position > Length() || count <= 0)
    return *this;
  fData.insert(static_cast<size_t>(position), static_cast<size_t>(count), c);
  return *this;
}

// Only ever shortens: a newLength beyond the end has no effect, and a negative one empties the
// string.
BString& BString::Truncate(int32 newLength)
{
  if (newLength < 0)
    newLength = 0;
  if (newLength < Length())
    fData.resize(static_cast<size_t>(newLength));
  return *this;
}

// A length that runs past the end is cut by erase: removing 10 bytes from offset 3 of "hello"
// leaves "hel". A start outside the string changes nothing.
BString& BString::Remove(int32 from, int32 length)
{
  if (from < 0 || length <= 0 || from >= Length())
    return *this;
  fData.erase(static_cast<size_t>(from), static_cast<size_t>(length));
  return *this;
}

BString& BString::RemoveFirst(const char* string)
{
  int32 at = FindFirst(string);
  // FindFirst returns a negative code for a null string as well as for no match, so strlen is
  // never reached with null.
  if (at >= 0)
    Remove(at, static_cast<int32>(strlen(string)));
  return *this;
}

BString& BString::RemoveLast(const char* string)
{
  int32 at = FindLast(string);
  if (at >= 0)
    Remove(at, static_cast<int32>(strlen(string)));
  return *this;
}

BString& BString::RemoveAll(const char* string)
{
  return ReplaceAll(string, "");
}

// The copy has to come before the removal. If from or length is negative, the target ends up empty
// and this string stays unchanged.
BString& BString::MoveInto(BString& into, int32 from, int32 length)
{
  CopyInto(into, from, length);
  return Remove(from, length);
}

// A range that runs past the end is shortened, so 10 bytes from offset 3 of "hello" give "lo". An
// invalid range empties the target instead of leaving its old text.
BString& BString::CopyInto(BString& into, int32 from, int32 length) const
{
  if (from < 0 || from > Length() || length < 0) {
    into.fData.clear();
    return into;
  }
  into.fData = fData.substr(static_cast<size_t>(from), static_cast<size_t>(length));
  return into;
}

// Writes at most length bytes and no terminating zero, so the caller must add one before using the
// result as a C string. On invalid arguments the buffer is not touched.
void BString::CopyInto(char* into, int32 from, int32 length) const
{
  if (into == nullptr || from < 0 || from > Length() || length <= 0)
    return;
  size_t n = fData.copy(into, static_cast<size_t>(length), static_cast<size_t>(from));
  (void)n;
}

int BString::Compare(const BString& other) const
{
  return Sign(strcmp(String(), other.String()));
}

int BString::Compare(const char* string) const
{
  return Sign(strcmp(String(), OrEmpty(string)));
}

int BString::Compare(const BString& other, int32 length) const
{
  return Compare(other.String(), length);
}

int BString::Compare(const char* string, int32 length) const
{
  // Comparing no bytes counts as equal, and this also keeps a negative length from becoming a huge
  // size_t.
  if (length <= 0)
    return 0;
  return Sign(strncmp(String(), OrEmpty(string), static_cast<size_t>(length)));
}

int BString::ICompare(const BString& other) const { return ICompare(other.String()); }

int BString::ICompare(const char* string) const
{
  return Sign(strcasecmp(String(), OrEmpty(string)));
}

int BString::ICompare(const char* string, int32 length) const
{
  if (length <= 0)
    return 0;
  return Sign(strncasecmp(String(), OrEmpty(string), static_cast<size_t>(length)));
}

int32 BString::FindFirst(const BString& string) const { return FindFirst(string.String(), 0); }
int32 BString::FindFirst(const char* string) const { return FindFirst(string, 0); }

int32 BString::FindFirst(const BString& string, int32 fromOffset) const
{
  return FindFirst(string.String(), fromOffset);
}

// Returns the byte offset of the match, B_BAD_VALUE for unusable arguments or B_ERROR for no
// match. Both codes are negative, so callers test for a result of at least 0. An offset equal to
// the length is valid; only an empty string can be found there.
int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
  if (string == nullptr || fromOffset < 0 || fromOffset > Length())
    return B_BAD_VALUE;
  size_t at = fData.find(string, static_cast<size_t>(fromOffset));
  return at == std::string::npos ? B_ERROR : static_cast<int32>(at);
}

int32 BString::FindFirst(char c) const { return FindFirst(c, 0); }

int32 BString::FindFirst(char c, int32 fromOffset) const
{
  if (fromOffset < 0 || fromOffset > Length())
    return B_BAD_VALUE;
  size_t at = fData.find(c, static_cast<size_t>(fromOffset));
  return at == std::string::npos ? B_ERROR : static_cast<int32>(at);
}

int32 BString::FindLast(const BString& string) const { return FindLast(string.String()); }

int32 BString::FindLast(const char* string) const
{
  return FindLast(string, Length());
}

// The match must end at or before beforeOffset, not merely start before it. In "abcabc", looking
// for "abc" before 5 starts the backward search at 5 - 3 = 2 and finds 0; before 6 it starts at 3
// and finds 3.
int32 BString::FindLast(const char* string, int32 beforeOffset) const
{
  if (string == nullptr || beforeOffset < 0)
    return B_BAD_VALUE;
  size_t length = strlen(string);
  // Without this test the unsigned subtraction below would wrap round and search the whole string.
  if (static_cast<size_t>(beforeOffset) < length)
    return B_ERROR;
  size_t at = fData.rfind(string, static_cast<size_t>(beforeOffset) - length);
  return at == std::string::npos ? B_ERROR : static_cast<int32>(at);
}

int32 BString::FindLast(char c) const { return FindLast(c, Length()); }

// The byte at beforeOffset itself is excluded: in "abca", looking for 'a' before 3 starts at index
// 2 and returns 0.
int32 BString::FindLast(char c, int32 beforeOffset) const
{
  if (beforeOffset <= 0)
    return B_ERROR;
  size_t at = fData.rfind(c, static_cast<size_t>(beforeOffset) - 1);
  return at == std::string::npos ? B_ERROR : static_cast<int32>(at);
}

int32 BString::IFindFirst(const char* string) const { return IFindFirst(string, 0); }

// Tries each offset in turn with strncasecmp. The loop ends once fewer than length bytes remain,
// and an empty search string matches at fromOffset straight away.
int32 BString::IFindFirst(const char* string, int32 fromOffset) const
{
  if (string == nullptr || fromOffset < 0 || fromOffset > Length())
    return B_BAD_VALUE;
  size_t length = strlen(string);
  for (size_t i = static_cast<size_t>(fromOffset); i + length <= fData.size(); ++i) {
    if (strncasecmp(fData.c_str() + i, string, length) == 0)
      return static_cast<int32>(i);
  }
  return B_ERROR;
}

BString& BString::ReplaceFirst(char replaceThis, char withThis)
{
  size_t at = fData.find(replaceThis);
  if (at != std::string::npos)
    fData[at] = withThis;
  return *this;
}

BString& BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
  // A negative offset counts as 0, and one past the end makes the loop do nothing.
  for (size_t i = fromOffset > 0 ? static_cast<size_t>(fromOffset) : 0; i < fData.size(); ++i) {
    if (fData[i] == replaceThis)
      fData[i] = withThis;
  }
  return *this;
}

BString& BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
  if (replaceThis == nullptr || *replaceThis == '\0')
    return *this;
  size_t at = fData.find(replaceThis);
  if (at != std::string::npos)
    fData.replace(at, strlen(replaceThis), OrEmpty(withThis));
  return *this;
}

// Replaces from left to right, starting at fromOffset. An empty search string is refused, since it
// would match at every position and the loop would not end.
BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
  if (replaceThis == nullptr || *replaceThis == '\0')
    return *this;
  size_t length = strlen(replaceThis);
  size_t withLength = strlen(OrEmpty(withThis));
  size_t at = fromOffset > 0 ? static_cast<size_t>(fromOffset) : 0;
  while ((at = fData.find(replaceThis, at)) != std::string::npos) {
    fData.replace(at, length, OrEmpty(withThis));
    // Continues behind the inserted text, so a replacement that contains the search string is not
    // replaced again: "a" to "aa" turns "aba" into "aabaa". Text joined by a removal is not
    // rescanned either, so removing "ab" from "aabb" leaves "ab".
    at += withLength;
  }
  return *this;
}

// Converts single bytes by the rules of the C locale in force. The cast to unsigned char is needed
// because tolower is undefined for negative values other than EOF, which bytes above 0x7F can
// become.
BString& BString::ToLower()
{
  for (char& c : fData)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return *this;
}

BString& BString::ToUpper()
{
  for (char& c : fData)
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return *this;
}

// Lowers the whole string before raising the first byte, so "hELLO wORLD" becomes "Hello world".
BString& BString::Capitalize()
{
  ToLower();
  if (!fData.empty())
    fData[0] = static_cast<char>(toupper(static_cast<unsigned char>(fData[0])));
  return *this;
}

// Makes at least maxLength bytes writable and returns a pointer to them; a smaller maxLength does
// not shorten the text. The added bytes are zero, which lets UnlockBuffer find the end of what was
// written. Other changes to the string may invalidate the pointer, so call UnlockBuffer first.
char* BString::LockBuffer(int32 maxLength)
{
  if (maxLength > Length())
    fData.resize(static_cast<size_t>(maxLength));
  fLocked = true;
  return &fData[0];
}

// Ends direct access and cuts the string to length; a negative length means up to the first zero
// byte. After LockBuffer(10) on an empty string and writing "hello", UnlockBuffer(-1) leaves 5
// bytes. A length beyond the present size is ignored, as is a call without a lock.
BString& BString::UnlockBuffer(int32 length)
{
  if (!fLocked)
    return *this;
  fLocked = false;
  if (length < 0)
    length = static_cast<int32>(strnlen(fData.c_str(), fData.size()));
  if (length < Length())
    fData.resize(static_cast<size_t>(length));
  return *this;
}

BString& BString::operator<<(const char* string) { return Append(string); }
BString& BString::operator<<(const BString& string) { return Append(string); }
BString& BString::operator<<(char c) { return Append(c, 1); }
BString& BString::operator<<(bool value) { return Append(value ? "true" : "false"); }

namespace {

// Formats into a small stack buffer first and falls back to a heap string only for long results.
// The format must fit T exactly, as snprintf cannot convert a mismatched argument.
template <typename T>
BString& AppendFormatted(BString& string, const char* format, T value)
{
  char buffer[64];
  int length = snprintf(buffer, sizeof(buffer), format, value);
  if (length < 0)
    return string;
  // snprintf returns the full length even when it had to cut the text. A length of 64 therefore
  // already needs the second pass, because the terminator takes one of the 64 bytes.
  if (static_cast<size_t>(length) < sizeof(buffer))
    return string.Append(buffer, length);
  // A large floating-point value has hundreds of digits before the point.
  std::string wide(static_cast<size_t>(length) + 1, '\0');
  // The extra byte in wide holds the terminator. The largest double prints as 309 digits, a point
  // and 2 decimals, so length is 312 and wide has 313 bytes.
  snprintf(&wide[0], wide.size(), format, value);
  return string.Append(wide.c_str(), length);
}

}  // namespace

BString& BString::operator<<(int value) { return AppendFormatted(*this, "%d", value); }
BString& BString::operator<<(unsigned int value) { return AppendFormatted(*this, "%u", value); }
BString& BString::operator<<(long value) { return AppendFormatted(*this, "%ld", value); }
BString& BString::operator<<(unsigned long value) { return AppendFormatted(*this, "%lu", value); }
BString& BString::operator<<(long long value) { return AppendFormatted(*this, "%lld", value); }

BString& BString::operator<<(unsigned long long value)
{
  return AppendFormatted(*this, "%llu", value);
}

// Prints two decimals, so 3.14159 is appended as "3.14".
BString& BString::operator<<(float value)
{
  return AppendFormatted(*this, "%.2f", static_cast<double>(value));
}

BString& BString::operator<<(double value) { return AppendFormatted(*this, "%.2f", value); }

// The operands are swapped so that the member Compare does the work, which makes a null pointer
// equal to an empty string.
bool operator==(const char* a, const BString& b) { return b.Compare(a) == 0; }
bool operator!=(const char* a, const BString& b) { return b.Compare(a) != 0; }
int Compare(const BString& a, const BString& b) { return a.Compare(b); }
int ICompare(const BString& a, const BString& b) { return a.ICompare(b); }
