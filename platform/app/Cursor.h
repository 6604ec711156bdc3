// BCursor: a pointer image. Views choose theirs with BView::SetViewCursor.
#ifndef _CURSOR_H
#define _CURSOR_H

#include <SupportDefs.h>

enum BCursorID {
  B_CURSOR_ID_SYSTEM_DEFAULT = 1,
  B_CURSOR_ID_CONTEXT_MENU,
  B_CURSOR_ID_COPY,
  B_CURSOR_ID_CROSS_HAIR,
  B_CURSOR_ID_FOLLOW_LINK,
  B_CURSOR_ID_GRAB,
  B_CURSOR_ID_GRABBING,
  B_CURSOR_ID_HELP,
  B_CURSOR_ID_I_BEAM,
  B_CURSOR_ID_I_BEAM_HORIZONTAL,
  B_CURSOR_ID_MOVE,
  B_CURSOR_ID_NO_CURSOR,
  B_CURSOR_ID_NOT_ALLOWED,
  B_CURSOR_ID_PROGRESS,
  B_CURSOR_ID_RESIZE_EAST,
  B_CURSOR_ID_RESIZE_WEST,
  B_CURSOR_ID_RESIZE_EAST_WEST,
  B_CURSOR_ID_RESIZE_NORTH,
  B_CURSOR_ID_RESIZE_SOUTH,
  B_CURSOR_ID_RESIZE_NORTH_SOUTH
};

class BE_EXPORT BCursor {
public:
  // From the 68-byte image format (see AppDefs.h). Other data (null, or a
  // size or depth other than 16 and 1) gives the system default image.
  BCursor(const void* cursorData);
  BCursor(BCursorID id);
  BCursor(const BCursor& other);
  ~BCursor();
  BCursor& operator=(const BCursor& other);
  bool operator==(const BCursor& other) const;
  bool operator!=(const BCursor& other) const { return !(*this == other); }

  // B_CURSOR_ID_SYSTEM_DEFAULT.. for a built-in cursor, 0 for one made
  // from an image.
  BCursorID ID() const { return fID; }
  // The 68-byte image (for a built-in cursor, its image or the default one).
  const uint8* Data() const { return fData; }

private:
  BCursorID fID;
  uint8 fData[68];
};

extern BE_EXPORT const BCursor* B_CURSOR_SYSTEM_DEFAULT;
extern BE_EXPORT const BCursor* B_CURSOR_I_BEAM;

#endif
