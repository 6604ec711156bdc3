// BLooper: a handler that owns other handlers and a queue of messages, with
// a recursive lock. This layer runs no thread of its own for a looper:
// posted messages wait in the queue until DispatchPendingMessages() (which
// the testing interface and the window system call) hands them out.
#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <List.h>

class BMessage;
class BLooperLock;

class BE_EXPORT BLooper : public BHandler {
public:
  BLooper(const char* name = nullptr, int32 priority = 10, int32 portCapacity = 200);
  ~BLooper() override;

  // The lock may be taken several times by the same thread; each Lock
  // needs its Unlock.
  bool Lock();
  void Unlock();
  status_t LockWithTimeout(bigtime_t timeout);
  bool IsLocked() const;
  thread_id LockingThread() const;
  int32 CountLocks() const;

  void AddHandler(BHandler* handler);
  bool RemoveHandler(BHandler* handler);
  int32 CountHandlers() const;
  BHandler* HandlerAt(int32 index) const;
  int32 IndexOf(BHandler* handler) const;
  BHandler* PreferredHandler() const { return fPreferred; }
  void SetPreferredHandler(BHandler* handler) { fPreferred = handler; }

  // Queues a copy of the message for the handler (the preferred handler,
  // else the looper itself, when handler is null). B_BAD_VALUE for a null
  // message, B_MISMATCHED_VALUES for a handler of another looper.
  status_t PostMessage(uint32 command);
  status_t PostMessage(BMessage* message, BHandler* handler = nullptr, BHandler* replyTo = nullptr);
  int32 CountQueuedMessages() const;
  // Hands every queued message to its handler through DispatchMessage,
  // under the looper's lock, including messages queued meanwhile. When a
  // handler quits the looper, the looper is deleted once that message has
  // been handled and the rest of the queue is dropped.
  void DispatchPendingMessages();

  virtual void DispatchMessage(BMessage* message, BHandler* handler);
  void MessageReceived(BMessage* message) override;
  BMessage* CurrentMessage() const { return fCurrent; }

  virtual thread_id Run();
  // Deletes the looper; the caller holds its lock. Called while the looper
  // dispatches a message, it deletes it once that message is handled.
  virtual void Quit();
  virtual bool QuitRequested();

private:
  friend class BWindowState;
  // Dispatches the message at once (it stays the caller's), with the lock
  // taken and CurrentMessage() set for the time of the call.
  void DispatchNow(BMessage* message, BHandler* handler);

  BLooperLock* fLock;
  BList fHandlers;
  BList fQueue;
  BHandler* fPreferred;
  BMessage* fCurrent;
  int32 fDispatchDepth;
  bool fQuitPending;
};

#endif
