// Reading a BMP file: the 14-byte file header, then the bitmap layout it points into.
#include "Dib.h"
#include "ImageReaders.h"

namespace vcl {

Bitmap readBmp(std::span<const uint8_t> bytes) {
    constexpr size_t kFileHeaderSize = 14;
    if (bytes.size() < kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        throw PictureError("not a bitmap file");
    // The file size field is often wrong in files that load fine elsewhere; only the
    // offset of the pixels matters.
    const uint32_t pixelOffset = dib::u32(bytes, 10);
    const auto body = bytes.subspan(kFileHeaderSize);
    const dib::Info info = dib::readInfo(body, false);
    if (pixelOffset < kFileHeaderSize + info.tableEnd)
        throw PictureError("bitmap pixels overlap its header");
    return dib::readPixels(body, info, pixelOffset - kFileHeaderSize);
}

} // namespace vcl
