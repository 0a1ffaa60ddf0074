// Writes a 32 x 32 icon of 4 bits per pixel in the standard 16-colour palette, fully opaque.
#include "icon/IcoWriter.h"

namespace assets {

namespace {
constexpr std::uint32_t directorySize = 6 + 16;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::uint32_t colourRowBytes = iconSide / 2; // two pixels a byte, already 4-aligned
constexpr std::uint32_t maskRowBytes = iconSide / 8;   // one bit a pixel, already 4-aligned
constexpr std::uint32_t imageBytes = (colourRowBytes + maskRowBytes) * iconSide;
constexpr std::uint32_t pictureSize = infoHeaderSize + 16 * 4 + imageBytes;
} // namespace

Bytes encodeIco(const IconPixels& pixels) {
    Bytes out;
    putU16(out, 0); // reserved
    putU16(out, 1); // resource type: icon
    putU16(out, 1); // one picture

    out.push_back(iconSide);
    out.push_back(iconSide);
    out.push_back(16); // colours in the palette
    out.push_back(0);  // reserved
    putU16(out, 1);    // planes
    putU16(out, 4);    // bits per pixel
    putU32(out, pictureSize);
    putU32(out, directorySize);

    putU32(out, infoHeaderSize);
    putU32(out, iconSide);
    putU32(out, iconSide * 2); // the colour rows and the mask rows together
    putU16(out, 1);
    putU16(out, 4);
    putU32(out, 0); // no compression
    putU32(out, imageBytes);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0); // colours used: all 16
    putU32(out, 0);

    for (const PaletteColour& c : standardPalette) {
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    for (int y = iconSide - 1; y >= 0; --y) {
        for (int x = 0; x < iconSide; x += 2) {
            out.push_back(static_cast<std::uint8_t>(pixels[y][x] << 4 | pixels[y][x + 1]));
        }
    }
    out.insert(out.end(), maskRowBytes * iconSide, 0);
    return out;
}

} // namespace assets
