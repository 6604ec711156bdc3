// BList: an ordered list of untyped pointers that grows in blocks.
#ifndef _B_LIST_H
#define _B_LIST_H

#include <SupportDefs.h>

class BE_EXPORT BList {
public:
  BList(int32 blockSize = 20);
  BList(const BList& other);
  ~BList();

  BList& operator=(const BList& other);
  bool operator==(const BList& other) const;
  bool operator!=(const BList& other) const { return !(*this == other); }

  // Adding and removing. Operations with an index fail (false or null) when
  // the index is out of range.
  bool AddItem(void* item);
  bool AddItem(void* item, int32 index);
  bool AddList(const BList* list);
  bool AddList(const BList* list, int32 index);
  bool RemoveItem(void* item);
  void* RemoveItem(int32 index);
  bool RemoveItems(int32 index, int32 count);
  bool ReplaceItem(int32 index, void* item);
  void MakeEmpty();

  // Reordering.
  void SortItems(int (*compare)(const void*, const void*));
  bool SwapItems(int32 indexA, int32 indexB);
  bool MoveItem(int32 fromIndex, int32 toIndex);

  // Access.
  void* ItemAt(int32 index) const;
  void* FirstItem() const;
  void* LastItem() const;
  void* ItemAtFast(int32 index) const { return fItems[index]; }
  void* Items() const { return fItems; }
  bool HasItem(void* item) const;
  int32 IndexOf(void* item) const;
  int32 CountItems() const { return fCount; }
  bool IsEmpty() const { return fCount == 0; }

  void DoForEach(bool (*func)(void* item));
  void DoForEach(bool (*func)(void* item, void* arg), void* arg);

private:
  bool Reserve(int32 count);

  void** fItems = nullptr;
  int32 fCount = 0;
  int32 fCapacity = 0;
  int32 fBlockSize;
};

#endif
