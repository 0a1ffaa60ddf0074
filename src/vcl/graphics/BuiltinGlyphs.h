// The pixel shapes of the drawn fallback face, used when no font file can be had.
#pragma once

#include <cstdint>

namespace vcl::builtin {

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 9;   // 7 above the baseline, 2 below
constexpr int kFirstAscii = 32; // space
constexpr int kAsciiCount = 95; // up to '~'
extern const uint8_t kAsciiGlyphs[kAsciiCount][kGlyphRows];

} // namespace vcl::builtin
