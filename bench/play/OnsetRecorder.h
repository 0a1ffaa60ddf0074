// Records the sink's monitor on a thread of its own and times each sound that begins
// after a silence, on the kernel's monotonic clock: the first sample above a small level
// after at least 30 ms below it. On PulseAudio through libpulse; on PipeWire through its
// own capture of the sink, a PipeWire stream of this program's, so that neither the pulse
// service's latency (it hears the same sounds a few milliseconds later) nor another
// program's output buffer is counted: pw-record writing to a pipe holds 23 ms of samples
// at a time, and one more graph cycle besides.
//
// The time is taken when the block holding the sample arrives, minus the samples that
// follow it in the block: the recording's own latency is not taken off. Blocks are asked
// for 2 ms long from PulseAudio; PipeWire hands out one a graph cycle.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct pa_simple;
struct pw_stream;
struct pw_thread_loop;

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
    static void onPipeWireBlock(void* recorder);
    // Looks for onsets in `frames` stereo frames that arrived at `arrived` (seconds).
    void hear(const short* block, size_t frames, double arrived);

    pa_simple* stream_ = nullptr;
    pw_thread_loop* loop_ = nullptr; // PipeWire's, with its capture
    pw_stream* capture_ = nullptr;
    long quiet_; // frames below the level since the last sound
    std::string error_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::vector<double> onsets_;
    std::thread thread_;
};

} // namespace play
