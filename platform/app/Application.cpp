#include <Application.h>

#include <OS.h>
#include <X11Display.h>

#include <stdlib.h>
#include <string.h>

BApplication* be_app = nullptr;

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
  fQuitting = false;
  ReadyToRun();
  while (!fQuitting) {
    DispatchPendingMessages();
    if (fQuitting)
      break;
    // Wakes at least ten times a second, so that messages posted to the
    // application from a window's hook are handled without an X event.
    if (!be_private::x11::HandleEvents(100000))
      break;
  }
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
