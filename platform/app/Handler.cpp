/*
 * Passes unhandled messages along a chain of handlers and forwards locking to the looper that
 * holds the handler. BLooper sets and clears fLooper; the handler uses it to reach the lock and to
 * leave the looper when destroyed.
 */
#include <Handler.h>

#include <Looper.h>
#include <Message.h>

BHandler::BHandler(const char* name) : fName(name), fLooper(nullptr), fNextHandler(nullptr) {}

BHandler::~BHandler()
{
  if (fLooper != nullptr)
    fLooper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage* message)
{
  // A handler linked to itself would otherwise recurse without end.
  if (fNextHandler != nullptr && fNextHandler != this)
    fNextHandler->MessageReceived(message);
}

void BHandler::SetName(const char* name)
{
  fName.SetTo(name);
}

const char* BHandler::Name() const
{
  return fName.String();
}

void BHandler::SetNextHandler(BHandler* handler)
{
  fNextHandler = handler;
}

bool BHandler::LockLooper()
{
  return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
  BLooper* looper = fLooper;
  if (looper == nullptr)
    return B_BAD_VALUE;
  status_t status = looper->LockWithTimeout(timeout);
  if (status != B_OK)
    return status;
  // The handler may have moved during the wait. The lock just taken then belongs to the old looper
  // and is given back.
  if (fLooper != looper) {
    looper->Unlock();
    return B_MISMATCHED_VALUES;
  }
  return B_OK;
}

void BHandler::UnlockLooper()
{
  if (fLooper != nullptr)
    fLooper->Unlock();
}
