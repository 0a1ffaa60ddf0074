// premio.mp3 made to break the decoders: headers that claim what the file does not hold
// (no channels, billions of loops, a chunk of four gigabytes), tags and chains that make
// a decoder work or allocate without end, rates that make the resampler do so, and a
// loop that never ends. Each is small, or sparse where it is big.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

namespace harness {

struct HostileTune {
    const char* name;
    // Writes `folder`/premio.mp3; returns what went wrong, or an empty text.
    std::string (*make)(const std::string& folder);
    const char* tool; // a program the file is made with, or null
};

void PrintTo(const HostileTune& tune, std::ostream* out);

std::span<const HostileTune> hostileTunes();

// One of them by its name (a test of one fault); null when there is none.
const HostileTune* hostileTune(const std::string& name);

} // namespace harness
