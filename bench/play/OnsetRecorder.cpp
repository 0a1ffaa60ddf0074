// libpulse's simple API: a blocking read of one block at a time, 44.1 kHz stereo.
#include "play/OnsetRecorder.h"

#include "play/Pause.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdlib>

namespace play {

namespace {

constexpr int kRate = 44100;
constexpr int kBlockFrames = kRate / 500;        // 2 ms
constexpr long kQuietFrames = kRate * 30 / 1000; // 30 ms
constexpr int kLevel = 300;                      // of 32767

} // namespace

OnsetRecorder::OnsetRecorder(const std::string& source) {
    const pa_sample_spec format = {PA_SAMPLE_S16LE, kRate, 2};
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

OnsetRecorder::~OnsetRecorder() {
    stop();
}

void OnsetRecorder::stop() {
    stopping_ = true;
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
    long quiet = kQuietFrames;
    int error = 0;
    while (!stopping_) {
        if (pa_simple_read(stream_, block, sizeof block, &error) < 0) return;
        const double arrived = nowUs() / 1e6;
        for (int i = 0; i < kBlockFrames; ++i) {
            if (std::abs(block[2 * i]) < kLevel && std::abs(block[2 * i + 1]) < kLevel) {
                ++quiet;
                continue;
            }
            if (quiet >= kQuietFrames) {
                std::lock_guard<std::mutex> hold(lock_);
                onsets_.push_back(arrived - static_cast<double>(kBlockFrames - i) / kRate);
            }
            quiet = 0;
        }
    }
}

} // namespace play
