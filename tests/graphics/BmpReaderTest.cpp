// Reading BMP files of every supported layout, and refusing broken ones cleanly.
#include "PictureBytes.h"
#include "vcl/graphics/ImageReaders.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace picture_bytes;
using vcl::Bitmap;
using vcl::PictureError;
using vcl::readBmp;

// A different-looking value for each pixel, below `limit`.
uint32_t pattern(int x, int y, uint32_t limit) {
    return static_cast<uint32_t>((x * 7 + y * 13 + x * y) % limit);
}

// 16 colours, of which no two are alike.
std::vector<uint32_t> someColours(size_t count) {
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < count; ++i)
        colours.push_back(0x010203u * i ^ 0x00A05000u);
    return colours;
}

struct GoodCase {
    const char* name;
    Dib dib;
    uint32_t (*expected)(const Dib&, uint32_t raw);
};

uint32_t fromPalette(const Dib& d, uint32_t raw) {
    return d.palette[raw];
}
uint32_t asIs(const Dib&, uint32_t raw) {
    return raw & 0xFFFFFF;
}
uint32_t from555(const Dib&, uint32_t raw) {
    const auto wide = [](uint32_t five) { return five * 255 / 31; };
    return wide((raw >> 10) & 31) << 16 | wide((raw >> 5) & 31) << 8 | wide(raw & 31);
}
// Red in the low byte, blue in the third: masks put them back in place.
uint32_t fromSwappedMasks(const Dib&, uint32_t raw) {
    return (raw & 0xFF) << 16 | (raw & 0xFF00) | ((raw >> 16) & 0xFF);
}

Dib withPixels(Dib d, uint32_t limit) {
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            // Beyond a colour table's size, spread the values over all bits in use.
            const uint32_t small = pattern(x, y, 256), spread = (small + 1) * 0x9E3779B1u;
            d.pixels.push_back(limit <= 256          ? pattern(x, y, limit)
                               : limit == 0xFFFFFFFF ? spread
                                                     : spread % limit);
        }
    return d;
}

TEST(BmpReader, ReadsEveryLayoutPixelForPixel) {
    const std::vector<GoodCase> cases = {
        {"1 bit, width not a multiple of 8",
         withPixels(Dib(13, 5, 1).withPalette(someColours(2)), 2), fromPalette},
        {"4 bits, odd width", withPixels(Dib(7, 4, 4).withPalette(someColours(16)), 16),
         fromPalette},
        {"4 bits, short colour table", withPixels(Dib(6, 3, 4).withPalette(someColours(5)), 5),
         fromPalette},
        {"8 bits", withPixels(Dib(9, 6, 8).withPalette(someColours(256)), 256), fromPalette},
        {"24 bits, rows padded", withPixels(Dib(5, 3, 24), 1u << 24), asIs},
        {"24 bits, top-down", withPixels(Dib(5, 4, 24).rowsTopDown(), 1u << 24), asIs},
        {"24 bits, 124-byte header", withPixels(Dib(3, 3, 24).withHeaderSize(124), 1u << 24), asIs},
        {"32 bits, top byte ignored", withPixels(Dib(4, 2, 32), 0xFFFFFFFF), asIs},
        {"16 bits, five per channel", withPixels(Dib(3, 2, 16), 0x8000), from555},
        {"32 bits with masks after a 40-byte header",
         withPixels(Dib(4, 3, 32).withMasks({0xFF, 0xFF00, 0xFF0000}), 0xFFFFFFFF),
         fromSwappedMasks},
        {"32 bits with masks in a 108-byte header",
         withPixels(
             Dib(4, 3, 32).withHeaderSize(108).withMasks({0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
             0xFFFFFFFF),
         fromSwappedMasks},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap b = readBmp(bmpFile(c.dib));
        ASSERT_EQ(b.width, c.dib.width);
        ASSERT_EQ(b.height, c.dib.height);
        ASSERT_EQ(b.pixels.size(), static_cast<size_t>(b.width) * b.height);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                ASSERT_EQ(b.at(x, y), c.expected(c.dib, c.dib.pixels[y * c.dib.width + x]))
                    << "at " << x << "," << y;
    }
}

Bytes goodBmp() {
    return bmpFile(withPixels(Dib(6, 4, 8).withPalette(someColours(4)), 4));
}

struct BrokenCase {
    const char* name;
    void (*damage)(Bytes&);
};

TEST(BmpReader, RefusesBrokenFilesWithPictureError) {
    const std::vector<BrokenCase> cases = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"not BM", [](Bytes& b) { b[1] = 'A'; }},
        {"file header only", [](Bytes& b) { b.resize(14); }},
        {"cut in the info header", [](Bytes& b) { b.resize(30); }},
        {"cut in the colour table", [](Bytes& b) { b.resize(14 + 40 + 6); }},
        {"last byte missing", [](Bytes& b) { b.pop_back(); }},
        {"width 0", [](Bytes& b) { set32(b, 18, 0); }},
        {"height 0", [](Bytes& b) { set32(b, 22, 0); }},
        {"negative width", [](Bytes& b) { set32(b, 18, static_cast<uint32_t>(-6)); }},
        {"huge width", [](Bytes& b) { set32(b, 18, 0x7FFFFFFF); }},
        {"huge height", [](Bytes& b) { set32(b, 22, 0x7FFFFFFF); }},
        {"most negative height", [](Bytes& b) { set32(b, 22, 0x80000000); }},
        {"16384 square claimed in a few bytes",
         [](Bytes& b) {
             set32(b, 18, 16384);
             set32(b, 22, 16384);
         }},
        {"beyond the largest side", [](Bytes& b) { set32(b, 18, 16385); }},
        {"header size 0", [](Bytes& b) { set32(b, 14, 0); }},
        {"old 12-byte header", [](Bytes& b) { set32(b, 14, 12); }},
        {"header larger than the file", [](Bytes& b) { set32(b, 14, 0xFFFFFFF0); }},
        {"7 bits per pixel", [](Bytes& b) { b[28] = 7; }},
        {"0 bits per pixel", [](Bytes& b) { b[28] = 0; }},
        {"run-length compressed", [](Bytes& b) { set32(b, 30, 1); }},
        {"masks on 8 bits", [](Bytes& b) { set32(b, 30, 3); }},
        {"colour table larger than the file", [](Bytes& b) { set32(b, 46, 0x40000000); }},
        {"pixel offset past the end", [](Bytes& b) { set32(b, 10, 0xFFFFFF00); }},
        {"pixel offset into the header", [](Bytes& b) { set32(b, 10, 20); }},
        {"pixel offset 0", [](Bytes& b) { set32(b, 10, 0); }},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = goodBmp();
        c.damage(bytes);
        EXPECT_THROW(readBmp(bytes), PictureError);
    }
}

TEST(BmpReader, EveryShorterCopyOfAFileIsRefused) {
    const Bytes whole = goodBmp();
    EXPECT_NO_THROW(readBmp(whole));
    for (size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + length);
        EXPECT_THROW(readBmp(cut), PictureError) << "length " << length;
    }
}

TEST(BmpReader, RandomDamageEitherReadsOrThrowsPictureError) {
    // Any header byte changed to anything: the reader may accept the result, but what
    // it returns must be a whole picture, and nothing but PictureError may escape.
    const Bytes good = goodBmp();
    std::mt19937 random(1234);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = good;
        for (int flips = 1 + round % 4; flips > 0; --flips)
            bytes[random() % 70] = static_cast<uint8_t>(random());
        try {
            const Bitmap b = readBmp(bytes);
            ASSERT_EQ(b.pixels.size(), static_cast<size_t>(b.width) * b.height);
            ASSERT_GT(b.width * b.height, 0);
        } catch (const PictureError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 100);
}

} // namespace
