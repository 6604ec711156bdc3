// Kernel services of the platform layer: time, sleeping and thread ids.
#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 sem_id;
typedef int32 area_id;
typedef int32 port_id;

#define B_INFINITE_TIMEOUT ((bigtime_t)0x7fffffffffffffffLL)

#ifdef __cplusplus
extern "C" {
#endif

// Microseconds since an arbitrary start (a monotonic clock). While the
// testing interface runs a scripted pointer, this is the scripted clock.
BE_EXPORT bigtime_t system_time(void);

// Sleeps for the given number of microseconds (none when it is 0 or less).
// While the testing interface runs a scripted pointer, the scripted clock is
// advanced instead and the call returns at once.
BE_EXPORT status_t snooze(bigtime_t microseconds);
BE_EXPORT status_t snooze_until(bigtime_t time, int timeBase);

// The calling thread's id when name is null; B_NAME_NOT_FOUND otherwise.
BE_EXPORT thread_id find_thread(const char* name);

#ifdef __cplusplus
}
#endif

#define B_SYSTEM_TIMEBASE 0

#endif
