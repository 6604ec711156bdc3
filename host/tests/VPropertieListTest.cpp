// The property list: which row is edited as the selection changes, the
// colour an edit starts with, changes reported, and rows that move.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <ListItem.h>
#include <Message.h>

#include <string>
#include <vector>

#include "VPropertieList.h"

namespace {

struct Call {
  std::string what;  // "select" or "unselect"
  std::string row;
  BRect frame;
  rgb_color high;    // the owner's high colour at the call
};

std::vector<Call> gCalls;

// A row that records its selection calls; its value is an int32 under its
// property name that an "edit" sets to `next` when asked to.
class ProbeRow : public VPropertie {
public:
  ProbeRow(const char* name, bool fits = false)
  {
    SetPropertyName(name);
    fFitsControlToRow = fits;
  }

  void SelectItem(BView* owner, BRect frame) override
  {
    gCalls.push_back({"select", PropertyName(), frame, owner->HighColor()});
  }
  void UnSelectItem(BView* owner, BRect frame) override
  {
    gCalls.push_back({"unselect", PropertyName(), frame, owner->HighColor()});
    fChanged = editTo != value;
    value = editTo;
  }
  void SetProperties(BMessage* msg) override
  {
    msg->FindInt32(PropertyName(), ValueIndex(), &value);
    editTo = value;
  }
  void Properties(BMessage* msg) override { msg->AddInt32(PropertyName(), value); }

  int32 value = 0;
  int32 editTo = 0;  // what the next edit leaves
};

class RecordingList : public VPropertieList {
public:
  RecordingList() : VPropertieList(BRect(0, 0, 199, 199), "properties") {}
  void RowChanged(VPropertie* row) override { changed.push_back(row->PropertyName()); }
  std::vector<std::string> changed;
};

class PropertyList : public ::testing::Test {
protected:
  void SetUp() override
  {
    gCalls.clear();
    bitmap.AddChild(list);
    bitmap.Lock();
    list->AddItem(&a);
    list->AddItem(&text);
    list->AddItem(&b);
  }
  void TearDown() override
  {
    list->DeselectAll();
    list->MakeEmpty();
    bitmap.Unlock();
  }

  // The calls since the last look, as "select a" / "unselect b".
  std::vector<std::string> Calls()
  {
    std::vector<std::string> calls;
    for (const Call& c : gCalls)
      calls.push_back(c.what + " " + c.row);
    gCalls.clear();
    return calls;
  }

  ProbeRow a{"a"};
  BStringItem text{"not a property row"};
  ProbeRow b{"b", true};
  BBitmap bitmap{BRect(0, 0, 199, 199), B_RGB32, true};
  RecordingList* list = new RecordingList;  // owned by the bitmap
};

using Seen = std::vector<std::string>;

TEST_F(PropertyList, SelectionStartsAndEndsTheEditOfEachRow)
{
  list->Select(0);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].frame, list->ItemFrame(0));
  EXPECT_EQ(gCalls[0].high, VPropertie::SelectedRowColor());
  EXPECT_EQ(Calls(), Seen{"select a"});
  EXPECT_EQ(list->EditedRow(), &a);

  list->Select(2);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].frame, list->ItemFrame(0));
  EXPECT_EQ(gCalls[1].frame, list->ItemFrame(2));
  EXPECT_EQ(Calls(), (Seen{"unselect a", "select b"}));

  // A row that is not a property row is shown, never edited.
  list->Select(1);
  EXPECT_EQ(Calls(), Seen{"unselect b"});
  EXPECT_EQ(list->EditedRow(), nullptr);

  list->Select(2);
  list->DeselectAll();
  EXPECT_EQ(Calls(), (Seen{"select b", "unselect b"}));
  EXPECT_EQ(list->EditedRow(), nullptr);
  EXPECT_TRUE(list->changed.empty());
}

TEST_F(PropertyList, EditsThatChangeTheValueAreReported)
{
  list->Select(0);
  a.editTo = 5;
  list->Select(2);
  list->Select(0);
  EXPECT_EQ(list->changed, Seen{"a"});

  // Storing ends the edit first, so the edit counts, and starts it again.
  a.editTo = 9;
  Calls();
  BMessage msg;
  list->StoreRows(&msg);
  EXPECT_EQ(Calls(), (Seen{"unselect a", "select a"}));
  int32 stored = 0;
  ASSERT_EQ(msg.FindInt32("a", &stored), B_OK);
  EXPECT_EQ(stored, 9);
  ASSERT_EQ(msg.FindInt32("b", &stored), B_OK);
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(list->changed, (Seen{"a", "a"}));

  BMessage load;
  load.AddInt32("a", 1);
  load.AddInt32("b", 2);
  list->LoadRows(&load);
  EXPECT_EQ(a.value, 1);
  EXPECT_EQ(b.value, 2);
  EXPECT_EQ(list->EditedRow(), &a);
  list->LoadRows(nullptr);
  list->StoreRows(nullptr);
}

TEST_F(PropertyList, EditedRowThatMovesIsLaidOutAgain)
{
  list->Select(2);
  const BRect before = list->ItemFrame(2);
  Calls();

  // A row added above moves the edited row down.
  ProbeRow c("c");
  list->AddItem(&c, 0);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].frame, before);
  EXPECT_EQ(gCalls[1].frame, list->ItemFrame(3));
  EXPECT_EQ(Calls(), (Seen{"unselect b", "select b"}));

  // Removing it moves the row back up.
  list->RemoveItem(&c);
  EXPECT_EQ(Calls(), (Seen{"unselect b", "select b"}));
  EXPECT_EQ(list->ItemFrame(2), before);

  // A row added below changes nothing.
  list->AddItem(&c);
  EXPECT_EQ(Calls(), Seen{});
  list->RemoveItem(&c);

  // Removing the edited row ends its edit.
  list->RemoveItem(&b);
  EXPECT_EQ(Calls(), Seen{"unselect b"});
  EXPECT_EQ(list->EditedRow(), nullptr);
}

TEST_F(PropertyList, WiderListLaysOutOnlyControlsThatFitTheRow)
{
  list->Select(2);  // b fits its control to the row
  Calls();
  list->ResizeTo(149, 199);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[1].frame, list->ItemFrame(2));
  EXPECT_EQ(gCalls[1].frame.right, 149);
  EXPECT_EQ(Calls(), (Seen{"unselect b", "select b"}));

  list->Select(0);  // a does not
  Calls();
  list->ResizeTo(179, 199);
  EXPECT_EQ(Calls(), Seen{});
}

}  // namespace
