// Runs a call that must not hang on a thread of its own, with a time limit.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>

namespace testing_support {

// A call that hangs leaves a blocked thread that still refers to the test's objects,
// so the test program cannot go on: the failure is reported and the process ends.
inline void mustFinishWithin(std::chrono::milliseconds limit, const char* what,
                             std::function<void()> work) {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread([done, work = std::move(work)] {
        work();
        done->set_value();
    }).detach();
    if (finished.wait_for(limit) == std::future_status::ready) return;
    ADD_FAILURE() << what << " did not return within " << limit.count() << " ms";
    std::fprintf(stderr, "%s hangs; ending the test program\n", what);
    std::fflush(nullptr);
    _exit(1);
}

} // namespace testing_support
