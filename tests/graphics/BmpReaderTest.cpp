// Reading BMP files of every supported layout, and refusing broken ones cleanly.
#include "PictureBytes.h"
#include "vcl/graphics/ImageReaders.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

namespace {

using namespace picture_bytes;
using vcl::Bitmap;
using vcl::PictureError;
using vcl::readBmp;

// A different-looking value for each pixel, below `limit`.
uint32_t pattern(int x, int y, uint32_t limit) {
    // The limit is the number of raw values a pixel may take, so the result can index a colour
    // table of that size. With a limit of 16, pixel (2, 1) gives 14 + 13 + 2 = 29, and 29 % 16 =
    // 13.
    return static_cast<uint32_t>((x * 7 + y * 13 + x * y) % limit);
}

// 16 colours, of which no two are alike.
std::vector<uint32_t> someColours(size_t count) {
    // Multiplying by an odd number and then XORing with a constant maps different indices to
    // different values, so a wrong palette index shows as a wrong colour. Entry 0 is 0xA05000 and
    // entry 1 is 0xA15203.
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < count; ++i)
        colours.push_back(0x010203u * i ^ 0x00A05000u);
    return colours;
}

// One picture the reader must accept. The function in `expected` turns a raw stored value into the
// 0xRRGGBB colour that readBmp must return for it.
struct GoodCase {
    const char* name;
    Dib dib;
    uint32_t (*expected)(const Dib&, uint32_t raw);
    friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }
};

uint32_t fromPalette(const Dib& d, uint32_t raw) {
    return d.palette[raw];
}
// The fourth byte of a 32-bit pixel is dropped, so 0x9E3779B1 is expected as 0x3779B1.
uint32_t asIs(const Dib&, uint32_t raw) {
    return raw & 0xFFFFFF;
}
uint32_t from555(const Dib&, uint32_t raw) {
    // Five bits are widened by scaling with truncation: 31 becomes 255, and 16 becomes 4080 / 31 =
    // 131. A reader that rounded or merely shifted would differ from this on some values.
    const auto wide = [](uint32_t five) { return five * 255 / 31; };
    return wide((raw >> 10) & 31) << 16 | wide((raw >> 5) & 31) << 8 | wide(raw & 31);
}
// Red in the low byte, blue in the third: masks put them back in place.
uint32_t fromSwappedMasks(const Dib&, uint32_t raw) {
    // A raw value of 0x00332211 is expected as 0x112233.
    return (raw & 0xFF) << 16 | (raw & 0xFF00) | ((raw >> 16) & 0xFF);
}

// Fills the pixels in reading order, top row first, whichever way the rows are stored in the file;
// the comparison in IsReadPixelForPixel indexes them the same way. The limit has to suit the bit
// depth and the colour table. 0xFFFFFFFF stands for all 32 bits and skips the remainder.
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

// The limit beside each picture follows its layout: the short table has 5 colours, so indices stay
// below 5 although 4 bits could hold 15. Odd widths exercise row padding: 5 pixels of 24 bits take
// 15 bytes and are stored in 16.
const GoodCase kGoodBmpCases[] = {
    {"1BitWidthNotAMultipleOf8", withPixels(Dib(13, 5, 1).withPalette(someColours(2)), 2),
     fromPalette},
    {"4BitsOddWidth", withPixels(Dib(7, 4, 4).withPalette(someColours(16)), 16), fromPalette},
    {"4BitsShortColourTable", withPixels(Dib(6, 3, 4).withPalette(someColours(5)), 5), fromPalette},
    {"8Bits", withPixels(Dib(9, 6, 8).withPalette(someColours(256)), 256), fromPalette},
    {"24BitsRowsPadded", withPixels(Dib(5, 3, 24), 1u << 24), asIs},
    {"24BitsTopDown", withPixels(Dib(5, 4, 24).rowsTopDown(), 1u << 24), asIs},
    {"24Bits124ByteHeader", withPixels(Dib(3, 3, 24).withHeaderSize(124), 1u << 24), asIs},
    {"32BitsTopByteIgnored", withPixels(Dib(4, 2, 32), 0xFFFFFFFF), asIs},
    {"16BitsFivePerChannel", withPixels(Dib(3, 2, 16), 0x8000), from555},
    {"32BitsWithMasksAfterA40ByteHeader",
     withPixels(Dib(4, 3, 32).withMasks({0xFF, 0xFF00, 0xFF0000}), 0xFFFFFFFF), fromSwappedMasks},
    {"32BitsWithMasksInA108ByteHeader",
     withPixels(Dib(4, 3, 32).withHeaderSize(108).withMasks({0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
                0xFFFFFFFF),
     fromSwappedMasks},
};

class GoodBmp : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodBmp, IsReadPixelForPixel) {
    const GoodCase& c = GetParam();
    const Bitmap b = readBmp(bmpFile(c.dib));
    // The sizes are asserted first because the loops below index both pictures by them.
    ASSERT_EQ(b.width, c.dib.width);
    ASSERT_EQ(b.height, c.dib.height);
    ASSERT_EQ(b.pixels.size(), static_cast<size_t>(b.width) * b.height);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            ASSERT_EQ(b.at(x, y), c.expected(c.dib, c.dib.pixels[y * c.dib.width + x]))
                << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(BmpReader, GoodBmp, testing::ValuesIn(kGoodBmpCases),
                         testing::PrintToStringParamName());

// The picture that the tests below damage: 14 + 40 bytes of headers, 4 colours of 4 bytes, then 4
// rows of 6 pixels padded to 8 bytes, 102 bytes in all. The offsets in the broken cases rely on
// this layout.
Bytes goodBmp() {
    return bmpFile(withPixels(Dib(6, 4, 8).withPalette(someColours(4)), 4));
}

struct BrokenCase {
    const char* name;
    void (*damage)(Bytes&);
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

// The offsets are those of the BMP headers: 10 pixel offset, 14 header size, 18 width, 22 height,
// 28 bits per pixel, 30 compression, 46 colours used. Some values aim at arithmetic: 0x80000000
// has no positive counterpart in 32 bits, and 0x40000000 colours of 4 bytes wrap to 0 there. The
// last byte is mere row padding, yet a file without it is refused too.
const BrokenCase kBrokenBmpCases[] = {
    {"Empty", [](Bytes& b) { b.clear(); }},
    {"NotBM", [](Bytes& b) { b[1] = 'A'; }},
    {"FileHeaderOnly", [](Bytes& b) { b.resize(14); }},
    {"CutInTheInfoHeader", [](Bytes& b) { b.resize(30); }},
    {"CutInTheColourTable", [](Bytes& b) { b.resize(14 + 40 + 6); }},
    {"LastByteMissing", [](Bytes& b) { b.pop_back(); }},
    {"Width0", [](Bytes& b) { set32(b, 18, 0); }},
    {"Height0", [](Bytes& b) { set32(b, 22, 0); }},
    {"NegativeWidth", [](Bytes& b) { set32(b, 18, static_cast<uint32_t>(-6)); }},
    {"HugeWidth", [](Bytes& b) { set32(b, 18, 0x7FFFFFFF); }},
    {"HugeHeight", [](Bytes& b) { set32(b, 22, 0x7FFFFFFF); }},
    {"MostNegativeHeight", [](Bytes& b) { set32(b, 22, 0x80000000); }},
    {"16384SquareClaimedInAFewBytes",
     [](Bytes& b) {
         // Each side is one less than in the next case, so the claimed size itself has to be the
         // reason: 8-bit pixels would need 256 MiB, and the file has 102 bytes.
         set32(b, 18, 16384);
         set32(b, 22, 16384);
     }},
    {"BeyondTheLargestSide", [](Bytes& b) { set32(b, 18, 16385); }},
    {"HeaderSize0", [](Bytes& b) { set32(b, 14, 0); }},
    {"Old12ByteHeader", [](Bytes& b) { set32(b, 14, 12); }},
    {"HeaderLargerThanTheFile", [](Bytes& b) { set32(b, 14, 0xFFFFFFF0); }},
    {"7BitsPerPixel", [](Bytes& b) { b[28] = 7; }},
    {"0BitsPerPixel", [](Bytes& b) { b[28] = 0; }},
    {"RunLengthCompressed", [](Bytes& b) { set32(b, 30, 1); }},
    {"MasksOn8Bits", [](Bytes& b) { set32(b, 30, 3); }},
    {"ColourTableLargerThanTheFile", [](Bytes& b) { set32(b, 46, 0x40000000); }},
    {"PixelOffsetPastTheEnd", [](Bytes& b) { set32(b, 10, 0xFFFFFF00); }},
    {"PixelOffsetIntoTheHeader", [](Bytes& b) { set32(b, 10, 20); }},
    {"PixelOffset0", [](Bytes& b) { set32(b, 10, 0); }},
};

class BrokenBmp : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenBmp, IsRefusedWithPictureError) {
    const BrokenCase& c = GetParam();
    Bytes bytes = goodBmp();
    c.damage(bytes);
    EXPECT_THROW(readBmp(bytes), PictureError);
}

INSTANTIATE_TEST_SUITE_P(BmpReader, BrokenBmp, testing::ValuesIn(kBrokenBmpCases),
                         testing::PrintToStringParamName());

TEST(BmpReader, EveryShorterCopyOfAFileIsRefused) {
    const Bytes whole = goodBmp();
    // The whole file must be readable, or the refusals of the shorter copies, and of the damaged
    // ones above, would prove nothing.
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
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(1234);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = good;
        // Rounds change one to four bytes in turn. The first 70 bytes are the headers and the
        // colour table (14 + 40 + 16); the pixel data stays as it was.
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
    // Keeps the test from passing when the damage hardly ever matters, for instance if the changes
    // no longer reached the header fields.
    EXPECT_GT(refused, 100);
}

} // namespace
