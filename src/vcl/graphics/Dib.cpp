// Reading the shared bitmap layout: header, colour table and pixel rows of 1 to 32 bits.
#include "Dib.h"

#include <bit>
#include <string>

namespace vcl::dib {

namespace {

// Turns an untrusted bitmap in memory into 0x00RRGGBB pixels in two steps. readInfo checks the
// header, settles the channel masks and loads the colour table; readPixels then uses that Info,
// with the same bytes, to unpack the rows. No state is kept between calls, so the Info carries all
// that the second step needs to know of the header. Unsupported or truncated input ends in a
// PictureError.
constexpr uint32_t kRgb = 0;       // uncompressed
constexpr uint32_t kBitfields = 3; // uncompressed, channels given by masks

// Throws unless `count` bytes exist at `offset`. The offset is compared first so that the
// subtraction cannot wrap, and the two are never added, so huge values cannot overflow past the
// check.
void need(std::span<const uint8_t> bytes, uint64_t offset, uint64_t count, const char* what) {
    if (offset > bytes.size() || count > bytes.size() - offset)
        throw PictureError(std::string("bitmap truncated: ") + what + " lies past the end");
}

int32_t i32(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<int32_t>(u32(bytes, offset));
}

// One channel of a masked pixel, widened or narrowed to 8 bits.
struct Channel {
    // The mask's lowest set bit gives the shift, and the shifted mask the largest value. For
    // 0x7C00 these are 10 and 31, so a stored 16 becomes 16 * 255 / 31 = 131. An empty mask gets a
    // largest value of 0.
    explicit Channel(uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask ? mask >> shift_ : 0) {}
    uint32_t operator()(uint32_t pixel) const {
        // An absent channel reads as 0; this also avoids dividing by zero.
        if (max_ == 0) return 0;
        // The product is 64 bits wide because a wide mask times 255 would overflow 32.
        return static_cast<uint32_t>(((pixel & mask_) >> shift_) * 255ull / max_);
    }

  private:
    uint32_t mask_;
    // Must stay declared before max_, whose initialiser uses it.
    int shift_;
    uint32_t max_;
};

void readMasks(std::span<const uint8_t> dib, uint32_t headerSize, Info& info) {
    // A plain 40-byte header is followed by the three masks; later headers hold them.
    const size_t at = 40;
    info.masks[0] = u32(dib, at);
    info.masks[1] = u32(dib, at + 4);
    info.masks[2] = u32(dib, at + 8);
    if (headerSize >= 56) info.masks[3] = u32(dib, at + 12);
    info.hasMasks = true;
}

void defaultMasks(Info& info) {
    // Other depths get no masks: 32-bit pixels then keep their low 24 bits as they are.
    if (info.bitCount == 16) { // 5 bits each of red, green and blue
        info.masks[0] = 0x7C00;
        info.masks[1] = 0x03E0;
        info.masks[2] = 0x001F;
        info.hasMasks = true;
    }
}

} // namespace

uint16_t u16(std::span<const uint8_t> bytes, size_t offset) {
    need(bytes, offset, 2, "a header field");
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t u32(std::span<const uint8_t> bytes, size_t offset) {
    need(bytes, offset, 4, "a header field");
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

uint64_t rowStride(int width, int bitCount) {
    // Rounds the bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 3 words or 12
    // bytes.
    return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
}

Info readInfo(std::span<const uint8_t> dib, bool iconHeight) {
    const uint32_t headerSize = u32(dib, 0);
    if (headerSize < 40)
        throw PictureError("bitmap header of " + std::to_string(headerSize) +
                           " bytes is not supported");
    need(dib, 0, headerSize, "the header");
    Info info;
    const int64_t width = i32(dib, 4);
    // Held in 64 bits so that negating the lowest 32-bit value below cannot overflow.
    int64_t height = i32(dib, 8);
    info.bitCount = u16(dib, 14);
    const uint32_t compression = u32(dib, 16);
    const uint32_t colorsUsed = u32(dib, 32);
    info.topDown = height < 0;
    if (height < 0) height = -height;
    // Halved after the sign is gone and before the checks, so an icon height of 1 is refused as
    // empty.
    if (iconHeight) height /= 2;
    if (width <= 0 || height <= 0) throw PictureError("bitmap has no pixels");
    if (width > kMaxSide || height > kMaxSide)
        throw PictureError("bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels is too large");
    info.width = static_cast<int>(width);
    info.height = static_cast<int>(height);

    const int bits = info.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw PictureError("bitmap of " + std::to_string(bits) + " bits per pixel");
    // From here tableEnd moves forward past each part in turn, and serves as the colour table's
    // offset until the last step.
    info.tableEnd = headerSize;
    if (compression == kBitfields && (bits == 16 || bits == 32)) {
        readMasks(dib, headerSize, info);
        // Only the 40-byte header has its masks outside itself, so the table then starts at 52.
        if (headerSize == 40) info.tableEnd += 12;
    } else if (compression == kRgb) {
        defaultMasks(info);
    } else {
        throw PictureError("compressed bitmaps are not supported (compression " +
                           std::to_string(compression) + ")");
    }

    // The colour table: as many entries as the header says, or all 2^bits of them.
    uint64_t entries = colorsUsed;
    if (entries == 0 && bits <= 8) entries = 1u << bits;
    // Checked before the palette is sized, with a 64-bit product that a forged count cannot wrap.
    need(dib, info.tableEnd, entries * 4, "the colour table");
    if (bits <= 8) {
        // Surplus entries are not kept but still count towards tableEnd: 300 entries at 8 bits
        // give a palette of 256 and a table of 1200 bytes.
        info.palette.resize(std::min<uint64_t>(entries, 1u << bits));
        for (size_t i = 0; i < info.palette.size(); ++i)
            info.palette[i] = u32(dib, info.tableEnd + i * 4) & 0xFFFFFF;
    }
    info.tableEnd += entries * 4;
    return info;
}

Bitmap readPixels(std::span<const uint8_t> dib, const Info& info, size_t offset,
                  std::vector<uint8_t>* alpha) {
    const uint64_t stride = rowStride(info.width, info.bitCount);
    // One check covers all rows before any memory is set aside; the loops below read through a raw
    // pointer and rely on it.
    need(dib, offset, stride * info.height, "the pixels");
    Bitmap bitmap;
    bitmap.width = info.width;
    bitmap.height = info.height;
    bitmap.pixels.resize(static_cast<size_t>(info.width) * info.height);
    if (alpha) alpha->assign(bitmap.pixels.size(), 0);
    const Channel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]);
    const auto paletteColor = [&](uint32_t index) {
        // An index beyond the table shows black, as the desktop drew it.
        return index < info.palette.size() ? info.palette[index] : 0u;
    };
    for (int row = 0; row < info.height; ++row) {
        const uint8_t* in = dib.data() + offset + stride * row;
        // The result is top to bottom whatever the file's order: in a bottom-up picture of 3 rows,
        // the first stored row becomes row 2.
        const int y = info.topDown ? row : info.height - 1 - row;
        uint32_t* out = &bitmap.pixels[static_cast<size_t>(y) * info.width];
        for (int x = 0; x < info.width; ++x) {
            switch (info.bitCount) {
            case 1:
                // The leftmost pixel is in the highest bit: pixel 10 is bit 5 of byte 1.
                out[x] = paletteColor((in[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                // Even pixels take the high half of the byte, odd ones the low half.
                out[x] = paletteColor((in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
                break;
            case 8:
                out[x] = paletteColor(in[x]);
                break;
            case 16:
            case 32: {
                const uint32_t v = info.bitCount == 16
                                       ? static_cast<uint32_t>(in[2 * x] | in[2 * x + 1] << 8)
                                       : u32({in + 4 * x, 4}, 0);
                if (info.hasMasks)
                    out[x] = red(v) << 16 | green(v) << 8 | blue(v);
                else
                    out[x] = v & 0xFFFFFF;
                // At 16 bits the value has no top byte, so the alpha written is 0.
                if (alpha) (*alpha)[static_cast<size_t>(y) * info.width + x] = v >> 24;
                break;
            }
            default: // 24
                out[x] =
                    static_cast<uint32_t>(in[3 * x + 2]) << 16 | in[3 * x + 1] << 8 | in[3 * x];
            }
        }
    }
    return bitmap;
}

} // namespace vcl::dib
