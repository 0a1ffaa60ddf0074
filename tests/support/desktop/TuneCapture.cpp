/*
 * Makes a named pipe, points players at it through the environment, and empties it on a thread of
 * its own into a buffer in memory. That thread appends under lock_ and signals grew_; the readers
 * take the same lock, so they can be called while sound still arrives. The destructor ends the
 * thread through an eventfd.
 */
#include "support/desktop/TuneCapture.h"

#include "support/headless/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harness {

TuneCapture::TuneCapture(const std::string& path) : path_(path) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    readFd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // This must follow the read end: a non-blocking open for writing fails with ENXIO while nobody
    // has the pipe open for reading.
    writeFd_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (readFd_ < 0 || writeFd_ < 0 || stopFd_ < 0) return;
    setenv("PALUMEK_TUNE_AUDIOFILE", path.c_str(), 1);
    drainer_ = std::thread([this] { drain(); });
}

TuneCapture::~TuneCapture() {
    unsetenv("PALUMEK_TUNE_AUDIOFILE");
    if (drainer_.joinable()) {
        const uint64_t one = 1;
        (void)!write(stopFd_, &one, sizeof one);
        // Joined before the descriptors are closed, because drain() polls them until it sees the
        // stop.
        drainer_.join();
    }
    for (int fd : {readFd_, writeFd_, stopFd_})
        if (fd >= 0) close(fd);
}

void TuneCapture::drain() {
    char chunk[65536];
    for (;;) {
        pollfd fds[2] = {{readFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        // The stop is looked at before the pipe, so bytes still waiting there are left unread.
        if (fds[1].revents & POLLIN) return;
        const ssize_t got = read(readFd_, chunk, sizeof chunk);
        if (got <= 0) continue;
        std::lock_guard<std::mutex> guard(lock_);
        captured_.append(chunk, static_cast<size_t>(got));
        grew_.notify_all();
    }
}

size_t TuneCapture::bytes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return captured_.size();
}

bool TuneCapture::waitForBytes(size_t bytes, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> guard(lock_);
    return grew_.wait_for(guard, limit, [&] { return captured_.size() >= bytes; });
}

Capture TuneCapture::take() const {
    std::lock_guard<std::mutex> guard(lock_);
    return readCaptureBytes(captured_);
}

} // namespace harness
