// Records the sink's monitor on a thread of its own and times each sound that begins
// after a silence, on the kernel's monotonic clock: the first sample above a small level
// after at least 30 ms below it. On PulseAudio through libpulse; on PipeWire through its
// own capture of the sink (pw-record), so that the pulse service's own latency is not
// counted: it hears the same sounds a few milliseconds later.
//
// The time is taken when the block holding the sample arrives, minus the samples that
// follow it in the block: the recording's own latency is not taken off, so a sound is
// placed a little later than it was played, never earlier. Blocks are asked for 2 ms long
// (a server may hand them out in longer ones: PipeWire once a graph cycle).
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

struct pa_simple;

namespace play {

class OnsetRecorder {
  public:
    enum class Ear { Pulse, PipeWire };
    // Starts recording: `source` of the server in PULSE_SERVER (Pulse), or what the sink
    // `sink` of the PipeWire in PIPEWIRE_RUNTIME_DIR plays (PipeWire); started() tells
    // whether it did, error() why not.
    OnsetRecorder(Ear ear, const std::string& source, const std::string& sink);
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
    bool startPipeWire(const std::string& sink);
    bool readBlock(short* block, size_t bytes);

    pa_simple* stream_ = nullptr;
    int pipe_ = -1;       // pw-record's output, past its header
    pid_t recorder_ = -1; // pw-record
    std::string error_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::vector<double> onsets_;
    std::thread thread_;
};

} // namespace play
