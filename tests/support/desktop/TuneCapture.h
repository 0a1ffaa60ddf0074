// What the tune's player plays through SDL's disk driver, read from a named pipe: the
// player may write no file, and its audio goes apart from the effects' (the player
// writes to the file the game names in PALUMEK_TUNE_AUDIOFILE, here the pipe).
#pragma once

#include "support/headless/ToneAnalysis.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace harness {

class TuneCapture {
  public:
    // Makes the pipe at `path` and points every player started from now on at it.
    explicit TuneCapture(const std::string& path);
    ~TuneCapture();
    TuneCapture(const TuneCapture&) = delete;
    TuneCapture& operator=(const TuneCapture&) = delete;

    bool ready() const { return readFd_ >= 0; }
    size_t bytes() const;
    // Waits until this many bytes have come, or the limit has passed.
    bool waitForBytes(size_t bytes, std::chrono::milliseconds limit) const;
    // What has come so far (the players should be gone: they write as they play).
    Capture take() const;

  private:
    void drain();

    std::string path_;
    int readFd_ = -1;
    int writeFd_ = -1; // held, so that the pipe never ends between two players
    int stopFd_ = -1;
    mutable std::mutex lock_;
    mutable std::condition_variable grew_;
    std::string captured_;
    std::thread drainer_;
};

} // namespace harness
