// The scripted clock shared by snooze, system_time and the testing
// interface's pointer scripts.
#ifndef ZU_BE_CLOCK_H
#define ZU_BE_CLOCK_H

#include <OS.h>

namespace be_private {

// While the scripted clock runs, snooze advances it instead of sleeping.
BE_EXPORT void StartScriptedClock();
BE_EXPORT void StopScriptedClock();
BE_EXPORT bool ScriptedClockRunning();
BE_EXPORT bigtime_t ScriptedClockNow();
// How many snooze calls the scripted clock has taken.
BE_EXPORT int32 ScriptedSnoozeCount();

}  // namespace be_private

#endif
