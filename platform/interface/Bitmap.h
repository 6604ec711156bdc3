// BBitmap: a picture in memory. A bitmap made to accept views has an
// off-screen window of its own, so that views added to it draw into its
// bits: lock it, draw, unlock.
#ifndef _BITMAP_H
#define _BITMAP_H

#include <GraphicsDefs.h>
#include <Rect.h>

class BView;
class BWindow;

enum {
  B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
  B_BITMAP_CLEAR_TO_WHITE = 0x00000004
};

class BE_EXPORT BBitmap {
public:
  // Bounds (0, 0, w - 1, h - 1) give w by h pixels. Only B_RGB32 and
  // B_RGBA32 are supported (four bytes a pixel: blue, green, red, alpha);
  // other spaces, invalid bounds and pictures of more than 8192 × 8192
  // pixels leave the bitmap with no bits and no views (InitCheck() reports
  // B_BAD_VALUE). The bits start as zeros.
  BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
          bool needsContiguousMemory = false);
  BBitmap(BRect bounds, uint32 flags, color_space space = B_RGB32);
  virtual ~BBitmap();

  status_t InitCheck() const;
  bool IsValid() const { return InitCheck() == B_OK; }
  BRect Bounds() const { return fBounds; }
  color_space ColorSpace() const { return fSpace; }
  void* Bits() const { return fBits; }
  int32 BitsLength() const { return fBytesPerRow * fHeight; }
  int32 BytesPerRow() const { return fBytesPerRow; }
  // Copies length bytes into the bits at offset (clipped to the bits).
  void SetBits(const void* data, int32 length, int32 offset, color_space space);

  // Only for bitmaps that accept views; otherwise they do nothing or
  // return null/false.
  void AddChild(BView* view);
  bool RemoveChild(BView* view);
  int32 CountChildren() const;
  BView* ChildAt(int32 index) const;
  BView* FindView(const char* name) const;
  BView* FindView(BPoint point) const;
  bool Lock();
  void Unlock();
  bool IsLocked() const;
  // The bitmap's off-screen window (null unless it accepts views).
  BWindow* Window() const { return fWindow; }

private:
  friend class BWindow;
  BBitmap(const BBitmap&) = delete;
  BBitmap& operator=(const BBitmap&) = delete;
  void Init(BRect bounds, color_space space, bool acceptsViews, bool clearToWhite);
  // Gives the bitmap new dimensions, keeping the top-left of its pixels.
  void Reallocate(BRect bounds);

  BRect fBounds;
  color_space fSpace;
  uint8* fBits;
  int32 fWidth;
  int32 fHeight;
  int32 fBytesPerRow;
  BWindow* fWindow;
};

#endif
