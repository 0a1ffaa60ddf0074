// A small reader of uncompressed 24-bit Windows bitmaps, independent of the game's own.
#pragma once

#include "assets/AssetBytes.h"
#include "assets/Pixels.h"

namespace asset_test {

struct BmpHeader {
    std::string signature;
    std::uint32_t fileSize = 0;
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0; // positive when the rows are stored from the bottom up
    std::uint32_t planes = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
};

BmpHeader readBmpHeader(const Bytes& file);
// The pixels of a 24-bit bitmap, rows padded to four bytes; throws on any other kind.
Picture readBmp24(const Bytes& file);

} // namespace asset_test
