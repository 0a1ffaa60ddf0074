// Writes unsigned 8-bit mono samples at 44,100 Hz as a RIFF WAVE file of one format and one data
// chunk.
#pragma once

#include "common/FileOut.h"

#include <vector>

namespace assets {

constexpr int sampleRate = 44100;

// Levels in -1..1 (anything beyond is clipped), turned into bytes with silence at 128.
Bytes encodeWave(const std::vector<double>& levels);

} // namespace assets
