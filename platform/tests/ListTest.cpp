/*
 * Checks BList, a list of untyped pointers, through growth, insertion, bad indices, removal,
 * moving and self-append. The items are addresses of slots in one static array, so positions are
 * compared by pointer and nothing has to be freed. Each test builds its own lists and shares only
 * those slots.
 */
#include <List.h>

#include <gtest/gtest.h>

namespace {

int gItems[10];

void* Item(int i) { return &gItems[i]; }

TEST(BListTest, GrowsPastItsBlockSizeKeepingOrder)
{
  for (int32 blockSize : {1, 2, 3, 20}) {
    BList list(blockSize);
    for (int i = 0; i < 7; ++i)
      ASSERT_TRUE(list.AddItem(Item(i)));
    ASSERT_TRUE(list.AddItem(Item(9), 0));
    // Index 4 counts the 9 just put in front: from 9 0 1 2 3 4 5 6, the 8 lands before the 3.
    ASSERT_TRUE(list.AddItem(Item(8), 4));
    const int expected[] = {9, 0, 1, 2, 8, 3, 4, 5, 6};
    ASSERT_EQ(9, list.CountItems()) << blockSize;
    for (int32 i = 0; i < 9; ++i)
      EXPECT_EQ(Item(expected[i]), list.ItemAt(i)) << "block " << blockSize << " index " << i;
  }
}

TEST(BListTest, IndexErrorsChangeNothing)
{
  BList list(2);
  list.AddItem(Item(0));
  list.AddItem(Item(1));
  EXPECT_FALSE(list.AddItem(Item(2), 3));
  EXPECT_FALSE(list.AddItem(Item(2), -1));
  EXPECT_EQ(nullptr, list.ItemAt(2));
  EXPECT_EQ(nullptr, list.ItemAt(-1));
  EXPECT_EQ(nullptr, list.RemoveItem(2));
  EXPECT_EQ(nullptr, list.RemoveItem(-1));
  EXPECT_FALSE(list.ReplaceItem(2, Item(3)));
  EXPECT_FALSE(list.SwapItems(0, 2));
  EXPECT_FALSE(list.MoveItem(0, 2));
  EXPECT_FALSE(list.RemoveItem(Item(5)));
  EXPECT_FALSE(list.RemoveItems(2, 1));
  ASSERT_EQ(2, list.CountItems());
  EXPECT_EQ(Item(0), list.ItemAt(0));
  EXPECT_EQ(Item(1), list.ItemAt(1));

  BList empty;
  EXPECT_EQ(nullptr, empty.FirstItem());
  EXPECT_EQ(nullptr, empty.LastItem());
  // The cast picks the index overload, since a bare 0 is also a null pointer constant.
  EXPECT_EQ(nullptr, empty.RemoveItem(static_cast<int32>(0)));
}

TEST(BListTest, RemoveMoveAndAddList)
{
  BList list(3);
  for (int i = 0; i < 5; ++i)
    list.AddItem(Item(i));
  EXPECT_EQ(Item(1), list.RemoveItem(1));         // 0 2 3 4
  EXPECT_TRUE(list.RemoveItem(Item(4)));          // 0 2 3
  EXPECT_TRUE(list.MoveItem(0, 2));               // 2 3 0
  // The list is its own source, so its items must be taken as they stood before the insert: 2,
  // then 2 3 0, then 3 0.
  EXPECT_TRUE(list.AddList(&list, 1));            // 2 2 3 0 3 0
  // Only two items lie from index 4 on, so a count of 10 is cut to the end instead of failing.
  EXPECT_TRUE(list.RemoveItems(4, 10));           // 2 2 3 0
  const int expected[] = {2, 2, 3, 0};
  ASSERT_EQ(4, list.CountItems());
  for (int32 i = 0; i < 4; ++i)
    EXPECT_EQ(Item(expected[i]), list.ItemAt(i)) << i;
  EXPECT_EQ(2, list.IndexOf(Item(3)));
  BList copy(list);
  EXPECT_TRUE(copy == list);
}

}  // namespace
