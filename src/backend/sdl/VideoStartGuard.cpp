#include "backend/sdl/VideoStartGuard.h"

#include <array>
#include <csignal>
#include <unistd.h>

namespace backend {

namespace {

constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The guard's line and the actions it replaced; set only while a guard stands, read by
// the handler alone.
const std::string* guardedLine = nullptr;
std::array<struct sigaction, kCrashSignals.size()> previousActions{};

void onCrash(int) {
    if (guardedLine != nullptr)
        (void)!write(STDERR_FILENO, guardedLine->data(), guardedLine->size());
    _exit(1);
}

} // namespace

VideoStartGuard::VideoStartGuard(std::string line) : line_(std::move(line)) {
    guardedLine = &line_;
    struct sigaction action = {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < kCrashSignals.size(); ++i)
        sigaction(kCrashSignals[i], &action, &previousActions[i]);
}

VideoStartGuard::~VideoStartGuard() {
    for (size_t i = 0; i < kCrashSignals.size(); ++i)
        sigaction(kCrashSignals[i], &previousActions[i], nullptr);
    guardedLine = nullptr;
}

} // namespace backend
