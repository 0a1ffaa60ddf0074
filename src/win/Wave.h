// Reading a RIFF WAVE file of PCM samples.
#pragma once

#include "backend/Backend.h"

#include <cstdint>
#include <optional>
#include <span>

namespace win {

// The PCM format and samples of a WAVE file (8 or 16 bits, 1 or 2 channels); nullopt
// when the bytes are not such a file. The samples point into `bytes`.
std::optional<backend::Pcm> readWave(std::span<const unsigned char> bytes);

} // namespace win
