// BInvoker: a message and a target to which Invoke sends it.
#ifndef _INVOKER_H
#define _INVOKER_H

#include <AppDefs.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class BE_EXPORT BInvoker {
public:
  BInvoker();
  BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
  virtual ~BInvoker();

  // Takes ownership of the message (which may be null).
  virtual status_t SetMessage(BMessage* message);
  BMessage* Message() const { return fMessage; }
  uint32 Command() const;

  // The target is a handler (with its looper) or a looper.
  virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
  BHandler* Target(BLooper** looper = nullptr) const;
  bool IsTargetLocal() const { return true; }

  // Posts a copy of message (the invoker's own when null) to the target.
  // B_BAD_VALUE without a message, B_BAD_HANDLER without a target.
  virtual status_t Invoke(BMessage* message = nullptr);
  status_t InvokeNotify(BMessage* message, uint32 kind = B_CONTROL_INVOKED);

private:
  BInvoker(const BInvoker&) = delete;
  BInvoker& operator=(const BInvoker&) = delete;

  BMessage* fMessage;
  BHandler* fHandler;
  BLooper* fLooper;
};

#endif
