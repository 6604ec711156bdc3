// One pair of braces recorded by the scope tracker.
//
// A block owns the blocks nested directly in it and the variables declared
// directly in it; its function and parent are plain references into the
// same tree.
#ifndef ZU_P_BLOCK_H
#define ZU_P_BLOCK_H

#include <ZuExport.h>

#include <List.h>
#include <SupportDefs.h>

class ZuPFunction;

class ZU_EXPORT ZuPBlock {
public:
  ZuPBlock();
  ~ZuPBlock();

  ZuPBlock(const ZuPBlock&) = delete;
  ZuPBlock& operator=(const ZuPBlock&) = delete;

  // Deletes the nested blocks (with all they own), then the variables.
  void Empty();

  // The begin as an offset from the start of the text: the parent's absolute
  // begin plus begin, or begin plus the function's begin for an outermost
  // block. For blocks made by a parse this is the offset of the "{", except
  // for a file-level block, where it is the offset just past it.
  uint32 GetAbsolutePointerToBegin() const;

  // Relative to the parent's absolute begin, to the function's begin
  // (outermost block of a function) or to the start of the text (file-level
  // block).
  uint32 begin;
  // -1 while open; once closed, the offset of the "}" minus the absolute
  // begin.
  int32 length;
  ZuPFunction* function;  // not owned; null for a file-level block
  ZuPBlock* parent;       // not owned; null for an outermost block
  BList blocks;           // of ZuPBlock*, owned, in opening order
  BList variables;        // of ZuPVariable*, owned, in declaration order
};

#endif
