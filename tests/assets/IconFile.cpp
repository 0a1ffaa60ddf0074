// Small readers for the icon file (one 4-bit picture) and for 8-bit PNG files, both written
// for the tests, independent of the game's own readers.
#include "assets/IconFile.h"

#include <algorithm>
#include <cstdlib>
#include <zlib.h>

namespace asset_test {

// Follows the file from the directory entry to the bitmap header, palette, colour rows and mask.
// Header fields are copied as found, so that a test can report each wrong one by name; only a
// format the pixel loop can't decode is refused.
IconPicture readIcon(const Bytes& file) {
    IconPicture icon{};
    IconEntry& e = icon.entry;
    e.reserved = le16(file, 0);
    e.type = le16(file, 2);
    e.count = le16(file, 4);
    e.width = file.at(6);
    e.height = file.at(7);
    e.colourCount = file.at(8);
    e.entryReserved = file.at(9);
    e.planes = le16(file, 10);
    e.bitCount = le16(file, 12);
    e.bytesInRes = le32(file, 14);
    e.imageOffset = le32(file, 18);
    // Everything below is placed relative to this offset. For offset 22, a 40-byte header and side
    // 32, the palette starts at 62, the colours at 126 and the mask at 638.
    const std::size_t at = e.imageOffset;
    icon.infoSize = le32(file, at);
    icon.width = le32(file, at + 4);
    icon.height = le32(file, at + 8);
    icon.planes = le16(file, at + 12);
    icon.bitCount = le16(file, at + 14);
    icon.compression = le32(file, at + 16);
    // The code below relies on two pixels to a byte and on uncompressed rows of fixed length.
    if (icon.bitCount != 4 || icon.compression != 0) throw std::runtime_error("not a 4-bit icon");
    const std::size_t palette = at + icon.infoSize;
    for (int i = 0; i < 16; ++i) {
        // Entries are stored as blue, green, red and a reserved byte, hence the offsets 2, 1, 0.
        icon.palette[i] = {file.at(palette + i * 4 + 2), file.at(palette + i * 4 + 1),
                           file.at(palette + i * 4)};
        icon.paletteReserved |= file.at(palette + i * 4 + 3);
    }
    // The side comes from the width, because the bitmap's height field counts the colour rows and
    // the mask rows together.
    const std::uint32_t side = icon.width;
    // Rows are padded to a multiple of 4 bytes. Side 32 needs no padding, with 16 colour and 4
    // mask bytes, but at side 48 a mask row of 6 bytes takes 8.
    const std::size_t colourRow = (side / 2 + 3) / 4 * 4;
    const std::size_t maskRow = (side / 8 + 3) / 4 * 4;
    const std::size_t colours = palette + 16 * 4;
    icon.indices.resize(static_cast<std::size_t>(side) * side);
    for (std::uint32_t row = 0; row < side; ++row) {
        const std::uint32_t y = side - 1 - row; // stored from the bottom up
        for (std::uint32_t x = 0; x < side; ++x) {
            const std::uint8_t byte = file.at(colours + row * colourRow + x / 2);
            // The left pixel of a pair is in the high half: byte 0x7f gives 7 at an even x and 15
            // at the next.
            icon.indices[y * side + x] = x % 2 == 0 ? byte >> 4 : byte & 0x0f;
        }
    }
    const std::size_t mask = colours + colourRow * side;
    // The mask stays as stored, bottom row first and with its padding, unlike the indices, which
    // are turned to run from the top.
    icon.andMask.assign(file.begin() + static_cast<std::ptrdiff_t>(mask),
                        file.begin() + static_cast<std::ptrdiff_t>(mask + maskRow * side));
    return icon;
}

namespace {

// Chooses the neighbour closest to a + b - c. With a 10, b 20 and c 12 the estimate is 18, the
// distances are 8, 2 and 6, and b is returned. Ties must go to a, then b, as in the encoder, or
// the decoded bytes drift.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

Bytes inflateAll(const Bytes& packed, std::size_t expected) {
    Bytes raw(expected);
    // On entry size is the room in the buffer, on return the bytes written. Data that is too long
    // makes uncompress fail; data that is too short is caught by comparing the size.
    uLongf size = static_cast<uLongf>(expected);
    if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != expected) {
        throw std::runtime_error("PNG image data does not inflate to its size");
    }
    return raw;
}

} // namespace

// Gathers the compressed data from the chunks first, then inflates it in one go and undoes the row
// filters from the top down, since each row may depend on the one above.
Picture readPng(const Bytes& file, PngHeader& header, std::vector<int>& alpha) {
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(signature.begin(), signature.end(), file.begin()))
        throw std::runtime_error("no PNG signature");
    Bytes packed;
    bool ended = false;
    for (std::size_t at = 8; at < file.size() && !ended;) {
        const std::uint32_t length = be32(file, at);
        const std::string type = text(file, at + 4, 4);
        const std::uint32_t crc = be32(file, at + 8 + length);
        // The CRC covers the four type letters and the data but not the length field, hence the
        // start at 4 and the 4 extra bytes.
        if (crc != crc32(0L, file.data() + at + 4, length + 4))
            throw std::runtime_error("bad CRC in " + type);
        if (type == "IHDR") {
            header = {be32(file, at + 8), be32(file, at + 12), file.at(at + 16), file.at(at + 17),
                      file.at(at + 20)};
        } else if (type == "IDAT") {
            // The image is one zlib stream that may be split over several IDAT chunks, so the
            // pieces are joined before inflating.
            packed.insert(packed.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        ended = type == "IEND";
        // The 12 bytes are length, type and CRC. An IHDR of 13 data bytes moves the position from
        // 8 to 33.
        at += 12 + length;
    }
    if (!ended || header.bitDepth != 8 || header.interlace != 0 ||
        (header.colourType != 2 && header.colourType != 6)) {
        throw std::runtime_error("not an 8-bit RGB(A) PNG");
    }
    const std::size_t channels = header.colourType == 6 ? 4 : 3;
    const std::size_t stride = header.width * channels;
    // Each row has a filter byte in front of it. A 32 x 32 RGBA picture has a stride of 128 and
    // inflates to 129 * 32 = 4128 bytes.
    const Bytes raw = inflateAll(packed, (stride + 1) * header.height);
    // The filters treat the row above the first one as zeros.
    Bytes previous(stride, 0);
    Bytes row(stride);
    Picture picture{static_cast<int>(header.width), static_cast<int>(header.height), {}};
    alpha.clear();
    for (std::uint32_t y = 0; y < header.height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        for (std::size_t i = 0; i < stride; ++i) {
            const int x = raw[y * (stride + 1) + 1 + i];
            // The neighbours are whole pixels away, so red is predicted from red. They are taken
            // from bytes already restored, which is why i must run left to right.
            const int a = i >= channels ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= channels ? previous[i - channels] : 0;
            const int predictor = filter == 0   ? 0
                                  : filter == 1 ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                                : paeth(a, b, c);
            if (filter > 4) throw std::runtime_error("unknown PNG filter");
            // The sum wraps modulo 256 as the format requires: 250 with a predictor of 10 gives 4.
            row[i] = static_cast<std::uint8_t>(x + predictor);
        }
        for (std::size_t i = 0; i < stride; i += channels) {
            picture.pixels.push_back({row[i], row[i + 1], row[i + 2]});
            // For an RGB file alpha stays empty, which lets the caller tell that there was none.
            if (channels == 4) alpha.push_back(row[i + 3]);
        }
        previous = row;
    }
    return picture;
}

} // namespace asset_test
