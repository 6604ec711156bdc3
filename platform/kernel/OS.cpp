/*
 * Serves time, sleep and thread ids; one flag, read on each call, decides whether time and sleep
 * use the monotonic system clock or a counter that snooze advances.
 */
#include <OS.h>

#include <Clock.h>

#include <atomic>
#include <errno.h>
#include <time.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> sScripted{false};
std::atomic<bigtime_t> sScriptedNow{0};
std::atomic<int32> sScriptedSnoozes{0};

bigtime_t RealNow()
{
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Part microseconds are dropped: 2 s and 3500 ns give 2000003.
  return static_cast<bigtime_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

namespace be_private {

void StartScriptedClock()
{
  // Both counters are cleared before the flag is raised, so a thread that sees it set finds no
  // values from an earlier run.
  sScriptedNow = 0;
  sScriptedSnoozes = 0;
  sScripted = true;
}

void StopScriptedClock()
{
  sScripted = false;
}

bool ScriptedClockRunning()
{
  return sScripted;
}

bigtime_t ScriptedClockNow()
{
  return sScriptedNow;
}

int32 ScriptedSnoozeCount()
{
  return sScriptedSnoozes;
}

}  // namespace be_private

bigtime_t system_time(void)
{
  if (sScripted)
    return sScriptedNow;
  return RealNow();
}

status_t snooze(bigtime_t microseconds)
{
  if (microseconds <= 0)
    return B_OK;
  if (sScripted) {
    sScriptedSnoozes++;
    sScriptedNow += microseconds;
    return B_OK;
  }
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(microseconds / 1000000);
  ts.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
  // An interrupted nanosleep stores the time left in ts, so the next pass sleeps only the
  // remainder.
  while (nanosleep(&ts, &ts) != 0) {
    if (errno != EINTR)
      return B_ERROR;
  }
  return B_OK;
}

status_t snooze_until(bigtime_t time, int /*timeBase*/)
{
  // A time already past gives a negative difference, and snooze returns B_OK at once.
  return snooze(time - system_time());
}

thread_id find_thread(const char* name)
{
  if (name != nullptr)
    return B_NAME_NOT_FOUND;
  return static_cast<thread_id>(syscall(SYS_gettid));
}
