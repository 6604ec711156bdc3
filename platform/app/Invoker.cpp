/*
 * Keeps a message and a destination, and posts the message through the destination's looper when
 * invoked. Either a handler or a looper is enough as a target. The looper of a handler set alone
 * is looked up at each call, so the handler is still reached after it moves to another looper.
 */
#include <Invoker.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

BInvoker::BInvoker() : fMessage(nullptr), fHandler(nullptr), fLooper(nullptr) {}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
  : fMessage(message), fHandler(nullptr), fLooper(nullptr)
{
  SetTarget(handler, looper);
}

BInvoker::~BInvoker()
{
  delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
  // Without this early return, setting the same message again would delete it and then keep the
  // dangling pointer.
  if (message == fMessage)
    return B_OK;
  delete fMessage;
  fMessage = message;
  return B_OK;
}

uint32 BInvoker::Command() const
{
  return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
  fHandler = const_cast<BHandler*>(handler);
  fLooper = const_cast<BLooper*>(looper);
  if (fHandler != nullptr && fLooper != nullptr && fHandler->Looper() != fLooper)
    return B_MISMATCHED_VALUES;
  return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
  BLooper* target = fLooper;
  if (target == nullptr && fHandler != nullptr)
    target = fHandler->Looper();
  if (looper != nullptr)
    *looper = target;
  // With only a looper set, the looper itself is named as the handler, so Invoke bypasses its
  // preferred handler.
  if (fHandler != nullptr)
    return fHandler;
  return target;
}

status_t BInvoker::Invoke(BMessage* message)
{
  return InvokeNotify(message, B_CONTROL_INVOKED);
}

status_t BInvoker::InvokeNotify(BMessage* message, uint32)
{
  if (message == nullptr)
    message = fMessage;
  if (message == nullptr)
    return B_BAD_VALUE;
  BLooper* looper = nullptr;
  BHandler* handler = Target(&looper);
  if (looper == nullptr)
    return B_BAD_HANDLER;
  return looper->PostMessage(message, handler);
}
