/*
 * Stores a message as a command code and an ordered list of named fields, each with one type and
 * an array of values kept as raw bytes. The typed Add, Find and Replace calls convert to and from
 * bytes and rest on AddData, FindData and ReplaceData, which check names, types, indexes and
 * sizes. A nested message is flattened into one byte string when added and rebuilt as an
 * independent copy when found. Raw data and C strings that are found point into the stored values,
 * so use them before the message is changed or destroyed.
 */
#include <Message.h>

#include <string.h>
#include <string>
#include <vector>

// The fields of a message, in the order they were added. Every value is
// kept as its bytes; strings include their terminating NUL.
class BMessageFields {
public:
  // A stored field has at least one value: AddData creates the field together with its first
  // value, and RemoveData drops it with its last. fixedSize comes from the call that created the
  // field and holds for the values added later.
  struct Field {
    std::string name;
    type_code type;
    bool fixedSize;
    std::vector<std::string> values;
  };
  std::vector<Field> fields;

  // A linear search for the exact name. Names are unique, because AddData extends an existing
  // field instead of adding a second one.
  Field* Find(const char* name)
  {
    for (Field& f : fields)
      if (f.name == name)
        return &f;
    return nullptr;
  }
  const Field* Find(const char* name) const
  {
    // Shares the search above; the cast is only needed to call it, as the search changes nothing.
    return const_cast<BMessageFields*>(this)->Find(name);
  }
};

namespace {

// The flattened form carries no size flag, so Unflatten derives it from the type: strings,
// messages, raw data and MIME types may vary in length from value to value, other types may not.
bool Fixed(type_code type)
{
  return type != B_STRING_TYPE && type != B_MESSAGE_TYPE && type != B_RAW_TYPE && type != B_MIME_TYPE;
}

// A message flattened for storage as a field value: what, then each field
// (name, type, value count, then each value's length and bytes).
void Flatten(const BMessage& message, std::string* out);
bool Unflatten(const char* data, size_t length, BMessage* message);

// Writes the low byte first whatever the machine's byte order: 0x01020304 becomes the bytes 04 03
// 02 01.
void PutU32(std::string* out, uint32 v)
{
  for (int i = 0; i < 4; i++)
    out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The inverse of PutU32. It moves p past the four bytes it reads; with fewer than four left it
// returns false and changes neither p nor v.
bool GetU32(const char*& p, const char* end, uint32* v)
{
  if (end - p < 4)
    return false;
  *v = 0;
  for (int i = 0; i < 4; i++)
    *v |= static_cast<uint32>(static_cast<uint8>(p[i])) << (8 * i);
  p += 4;
  return true;
}

// One int32 field named "x" gives 29 bytes: 4 for what, 4 for the field count, 4 + 1 for the name,
// 4 for the type, 4 for the value count and 4 + 4 for the value.
void Flatten(const BMessage& message, std::string* out)
{
  PutU32(out, message.what);
  int32 count = message.CountNames(B_ANY_TYPE);
  PutU32(out, static_cast<uint32>(count));
  for (int32 i = 0; i < count; i++) {
    char* name = nullptr;
    type_code type = 0;
    int32 values = 0;
    // The index walks the fields in the order they were added, so the rebuilt message keeps that
    // order.
    message.GetInfo(B_ANY_TYPE, i, &name, &type, &values);
    std::string fieldName(name != nullptr ? name : "");
    PutU32(out, static_cast<uint32>(fieldName.size()));
    out->append(fieldName);
    PutU32(out, type);
    PutU32(out, static_cast<uint32>(values));
    for (int32 j = 0; j < values; j++) {
      const void* data = nullptr;
      ssize_t size = 0;
      message.FindData(fieldName.c_str(), type, j, &data, &size);
      PutU32(out, static_cast<uint32>(size));
      out->append(static_cast<const char*>(data), static_cast<size_t>(size));
    }
  }
}

// Each length is compared with the bytes left before it is used, so data that is cut short gives
// false. The message may then be partly filled, which is why FindMessage passes a temporary one.
// Bytes after the last field are ignored.
bool Unflatten(const char* data, size_t length, BMessage* message)
{
  const char* p = data;
  const char* end = data + length;
  uint32 what, count;
  if (!GetU32(p, end, &what) || !GetU32(p, end, &count))
    return false;
  message->MakeEmpty();
  message->what = what;
  for (uint32 i = 0; i < count; i++) {
    uint32 nameLength, type, values;
    if (!GetU32(p, end, &nameLength) || static_cast<uint32>(end - p) < nameLength)
      return false;
    std::string name(p, nameLength);
    p += nameLength;
    if (!GetU32(p, end, &type) || !GetU32(p, end, &values))
      return false;
    for (uint32 j = 0; j < values; j++) {
      uint32 size;
      if (!GetU32(p, end, &size) || static_cast<uint32>(end - p) < size)
        return false;
      // AddData also refuses an empty name, B_ANY_TYPE as a type, and values of unequal length in
      // a fixed-size field; one refusal fails the whole rebuild.
      if (message->AddData(name.c_str(), type, p, size, Fixed(type)) != B_OK)
        return false;
      p += size;
    }
  }
  return true;
}

}  // namespace

BMessage::BMessage() : what(0), fFields(new BMessageFields) {}

BMessage::BMessage(uint32 command) : what(command), fFields(new BMessageFields) {}

// Copies the fields with their values, so the two messages can be changed independently. A pointer
// value is copied as an address and still refers to the same object.
BMessage::BMessage(const BMessage& other) : what(other.what), fFields(new BMessageFields(*other.fFields))
{
}

BMessage::~BMessage()
{
  delete fFields;
}

BMessage& BMessage::operator=(const BMessage& other)
{
  if (this != &other) {
    what = other.what;
    *fFields = *other.fFields;
  }
  return *this;
}

// Either result pointer may be null when the caller does not need it, and nothing is written on
// failure.
status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
  if (name == nullptr)
    return B_BAD_VALUE;
  const BMessageFields::Field* field = fFields->Find(name);
  if (field == nullptr)
    return B_NAME_NOT_FOUND;
  if (typeFound != nullptr)
    *typeFound = field->type;
  if (countFound != nullptr)
    *countFound = static_cast<int32>(field->values.size());
  return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
  if (name == nullptr)
    return B_BAD_VALUE;
  const BMessageFields::Field* field = fFields->Find(name);
  if (field == nullptr)
    return B_NAME_NOT_FOUND;
  if (typeFound != nullptr)
    *typeFound = field->type;
  if (fixedSize != nullptr)
    *fixedSize = field->fixedSize;
  return B_OK;
}

// The index counts only fields that match the type. With fields of type int32, string and int32,
// index 1 for B_INT32_TYPE gives the third field: the string is skipped before seen is raised.
status_t BMessage::GetInfo(type_code type, int32 index, char** nameFound, type_code* typeFound,
                           int32* countFound) const
{
  if (index < 0)
    return B_BAD_INDEX;
  int32 seen = 0;
  for (BMessageFields::Field& field : fFields->fields) {
    if (type != B_ANY_TYPE && field.type != type)
      continue;
    if (seen++ == index) {
      // The name is not copied: it points into the field and must not be freed or written to by
      // the caller.
      if (nameFound != nullptr)
        *nameFound = const_cast<char*>(field.name.c_str());
      if (typeFound != nullptr)
        *typeFound = field.type;
      if (countFound != nullptr)
        *countFound = static_cast<int32>(field.values.size());
      return B_OK;
    }
  }
  // Having no matching field at all gives B_BAD_TYPE, even for B_ANY_TYPE on an empty message; an
  // index past the last match gives B_BAD_INDEX.
  return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

int32 BMessage::CountNames(type_code type) const
{
  int32 count = 0;
  for (const BMessageFields::Field& field : fFields->fields)
    if (type == B_ANY_TYPE || field.type == type)
      count++;
  return count;
}

bool BMessage::IsEmpty() const
{
  return fFields->fields.empty();
}

void BMessage::MakeEmpty()
{
  fFields->fields.clear();
}

// The order of fields does not matter, but the order of values within a field does. As names are
// unique and the counts are equal, searching in one direction is enough. Values are compared as
// bytes, so floats 0.0 and -0.0 differ, and a nested message is compared in its flattened form,
// where field order does count.
bool BMessage::HasSameData(const BMessage& other) const
{
  if (what != other.what || fFields->fields.size() != other.fFields->fields.size())
    return false;
  for (const BMessageFields::Field& field : fFields->fields) {
    const BMessageFields::Field* peer = other.fFields->Find(field.name.c_str());
    if (peer == nullptr || peer->type != field.type || peer->values != field.values)
      return false;
  }
  return true;
}

status_t BMessage::RemoveName(const char* name)
{
  if (name == nullptr)
    return B_BAD_VALUE;
  auto& fields = fFields->fields;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (it->name == name) {
      // Erasing invalidates the iterator, so the loop must end here; with unique names there is
      // nothing more to find.
      fields.erase(it);
      return B_OK;
    }
  }
  return B_NAME_NOT_FOUND;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
  if (name == nullptr)
    return B_BAD_VALUE;
  BMessageFields::Field* field = fFields->Find(name);
  if (field == nullptr)
    return B_NAME_NOT_FOUND;
  if (index < 0 || index >= static_cast<int32>(field->values.size()))
    return B_BAD_INDEX;
  // Later values move down by one: after index 0 of three is removed, the old index 1 is found at
  // 0. A caller removing several values should go from the highest index down.
  field->values.erase(field->values.begin() + index);
  // An emptied field goes away entirely, so its name is no longer found and can be added again
  // with another type.
  if (field->values.empty())
    return RemoveName(name);
  return B_OK;
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 count)
{
  (void)count;
  // Null data is accepted only with a length of zero. B_ANY_TYPE is the wildcard of the search
  // calls, so it cannot be the type of a stored field.
  if (name == nullptr || name[0] == '\0' || (data == nullptr && numBytes > 0) || numBytes < 0
      || type == B_ANY_TYPE)
    return B_BAD_VALUE;
  BMessageFields::Field* field = fFields->Find(name);
  if (field != nullptr) {
    if (field->type != type)
      return B_BAD_TYPE;
    // In a fixed-size field whose first value has 4 bytes, a value of 8 bytes is refused. The
    // field's own flag decides; isFixedSize has no effect once the field exists.
    if (field->fixedSize && !field->values.empty()
        && field->values.front().size() != static_cast<size_t>(numBytes))
      return B_BAD_VALUE;
  } else {
    fFields->fields.push_back(BMessageFields::Field{name, type, isFixedSize, {}});
    // Taken after the push, since growing the vector can move the fields.
    field = &fFields->fields.back();
  }
  // The explicit length keeps NUL bytes inside the data, which binary values often contain.
  field->values.emplace_back(static_cast<const char*>(data), static_cast<size_t>(numBytes));
  return B_OK;
}

// Name, type and index are checked in that order, so the status tells which of them failed.
// B_ANY_TYPE accepts a field of whatever type, and the results are written only on success.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
  if (name == nullptr || data == nullptr)
    return B_BAD_VALUE;
  const BMessageFields::Field* field = fFields->Find(name);
  if (field == nullptr)
    return B_NAME_NOT_FOUND;
  if (type != B_ANY_TYPE && field->type != type)
    return B_BAD_TYPE;
  if (index < 0 || index >= static_cast<int32>(field->values.size()))
    return B_BAD_INDEX;
  const std::string& value = field->values[index];
  *data = value.data();
  if (numBytes != nullptr)
    *numBytes = static_cast<ssize_t>(value.size());
  return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
{
  return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
  if (name == nullptr || (data == nullptr && numBytes > 0) || numBytes < 0)
    return B_BAD_VALUE;
  BMessageFields::Field* field = fFields->Find(name);
  if (field == nullptr)
    return B_NAME_NOT_FOUND;
  // B_ANY_TYPE is no wildcard here: the type must be the field's own, because the new bytes are
  // stored under it.
  if (field->type != type)
    return B_BAD_TYPE;
  if (index < 0 || index >= static_cast<int32>(field->values.size()))
    return B_BAD_INDEX;
  // Keeps the values of a fixed-size field equal in length, the same rule that AddData applies
  // when it appends one.
  if (field->fixedSize && field->values[index].size() != static_cast<size_t>(numBytes))
    return B_BAD_VALUE;
  field->values[index].assign(static_cast<const char*>(data), static_cast<size_t>(numBytes));
  return B_OK;
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
  // FindData insists on a place for the data pointer, even though only its status matters here.
  const void* data = nullptr;
  return FindData(name, type, index, &data, nullptr) == B_OK;
}

namespace {

// Reads a fixed-size value of the type; the result is written only on
// success.
template <typename T>
status_t FindValue(const BMessage* message, const char* name, type_code type, int32 index, T* value)
{
  if (value == nullptr)
    return B_BAD_VALUE;
  const void* data = nullptr;
  ssize_t size = 0;
  status_t status = message->FindData(name, type, index, &data, &size);
  if (status != B_OK)
    return status;
  // AddData accepts bytes of another length under the same type code, so the size is checked
  // before the copy; otherwise memcpy could read past the stored value.
  if (size != static_cast<ssize_t>(sizeof(T)))
    return B_BAD_DATA;
  // The stored bytes need not be aligned for T, so they are copied instead of being read through a
  // cast pointer.
  memcpy(value, data, sizeof(T));
  return B_OK;
}

}  // namespace

// Generates an Add call and two Find calls for one C type and its type code. The value's bytes are
// stored as they lie in memory, in the machine's own byte order, and Find without an index reads
// the first value.
#define ZU_MESSAGE_TYPE(Name, CType, Code)                                                 \
  status_t BMessage::Add##Name(const char* name, CType value)                              \
  {                                                                                        \
    return AddData(name, Code, &value, sizeof(value), true);                               \
  }                                                                                        \
  status_t BMessage::Find##Name(const char* name, CType* value) const                      \
  {                                                                                        \
    return FindValue(this, name, Code, 0, value);                                          \
  }                                                                                        \
  status_t BMessage::Find##Name(const char* name, int32 index, CType* value) const         \
  {                                                                                        \
    return FindValue(this, name, Code, index, value);                                      \
  }

// The Int32 line, for example, defines AddInt32 and both forms of FindInt32. Types are not
// converted into each other: FindInt64 on a field added with AddInt32 gives B_BAD_TYPE.
ZU_MESSAGE_TYPE(Rect, BRect, B_RECT_TYPE)
ZU_MESSAGE_TYPE(Point, BPoint, B_POINT_TYPE)
ZU_MESSAGE_TYPE(Int8, int8, B_INT8_TYPE)
ZU_MESSAGE_TYPE(UInt8, uint8, B_UINT8_TYPE)
ZU_MESSAGE_TYPE(Int16, int16, B_INT16_TYPE)
ZU_MESSAGE_TYPE(UInt16, uint16, B_UINT16_TYPE)
ZU_MESSAGE_TYPE(Int32, int32, B_INT32_TYPE)
ZU_MESSAGE_TYPE(UInt32, uint32, B_UINT32_TYPE)
ZU_MESSAGE_TYPE(Int64, int64, B_INT64_TYPE)
ZU_MESSAGE_TYPE(UInt64, uint64, B_UINT64_TYPE)
ZU_MESSAGE_TYPE(Float, float, B_FLOAT_TYPE)
ZU_MESSAGE_TYPE(Double, double, B_DOUBLE_TYPE)

#undef ZU_MESSAGE_TYPE

status_t BMessage::AddBool(const char* name, bool value)
{
  // A bool is stored as one byte, 0 or 1, so its stored size does not depend on sizeof(bool).
  uint8 byte = value ? 1 : 0;
  return AddData(name, B_BOOL_TYPE, &byte, 1, true);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
  return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
  uint8 byte = 0;
  if (value == nullptr)
    return B_BAD_VALUE;
  status_t status = FindValue(this, name, B_BOOL_TYPE, index, &byte);
  // A byte other than 0 reads as true, also one that AddData stored; on failure the caller's value
  // is left alone.
  if (status == B_OK)
    *value = byte != 0;
  return status;
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
  // The address itself is the value, hence &pointer. The message does not own the object, which
  // must still exist when a receiver uses the pointer.
  return AddData(name, B_POINTER_TYPE, &pointer, sizeof(pointer), true);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
  return FindValue(this, name, B_POINTER_TYPE, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
  return FindValue(this, name, B_POINTER_TYPE, index, pointer);
}

status_t BMessage::AddString(const char* name, const char* string)
{
  if (string == nullptr)
    return B_BAD_VALUE;
  // The terminating NUL is stored too, so "abc" takes 4 bytes and an empty string 1, and
  // FindString can hand out the stored bytes directly as a C string.
  return AddData(name, B_STRING_TYPE, string, static_cast<ssize_t>(strlen(string) + 1), false);
}

status_t BMessage::AddString(const char* name, const BString& string)
{
  return AddString(name, string.String());
}

status_t BMessage::FindString(const char* name, const char** string) const
{
  return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
  if (string == nullptr)
    return B_BAD_VALUE;
  const void* data = nullptr;
  ssize_t size = 0;
  status_t status = FindData(name, B_STRING_TYPE, index, &data, &size);
  if (status != B_OK)
    return status;
  // Bytes added through AddData under the string type may lack the final NUL, and a caller would
  // then read past their end.
  if (size < 1 || static_cast<const char*>(data)[size - 1] != '\0')
    return B_BAD_DATA;
  *string = static_cast<const char*>(data);
  return B_OK;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
  return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
  if (string == nullptr)
    return B_BAD_VALUE;
  const char* text = nullptr;
  status_t status = FindString(name, index, &text);
  if (status == B_OK)
    string->SetTo(text);
  return status;
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
  if (message == nullptr)
    return B_BAD_VALUE;
  // The flattened bytes are a snapshot: later changes to the message do not reach the stored
  // value. They are complete before AddData runs, so a message can even be added to itself.
  std::string flat;
  Flatten(*message, &flat);
  return AddData(name, B_MESSAGE_TYPE, flat.data(), static_cast<ssize_t>(flat.size()), false);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
  return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
  if (message == nullptr)
    return B_BAD_VALUE;
  const void* data = nullptr;
  ssize_t size = 0;
  status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
  if (status != B_OK)
    return status;
  // Rebuilt in a temporary, so a failure leaves the caller's message as it was. It also matters
  // when the result goes into the very message being searched, as emptying that one first would
  // free the bytes still being read.
  BMessage result;
  if (!Unflatten(static_cast<const char*>(data), static_cast<size_t>(size), &result))
    return B_BAD_DATA;
  *message = result;
  return B_OK;
}

// Generates the two Replace calls for one type. They overwrite an existing value and do not add
// one: a missing name gives B_NAME_NOT_FOUND and an index past the last value B_BAD_INDEX.
#define ZU_MESSAGE_REPLACE(Name, CType, Code)                                              \
  status_t BMessage::Replace##Name(const char* name, CType value)                          \
  {                                                                                        \
    return ReplaceData(name, Code, 0, &value, sizeof(value));                              \
  }                                                                                        \
  status_t BMessage::Replace##Name(const char* name, int32 index, CType value)             \
  {                                                                                        \
    return ReplaceData(name, Code, index, &value, sizeof(value));                          \
  }

ZU_MESSAGE_REPLACE(Rect, BRect, B_RECT_TYPE)
ZU_MESSAGE_REPLACE(Point, BPoint, B_POINT_TYPE)
ZU_MESSAGE_REPLACE(Int32, int32, B_INT32_TYPE)
ZU_MESSAGE_REPLACE(Int64, int64, B_INT64_TYPE)
ZU_MESSAGE_REPLACE(Float, float, B_FLOAT_TYPE)

#undef ZU_MESSAGE_REPLACE

status_t BMessage::ReplaceBool(const char* name, bool value)
{
  return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
  // The same one-byte form as AddBool, which the size check of ReplaceData requires.
  uint8 byte = value ? 1 : 0;
  return ReplaceData(name, B_BOOL_TYPE, index, &byte, 1);
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
  return ReplaceData(name, B_POINTER_TYPE, 0, &pointer, sizeof(pointer));
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
  return ReplaceData(name, B_POINTER_TYPE, index, &pointer, sizeof(pointer));
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
  return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
  if (string == nullptr)
    return B_BAD_VALUE;
  // Fields made by AddString are not of fixed size, so the new text may be shorter or longer than
  // the old. The NUL is counted again, since FindString looks for it.
  return ReplaceData(name, B_STRING_TYPE, index, string, static_cast<ssize_t>(strlen(string) + 1));
}
