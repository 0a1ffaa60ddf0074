// Writes a picture as an 8-bit PNG, deflated with zlib: RGB, or RGBA when an alpha is given.
#include "common/PngWriter.h"

#include <stdexcept>
#include <zlib.h>

namespace assets {

namespace {

// Builds a PNG in memory as a signature followed by the chunks IHDR, IDAT and IEND, then hands it
// to writeFile. encodePng collects the raw rows, deflateBytes packs them, and putChunk frames each
// part. A chunk's length counts its data alone, while its checksum covers the type and the data,
// which is why those two are joined first.
void putChunk(Bytes& out, const char* type, const Bytes& data) {
    putBigU32(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed;
    putText(typed, type);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBigU32(out,
              static_cast<std::uint32_t>(crc32(0L, typed.data(), static_cast<uInt>(typed.size()))));
}

Bytes deflateBytes(const Bytes& raw) {
    // compressBound gives the worst-case size, so the buffer has room even for data that does not
    // shrink. compress2 then overwrites size with the length really used, and the vector is cut to
    // it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib could not compress the picture");
    }
    packed.resize(size);
    return packed;
}

} // namespace

Bytes encodePng(const Image& image, const std::vector<std::uint8_t>& alpha) {
    const bool withAlpha = !alpha.empty();
    // Checked before any pixel is read, since the loop below indexes alpha by picture position.
    if (withAlpha && alpha.size() != static_cast<std::size_t>(image.width()) * image.height()) {
        throw std::invalid_argument("the alpha does not match the picture's size");
    }
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

    Bytes header;
    putBigU32(header, static_cast<std::uint32_t>(image.width()));
    putBigU32(header, static_cast<std::uint32_t>(image.height()));
    header.push_back(8);                 // bits per channel
    header.push_back(withAlpha ? 6 : 2); // colour type: RGBA or RGB
    header.push_back(0);                 // deflate
    header.push_back(0);                 // adaptive filtering
    header.push_back(0);                 // not interlaced
    putChunk(out, "IHDR", header);

    Bytes raw;
    for (int y = 0; y < image.height(); ++y) {
        // Each row starts with its own filter byte, so an RGB row of 2 pixels takes 1 + 2 * 3 = 7
        // bytes.
        raw.push_back(0); // filter: none
        for (int x = 0; x < image.width(); ++x) {
            const Rgb& p = image.at(x, y);
            raw.insert(raw.end(), {p.r, p.g, p.b});
            if (withAlpha) raw.push_back(alpha[static_cast<std::size_t>(y) * image.width() + x]);
        }
    }
    putChunk(out, "IDAT", deflateBytes(raw));
    putChunk(out, "IEND", {});
    return out;
}

void writePng(const std::string& path, const Image& image, const std::vector<std::uint8_t>& alpha) {
    writeFile(path, encodePng(image, alpha));
}

} // namespace assets
