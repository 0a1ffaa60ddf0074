// SIGHUP handed on as SIGTERM, so that a closed terminal ends the game cleanly: its
// window and its tune are closed and the exit code is 0.
//
//   SIGTERM, SIGINT  SDL's own handler: a quit request, then the desktop's close
//   SIGHUP           raised again as SIGTERM, so it goes the same way
//   SIGQUIT          the default action, an end at once with a core dump: Ctrl+\ is
//                    the terminal's request to stop a program where it stands and look
//                    at it, which a clean close would hide; the game keeps nothing that
//                    such an end could lose
#include "backend/sdl/TerminalSignals.h"

#include <csignal>

namespace backend {
namespace {

struct sigaction previousHangup = {};
bool hangupTaken = false;

// raise is safe in a signal handler. The SIGTERM goes to this same thread, which has
// SIGHUP unblocked and so SIGTERM too (SDL's threads block both), and its handler runs
// before this one returns.
void handOnAsTerminate(int) {
    raise(SIGTERM);
}

bool handled(const struct sigaction& action) {
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

} // namespace

void endOnHangup() {
    if (hangupTaken) return;
    struct sigaction hangup = {};
    struct sigaction terminate = {};
    if (sigaction(SIGHUP, nullptr, &hangup) != 0 || hangup.sa_handler != SIG_DFL) return;
    // Without a handler of SDL's for SIGTERM the raise would end the game uncleanly.
    if (sigaction(SIGTERM, nullptr, &terminate) != 0 || !handled(terminate)) return;
    struct sigaction handOn = {};
    handOn.sa_handler = handOnAsTerminate;
    sigemptyset(&handOn.sa_mask);
    // No SA_RESTART, as with SDL's handler: the signal cuts a wait for events short, so
    // the quit request is seen at once.
    handOn.sa_flags = 0;
    if (sigaction(SIGHUP, &handOn, &previousHangup) == 0) hangupTaken = true;
}

void restoreHangup() {
    if (!hangupTaken) return;
    sigaction(SIGHUP, &previousHangup, nullptr);
    hangupTaken = false;
}

} // namespace backend
