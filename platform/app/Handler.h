// BHandler: an object that receives messages, owned by at most one looper.
#ifndef _HANDLER_H
#define _HANDLER_H

#include <OS.h>
#include <String.h>

class BLooper;
class BMessage;

class BE_EXPORT BHandler {
public:
  BHandler(const char* name = nullptr);
  virtual ~BHandler();

  // Without an override, a message goes on to the next handler, if any.
  virtual void MessageReceived(BMessage* message);

  BLooper* Looper() const { return fLooper; }
  void SetName(const char* name);
  const char* Name() const;
  virtual void SetNextHandler(BHandler* handler);
  BHandler* NextHandler() const { return fNextHandler; }

  // Locks the handler's looper. Fails (false, B_BAD_VALUE) when the handler
  // has no looper or leaves it while the call waits for the lock.
  bool LockLooper();
  status_t LockLooperWithTimeout(bigtime_t timeout);
  void UnlockLooper();

private:
  friend class BLooper;
  BHandler(const BHandler&) = delete;
  BHandler& operator=(const BHandler&) = delete;

  BString fName;
  BLooper* fLooper;
  BHandler* fNextHandler;
};

#endif
