// The link between BApplication::Run (app kit, libbe) and the display's
// event handling (interface kit, libbe_interface). The interface kit
// installs its handler when it is loaded; a program without it has no
// windows, so there are no events to wait for.
#ifndef ZU_BE_EVENT_LOOP_H
#define ZU_BE_EVENT_LOOP_H

#include <OS.h>

namespace be_private {

// Handles the display's events, waiting up to `timeout` microseconds for
// the first; false when no window is on the display.
typedef bool (*DisplayEventHandler)(bigtime_t timeout);

// Installs the handler (null removes it).
BE_EXPORT void SetDisplayEventHandler(DisplayEventHandler handler);
// Calls the installed handler; false when there is none.
bool HandleDisplayEvents(bigtime_t timeout);

}  // namespace be_private

#endif
