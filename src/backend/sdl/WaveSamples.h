// Whether a RIFF WAVE file holds any sound: the mixer trusts the size its data chunk
// claims, so a file cut after its header opens with a length and plays nothing.
#pragma once

#include <string>

namespace backend {

// False for a RIFF WAVE file whose data chunk holds not one whole sample frame; true
// for every other file (other kinds are left to their decoders).
bool waveHoldsSamples(const std::string& path);

} // namespace backend
