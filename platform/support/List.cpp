/*
 * Keeps the pointers in one realloc'd array whose first fCount slots are in use. The adding
 * methods call Reserve before they move anything, so a failed allocation leaves the contents
 * alone; removing closes the gap and keeps the capacity. The list owns the array but not what the
 * items point to, which is never freed here.
 */
#include <List.h>

#include <stdlib.h>
#include <string.h>

BList::BList(int32 blockSize) : fBlockSize(blockSize > 0 ? blockSize : 1) {}

BList::BList(const BList& other) : fBlockSize(other.fBlockSize)
{
  *this = other;
}

BList::~BList()
{
  free(fItems);
}

BList& BList::operator=(const BList& other)
{
  if (this == &other)
    return *this;
  // An assignment that cannot get its storage leaves this list empty. The block size is not taken
  // over.
  fCount = 0;
  if (Reserve(other.fCount)) {
    if (other.fCount > 0)
      memcpy(fItems, other.fItems, sizeof(void*) * static_cast<size_t>(other.fCount));
    fCount = other.fCount;
  }
  return *this;
}

bool BList::operator==(const BList& other) const
{
  if (fCount != other.fCount)
    return false;
  for (int32 i = 0; i < fCount; ++i) {
    if (fItems[i] != other.fItems[i])
      return false;
  }
  return true;
}

bool BList::Reserve(int32 count)
{
  if (count <= fCapacity)
    return true;
  // Rounds up to whole blocks: 21 items at block size 20 give (21 + 19) / 20 = 2 blocks, so 40
  // slots.
  int32 capacity = ((count + fBlockSize - 1) / fBlockSize) * fBlockSize;
  // realloc leaves the old array valid when it fails, so fItems is replaced only after the check.
  void** items = static_cast<void**>(realloc(fItems, sizeof(void*) * static_cast<size_t>(capacity)));
  if (items == nullptr)
    return false;
  fItems = items;
  fCapacity = capacity;
  return true;
}

bool BList::AddItem(void* item)
{
  return AddItem(item, fCount);
}

bool BList::AddItem(void* item, int32 index)
{
  if (index < 0 || index > fCount || !Reserve(fCount + 1))
    return false;
  memmove(fItems + index + 1, fItems + index, sizeof(void*) * static_cast<size_t>(fCount - index));
  fItems[index] = item;
  ++fCount;
  return true;
}

bool BList::AddList(const BList* list)
{
  return list != nullptr && AddList(list, fCount);
}

bool BList::AddList(const BList* list, int32 index)
{
  if (list == nullptr || index < 0 || index > fCount)
    return false;
  int32 added = list->fCount;
  if (added == 0)
    return true;
  if (!Reserve(fCount + added))
    return false;
  // The list may be this list: copy its items first.
  void** source = static_cast<void**>(malloc(sizeof(void*) * static_cast<size_t>(added)));
  if (source == nullptr)
    return false;
  // list->fItems is read after Reserve, which may have moved this list's own array. Adding [a, b]
  // to itself at index 1 shifts b to slot 3 and gives [a, a, b, b].
  memcpy(source, list->fItems, sizeof(void*) * static_cast<size_t>(added));
  memmove(fItems + index + added, fItems + index, sizeof(void*) * static_cast<size_t>(fCount - index));
  memcpy(fItems + index, source, sizeof(void*) * static_cast<size_t>(added));
  free(source);
  fCount += added;
  return true;
}

bool BList::RemoveItem(void* item)
{
  int32 index = IndexOf(item);
  if (index < 0)
    return false;
  RemoveItem(index);
  return true;
}

void* BList::RemoveItem(int32 index)
{
  if (index < 0 || index >= fCount)
    return nullptr;
  void* item = fItems[index];
  memmove(fItems + index, fItems + index + 1, sizeof(void*) * static_cast<size_t>(fCount - index - 1));
  --fCount;
  return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
  if (index < 0 || index >= fCount || count < 0)
    return false;
  if (count > fCount - index)
    count = fCount - index;
  memmove(fItems + index, fItems + index + count,
          sizeof(void*) * static_cast<size_t>(fCount - index - count));
  fCount -= count;
  return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
  if (index < 0 || index >= fCount)
    return false;
  fItems[index] = item;
  return true;
}

void BList::MakeEmpty()
{
  fCount = 0;
}

// compare is given the addresses of two slots, not the items, so it must read each argument as a
// void* const*. qsort promises no order among equal items.
void BList::SortItems(int (*compare)(const void*, const void*))
{
  if (compare != nullptr && fCount > 1)
    qsort(fItems, static_cast<size_t>(fCount), sizeof(void*), compare);
}

bool BList::SwapItems(int32 indexA, int32 indexB)
{
  if (indexA < 0 || indexA >= fCount || indexB < 0 || indexB >= fCount)
    return false;
  void* item = fItems[indexA];
  fItems[indexA] = fItems[indexB];
  fItems[indexB] = item;
  return true;
}

bool BList::MoveItem(int32 fromIndex, int32 toIndex)
{
  if (fromIndex < 0 || fromIndex >= fCount || toIndex < 0 || toIndex >= fCount)
    return false;
  // toIndex counts in the list without the item, so the item ends up at toIndex: moving 0 to 2 in
  // [a, b, c, d] gives [b, c, a, d]. The add needs no new storage, as the removal freed a slot.
  void* item = RemoveItem(fromIndex);
  return AddItem(item, toIndex);
}

void* BList::ItemAt(int32 index) const
{
  if (index < 0 || index >= fCount)
    return nullptr;
  return fItems[index];
}

void* BList::FirstItem() const { return ItemAt(0); }
void* BList::LastItem() const { return ItemAt(fCount - 1); }

bool BList::HasItem(void* item) const { return IndexOf(item) >= 0; }

int32 BList::IndexOf(void* item) const
{
  for (int32 i = 0; i < fCount; ++i) {
    if (fItems[i] == item)
      return i;
  }
  return -1;
}

// A func that returns true ends the walk.
void BList::DoForEach(bool (*func)(void* item))
{
  if (func == nullptr)
    return;
  for (int32 i = 0; i < fCount; ++i) {
    if (func(fItems[i]))
      break;
  }
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
  if (func == nullptr)
    return;
  for (int32 i = 0; i < fCount; ++i) {
    if (func(fItems[i], arg))
      break;
  }
}
