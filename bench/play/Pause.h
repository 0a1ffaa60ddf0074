// Waiting in the measurement, and ending it early: SIGINT, SIGTERM and SIGHUP make the
// next wait throw Interrupted, so that every child is ended and every probe removed on
// the way out.
#pragma once

#include <stdexcept>

namespace play {

struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

// Catches the signals from now on.
void catchInterrupts();
// Throws Interrupted once a signal came.
void checkInterrupted();
// Sleeps, checking for a signal every 50 ms.
void nap(double seconds);
// The kernel's monotonic clock (perf's -k CLOCK_MONOTONIC) in microseconds.
double nowUs();

} // namespace play
