// Making test tones and finding them again in what the audio device played.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace harness {

// What SDL's disk audio driver wrote: the mixer's 44100 Hz signed 16-bit stereo.
struct Capture {
    static constexpr int kRate = 44100;
    std::vector<float> left, right; // -1 .. 1
};
Capture readCapture(const std::string& path);
// The same from the bytes themselves.
Capture readCaptureBytes(const std::string& bytes);
constexpr size_t kCaptureBytesPerSecond = Capture::kRate * 4;
size_t fileSize(const std::string& path);
// Waits (inotify, bounded) until the driver has written at least this many bytes.
bool waitForFileSize(const std::string& path, size_t bytes, std::chrono::milliseconds limit);

// A stretch of sound between silences.
struct Burst {
    size_t begin = 0, end = 0;
    double seconds(int rate) const { return static_cast<double>(end - begin) / rate; }
};
// Bursts louder than `threshold`, split where the signal stays quiet for `gapSeconds`.
std::vector<Burst> findBursts(const std::vector<float>& signal, int rate, float threshold = 0.02f,
                              double gapSeconds = 0.02);

// The strongest frequency (1 Hz steps, 40 to 6000 Hz) in samples [begin, end).
double dominantFrequency(const std::vector<float>& signal, size_t begin, size_t end, int rate);

// Sine tones as raw samples: unsigned 8-bit or signed 16-bit little-endian, one or two
// channels (left tone, right tone), at half of full scale.
std::vector<uint8_t> makeTone(int rate, int channels, int bits, double leftHz, double rightHz,
                              double seconds);

// A RIFF WAVE file holding 16-bit mono samples of a tone.
std::string makeWaveFile(int rate, double hz, double seconds);

} // namespace harness
