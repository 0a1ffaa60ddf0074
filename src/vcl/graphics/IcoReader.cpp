// Reading an icon file: its directory, then the largest picture in bitmap layout with
// the colour rows followed by a one-bit mask of the see-through pixels.
#include "Dib.h"
#include "ImageReaders.h"

#include <algorithm>
#include <string>

namespace vcl {

namespace {

struct Entry {
    int area = 0;
    int bitCount = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

Entry readEntry(std::span<const uint8_t> bytes, size_t at) {
    Entry entry;
    const int width = bytes[at] == 0 ? 256 : bytes[at];
    const int height = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
    entry.area = width * height;
    entry.bitCount = dib::u16(bytes, at + 6);
    entry.size = dib::u32(bytes, at + 8);
    entry.offset = dib::u32(bytes, at + 12);
    return entry;
}

// The entry with the most pixels, then the most colours; the first among equals.
Entry chooseEntry(std::span<const uint8_t> bytes, int count) {
    constexpr size_t kDirectorySize = 6, kEntrySize = 16;
    if (bytes.size() < kDirectorySize + kEntrySize * static_cast<size_t>(count))
        throw PictureError("icon directory truncated");
    Entry best = readEntry(bytes, kDirectorySize);
    for (int i = 1; i < count; ++i) {
        const Entry entry = readEntry(bytes, kDirectorySize + kEntrySize * i);
        if (entry.area > best.area || (entry.area == best.area && entry.bitCount > best.bitCount))
            best = entry;
    }
    return best;
}

bool isPng(std::span<const uint8_t> data) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return data.size() >= 8 && std::equal(kSignature, kSignature + 8, data.begin());
}

} // namespace

IconPicture readIco(std::span<const uint8_t> bytes) {
    if (bytes.size() < 6 || dib::u16(bytes, 0) != 0 || dib::u16(bytes, 2) != 1)
        throw PictureError("not an icon file");
    const int count = dib::u16(bytes, 4);
    if (count == 0) throw PictureError("icon file holds no pictures");
    const Entry entry = chooseEntry(bytes, count);
    if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset)
        throw PictureError("icon picture lies past the end of the file");
    const auto data = bytes.subspan(entry.offset, entry.size);
    if (isPng(data)) throw PictureError("icon pictures in PNG form are not supported");

    const dib::Info info = dib::readInfo(data, true);
    IconPicture picture;
    std::vector<uint8_t> alpha;
    picture.bitmap = dib::readPixels(data, info, info.tableEnd, &alpha);

    // A 32-bit picture with any alpha says itself what shows; all others use the mask,
    // whose set bits mark the pixels that do not.
    const bool ownAlpha = info.bitCount == 32 &&
                          std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 0; });
    const uint64_t colourBytes = dib::rowStride(info.width, info.bitCount) * info.height;
    const uint64_t maskStride = dib::rowStride(info.width, 1);
    const uint64_t maskOffset = info.tableEnd + colourBytes;
    const bool hasMask = maskOffset + maskStride * info.height <= data.size();
    if (!hasMask && !ownAlpha) throw PictureError("icon mask lies past the end of the file");

    picture.alpha.resize(picture.bitmap.pixels.size());
    for (int row = 0; row < info.height; ++row) {
        const int y = info.topDown ? row : info.height - 1 - row;
        const uint8_t* mask = hasMask ? data.data() + maskOffset + maskStride * row : nullptr;
        for (int x = 0; x < info.width; ++x) {
            const size_t i = static_cast<size_t>(y) * info.width + x;
            bool shows = ownAlpha ? alpha[i] >= 128 : true;
            if (!ownAlpha && mask) shows = !((mask[x >> 3] >> (7 - (x & 7))) & 1);
            picture.alpha[i] = shows ? 255 : 0;
        }
    }
    return picture;
}

} // namespace vcl
