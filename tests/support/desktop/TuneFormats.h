// Tunes of every kind, each written as "premio.mp3": the decoder must be chosen by the
// file's content. Played through SDL's mixer by the SDL backend's tests.
#pragma once

#include <span>
#include <string>

namespace harness {

struct TuneFormat {
    const char* name;
    const char* tool; // the encoder the file is made with, or null
    // Writes the tune into `folder`/premio.mp3, made from `wave` (a tone as RIFF WAVE);
    // returns what went wrong, or an empty text.
    std::string (*make)(const std::string& folder, const std::string& wave);
    bool plays;
};

void PrintTo(const TuneFormat& format, std::ostream* out);

// MP3, WAV, Ogg Vorbis, FLAC and an MP3 after junk play; bytes that hold no sound,
// whatever their start says, do not.
std::span<const TuneFormat> tuneFormats();

// A tone of `hz` for `seconds`, at `rate` samples a second, as an MP3 made with lame at
// `path` (its WAVE beside it, as path + ".wav"); returns what went wrong, or an empty text.
std::string makeToneMp3(const std::string& path, int rate, double hz, double seconds);

// The tone every tune is made of.
constexpr double kToneHz = 440;
constexpr double kToneSeconds = 0.6;
constexpr int kToneRate = 44100;

} // namespace harness
