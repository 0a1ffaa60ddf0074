// Catching stderr in a memory file for the duration of one reader call.
#include "Check.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// The sanitizers' runtimes, when linked in, print their reports to the file this sets.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace fuzzing {

namespace {

// A sanitizer's report of a crash inside a capture must reach the real stderr, so
// the reports are sent to a copy of it taken before any capture.
void keepSanitizerReportsOnStderr() {
    static const bool kept = [] {
        if (__sanitizer_set_report_fd)
            __sanitizer_set_report_fd(reinterpret_cast<void*>(
                static_cast<intptr_t>(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3))));
        return true;
    }();
    (void)kept;
}

} // namespace

StderrCapture::StderrCapture() {
    keepSanitizerReportsOnStderr();
    std::fflush(stderr);
    capture_ = memfd_create("stderr-capture", MFD_CLOEXEC);
    saved_ = dup(STDERR_FILENO);
    if (capture_ >= 0 && saved_ >= 0) dup2(capture_, STDERR_FILENO);
}

std::string StderrCapture::finish() {
    if (saved_ < 0) return {};
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    std::string text;
    if (capture_ >= 0) {
        char buffer[512];
        ssize_t n = pread(capture_, buffer, sizeof buffer, 0);
        if (n > 0) text.assign(buffer, static_cast<size_t>(n));
        close(capture_);
        capture_ = -1;
    }
    return text;
}

StderrCapture::~StderrCapture() {
    finish();
}

} // namespace fuzzing
