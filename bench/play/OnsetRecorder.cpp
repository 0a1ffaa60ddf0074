// libpulse's simple API, a blocking read of one block at a time; or a PipeWire stream on
// PipeWire's own thread, which hands over a graph cycle's samples at a time. 44.1 kHz
// stereo either way.
#include "play/OnsetRecorder.h"

#include "play/Pause.h"

#include <pipewire/pipewire.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace play {

namespace {

// Stereo 16-bit samples reach hear() by one of two ways: record() reads them in a loop on thread_,
// or PipeWire calls onPipeWireBlock() with them. hear() carries the length of the current silence
// from block to block and adds to onsets_ under lock_, so onsets() can be called while the
// recording runs. A failed start leaves its reason in error_, which is what started() looks at.
// stop() has to end the delivering thread before the stream it uses is freed.
constexpr int kRate = 44100;
constexpr int kBlockFrames = kRate / 500;        // 2 ms
// 1323 frames.
constexpr long kQuietFrames = kRate * 30 / 1000; // 30 ms
constexpr int kLevel = 300;                      // of 32767
// The capture's latency is the game's own (256 frames), so that it does not make the
// graph run faster than the game alone would.
constexpr const char* kCaptureLatency = "256/44100";
constexpr auto kCaptureStartLimit = std::chrono::seconds(5);

} // namespace

// The silence starts out as long enough, so a sound in the very first block counts as an onset.
OnsetRecorder::OnsetRecorder(Ear ear, const std::string& source, const std::string& sink)
    : quiet_(kQuietFrames) {
    if (ear == Ear::PipeWire) {
        startPipeWire(sink);
        return;
    }
    const pa_sample_spec format = {PA_SAMPLE_S16LE, kRate, 2};
    // All bits set leaves a buffer size to the server. Just the fragment size is asked for: 88
    // frames of 4 bytes, 352 bytes.
    const uint32_t any = static_cast<uint32_t>(-1);
    const pa_buffer_attr attr = {any, any, any, any, static_cast<uint32_t>(kBlockFrames * 4)};
    int error = 0;
    stream_ = pa_simple_new(nullptr, "onset-recorder", PA_STREAM_RECORD, source.c_str(), "onsets",
                            &format, nullptr, &attr, &error);
    if (stream_ == nullptr) {
        error_ = std::string("cannot record ") + source + ": " + pa_strerror(error);
        return;
    }
    thread_ = std::thread([this] { record(); });
}

// What the sink `sink` plays, as its monitor has it, converted by PipeWire to the format
// asked for; the samples are looked at on PipeWire's own thread, as each cycle's arrive.
// The recording counts as started once the stream streams (a bounded wait).
bool OnsetRecorder::startPipeWire(const std::string& sink) {
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("onset-recorder", nullptr);
    if (loop_ == nullptr || pw_thread_loop_start(loop_) != 0) {
        error_ = "no PipeWire loop for the recording";
        return false;
    }
    // Static because the stream keeps a pointer to this table and calls through it for as long as
    // it lives.
    static const pw_stream_events events = [] {
        pw_stream_events made{};
        made.version = PW_VERSION_STREAM_EVENTS;
        made.process = onPipeWireBlock;
        return made;
    }();
    // The loop's thread already runs, so the stream is made and connected under the loop's lock.
    pw_thread_loop_lock(loop_);
    // The stream takes over the properties; they are not freed here.
    pw_properties* properties =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                          PW_KEY_NODE_LATENCY, kCaptureLatency, PW_KEY_TARGET_OBJECT, sink.c_str(),
                          "stream.capture.sink", "true", nullptr);
    capture_ = pw_stream_new_simple(pw_thread_loop_get_loop(loop_), "onset-recorder", properties,
                                    &events, this);
    // Stays negative when no stream could be made, so that case and a refused connection share the
    // error below.
    int connected = -1;
    if (capture_ != nullptr) {
        uint8_t space[512];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(space, sizeof space);
        spa_audio_info_raw format{};
        format.format = SPA_AUDIO_FORMAT_S16_LE;
        format.rate = kRate;
        format.channels = 2;
        const spa_pod* formats[] = {
            spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
        connected = pw_stream_connect(capture_, PW_DIRECTION_INPUT, PW_ID_ANY,
                                      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT |
                                                                   PW_STREAM_FLAG_MAP_BUFFERS |
                                                                   PW_STREAM_FLAG_RT_PROCESS),
                                      formats, 1);
    }
    pw_thread_loop_unlock(loop_);
    if (connected < 0) {
        error_ = "cannot record the sink " + sink + " through PipeWire";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + kCaptureStartLimit;
    for (;;) {
        // The lock is held just for the look at the state. Held through the sleep, it would keep
        // the loop from making the progress waited for.
        pw_thread_loop_lock(loop_);
        const char* failure = nullptr;
        const pw_stream_state state = pw_stream_get_state(capture_, &failure);
        pw_thread_loop_unlock(loop_);
        if (state == PW_STREAM_STATE_STREAMING) return true;
        if (state == PW_STREAM_STATE_ERROR || std::chrono::steady_clock::now() >= end) {
            error_ = "the recording of the sink " + sink + " never started" +
                     (failure != nullptr ? std::string(": ") + failure : std::string());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void OnsetRecorder::onPipeWireBlock(void* recorder) {
    auto& self = *static_cast<OnsetRecorder*>(recorder);
    // Taken first, so that the work on the buffer does not shift the onset times.
    const double arrived = nowUs() / 1e6;
    pw_buffer* buffer = pw_stream_dequeue_buffer(self.capture_);
    if (buffer == nullptr) return;
    const spa_data& data = buffer->buffer->datas[0];
    if (data.data != nullptr && data.chunk != nullptr) {
        // Offset and size are cut to the mapped area, the offset first, so that the subtraction
        // cannot wrap below zero.
        const uint32_t offset = std::min(data.chunk->offset, data.maxsize);
        const uint32_t size = std::min(data.chunk->size, data.maxsize - offset);
        // Four bytes make a stereo frame: 1024 bytes are 256 frames.
        self.hear(reinterpret_cast<const short*>(static_cast<const uint8_t*>(data.data) + offset),
                  size / 4, arrived);
    }
    // Given back even when it held no data, or the stream would run out of buffers.
    pw_stream_queue_buffer(self.capture_, buffer);
}

OnsetRecorder::~OnsetRecorder() {
    stop();
}

// A second call finds null pointers and no thread to join, so the destructor may follow an
// explicit stop().
void OnsetRecorder::stop() {
    stopping_ = true;
    if (loop_ != nullptr) {
        // Called without the loop's lock, since it waits for the loop's thread, which may need
        // that lock to finish.
        pw_thread_loop_stop(loop_);
        if (capture_ != nullptr) pw_stream_destroy(capture_);
        capture_ = nullptr;
        pw_thread_loop_destroy(loop_);
        loop_ = nullptr;
    }
    // The reader sees stopping_ once its current read returns; the stream is freed after the join
    // because that read still uses it.
    if (thread_.joinable()) thread_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
    stream_ = nullptr;
}

std::vector<double> OnsetRecorder::onsets() const {
    std::lock_guard<std::mutex> hold(lock_);
    return onsets_;
}

void OnsetRecorder::record() {
    short block[kBlockFrames * 2];
    int error = 0;
    while (!stopping_) {
        // A failed read ends the thread quietly; the onsets found so far remain.
        if (pa_simple_read(stream_, block, sizeof block, &error) < 0) return;
        hear(block, kBlockFrames, nowUs() / 1e6);
    }
}

void OnsetRecorder::hear(const short* block, size_t frames, double arrived) {
    for (size_t i = 0; i < frames; ++i) {
        // A frame is quiet when both channels are; a sound in one of them is enough to end the
        // silence.
        if (std::abs(block[2 * i]) < kLevel && std::abs(block[2 * i + 1]) < kLevel) {
            ++quiet_;
            continue;
        }
        // A sound's own swings through zero also count as quiet frames, but too few to reach the
        // limit, so one sound gives one onset.
        if (quiet_ >= kQuietFrames) {
            std::lock_guard<std::mutex> hold(lock_);
            // With 88 frames and the sound at i = 48, 40 frames are taken off: the onset lies 0.9
            // ms before the arrival.
            onsets_.push_back(arrived - static_cast<double>(frames - i) / kRate);
        }
        quiet_ = 0;
    }
}

} // namespace play
