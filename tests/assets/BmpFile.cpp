// A small reader of uncompressed 24-bit Windows bitmaps, independent of the game's own.
#include "assets/BmpFile.h"

#include <cstdlib>

namespace asset_test {

// Turns a bitmap's bytes into a header record and, for uncompressed 24-bit files, into pixels
// ordered from the top row down. readBmp24 relies on readBmpHeader for the layout and rejects
// other kinds before it touches pixel data. Reads past the end of the file throw.
BmpHeader readBmpHeader(const Bytes& file) {
    BmpHeader h;
    h.signature = text(file, 0, 2);
    h.fileSize = le32(file, 2);
    h.pixelOffset = le32(file, 10);
    h.infoSize = le32(file, 14);
    h.width = static_cast<std::int32_t>(le32(file, 18));
    // The signed cast keeps a negative height, which marks rows stored from the top down.
    h.height = static_cast<std::int32_t>(le32(file, 22));
    h.planes = le16(file, 26);
    h.bitsPerPixel = le16(file, 28);
    h.compression = le32(file, 30);
    return h;
}

Picture readBmp24(const Bytes& file) {
    const BmpHeader h = readBmpHeader(file);
    if (h.signature != "BM" || h.bitsPerPixel != 24 || h.compression != 0) {
        throw std::runtime_error("not an uncompressed 24-bit bitmap");
    }
    Picture picture;
    picture.width = h.width;
    picture.height = std::abs(h.height);
    const std::size_t stride = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int row = 0; row < picture.height; ++row) {
        // In a bottom-up file of height 20, stored row 0 becomes y 19.
        const int y = h.height > 0 ? picture.height - 1 - row : row;
        const std::size_t start = h.pixelOffset + row * stride;
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = start + static_cast<std::size_t>(x) * 3;
            // The file stores blue, green, red; the indices turn them round.
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = {
                file.at(at + 2), file.at(at + 1), file.at(at)};
        }
    }
    return picture;
}

} // namespace asset_test
