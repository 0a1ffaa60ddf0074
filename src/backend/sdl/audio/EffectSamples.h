// The effects' samples converted once to the format a voice plays, and kept.
#pragma once

#include "backend/Backend.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace backend {

// A voice's format: samples a second, SDL's name of the sample format, channels.
struct EffectFormat {
    int rate = 0;
    uint16_t sampleFormat = 0;
    int channels = 0;
};

// Converts unsigned 8-bit or signed 16-bit little-endian samples, mono or stereo, at any
// rate, to `format`; false for another kind of input.
bool convertEffect(const Pcm& pcm, const EffectFormat& format, std::vector<uint8_t>& out);

using EffectSamples = std::shared_ptr<const std::vector<uint8_t>>;

// The game hands the same three buffers in every time: each is converted the first time
// and found by its address and length after that.
class EffectCache {
  public:
    void setFormat(const EffectFormat& format) { format_ = format; }
    const EffectFormat& format() const { return format_; }
    // The converted samples, or nullptr when they cannot be converted.
    EffectSamples find(const Pcm& pcm) const;
    EffectSamples add(const Pcm& pcm);
    // Distinct buffers kept; the game has three, so this is reached only by a caller that
    // hands in fresh buffers every time, and the cache is emptied then.
    static constexpr size_t kMostKept = 32;
    bool full() const { return kept_.size() >= kMostKept; }
    void clear() { kept_.clear(); }

  private:
    using Key = std::pair<const uint8_t*, size_t>;
    static Key keyOf(const Pcm& pcm) { return {pcm.samples.data(), pcm.samples.size()}; }

    EffectFormat format_;
    std::map<Key, EffectSamples> kept_;
};

} // namespace backend
