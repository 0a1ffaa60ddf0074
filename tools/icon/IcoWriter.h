// Writes a 32 x 32 icon of 4 bits per pixel in the standard 16-colour palette, fully opaque.
#pragma once

#include "common/FileOut.h"

#include <array>
#include <string>

namespace assets {

constexpr int iconSide = 32;

// The palette's indices, in the order of the standard 16 colours.
enum PaletteIndex : std::uint8_t {
    Black,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Grey,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White
};

struct PaletteColour {
    std::uint8_t r, g, b;
};

constexpr std::array<PaletteColour, 16> standardPalette = {{{0, 0, 0},
                                                            {128, 0, 0},
                                                            {0, 128, 0},
                                                            {128, 128, 0},
                                                            {0, 0, 128},
                                                            {128, 0, 128},
                                                            {0, 128, 128},
                                                            {192, 192, 192},
                                                            {128, 128, 128},
                                                            {255, 0, 0},
                                                            {0, 255, 0},
                                                            {255, 255, 0},
                                                            {0, 0, 255},
                                                            {255, 0, 255},
                                                            {0, 255, 255},
                                                            {255, 255, 255}}};

// Palette indices, rows from the top.
using IconPixels = std::array<std::array<PaletteIndex, iconSide>, iconSide>;

// The icon directory with one entry, then the picture as a bitmap of double height:
// the colour rows from the bottom up, then an AND mask of all zeros (nothing transparent).
Bytes encodeIco(const IconPixels& pixels);

} // namespace assets
