// The requests to end that come as signals, and the bound on how long the end may take.
#pragma once

namespace backend {

// First thing in main, before any library starts a thread or touches the display:
//   SIGTERM, SIGINT, SIGHUP  a request to end, seen by the SDL backend's wait as the
//                            desktop's close (takeEndRequest); the end must then come
//                            within a deadline (startEndDeadline). One that was ignored
//                            when the program started (nohup) stays ignored.
//   SIGPIPE                  ignored: a write to a closed pipe fails where it is made
//   SIGALRM                  the end's deadline (below); sent by anyone else, the
//                            default action: the process ends by the signal
//   SIGUSR1, SIGUSR2         the default action: the process ends by the signal
//   SIGQUIT                  the default action, an end at once with a core dump: the
//                            terminal's quit key (Ctrl+\ ) asks to stop a program where
//                            it stands and look at it, which a clean close would hide;
//                            the game keeps nothing that such an end could lose
// Without this call SDL's own handlers take SIGTERM and SIGINT (as in tests), and a
// close request sets no deadline.
void takeTerminationSignals();

// True once for every request that came as a signal since it was last asked.
bool takeEndRequest();

// The program is ending (a signal, the desktop's close): should the display server not
// take its last requests, or anything else hold the end up, the process ends with exit
// code 0 when kEndDeadlineMs have passed since the first call. Safe in a signal handler.
void startEndDeadline();

inline constexpr long kEndDeadlineMs = 750;

} // namespace backend
