// BApplication: the program's application object and its event loop. The
// loop handles the window system's events for the windows shown on a
// display (see docs/platform.md); a program without a display has nothing
// to wait for, and Run returns at once.
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <Looper.h>

class BE_EXPORT BApplication : public BLooper {
public:
  // The first application object made becomes be_app.
  explicit BApplication(const char* signature);
  ~BApplication() override;

  // Calls ReadyToRun, then handles events until Quit is called or no
  // window is left on the display. Returns the calling thread's id.
  thread_id Run() override;
  // Ends Run. Unlike other loopers, the application object is not deleted:
  // the program does that after Run has returned.
  void Quit() override;
  // Called once Run starts.
  virtual void ReadyToRun();

  const char* Signature() const;
  bool IsRunning() const { return fRunning; }

private:
  char* fSignature;
  bool fRunning;
  bool fQuitting;
};

extern BE_EXPORT BApplication* be_app;

#endif
