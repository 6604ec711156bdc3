// Waiting for programs that BRoster::Launch started.
#ifndef ZU_BE_LAUNCH_PRIVATE_H
#define ZU_BE_LAUNCH_PRIVATE_H

#include <OS.h>

namespace be_private {

// Waits until the started program ends; B_OK and its exit status, or
// B_BAD_VALUE when it is not one that Launch started (or was reaped).
BE_EXPORT status_t WaitForLaunched(team_id team, int* exitStatus);
// Waits for every started program that has not been waited for.
BE_EXPORT void WaitForAllLaunched();

}  // namespace be_private

#endif
