// Writes bitmap and icon files byte by byte for the reader tests, the plain way the
// formats are documented, so that the readers are checked against an independent writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace picture_bytes {

using Bytes = std::vector<uint8_t>;

// The low byte goes first, as both file formats store numbers; bits above the lowest 16 are
// dropped.
inline void put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Overwrites four bytes in place, low byte first, so 0xFFFFFFF0 becomes F0 FF FF FF. The vector
// must already reach to at + 4, as no bound is checked.
inline void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}

struct Dib {
    int width = 0;
    int height = 0;
    int bitCount = 24;
    bool topDown = false;
    // Above 40, dibBytes puts the masks inside the header; at 40 they follow it.
    uint32_t headerSize = 40;
    uint32_t compression = 0;          // 0 plain, 3 with masks
    std::vector<uint32_t> masks;       // red, green, blue (and alpha), for compression 3
    std::vector<uint32_t> palette;     // 0x00RRGGBB
    std::vector<uint32_t> pixels;      // top row first: palette indices, or raw values
    std::vector<bool> transparentMask; // for icons: true where the pixel does not show

    Dib(int width, int height, int bitCount) : width(width), height(height), bitCount(bitCount) {}
    // Like the other modifiers, it changes a copy, so one base picture can serve several cases and
    // calls can be chained.
    Dib withPalette(std::vector<uint32_t> colours) const {
        Dib d = *this;
        d.palette = std::move(colours);
        return d;
    }
    Dib withHeaderSize(uint32_t size) const {
        Dib d = *this;
        d.headerSize = size;
        return d;
    }
    Dib withMasks(std::vector<uint32_t> channelMasks) const {
        Dib d = *this;
        d.compression = 3;
        d.masks = std::move(channelMasks);
        return d;
    }
    Dib rowsTopDown() const {
        Dib d = *this;
        d.topDown = true;
        return d;
    }
};

// Calls valueAt with y counted from the top, whichever order the rows are written in.
inline void putRows(Bytes& out, int width, int height, bool topDown, int bits,
                    const auto& valueAt) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 4 bits give (20 + 31) / 32 * 4 = 4
    // bytes, and 3 pixels at 24 bits give 12, of which 9 are used.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        Bytes line(stride, 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = valueAt(x, y);
            switch (bits) {
            case 1:
                // The leftmost pixel takes the highest bit: x = 9 lands in byte 1, bit 6.
                line[x / 8] |= (v & 1) << (7 - x % 8);
                break;
            case 4:
                line[x / 2] |= (v & 0xF) << (x % 2 ? 0 : 4);
                break;
            case 8:
                line[x] = v & 0xFF;
                break;
            case 16:
                line[2 * x] = v & 0xFF;
                line[2 * x + 1] = (v >> 8) & 0xFF;
                break;
            case 24: // blue, green, red
                line[3 * x] = v & 0xFF;
                line[3 * x + 1] = (v >> 8) & 0xFF;
                line[3 * x + 2] = (v >> 16) & 0xFF;
                break;
            default:
                // Four bytes a pixel fit the stride at 32 bits; another depth needs a case of its
                // own.
                for (int i = 0; i < 4; ++i)
                    line[4 * x + i] = (v >> (8 * i)) & 0xFF;
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
}

// The bitmap layout without a file header: header, masks, colour table, pixels, and for
// an icon (when `transparentMask` is given) the one-bit mask, with the height doubled.
inline Bytes dibBytes(const Dib& d) {
    const bool icon = !d.transparentMask.empty();
    Bytes out;
    put32(out, d.headerSize);
    put32(out, static_cast<uint32_t>(d.width));
    const int height = icon ? 2 * d.height : d.height;
    // A negative height marks rows stored top first.
    put32(out, static_cast<uint32_t>(d.topDown ? -height : height));
    put16(out, 1);
    put16(out, d.bitCount);
    put32(out, d.compression);
    put32(out, 0);    // image size, may be 0 when uncompressed
    put32(out, 2835); // 72 dots per inch
    put32(out, 2835);
    put32(out, static_cast<uint32_t>(d.palette.size()));
    put32(out, 0);
    if (d.headerSize > 40) {
        Bytes rest(d.headerSize - 40, 0);
        // Masks the header has no room for are dropped: a 52-byte header leaves 12 bytes, enough
        // for three masks but not for alpha.
        for (size_t i = 0; i < d.masks.size() && 4 * i + 4 <= rest.size(); ++i)
            set32(rest, 4 * i, d.masks[i]);
        out.insert(out.end(), rest.begin(), rest.end());
    } else {
        for (size_t i = 0; i < d.masks.size() && i < 3; ++i)
            put32(out, d.masks[i]);
    }
    for (uint32_t c : d.palette)
        put32(out, c & 0xFFFFFF);
    putRows(out, d.width, d.height, d.topDown, d.bitCount,
            [&](int x, int y) { return d.pixels[static_cast<size_t>(y) * d.width + x]; });
    // The mask follows the colour rows directly, in the same row order but with its own padding; a
    // set bit hides the pixel.
    if (icon)
        putRows(out, d.width, d.height, d.topDown, 1, [&](int x, int y) {
            return d.transparentMask[static_cast<size_t>(y) * d.width + x] ? 1u : 0u;
        });
    return out;
}

// The letters take 2 bytes, the file size 4 and a reserved field 4, so bmpFile writes the pixel
// offset here.
inline constexpr size_t kBmpPixelOffsetField = 10;

inline Bytes bmpFile(const Dib& d) {
    const Bytes body = dibBytes(d);
    // Masks count only with a 40-byte header, as a longer one includes them in its size. The
    // pixels of a 16-colour picture start at 14 + 40 + 64 = 118.
    const size_t tableBytes =
        (d.headerSize == 40 ? 4 * std::min<size_t>(d.masks.size(), 3) : 0) + 4 * d.palette.size();
    Bytes out = {'B', 'M'};
    put32(out, static_cast<uint32_t>(14 + body.size()));
    put32(out, 0);
    put32(out, static_cast<uint32_t>(14 + d.headerSize + tableBytes));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct IconEntry {
    int width, height, bitCount;
    Bytes data; // a bitmap layout from dibBytes, or anything else
};

inline Bytes icoFile(const std::vector<IconEntry>& entries) {
    Bytes out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(entries.size()));
    // The first picture starts after the 6-byte directory and 16 bytes per entry, at 38 for two
    // entries. The offsets then add up the sizes, so the data must be appended in the order of the
    // entries.
    size_t offset = 6 + 16 * entries.size();
    for (const IconEntry& e : entries) {
        // A side of 256 does not fit in a byte and is written as 0.
        out.push_back(e.width & 0xFF);
        out.push_back(e.height & 0xFF);
        // This byte is the number of colours: 2 for 1 bit, 16 for 4 bits, and 0 for deeper
        // pictures.
        out.push_back(e.bitCount <= 4 ? 1 << e.bitCount : 0);
        out.push_back(0);
        put16(out, 1);
        put16(out, e.bitCount);
        put32(out, static_cast<uint32_t>(e.data.size()));
        put32(out, static_cast<uint32_t>(offset));
        offset += e.data.size();
    }
    for (const IconEntry& e : entries)
        out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

} // namespace picture_bytes
