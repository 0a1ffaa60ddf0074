// Goertzel filters over a Hann-windowed stretch find the frequency; bursts are found by level.
#include "support/headless/ToneAnalysis.h"

#include "support/headless/TempDir.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harness {

// Turns raw 16-bit stereo bytes into one float signal per channel, finds the loud stretches in a
// signal and picks the strongest frequency within a stretch. The sample ranges that findBursts()
// gives can go straight to dominantFrequency(), since both leave the end out. Other functions wait
// for a file to grow and make tones and wave files whose pitch is known beforehand.
Capture readCapture(const std::string& path) {
    return readCaptureBytes(readFile(path));
}

Capture readCaptureBytes(const std::string& bytes) {
    Capture capture;
    // Four bytes make a frame, two for each side; an incomplete last frame is dropped, so 10 bytes
    // give 2 frames.
    const size_t frames = bytes.size() / 4;
    capture.left.reserve(frames);
    capture.right.reserve(frames);
    auto sample = [&](size_t at) {
        const auto low = static_cast<uint8_t>(bytes[at]);
        const auto high = static_cast<uint8_t>(bytes[at + 1]);
        // Low byte first; the cast to int16_t brings the sign back. Bytes 00 C0 make 0xC000, which
        // is -16384 and gives -0.5.
        return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8))) / 32768.0f;
    };
    for (size_t i = 0; i < frames; ++i) {
        capture.left.push_back(sample(i * 4));
        capture.right.push_back(sample(i * 4 + 2));
    }
    return capture;
}

// A file that is not there counts as 0 bytes, so waiting for it to grow needs no special case.
size_t fileSize(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

bool waitForFileSize(const std::string& path, size_t bytes, std::chrono::milliseconds limit) {
    const int watcher = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watcher < 0) return false;
    inotify_add_watch(watcher, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE);
    const auto end = std::chrono::steady_clock::now() + limit;
    bool reached = false;
    for (;;) {
        // Checked after the watch is in place, so no write can slip by unseen.
        if (fileSize(path) >= bytes) {
            reached = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // Less than a whole millisecond rounds down to 0 and ends the wait.
        if (left.count() <= 0) break;
        pollfd entry{watcher, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(left.count())) > 0) {
            char events[4096];
            // Empties the queue, as events left in it would make the next poll return at once. The
            // watcher is non-blocking, so the last read fails instead of hanging.
            while (read(watcher, events, sizeof events) > 0) {
            }
        }
    }
    close(watcher);
    return reached;
}

std::vector<Burst> findBursts(const std::vector<float>& signal, int rate, float threshold,
                              double gapSeconds) {
    // The gap in samples: 0.01 s at 44100 Hz is 441.
    const auto gap = static_cast<size_t>(gapSeconds * rate);
    std::vector<Burst> bursts;
    bool inside = false;
    size_t lastLoud = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        if (std::fabs(signal[i]) < threshold) {
            // A wave passes through zero in every period, so a burst ends only after a quiet
            // stretch longer than the gap.
            if (inside && i - lastLoud > gap) {
                // Ends one past the last loud sample, so the quiet that proved the end is not part
                // of the burst.
                bursts.back().end = lastLoud + 1;
                inside = false;
            }
            continue;
        }
        if (!inside) bursts.push_back(Burst{i, i + 1});
        inside = true;
        lastLoud = i;
    }
    // A signal that stops during a burst, or too soon after it, still needs its end set.
    if (inside) bursts.back().end = lastLoud + 1;
    return bursts;
}

namespace {

// Measures the power at one frequency with a two-term recurrence, keeping just the last two
// values; the closing formula gives the squared magnitude without complex numbers.
double goertzelPower(const std::vector<float>& windowed, double hz, int rate) {
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double previous = 0, beforePrevious = 0;
    for (float x : windowed) {
        const double current = x + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious -
           coefficient * previous * beforePrevious;
}

} // namespace

double dominantFrequency(const std::vector<float>& signal, size_t begin, size_t end, int rate) {
    end = std::min(end, signal.size());
    if (end <= begin) return 0;
    std::vector<float> windowed(signal.begin() + static_cast<ptrdiff_t>(begin),
                                signal.begin() + static_cast<ptrdiff_t>(end));
    const size_t n = windowed.size();
    for (size_t i = 0; i < n; ++i) {
        // The Hann window fades both ends towards zero, so that cutting the stretch in mid-wave
        // spreads less power to other frequencies.
        windowed[i] *= static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n));
    }
    // Starting below zero lets the first candidate win even without power: a silent stretch gives
    // 40, while an empty one gave 0 above.
    double bestHz = 0, bestPower = -1;
    // Tries whole hertz, so the answer has no fraction, and each try goes over all the samples.
    for (int hz = 40; hz <= 6000; ++hz) {
        const double power = goertzelPower(windowed, hz, rate);
        if (power > bestPower) bestPower = power, bestHz = hz;
    }
    return bestHz;
}

// Channels are interleaved and every one after the first gets rightHz. The tone has half of full
// scale.
std::vector<uint8_t> makeTone(int rate, int channels, int bits, double leftHz, double rightHz,
                              double seconds) {
    std::vector<uint8_t> bytes;
    const auto frames = static_cast<size_t>(seconds * rate);
    for (size_t i = 0; i < frames; ++i) {
        for (int channel = 0; channel < channels; ++channel) {
            const double hz = channel == 0 ? leftHz : rightHz;
            const double value = 0.5 * std::sin(2 * std::numbers::pi * hz * i / rate);
            // 8-bit wave samples are unsigned with silence at 128; any other width is written as
            // signed 16-bit, low byte first.
            if (bits == 8) {
                bytes.push_back(static_cast<uint8_t>(std::lround(128 + 127 * value)));
            } else {
                const auto s = static_cast<int16_t>(std::lround(32767 * value));
                bytes.push_back(static_cast<uint8_t>(s & 0xFF));
                bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
            }
        }
    }
    return bytes;
}

std::string makeWaveFile(int rate, double hz, double seconds) {
    const std::vector<uint8_t> samples = makeTone(rate, 1, 16, hz, hz, seconds);
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header make 36. With 16000 bytes of samples it is 16036.
    u32(static_cast<uint32_t>(36 + samples.size()));
    out += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: one channel of 2 bytes for each frame.
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out += "data";
    u32(static_cast<uint32_t>(samples.size()));
    out.append(samples.begin(), samples.end());
    return out;
}

} // namespace harness
