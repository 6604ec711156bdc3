/*
 * Runs the main loop by alternating the looper's queued messages with display events. The display
 * side is reached through one atomic function pointer, and without a registered handler the loop
 * ends after its first pass over the queue. Quit only raises a flag that the loop tests, so a
 * message hook may call it.
 */
#include <Application.h>

#include <EventLoop.h>
#include <OS.h>

#include <stdlib.h>
#include <string.h>
#include <atomic>

BApplication* be_app = nullptr;

namespace {

std::atomic<be_private::DisplayEventHandler> sDisplayEventHandler{nullptr};

}  // namespace

namespace be_private {

void SetDisplayEventHandler(DisplayEventHandler handler)
{
  sDisplayEventHandler.store(handler);
}

bool HandleDisplayEvents(bigtime_t timeout)
{
  DisplayEventHandler handler = sDisplayEventHandler.load();
  return handler != nullptr && handler(timeout);
}

}  // namespace be_private

BApplication::BApplication(const char* signature)
  : BLooper(signature), fSignature(strdup(signature != nullptr ? signature : "")),
    fRunning(false), fQuitting(false)
{
  if (be_app == nullptr)
    be_app = this;
}

BApplication::~BApplication()
{
  if (be_app == this)
    be_app = nullptr;
  free(fSignature);
}

thread_id BApplication::Run()
{
  fRunning = true;
  // Cleared before ReadyToRun, so a Quit made in that hook skips the loop, while one made before
  // Run is forgotten.
  fQuitting = false;
  ReadyToRun();
  while (!fQuitting) {
    DispatchPendingMessages();
    if (fQuitting)
      break;
    // Wakes at least ten times a second, so that messages posted to the
    // application from a window's hook are handled without an X event.
    if (!be_private::HandleDisplayEvents(100000))
      break;
  }
  // Handles messages posted during the last call for display events, after which the loop does not
  // come round again.
  DispatchPendingMessages();
  fRunning = false;
  return find_thread(nullptr);
}

void BApplication::Quit()
{
  fQuitting = true;
}

void BApplication::ReadyToRun() {}

const char* BApplication::Signature() const
{
  return fSignature != nullptr ? fSignature : "";
}
