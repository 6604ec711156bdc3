// BRoster: starts the application that handles a MIME type.
//
// The preferred application of a type comes from the handler table: the
// file named by the environment variable ZU_HANDLERS, else
// $XDG_CONFIG_HOME/zu/handlers, else ~/.config/zu/handlers. Each line holds
// a MIME type ("text/html"), a supertype pattern ("text/*") or "*", then
// blanks, then the program (a path, or a name looked up in PATH) and, after
// further blanks, fixed arguments. Blank lines and lines starting with "#"
// are skipped; the first matching line wins, exact types before patterns.
// Without a matching line the program is xdg-open.
//
// The program is started directly with an argument vector: the program, its
// fixed arguments, then the launch arguments. No shell is involved. When a
// launch argument begins with "-", "--" is put before the launch arguments
// so that the program does not take it for an option.
#ifndef _ROSTER_H
#define _ROSTER_H

#include <OS.h>

class BMessage;

class BE_EXPORT BRoster {
public:
  BRoster();
  ~BRoster();

  // Returns B_OK once the program has been started (its process id in
  // appTeam), B_BAD_VALUE for a null or empty type or a negative count or
  // null vector with a positive count, B_LAUNCH_FAILED_APP_NOT_FOUND when
  // the program cannot be found, B_LAUNCH_FAILED when it cannot be started.
  status_t Launch(const char* mimeType, int argc, const char* const* args,
                  team_id* appTeam = nullptr) const;
  status_t Launch(const char* mimeType, int argc, char** args, team_id* appTeam = nullptr) const;
  // Starts the program with no launch arguments.
  status_t Launch(const char* mimeType, BMessage* initialMessage = nullptr,
                  team_id* appTeam = nullptr) const;
};

extern BE_EXPORT const BRoster* be_roster;

#endif
