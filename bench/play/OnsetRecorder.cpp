// libpulse's simple API, or pw-record's output through a pipe: a blocking read of one
// block at a time, 44.1 kHz stereo.
#include "play/OnsetRecorder.h"

#include "play/Pause.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace play {

namespace {

constexpr int kRate = 44100;
constexpr int kBlockFrames = kRate / 500;        // 2 ms
constexpr long kQuietFrames = kRate * 30 / 1000; // 30 ms
constexpr int kLevel = 300;                      // of 32767

} // namespace

OnsetRecorder::OnsetRecorder(Ear ear, const std::string& source, const std::string& sink) {
    if (ear == Ear::PipeWire) {
        if (!startPipeWire(sink)) return;
        thread_ = std::thread([this] { record(); });
        return;
    }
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

// pw-record writes its samples to the pipe as they come, with no header. Its latency is the game's
// own (256 frames), so that it does not make the graph run faster than the game alone would.
bool OnsetRecorder::startPipeWire(const std::string& sink) {
    int ends[2];
    if (pipe(ends) != 0) {
        error_ = "no pipe for pw-record";
        return false;
    }
    recorder_ = fork();
    if (recorder_ == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        execlp("pw-record", "pw-record", "--target", sink.c_str(), "-P",
               "{ stream.capture.sink = true }", "--latency", "256", "--rate", "44100",
               "--channels", "2", "--format", "s16", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    pipe_ = ends[0];
    if (recorder_ < 0) {
        error_ = "cannot start pw-record";
        return false;
    }
    return true;
}

bool OnsetRecorder::readBlock(short* block, size_t bytes) {
    auto* at = reinterpret_cast<char*>(block);
    while (bytes > 0) {
        const ssize_t got = read(pipe_, at, bytes);
        if (got <= 0) return false;
        at += got;
        bytes -= static_cast<size_t>(got);
    }
    return true;
}

OnsetRecorder::~OnsetRecorder() {
    stop();
}

void OnsetRecorder::stop() {
    stopping_ = true;
    if (recorder_ > 0) {
        kill(recorder_, SIGTERM);
        waitpid(recorder_, nullptr, 0);
        recorder_ = -1;
    }
    if (thread_.joinable()) thread_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
    stream_ = nullptr;
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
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
        if (stream_ != nullptr ? pa_simple_read(stream_, block, sizeof block, &error) < 0
                               : !readBlock(block, sizeof block))
            return;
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
