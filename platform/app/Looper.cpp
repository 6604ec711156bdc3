/*
 * Queues copies of messages and later hands them to handlers one at a time under a recursive lock.
 * DispatchPendingMessages takes a message off the front, settles its handler and sends it through
 * DispatchNow to DispatchMessage, which acts on a quit request or calls MessageReceived. Quitting
 * in the middle of a dispatch is put off with fQuitPending until the dispatch depth is back to
 * zero, because the running hook still uses the object.
 */
#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A lock that the same thread may take again; it may be destroyed while
// its owner holds it (a looper quits with its lock held).
class BLooperLock {
public:
  bool Lock(bigtime_t timeout)
  {
    std::unique_lock<std::mutex> guard(fMutex);
    std::thread::id me = std::this_thread::get_id();
    // The owner only raises the count and so does not wait for itself; three Locks need three
    // Unlocks before another thread gets in.
    if (fCount > 0 && fOwner == me) {
      fCount++;
      return true;
    }
    auto free = [this] { return fCount == 0; };
    // The infinite timeout is kept apart because adding it to the current time could overflow.
    // Zero and negative timeouts become a single try.
    if (timeout == B_INFINITE_TIMEOUT) {
      fFree.wait(guard, free);
    } else if (!fFree.wait_for(guard, std::chrono::microseconds(timeout > 0 ? timeout : 0), free)) {
      return false;
    }
    fOwner = me;
    fCount = 1;
    fThread = find_thread(nullptr);
    return true;
  }

  void Unlock()
  {
    std::lock_guard<std::mutex> guard(fMutex);
    // A call from a thread that does not hold the lock changes nothing.
    if (fCount == 0 || fOwner != std::this_thread::get_id())
      return;
    if (--fCount == 0) {
      fThread = -1;
      fFree.notify_one();
    }
  }

  bool HeldByCaller() const
  {
    std::lock_guard<std::mutex> guard(fMutex);
    return fCount > 0 && fOwner == std::this_thread::get_id();
  }

  thread_id Thread() const
  {
    std::lock_guard<std::mutex> guard(fMutex);
    return fThread;
  }

  int32 Count() const
  {
    std::lock_guard<std::mutex> guard(fMutex);
    return fCount;
  }

private:
  mutable std::mutex fMutex;
  std::condition_variable fFree;
  std::thread::id fOwner;
  int32 fCount = 0;
  thread_id fThread = -1;
};

namespace {

// Kept out of line: callers that go on using a looper after a Quit that
// was only deferred must not look, to the compiler, like uses after free.
__attribute__((noinline)) void DeleteLooper(BLooper* looper)
{
  delete looper;
}

}  // namespace

BLooper::BLooper(const char* name, int32, int32)
  : BHandler(name),
    fLock(new BLooperLock),
    fPreferred(nullptr),
    fCurrent(nullptr),
    fDispatchDepth(0),
    fQuitPending(false)
{
  // The looper is its own first handler, at index 0, so its Looper() returns itself and a message
  // can name it as target.
  AddHandler(this);
}

BLooper::~BLooper()
{
  for (int32 i = 0; i < fQueue.CountItems(); i++)
    delete static_cast<BMessage*>(fQueue.ItemAt(i));
  fQueue.MakeEmpty();
  // Handlers are detached, not deleted. The looper is among them, and its cleared fLooper keeps
  // ~BHandler from calling RemoveHandler on a looper that is already torn down.
  while (fHandlers.CountItems() > 0) {
    BHandler* handler = static_cast<BHandler*>(fHandlers.RemoveItem(fHandlers.CountItems() - 1));
    handler->fLooper = nullptr;
  }
  delete fLock;
}

bool BLooper::Lock()
{
  return fLock->Lock(B_INFINITE_TIMEOUT);
}

void BLooper::Unlock()
{
  fLock->Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
  return fLock->Lock(timeout) ? B_OK : B_TIMED_OUT;
}

bool BLooper::IsLocked() const
{
  return fLock->HeldByCaller();
}

thread_id BLooper::LockingThread() const
{
  return fLock->Thread();
}

int32 BLooper::CountLocks() const
{
  return fLock->Count();
}

void BLooper::AddHandler(BHandler* handler)
{
  if (handler == nullptr || handler->fLooper == this)
    return;
  // Leaving the old looper first keeps the handler in one list only, and also clears that looper's
  // preferred handler if it was this one.
  if (handler->fLooper != nullptr)
    handler->fLooper->RemoveHandler(handler);
  handler->fLooper = this;
  fHandlers.AddItem(handler);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
  if (handler == nullptr || handler->fLooper != this)
    return false;
  fHandlers.RemoveItem(handler);
  handler->fLooper = nullptr;
  if (fPreferred == handler)
    fPreferred = nullptr;
  return true;
}

int32 BLooper::CountHandlers() const
{
  return fHandlers.CountItems();
}

BHandler* BLooper::HandlerAt(int32 index) const
{
  return static_cast<BHandler*>(fHandlers.ItemAt(index));
}

int32 BLooper::IndexOf(BHandler* handler) const
{
  return fHandlers.IndexOf(handler);
}

status_t BLooper::PostMessage(uint32 command)
{
  BMessage message(command);
  return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler*)
{
  if (message == nullptr)
    return B_BAD_VALUE;
  if (handler != nullptr && handler->Looper() != this)
    return B_MISMATCHED_VALUES;
  // The caller keeps its own message. A target field already in it is dropped from the copy, since
  // AddPointer would append a second value and dispatch reads the first.
  BMessage* copy = new BMessage(*message);
  // The handler travels with the message; a pointer field keeps it.
  copy->RemoveName("_zu:target");
  if (handler != nullptr)
    copy->AddPointer("_zu:target", handler);
  // Posting from another thread waits here while messages are dispatched, because
  // DispatchPendingMessages holds the lock for its whole run.
  Lock();
  fQueue.AddItem(copy);
  Unlock();
  return B_OK;
}

int32 BLooper::CountQueuedMessages() const
{
  return fQueue.CountItems();
}

void BLooper::DispatchPendingMessages()
{
  Lock();
  // Messages posted while these are handled are handled too, up to a limit
  // that keeps a handler that posts to itself from holding the caller.
  for (int32 handled = 0; fQueue.CountItems() > 0 && handled < 10000; handled++) {
    BMessage* message = static_cast<BMessage*>(fQueue.RemoveItem(static_cast<int32>(0)));
    void* target = nullptr;
    BHandler* handler = nullptr;
    if (message->FindPointer("_zu:target", &target) == B_OK) {
      message->RemoveName("_zu:target");
      // The pointer is only compared with the list before it is accepted, since the handler may
      // have been deleted after the post. Such a message is dropped, not redirected to the
      // preferred handler.
      handler = static_cast<BHandler*>(target);
      // The handler may have left the looper since.
      if (fHandlers.IndexOf(handler) < 0)
        handler = nullptr;
      if (handler == nullptr) {
        delete message;
        continue;
      }
    }
    if (handler == nullptr)
      handler = fPreferred != nullptr ? fPreferred : this;
    DispatchNow(message, handler);
    delete message;
    // Nothing of the looper may be touched after the deletion, not even the lock, hence the return
    // without Unlock. In a call nested inside a hook the depth is still above zero, so the outer
    // call does the deletion.
    if (fQuitPending && fDispatchDepth == 0) {
      DeleteLooper(this);
      return;
    }
  }
  Unlock();
}

void BLooper::DispatchNow(BMessage* message, BHandler* handler)
{
  Lock();
  // Restored afterwards, so that when a hook dispatches another message, CurrentMessage() gives
  // the outer one again once the inner one is done.
  BMessage* previous = fCurrent;
  fCurrent = message;
  fDispatchDepth++;
  DispatchMessage(message, handler);
  fDispatchDepth--;
  fCurrent = previous;
  Unlock();
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
  if (message == nullptr)
    return;
  // Only a quit request aimed at the looper itself is acted on here; for another handler it is an
  // ordinary message. Quit is virtual, so an application object ends its loop instead of being
  // deleted.
  if (message->what == B_QUIT_REQUESTED && handler == this) {
    if (QuitRequested())
      Quit();
    return;
  }
  if (handler != nullptr)
    handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
  BHandler::MessageReceived(message);
}

thread_id BLooper::Run()
{
  return find_thread(nullptr);
}


void BLooper::Quit()
{
  if (fDispatchDepth > 0) {
    fQuitPending = true;
    return;
  }
  DeleteLooper(this);
}

bool BLooper::QuitRequested()
{
  return true;
}
