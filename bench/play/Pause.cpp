// A flag set by the signal handler, looked at by every wait.
#include "play/Pause.h"

#include <algorithm>
#include <csignal>
#include <ctime>

namespace play {

namespace {

// The handler does no more than set this flag; the exception is thrown from checkInterrupted(), in
// the normal flow of the program. The flag is not cleared, so each later nap() throws too.
volatile std::sig_atomic_t interrupted = 0;

} // namespace

void catchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = [](int) { interrupted = 1; };
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
}

void checkInterrupted() {
    if (interrupted) throw Interrupted();
}

void nap(double seconds) {
    const double end = nowUs() + seconds * 1e6;
    // What is left is worked out anew from the clock, so a sleep cut short or overrun does not add
    // up.
    for (double left = seconds * 1e6; left > 0; left = end - nowUs()) {
        checkInterrupted();
        const double slice = std::min(left, 50000.0);
        // A slice is at most 50,000,000 ns, within the one second that tv_nsec may hold.
        timespec pause{0, static_cast<long>(slice * 1000)};
        nanosleep(&pause, nullptr);
    }
    checkInterrupted();
}

double nowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1000;
}

} // namespace play
