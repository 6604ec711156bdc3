// Message codes of the application and interface kits, and the built-in
// cursor images.
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

#include <SupportDefs.h>

enum {
  B_ABOUT_REQUESTED = 0x5F414252 /* '_ABR' */,
  B_WINDOW_ACTIVATED = 0x5F414354 /* '_ACT' */,
  B_KEY_DOWN = 0x5F4B5944 /* '_KYD' */,
  B_KEY_UP = 0x5F4B5955 /* '_KYU' */,
  B_MOUSE_DOWN = 0x5F4D444E /* '_MDN' */,
  B_MOUSE_MOVED = 0x5F4D4D56 /* '_MMV' */,
  B_MOUSE_UP = 0x5F4D5550 /* '_MUP' */,
  B_MOUSE_WHEEL_CHANGED = 0x5F4D5743 /* '_MWC' */,
  B_QUIT_REQUESTED = 0x5F515251 /* '_QRQ' */,
  B_VIEW_MOVED = 0x5F564D56 /* '_VMV' */,
  B_VIEW_RESIZED = 0x5F565253 /* '_VRS' */,
  B_WINDOW_MOVED = 0x5F574D56 /* '_WMV' */,
  B_WINDOW_RESIZED = 0x5F575253 /* '_WRS' */,
  B_PULSE = 0x5F50554C /* '_PUL' */,
  B_READY_TO_RUN = 0x5F525452 /* '_RTR' */,
  B_CONTROL_INVOKED = 0x5F434956 /* '_CIV' */,
  B_CONTROL_MODIFIED = 0x5F434D44 /* '_CMD' */,
  B_SIMPLE_DATA = 0x44415441 /* 'DATA' */,
  B_NO_REPLY = 0x5F4E5250 /* '_NRP' */,
  B_MESSAGE_NOT_UNDERSTOOD = 0x5F4D4E55 /* '_MNU' */
};

// Cursor images in the 68-byte format BCursor takes: size (16), bit depth
// (1), hot spot y and x, 32 bytes of colour bits and 32 bytes of mask.
extern BE_EXPORT const unsigned char B_HAND_CURSOR[];
extern BE_EXPORT const unsigned char B_I_BEAM_CURSOR[];

#endif
