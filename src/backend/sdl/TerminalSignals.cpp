// The end signals' handler records the request, starts the deadline and makes sure the
// main thread's wait is cut short; the deadline is a timer whose signal ends the process
// with _exit, which is safe in a handler and waits for nothing: not for a display server
// that has stopped reading, nor for a thread that holds a lock.
#include "backend/sdl/TerminalSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <initializer_list>
#include <sys/syscall.h>
#include <unistd.h>

namespace backend {
namespace {

std::atomic<bool> requested{false};
std::atomic<bool> deadlineStarted{false};
std::atomic<bool> deadlineReady{false};
timer_t deadline{};
pid_t mainThread = 0;

// The deadline's own timer ends the game; SIGALRM from anyone else (kill, alarm) has
// the default action, as it has in any program that set no alarm: the process ends by
// that signal.
void onAlarm(int number, siginfo_t* info, void*) {
    if (info->si_code == SI_TIMER && deadlineStarted.load()) _exit(0);
    signal(number, SIG_DFL);
    raise(number);
}

// A signal meant for the process goes to any of its threads that does not block it. The
// main thread's wait is cut short only when it is the one: any other hands it on.
void onEndSignal(int number) {
    const int saved = errno;
    requested.store(true);
    startEndDeadline();
    if (syscall(SYS_gettid) != mainThread) syscall(SYS_tgkill, mainThread, mainThread, number);
    errno = saved;
}

bool install(int number, void (*handler)(int), void (*withInfo)(int, siginfo_t*, void*)) {
    struct sigaction action = {};
    if (withInfo != nullptr)
        action.sa_sigaction = withInfo;
    else
        action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int other : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&action.sa_mask, other);
    // No SA_RESTART: the signal cuts the wait for events short, so the request is seen
    // at once.
    action.sa_flags = withInfo != nullptr ? SA_SIGINFO : 0;
    return sigaction(number, &action, nullptr) == 0;
}

} // namespace

void takeTerminationSignals() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);

    mainThread = static_cast<pid_t>(syscall(SYS_gettid));
    sigevent timerEnd{};
    timerEnd.sigev_notify = SIGEV_SIGNAL;
    timerEnd.sigev_signo = SIGALRM;
    if (install(SIGALRM, nullptr, onAlarm) &&
        timer_create(CLOCK_MONOTONIC, &timerEnd, &deadline) == 0)
        deadlineReady.store(true);

    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before = {};
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            install(number, onEndSignal, nullptr);
    }
    // The user signals mean nothing to the game: their default action ends it, as it
    // ends any program that does not use them, whatever a library may have set.
    for (int number : {SIGUSR1, SIGUSR2})
        signal(number, SIG_DFL);
}

bool takeEndRequest() {
    return requested.exchange(false);
}

void startEndDeadline() {
    if (!deadlineReady.load() || deadlineStarted.exchange(true)) return;
    itimerspec when{};
    when.it_value.tv_sec = kEndDeadlineMs / 1000;
    when.it_value.tv_nsec = kEndDeadlineMs % 1000 * 1000000;
    timer_settime(deadline, 0, &when, nullptr);
}

} // namespace backend
