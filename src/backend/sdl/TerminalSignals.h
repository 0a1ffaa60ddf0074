// The signals a terminal sends, taken as the requests to end that they are.
#pragma once

namespace backend {

// SIGHUP (the terminal the game was started from has closed) ends the game as SIGTERM
// and SIGINT do: SDL turns those into a quit request, which reaches the game as the
// desktop's close. Call once SDL's events have started; a SIGHUP that was ignored when
// the program started (nohup) stays ignored.
void endOnHangup();

// Gives SIGHUP back the action it had before endOnHangup; call before SDL stops.
void restoreHangup();

} // namespace backend
