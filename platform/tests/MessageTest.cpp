// Typed message fields: what the property editors store and read back.
#include <Message.h>

#include <gtest/gtest.h>

namespace {

const uint32 kWhatProperties = 0x70726f70;
const uint32 kWhatInner = 0x696e6e72;

// Values added under one name form a single field and are told apart by index; a find without an
// index reads index 0.
TEST(Message, FieldsKeepTheirTypeAndValuesByIndex)
{
  BMessage message(kWhatProperties);
  ASSERT_EQ(message.AddInt32("count", 7), B_OK);
  ASSERT_EQ(message.AddInt32("count", -42), B_OK);
  ASSERT_EQ(message.AddBool("flag", true), B_OK);
  ASSERT_EQ(message.AddRect("frame", BRect(10, 20, 110, 70)), B_OK);
  ASSERT_EQ(message.AddPoint("where", BPoint(3.5f, -2)), B_OK);
  ASSERT_EQ(message.AddString("name", "_tivra"), B_OK);

  int32 value = 0;
  EXPECT_EQ(message.FindInt32("count", &value), B_OK);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(message.FindInt32("count", 1, &value), B_OK);
  EXPECT_EQ(value, -42);
  bool flag = false;
  EXPECT_EQ(message.FindBool("flag", &flag), B_OK);
  EXPECT_TRUE(flag);
  BRect rect;
  EXPECT_EQ(message.FindRect("frame", 0, &rect), B_OK);
  EXPECT_EQ(rect, BRect(10, 20, 110, 70));
  BPoint point;
  EXPECT_EQ(message.FindPoint("where", &point), B_OK);
  EXPECT_EQ(point, BPoint(3.5f, -2));
  const char* text = nullptr;
  EXPECT_EQ(message.FindString("name", &text), B_OK);
  EXPECT_STREQ(text, "_tivra");
  BString string;
  EXPECT_EQ(message.FindString("name", &string), B_OK);
  EXPECT_EQ(string, "_tivra");

  type_code type = 0;
  int32 count = 0;
  EXPECT_EQ(message.GetInfo("count", &type, &count), B_OK);
  EXPECT_EQ(type, static_cast<type_code>(B_INT32_TYPE));
  EXPECT_EQ(count, 2);
  // Six values were added, but "count" holds two of them, so there are five names.
  EXPECT_EQ(message.CountNames(B_ANY_TYPE), 5);
  EXPECT_EQ(message.CountNames(B_INT32_TYPE), 1);
  EXPECT_EQ(message.what, kWhatProperties);
}

// Runs each failing lookup against result variables that already hold a value, then checks that
// the values survived and that the error code tells a wrong type, a bad index, an unknown name and
// a null argument apart.
TEST(Message, AWrongTypeOrMissingIndexIsAnErrorAndLeavesTheResult)
{
  BMessage message;
  message.AddInt32("value", 5);
  message.AddBool("on", true);

  struct Case {
    const char* what;
    status_t status;
  };
  // These starting values differ from what the fields hold (99 against 5, false against true), so
  // a failed find that still wrote its result would show up below.
  int32 number = 99;
  bool flag = false;
  BRect rect(1, 2, 3, 4);
  BPoint point(5, 6);
  const char* text = "kept";
  // The finds run while this array is being initialised; the loop after it only compares the
  // stored statuses.
  Case cases[] = {
    {"int32 read as bool", message.FindBool("value", &flag)},
    {"bool read as int32", message.FindInt32("on", &number)},
    {"int32 read as rect", message.FindRect("value", &rect)},
    {"int32 read as point", message.FindPoint("value", 0, &point)},
    {"int32 read as string", message.FindString("value", &text)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.status, B_BAD_TYPE) << c.what;
  EXPECT_EQ(message.FindInt32("value", 1, &number), B_BAD_INDEX);
  EXPECT_EQ(message.FindInt32("value", -1, &number), B_BAD_INDEX);
  EXPECT_EQ(message.FindInt32("missing", &number), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.FindInt32(nullptr, &number), B_BAD_VALUE);
  EXPECT_EQ(message.FindInt32("value", static_cast<int32*>(nullptr)), B_BAD_VALUE);
  EXPECT_EQ(number, 99);
  EXPECT_FALSE(flag);
  EXPECT_EQ(rect, BRect(1, 2, 3, 4));
  EXPECT_EQ(point, BPoint(5, 6));
  EXPECT_STREQ(text, "kept");

  // A value of another type cannot join a field.
  EXPECT_EQ(message.AddBool("value", false), B_BAD_TYPE);
  EXPECT_FALSE(message.HasBool("value"));
  EXPECT_TRUE(message.HasInt32("value"));
  EXPECT_FALSE(message.HasInt32("value", 1));
  int32 count = 0;
  // The type pointer may be null when just the count is wanted. A count of 1 shows that the
  // refused bool left nothing behind.
  message.GetInfo("value", nullptr, &count);
  EXPECT_EQ(count, 1);
}

TEST(Message, ReplaceRemoveCopyAndNestedMessages)
{
  BMessage message;
  message.AddInt32("a", 1);
  message.AddInt32("a", 2);
  EXPECT_EQ(message.ReplaceInt32("a", 1, 20), B_OK);
  // The field has indices 0 and 1, so index 2 is an error: replacing does not append.
  EXPECT_EQ(message.ReplaceInt32("a", 2, 30), B_BAD_INDEX);
  EXPECT_EQ(message.ReplaceBool("a", true), B_BAD_TYPE);

  // Copied while "a" holds 1 and 20, before the removals below, so that the copy can later prove
  // it kept its own values.
  BMessage copy(message);
  // Removing index 0 moves the later value down, so 20 is what the lookup without an index now
  // finds.
  EXPECT_EQ(message.RemoveData("a", 0), B_OK);
  int32 value = 0;
  EXPECT_EQ(message.FindInt32("a", &value), B_OK);
  EXPECT_EQ(value, 20);
  EXPECT_EQ(message.RemoveName("a"), B_OK);
  EXPECT_TRUE(message.IsEmpty());
  EXPECT_EQ(message.RemoveName("a"), B_NAME_NOT_FOUND);
  // The copy is independent.
  EXPECT_EQ(copy.FindInt32("a", 0, &value), B_OK);
  EXPECT_EQ(value, 1);

  BMessage inner(kWhatInner);
  inner.AddString("text", "deep");
  inner.AddRect("r", BRect(0, 0, 1, 1));
  message.AddMessage("child", &inner);
  // Reading the child back fills a separate message, so both its code and its fields are compared
  // with the inner one.
  BMessage out;
  ASSERT_EQ(message.FindMessage("child", &out), B_OK);
  EXPECT_EQ(out.what, kWhatInner);
  EXPECT_TRUE(out.HasSameData(inner));
}

}  // namespace
