// The three sound effects, built from sine partials under piecewise straight envelopes.
#include "sounds/Effects.h"

#include "common/Random.h"
#include "sounds/WaveWriter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace assets {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

struct Point {
    double ms;
    double level;
};

// A piecewise straight envelope through the points; flat before the first and after the last.
double envelope(std::initializer_list<Point> points, double ms) {
    const Point* previous = points.begin();
    if (ms <= previous->ms) return previous->level;
    for (const Point* p = points.begin() + 1; p != points.end(); ++p) {
        if (ms <= p->ms) {
            const double t = (ms - previous->ms) / (p->ms - previous->ms);
            return previous->level + (p->level - previous->level) * t;
        }
        previous = p;
    }
    return previous->level;
}

double millisecondsOf(int sample) {
    return sample * 1000.0 / sampleRate;
}
double secondsOf(int sample) {
    return static_cast<double>(sample) / sampleRate;
}

struct Partial {
    double hertz;
    double amplitude;
};

double partials(std::initializer_list<Partial> parts, double seconds) {
    double sum = 0;
    for (const Partial& p : parts) {
        sum += p.amplitude * std::sin(twoPi * p.hertz * seconds);
    }
    return sum;
}

} // namespace

std::vector<double> bounceEffect() {
    constexpr int length = 1673;
    std::vector<double> out(length);
    for (int i = 0; i < length; ++i) {
        const double ms = millisecondsOf(i);
        // Two pulses, 0-20 ms and 23-37.9 ms, with a dip between; the last sample is still loud.
        const double level = envelope(
            {{0, 0}, {0.6, 0.5}, {19.0, 0.42}, {21.5, 0.07}, {23.0, 0.47}, {37.9, 0.37}}, ms);
        out[i] = level * std::sin(twoPi * 3400.0 * secondsOf(i));
    }
    return out;
}

std::vector<double> returnEffect() {
    constexpr int length = 3261;
    constexpr double hertz = 975.0;
    // The first odd harmonics of a square wave; scaled so that their sum peaks at 1.
    auto square = [](double seconds) {
        return partials({{hertz, 1.0}, {3 * hertz, 1.0 / 3}, {5 * hertz, 1.0 / 5}}, seconds);
    };
    double peak = 0;
    for (int i = 0; i < 1000; ++i) {
        peak = std::max(peak, square(i / (1000.0 * hertz)));
    }
    std::vector<double> out(length);
    for (int i = 0; i < length; ++i) {
        // Past 1 the wave clips: full scale from about 5 ms to 40 ms, then 60 %, then a third.
        const double level =
            envelope({{0, 0}, {8, 1.5}, {40, 1.5}, {43, 0.6}, {62, 0.6}, {66, 0.34}, {73.9, 0.34}},
                     millisecondsOf(i));
        out[i] = level * square(secondsOf(i)) / peak;
    }
    return out;
}

std::vector<double> missEffect() {
    constexpr int length = 6286;
    Random noise(0x6d616c61);
    std::vector<double> out(length);
    for (int i = 0; i < length; ++i) {
        const double ms = millisecondsOf(i);
        const double s = secondsOf(i);
        const double low = partials({{390, 0.45}, {780, 0.25}, {1200, 0.18}}, s);
        const double high = partials({{850, 0.42}, {1350, 0.32}}, s);
        // The low buzz for the first 40 ms, crossfaded into the higher mixture, which holds
        // an even level to the very end.
        const double blend = envelope({{38, 0}, {42, 1}}, ms);
        const double attack = envelope({{0, 0}, {2, 1}}, ms);
        // A little noise and a 60 Hz flutter make the buzz rough rather than pure.
        const double flutter = 1.0 + 0.12 * std::sin(twoPi * 60.0 * s);
        out[i] = attack * flutter * ((1 - blend) * low + blend * high) + 0.03 * noise.gaussian();
    }
    return out;
}

} // namespace assets
