// A small seeded random source whose sequence is fixed by its seed on every machine.
#pragma once

#include <cstdint>

namespace assets {

// SplitMix64: the standard library's engines are fixed too, but its distributions are not.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

    // Roughly normal, mean 0 and deviation 1: the sum of twelve uniforms, which needs no logarithm.
    double gaussian() {
        double sum = 0;
        for (int i = 0; i < 12; ++i) {
            sum += uniform();
        }
        return sum - 6.0;
    }

  private:
    std::uint64_t state_;
};

} // namespace assets
