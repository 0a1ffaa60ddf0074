// Small readers for the icon file (one 4-bit picture) and for 8-bit PNG files, both written
// for the tests, independent of the game's own readers.
#pragma once

#include "assets/AssetBytes.h"
#include "assets/Pixels.h"

#include <array>

namespace asset_test {

struct IconEntry {
    std::uint32_t reserved, type, count;
    std::uint32_t width, height, colourCount, entryReserved, planes, bitCount, bytesInRes,
        imageOffset;
};

struct IconPicture {
    IconEntry entry;
    std::uint32_t infoSize, width, height, planes, bitCount, compression;
    std::array<Pixel, 16> palette;
    int paletteReserved = 0;  // the fourth byte of every entry, or-ed together
    std::vector<int> indices; // rows from the top
    std::vector<std::uint8_t> andMask;
    int indexAt(int x, int y) const { return indices.at(static_cast<std::size_t>(y) * width + x); }
};

// Reads an icon file of one 4-bit picture; throws when it is anything else.
IconPicture readIcon(const Bytes& file);

struct PngHeader {
    std::uint32_t width, height, bitDepth, colourType, interlace;
};

// Reads an 8-bit RGB or RGBA PNG that is not interlaced; the alpha, if any, is returned apart.
Picture readPng(const Bytes& file, PngHeader& header, std::vector<int>& alpha);

} // namespace asset_test
