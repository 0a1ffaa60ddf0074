// Runs a call that must not hang, with a time limit kept by a watchdog thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace harness {

// The call runs on the test's own thread, as the game calls the backend: SDL keeps
// per-thread data (its error text) that it frees only for threads it started itself,
// so a helper thread calling into it would leak. A call that hangs cannot be taken
// back, so the watchdog reports the failure and ends the process.
inline void mustFinishWithin(std::chrono::milliseconds limit, const char* what,
                             std::function<void()> work) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (changed.wait_for(lock, limit, [&] { return done; })) return;
        ADD_FAILURE() << what << " did not return within " << limit.count() << " ms";
        std::fprintf(stderr, "%s hangs; ending the test program\n", what);
        std::fflush(nullptr);
        _exit(1);
    });
    work();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    watchdog.join();
}

} // namespace harness
