// Writes unsigned 8-bit mono samples at 44,100 Hz as a RIFF WAVE file of one format and one data
// chunk.
#include "sounds/WaveWriter.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {
constexpr std::uint32_t formatChunkSize = 16;
constexpr std::uint32_t headerSize = 44;

std::uint8_t toSample(double level) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(128.0 + 127.0 * level), 0L, 255L));
}
} // namespace

Bytes encodeWave(const std::vector<double>& levels) {
    const auto dataSize = static_cast<std::uint32_t>(levels.size());
    const std::uint32_t pad = dataSize % 2; // chunks are padded to an even length
    Bytes out;
    putText(out, "RIFF");
    putU32(out, headerSize - 8 + dataSize + pad);
    putText(out, "WAVE");
    putText(out, "fmt ");
    putU32(out, formatChunkSize);
    putU16(out, 1); // PCM
    putU16(out, 1); // mono
    putU32(out, sampleRate);
    putU32(out, sampleRate); // bytes per second: one byte a sample
    putU16(out, 1);          // block alignment
    putU16(out, 8);          // bits per sample
    putText(out, "data");
    putU32(out, dataSize);
    for (double level : levels) {
        out.push_back(toSample(level));
    }
    if (pad != 0) out.push_back(0);
    return out;
}

} // namespace assets
