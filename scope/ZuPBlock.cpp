#include "ZuPBlock.h"

#include "ZuPFunction.h"
#include "ZuPVariable.h"

// Most blocks hold few blocks; a chain of nested ones holds one each, so the
// list of nested blocks grows in small steps.
ZuPBlock::ZuPBlock() : begin(0), length(-1), function(nullptr), parent(nullptr), blocks(4), variables(20) {}

ZuPBlock::~ZuPBlock()
{
  Empty();
}

void ZuPBlock::Empty()
{
  // Blocks nest as deep as the braces of the text, so the tree below this
  // block is taken apart without recursion: a nested block's own children
  // are moved into this block's list before the block itself is deleted.
  while (!blocks.IsEmpty()) {
    ZuPBlock* block = static_cast<ZuPBlock*>(blocks.RemoveItem(blocks.CountItems() - 1));
    if (!blocks.AddList(&block->blocks)) {
      block->Empty();  // out of memory: fall back to recursion
    }
    block->blocks.MakeEmpty();
    delete block;
  }
  for (int32 i = 0; i < variables.CountItems(); ++i)
    delete static_cast<ZuPVariable*>(variables.ItemAtFast(i));
  variables.MakeEmpty();
}

uint32 ZuPBlock::GetAbsolutePointerToBegin() const
{
  // Iterative for the same reason as Empty.
  uint32 offset = begin;
  const ZuPBlock* block = this;
  while (block->parent != nullptr) {
    block = block->parent;
    offset += block->begin;
  }
  if (block->function != nullptr)
    offset += block->function->begin;
  return offset;
}
