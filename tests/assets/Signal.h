// Measuring the sound effects: levels and tone amplitudes in windows of a sample sequence.
#pragma once

#include "assets/AssetBytes.h"

#include <vector>

namespace asset_test {

constexpr int wavRate = 44100;

// The samples of an 8-bit WAVE file's data chunk as levels in -1..1 (128 is silence).
std::vector<double> waveLevels(const Bytes& file);

int sampleAt(double ms);

double peakLevel(const std::vector<double>& x, double fromMs, double toMs);
double rmsLevel(const std::vector<double>& x, double fromMs, double toMs);
// The amplitude of the sine component at hz in the window, by the Goertzel recurrence with a
// Hann window; a pure sine of amplitude a measures about a.
double toneAmplitude(const std::vector<double>& x, double fromMs, double toMs, double hz);
// The strongest frequency between lo and hi hertz, searched in steps of 5 Hz.
double dominantHz(const std::vector<double>& x, double fromMs, double toMs, double lo, double hi);

} // namespace asset_test
