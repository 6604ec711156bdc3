/*
 * Keeps a picture's pixels in one zeroed block of four bytes a pixel and, on request, lends them
 * to an off-screen window. Both constructors go through Init, which either sets up the block, the
 * sizes and the window or leaves a bitmap without bits; a null fBits is what InitCheck reports as
 * failure. Calls about views and locking are passed to the window and give false, zero or null
 * when there is none. Reallocate swaps in a new block, so a pointer taken from Bits() earlier is
 * no longer valid after it.
 */
#include <Bitmap.h>

#include <View.h>
#include <ViewPrivate.h>
#include <Window.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Larger pictures are refused rather than allocated.
const double kMaxPixels = 8192.0 * 8192.0;

}  // namespace

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool /*needsContiguousMemory*/)
{
  Init(bounds, space, acceptsViews, false);
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space)
{
  Init(bounds, space, (flags & B_BITMAP_ACCEPTS_VIEWS) != 0, (flags & B_BITMAP_CLEAR_TO_WHITE) != 0);
}

void BBitmap::Init(BRect bounds, color_space space, bool acceptsViews, bool clearToWhite)
{
  // Every field gets a value before the first early return, so a refused bitmap has zero sizes and
  // null pointers for the destructor and the other methods to rely on.
  fBounds = bounds;
  fSpace = space;
  fBits = nullptr;
  fWidth = fHeight = fBytesPerRow = 0;
  fWindow = nullptr;
  if (space != B_RGB32 && space != B_RGBA32)
    return;
  // Bounds include both edges, hence the + 1: left 0 and right 99 give 100 pixels. The 1e-6 keeps
  // a difference that rounding left just under a whole number from losing a pixel.
  double width = floor(static_cast<double>(bounds.right) - bounds.left + 1e-6) + 1;
  double height = floor(static_cast<double>(bounds.bottom) - bounds.top + 1e-6) + 1;
  // The negated comparisons also refuse NaN, which fails every comparison. The pixel limit keeps
  // the byte count within int32: 8192 * 8192 * 4 is 268435456.
  if (!(width >= 1) || !(height >= 1) || width * height > kMaxPixels)
    return;
  fWidth = static_cast<int32>(width);
  fHeight = static_cast<int32>(height);
  fBytesPerRow = fWidth * 4;
  fBits = static_cast<uint8*>(calloc(static_cast<size_t>(fBytesPerRow) * fHeight, 1));
  if (fBits == nullptr) {
    fWidth = fHeight = fBytesPerRow = 0;
    return;
  }
  if (clearToWhite)
    memset(fBits, 0xff, static_cast<size_t>(fBytesPerRow) * fHeight);
  // The window comes last because its constructor is handed this bitmap, whose bits and sizes are
  // complete by now.
  if (acceptsViews)
    fWindow = new BWindow(this);
}

BBitmap::~BBitmap()
{
  // fWindow is cleared first, so a call made on the bitmap while the window is being torn down
  // finds no window. The bits are freed only after the window is gone, since its views draw into
  // them.
  if (fWindow != nullptr) {
    BWindow* window = fWindow;
    fWindow = nullptr;
    window->Lock();
    delete window;
  }
  free(fBits);
}

void BBitmap::Reallocate(BRect bounds)
{
  int32 width = static_cast<int32>(floor(static_cast<double>(bounds.right) - bounds.left + 1e-6)) + 1;
  int32 height = static_cast<int32>(floor(static_cast<double>(bounds.bottom) - bounds.top + 1e-6)) + 1;
  if (width < 1 || height < 1 || static_cast<double>(width) * height > kMaxPixels)
    return;
  // The new block is obtained before the old one is given up, so a failed allocation leaves the
  // bitmap as it was.
  uint8* bits = static_cast<uint8*>(calloc(static_cast<size_t>(width) * 4 * height, 1));
  if (bits == nullptr)
    return;
  // Rows are copied one by one because their spacing changes with the width: going from 100 to 50
  // pixels, row 1 moves from byte 400 to byte 200. Added pixels stay zero, and a bitmap without
  // bits has fHeight 0 and copies nothing.
  for (int32 y = 0; y < height && y < fHeight; y++)
    memcpy(bits + static_cast<size_t>(y) * width * 4, fBits + static_cast<size_t>(y) * fBytesPerRow,
           static_cast<size_t>(width < fWidth ? width : fWidth) * 4);
  free(fBits);
  fBits = bits;
  fBounds = bounds;
  fWidth = width;
  fHeight = height;
  fBytesPerRow = width * 4;
}

status_t BBitmap::InitCheck() const
{
  return fBits != nullptr ? B_OK : B_BAD_VALUE;
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space /*space*/)
{
  if (data == nullptr || fBits == nullptr || length <= 0 || offset < 0 || offset >= BitsLength())
    return;
  // Subtracting avoids the overflow that offset + length could cause. With 400 bytes of bits, 20
  // bytes at offset 390 are cut to 10. The bytes are copied as they are, without conversion from
  // the given colour space.
  if (length > BitsLength() - offset)
    length = BitsLength() - offset;
  memcpy(fBits + offset, data, static_cast<size_t>(length));
}

void BBitmap::AddChild(BView* view)
{
  if (fWindow != nullptr)
    fWindow->AddChild(view);
}

bool BBitmap::RemoveChild(BView* view)
{
  return fWindow != nullptr && fWindow->RemoveChild(view);
}

int32 BBitmap::CountChildren() const
{
  return fWindow != nullptr ? fWindow->CountChildren() : 0;
}

BView* BBitmap::ChildAt(int32 index) const
{
  return fWindow != nullptr ? fWindow->ChildAt(index) : nullptr;
}

BView* BBitmap::FindView(const char* name) const
{
  return fWindow != nullptr ? fWindow->FindView(name) : nullptr;
}

BView* BBitmap::FindView(BPoint point) const
{
  return fWindow != nullptr ? fWindow->FindView(point) : nullptr;
}

bool BBitmap::Lock()
{
  // A bitmap without a window can't be locked, even when its bits are valid, so false here doesn't
  // mean the picture is unusable.
  return fWindow != nullptr && fWindow->Lock();
}

void BBitmap::Unlock()
{
  if (fWindow != nullptr)
    fWindow->Unlock();
}

bool BBitmap::IsLocked() const
{
  return fWindow != nullptr && fWindow->IsLocked();
}
