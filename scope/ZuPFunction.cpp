/*
 * Frees a function's records through one path shared by destruction and explicit clearing, which
 * leaves names and begin untouched.
 */
#include "ZuPFunction.h"

#include "ZuPBlock.h"
#include "ZuPVariable.h"

ZuPFunction::ZuPFunction() : blocks(20), arguments(20), begin(0) {}

ZuPFunction::~ZuPFunction()
{
  Empty();
}

void ZuPFunction::Empty()
{
  for (int32 i = 0; i < blocks.CountItems(); ++i)
    delete static_cast<ZuPBlock*>(blocks.ItemAtFast(i));
  // The list still holds deleted pointers; dropping them keeps a second Empty from freeing them
  // again.
  blocks.MakeEmpty();
  for (int32 i = 0; i < arguments.CountItems(); ++i)
    delete static_cast<ZuPVariable*>(arguments.ItemAtFast(i));
  arguments.MakeEmpty();
}
