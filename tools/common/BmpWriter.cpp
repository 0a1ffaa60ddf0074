// Writes a picture as an uncompressed 24-bit Windows bitmap.
#include "common/BmpWriter.h"

namespace assets {

namespace {
constexpr std::uint32_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::uint32_t pixelsPerMetreAt96Dpi = 3780;
} // namespace

Bytes encodeBmp24(const Image& image) {
    const auto width = static_cast<std::uint32_t>(image.width());
    const auto height = static_cast<std::uint32_t>(image.height());
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = stride * height;
    const std::uint32_t offset = fileHeaderSize + infoHeaderSize;

    Bytes out;
    putText(out, "BM");
    putU32(out, offset + dataSize);
    putU16(out, 0);
    putU16(out, 0);
    putU32(out, offset);

    putU32(out, infoHeaderSize);
    putU32(out, width);
    putU32(out, height); // positive: the rows are stored from the bottom up
    putU16(out, 1);      // planes
    putU16(out, 24);     // bits per pixel
    putU32(out, 0);      // no compression
    putU32(out, dataSize);
    putU32(out, pixelsPerMetreAt96Dpi);
    putU32(out, pixelsPerMetreAt96Dpi);
    putU32(out, 0); // colours used: none, there is no palette
    putU32(out, 0); // important colours: all

    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgb& p = image.at(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (std::uint32_t pad = width * 3; pad < stride; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

void writeBmp24(const std::string& path, const Image& image) {
    writeFile(path, encodeBmp24(image));
}

} // namespace assets
