// BMessage: a command code with named, typed fields. A field holds one or
// more values of one type, addressed by index from 0.
//
// Find and Replace report B_BAD_VALUE for a null name or result pointer,
// B_NAME_NOT_FOUND when there is no field of that name, B_BAD_TYPE when the
// field has another type and B_BAD_INDEX when it has no value at the index.
// On any error the result is left as it was. Adding a value to a field of
// another type gives B_BAD_TYPE and changes nothing.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <Point.h>
#include <Rect.h>
#include <String.h>
#include <TypeConstants.h>

class BMessageFields;

class BE_EXPORT BMessage {
public:
  uint32 what;

  BMessage();
  BMessage(uint32 what);
  BMessage(const BMessage& other);
  virtual ~BMessage();
  BMessage& operator=(const BMessage& other);

  // Information about the fields.
  status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
  status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
  // The index-th field (in the order the fields were added) of the type
  // (B_ANY_TYPE: of any type).
  status_t GetInfo(type_code type, int32 index, char** nameFound, type_code* typeFound,
                   int32* countFound = nullptr) const;
  int32 CountNames(type_code type) const;
  bool IsEmpty() const;
  void MakeEmpty();
  bool HasSameData(const BMessage& other) const;

  status_t RemoveName(const char* name);
  status_t RemoveData(const char* name, int32 index = 0);

  // Adding values; a new value goes after the field's last one.
  status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                   bool isFixedSize = true, int32 count = 1);
  status_t AddRect(const char* name, BRect rect);
  status_t AddPoint(const char* name, BPoint point);
  status_t AddString(const char* name, const char* string);
  status_t AddString(const char* name, const BString& string);
  status_t AddInt8(const char* name, int8 value);
  status_t AddUInt8(const char* name, uint8 value);
  status_t AddInt16(const char* name, int16 value);
  status_t AddUInt16(const char* name, uint16 value);
  status_t AddInt32(const char* name, int32 value);
  status_t AddUInt32(const char* name, uint32 value);
  status_t AddInt64(const char* name, int64 value);
  status_t AddUInt64(const char* name, uint64 value);
  status_t AddBool(const char* name, bool value);
  status_t AddFloat(const char* name, float value);
  status_t AddDouble(const char* name, double value);
  status_t AddPointer(const char* name, const void* pointer);
  status_t AddMessage(const char* name, const BMessage* message);

  // Finding values. The forms without an index read index 0.
  status_t FindData(const char* name, type_code type, int32 index, const void** data,
                    ssize_t* numBytes) const;
  status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
  status_t FindRect(const char* name, BRect* rect) const;
  status_t FindRect(const char* name, int32 index, BRect* rect) const;
  status_t FindPoint(const char* name, BPoint* point) const;
  status_t FindPoint(const char* name, int32 index, BPoint* point) const;
  // The text stays valid until the message changes or is deleted.
  status_t FindString(const char* name, const char** string) const;
  status_t FindString(const char* name, int32 index, const char** string) const;
  status_t FindString(const char* name, BString* string) const;
  status_t FindString(const char* name, int32 index, BString* string) const;
  status_t FindInt8(const char* name, int8* value) const;
  status_t FindInt8(const char* name, int32 index, int8* value) const;
  status_t FindUInt8(const char* name, uint8* value) const;
  status_t FindUInt8(const char* name, int32 index, uint8* value) const;
  status_t FindInt16(const char* name, int16* value) const;
  status_t FindInt16(const char* name, int32 index, int16* value) const;
  status_t FindUInt16(const char* name, uint16* value) const;
  status_t FindUInt16(const char* name, int32 index, uint16* value) const;
  status_t FindInt32(const char* name, int32* value) const;
  status_t FindInt32(const char* name, int32 index, int32* value) const;
  status_t FindUInt32(const char* name, uint32* value) const;
  status_t FindUInt32(const char* name, int32 index, uint32* value) const;
  status_t FindInt64(const char* name, int64* value) const;
  status_t FindInt64(const char* name, int32 index, int64* value) const;
  status_t FindUInt64(const char* name, uint64* value) const;
  status_t FindUInt64(const char* name, int32 index, uint64* value) const;
  status_t FindBool(const char* name, bool* value) const;
  status_t FindBool(const char* name, int32 index, bool* value) const;
  status_t FindFloat(const char* name, float* value) const;
  status_t FindFloat(const char* name, int32 index, float* value) const;
  status_t FindDouble(const char* name, double* value) const;
  status_t FindDouble(const char* name, int32 index, double* value) const;
  status_t FindPointer(const char* name, void** pointer) const;
  status_t FindPointer(const char* name, int32 index, void** pointer) const;
  status_t FindMessage(const char* name, BMessage* message) const;
  status_t FindMessage(const char* name, int32 index, BMessage* message) const;

  // Replacing a value that exists.
  status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
                       ssize_t numBytes);
  status_t ReplaceRect(const char* name, BRect rect);
  status_t ReplaceRect(const char* name, int32 index, BRect rect);
  status_t ReplacePoint(const char* name, BPoint point);
  status_t ReplacePoint(const char* name, int32 index, BPoint point);
  status_t ReplaceString(const char* name, const char* string);
  status_t ReplaceString(const char* name, int32 index, const char* string);
  status_t ReplaceInt32(const char* name, int32 value);
  status_t ReplaceInt32(const char* name, int32 index, int32 value);
  status_t ReplaceInt64(const char* name, int64 value);
  status_t ReplaceInt64(const char* name, int32 index, int64 value);
  status_t ReplaceBool(const char* name, bool value);
  status_t ReplaceBool(const char* name, int32 index, bool value);
  status_t ReplaceFloat(const char* name, float value);
  status_t ReplaceFloat(const char* name, int32 index, float value);
  status_t ReplacePointer(const char* name, const void* pointer);
  status_t ReplacePointer(const char* name, int32 index, const void* pointer);

  // Whether a value of the type exists at the index.
  bool HasData(const char* name, type_code type, int32 index = 0) const;
  bool HasRect(const char* name, int32 index = 0) const { return HasData(name, B_RECT_TYPE, index); }
  bool HasPoint(const char* name, int32 index = 0) const { return HasData(name, B_POINT_TYPE, index); }
  bool HasString(const char* name, int32 index = 0) const { return HasData(name, B_STRING_TYPE, index); }
  bool HasInt32(const char* name, int32 index = 0) const { return HasData(name, B_INT32_TYPE, index); }
  bool HasInt64(const char* name, int32 index = 0) const { return HasData(name, B_INT64_TYPE, index); }
  bool HasBool(const char* name, int32 index = 0) const { return HasData(name, B_BOOL_TYPE, index); }
  bool HasFloat(const char* name, int32 index = 0) const { return HasData(name, B_FLOAT_TYPE, index); }
  bool HasPointer(const char* name, int32 index = 0) const { return HasData(name, B_POINTER_TYPE, index); }
  bool HasMessage(const char* name, int32 index = 0) const { return HasData(name, B_MESSAGE_TYPE, index); }

private:
  BMessageFields* fFields;
};

#endif
