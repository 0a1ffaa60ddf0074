// Records a PulseAudio source (the sink's monitor) on a thread of its own and times each
// sound that begins after a silence, on the kernel's monotonic clock: the first sample
// above a small level after at least 30 ms below it.
//
// The time is taken when the block holding the sample arrives, minus the samples that
// follow it in the block: the recording's own latency is not taken off, so a sound is
// placed a little later than it was played, never earlier. Blocks are asked for 2 ms long
// (a server may hand them out in longer ones: PipeWire once a graph cycle).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct pa_simple;

namespace play {

class OnsetRecorder {
  public:
    // Starts recording `source` of the server in PULSE_SERVER; started() tells whether
    // it did, error() why not.
    explicit OnsetRecorder(const std::string& source);
    ~OnsetRecorder(); // stops
    OnsetRecorder(const OnsetRecorder&) = delete;
    OnsetRecorder& operator=(const OnsetRecorder&) = delete;

    bool started() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Ends the recording: a source output on a sink's monitor keeps the sink from idling.
    void stop();
    // The onsets so far, in seconds, in order.
    std::vector<double> onsets() const;

  private:
    void record();

    pa_simple* stream_ = nullptr;
    std::string error_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::vector<double> onsets_;
    std::thread thread_;
};

} // namespace play
