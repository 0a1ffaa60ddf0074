// Measuring the sound effects: levels and tone amplitudes in windows of a sample sequence.
#include "assets/Signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace asset_test {

// Expects the data chunk's size at offset 40 and its samples from 44, the plain 44-byte header.
// Taking the count from the header keeps a pad byte out of the levels.
std::vector<double> waveLevels(const Bytes& file) {
    const std::size_t size = le32(file, 40);
    std::vector<double> levels;
    for (std::size_t i = 0; i < size; ++i) {
        // Byte 0 becomes -1 and 255 becomes 127/128, about 0.992, so a positive peak never quite
        // reaches 1.
        levels.push_back((file.at(44 + i) - 128) / 128.0);
    }
    return levels;
}

// Rounds to the nearest sample: 10 ms is sample 441, and 1.5 ms is 66.
int sampleAt(double ms) {
    return static_cast<int>(std::lround(ms * wavRate / 1000.0));
}

namespace {
// The window's sample range, kept inside the sound.
std::pair<std::size_t, std::size_t> span(const std::vector<double>& x, double fromMs, double toMs) {
    const auto begin =
        static_cast<std::size_t>(std::clamp(sampleAt(fromMs), 0, static_cast<int>(x.size())));
    const auto end =
        static_cast<std::size_t>(std::clamp(sampleAt(toMs), 0, static_cast<int>(x.size())));
    // A window that is reversed or lies past the end becomes an empty range, never one with end
    // before begin.
    return {begin, std::max(begin, end)};
}
} // namespace

double peakLevel(const std::vector<double>& x, double fromMs, double toMs) {
    const auto [begin, end] = span(x, fromMs, toMs);
    double peak = 0;
    for (std::size_t i = begin; i < end; ++i)
        peak = std::max(peak, std::abs(x[i]));
    return peak;
}

double rmsLevel(const std::vector<double>& x, double fromMs, double toMs) {
    const auto [begin, end] = span(x, fromMs, toMs);
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        sum += x[i] * x[i];
    // An empty window counts as silence instead of dividing by zero.
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

double toneAmplitude(const std::vector<double>& x, double fromMs, double toMs, double hz) {
    const auto [begin, end] = span(x, fromMs, toMs);
    const double n = static_cast<double>(end - begin);
    const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / wavRate);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (std::size_t i = begin; i < end; ++i) {
        // The weight falls to zero at both ends, so that a tone cut off mid-cycle spills less into
        // other frequencies. The window needs at least three samples: with two, both weights are 0
        // and windowSum has nothing to divide by.
        const double w =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i - begin) / (n - 1));
        const double s = x[i] * w + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
        windowSum += w;
    }
    // Rounding can push a power near zero slightly below it, where the square root would be NaN.
    const double power = std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2);
    // Dividing by the sum of weights undoes the taper; the 2 is there because a real sine puts
    // half its amplitude at the matching negative frequency.
    return 2 * std::sqrt(power) / windowSum;
}

double dominantHz(const std::vector<double>& x, double fromMs, double toMs, double lo, double hi) {
    double best = lo;
    double bestAmplitude = -1;
    for (double hz = lo; hz <= hi; hz += 5) {
        const double a = toneAmplitude(x, fromMs, toMs, hz);
        // Starting from -1, the first frequency is taken even in silence, and a tie keeps the
        // lower one.
        if (a > bestAmplitude) {
            bestAmplitude = a;
            best = hz;
        }
    }
    return best;
}

} // namespace asset_test
