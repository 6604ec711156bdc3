// BString: an owned, NUL-terminated byte string.
#ifndef _B_STRING_H
#define _B_STRING_H

#include <SupportDefs.h>

#include <string>

// Keeps its bytes in a std::string and puts an interface with int32 lengths and positions on top
// of it. The methods that assign, insert, remove or replace return a BString&, so calls can be
// chained, while searches return an index that has to be checked against B_ERROR before use. The
// relational operators go through Compare, so equality and order cannot disagree. Direct writing
// is a two-step affair: LockBuffer hands out the buffer, and UnlockBuffer must follow before the
// length can be relied on.
class BE_EXPORT BString {
public:
  BString();
  // Not explicit, so a C string converts wherever a const BString& is expected.
  BString(const char* string);
  BString(const char* string, int32 maxLength);
  BString(const BString& other);
  // Being noexcept lets containers such as std::vector move strings instead of copying them when
  // they grow.
  BString(BString&& other) noexcept;
  ~BString();

  // Access. String() never returns null; an empty string is "".
  const char* String() const { return fData.c_str(); }
  // Counts bytes, not characters: a two-byte UTF-8 character adds 2. The cast means that the size
  // has to fit an int32.
  int32 Length() const { return static_cast<int32>(fData.size()); }
  bool IsEmpty() const { return fData.empty(); }
  int32 CountChars() const;
  char ByteAt(int32 index) const;
  // Returns a copy of the byte, so assigning through the index does not compile; an index is
  // treated exactly as ByteAt treats it.
  char operator[](int32 index) const { return ByteAt(index); }

  // Assignment. A null string counts as the empty one; a length stops at
  // the first NUL byte as well.
  BString& operator=(const BString& other);
  BString& operator=(BString&& other) noexcept;
  BString& operator=(const char* string);
  BString& operator=(char c);
  BString& SetTo(const char* string);
  BString& SetTo(const char* string, int32 maxLength);
  BString& SetTo(const BString& other);
  BString& SetTo(const BString& other, int32 maxLength);
  BString& SetTo(char c, int32 count);
  BString& Adopt(BString& from);

  // Growing.
  BString& operator+=(const BString& other);
  BString& operator+=(const char* string);
  BString& operator+=(char c);
  BString& Append(const BString& other);
  BString& Append(const char* string);
  BString& Append(const char* string, int32 length);
  BString& Append(char c, int32 count);
  BString& Prepend(const BString& other);
  BString& Prepend(const char* string);
  BString& Prepend(const char* string, int32 length);
  BString& Prepend(char c, int32 count);
  // With a single number the argument is the position, not a length.
  BString& Insert(const char* string, int32 position);
  // The length comes before the position. Both are int32, so the compiler does not notice when
  // they are swapped.
  BString& Insert(const char* string, int32 length, int32 position);
  BString& Insert(char c, int32 count, int32 position);

  // Shrinking.
  BString& Truncate(int32 newLength);
  BString& Remove(int32 from, int32 length);
  BString& RemoveFirst(const char* string);
  BString& RemoveLast(const char* string);
  BString& RemoveAll(const char* string);
  BString& MoveInto(BString& into, int32 from, int32 length);

  // Copying parts.
  BString& CopyInto(BString& into, int32 from, int32 length) const;
  // No size is passed for the destination, so the caller must provide enough room for what is
  // copied.
  void CopyInto(char* into, int32 from, int32 length) const;

  // Comparison: bytes compared as unsigned values, as strcmp does.
  int Compare(const BString& other) const;
  int Compare(const char* string) const;
  int Compare(const BString& other, int32 length) const;
  int Compare(const char* string, int32 length) const;
  int ICompare(const BString& other) const;
  int ICompare(const char* string) const;
  int ICompare(const char* string, int32 length) const;

  bool operator==(const BString& other) const { return Compare(other) == 0; }
  bool operator!=(const BString& other) const { return Compare(other) != 0; }
  bool operator<(const BString& other) const { return Compare(other) < 0; }
  bool operator<=(const BString& other) const { return Compare(other) <= 0; }
  bool operator>(const BString& other) const { return Compare(other) > 0; }
  bool operator>=(const BString& other) const { return Compare(other) >= 0; }
  // These overloads compare with a C string without building a BString first. There is none for <=
  // and >=, so there the C string is converted to a temporary BString.
  bool operator==(const char* string) const { return Compare(string) == 0; }
  bool operator!=(const char* string) const { return Compare(string) != 0; }
  bool operator<(const char* string) const { return Compare(string) < 0; }
  bool operator>(const char* string) const { return Compare(string) > 0; }

  // Searching: the index of the first (last) occurrence, or B_ERROR.
  int32 FindFirst(const BString& string) const;
  int32 FindFirst(const char* string) const;
  int32 FindFirst(const BString& string, int32 fromOffset) const;
  int32 FindFirst(const char* string, int32 fromOffset) const;
  int32 FindFirst(char c) const;
  int32 FindFirst(char c, int32 fromOffset) const;
  int32 FindLast(const BString& string) const;
  int32 FindLast(const char* string) const;
  int32 FindLast(const char* string, int32 beforeOffset) const;
  int32 FindLast(char c) const;
  int32 FindLast(char c, int32 beforeOffset) const;
  int32 IFindFirst(const char* string) const;
  int32 IFindFirst(const char* string, int32 fromOffset) const;

  // Replacing.
  BString& ReplaceFirst(char replaceThis, char withThis);
  BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
  BString& ReplaceFirst(const char* replaceThis, const char* withThis);
  BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
  BString& ToLower();
  BString& ToUpper();
  BString& Capitalize();

  // Direct buffer access: LockBuffer makes room for maxLength bytes and
  // returns the buffer; UnlockBuffer sets the length (-1: up to the first
  // NUL byte).
  char* LockBuffer(int32 maxLength);
  BString& UnlockBuffer(int32 length = -1);

  // Formatted appending. Floating-point values are written with two
  // decimals.
  BString& operator<<(const char* string);
  BString& operator<<(const BString& string);
  BString& operator<<(char c);
  // A string literal still picks the const char* overload, since turning a pointer into a bool is
  // the weaker conversion.
  BString& operator<<(bool value);
  // One overload for each built-in integer type from int upwards keeps calls unambiguous,
  // whichever of them a sized typedef stands for.
  BString& operator<<(int value);
  BString& operator<<(unsigned int value);
  BString& operator<<(long value);
  BString& operator<<(unsigned long value);
  BString& operator<<(long long value);
  BString& operator<<(unsigned long long value);
  BString& operator<<(float value);
  BString& operator<<(double value);

private:
  // String() points into this object, so a change to the string can invalidate a pointer obtained
  // earlier. A NUL byte inside the data counts for Length() but ends the text for a reader of
  // String().
  std::string fData;
  bool fLocked = false;
};

// A member operator needs a BString on its left; these take the C string there.
BE_EXPORT bool operator==(const char* a, const BString& b);
BE_EXPORT bool operator!=(const char* a, const BString& b);
BE_EXPORT int Compare(const BString& a, const BString& b);
BE_EXPORT int ICompare(const BString& a, const BString& b);

#endif
