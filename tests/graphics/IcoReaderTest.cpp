// Reading icon files: the picture chosen, its colours and its mask, and broken files.
#include "PictureBytes.h"
#include "vcl/graphics/ImageReaders.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

namespace {

using namespace picture_bytes;
using vcl::IconPicture;
using vcl::PictureError;
using vcl::readIco;

// The standard 16-colour palette, as documented for 4-bit pictures.
const std::vector<uint32_t> kSixteen = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Fills a square picture from a fixed formula, so a test can build the same one again to compare
// with. Pixel (1, 2) gets v = 3 + 10 + 2 = 15, white in the 16-colour palette. Above 8 bits the
// top byte stays 0, so a 32-bit picture from here has no alpha of its own and the mask has to
// decide what shows.
Dib iconDib(int size, int bitCount, bool withHoles) {
    Dib d(size, size, bitCount);
    if (bitCount <= 8) d.palette = bitCount == 4 ? kSixteen : std::vector<uint32_t>(256, 0);
    if (bitCount == 8)
        for (int i = 0; i < 256; ++i)
            d.palette[i] = 0x010101u * i ^ 0x400000;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t v = static_cast<uint32_t>(x * 3 + y * 5 + x * y);
            d.pixels.push_back(bitCount == 4   ? v % 16
                               : bitCount == 8 ? v % 256
                                               : (v * 0x10307) & 0xFFFFFF);
            // A bit is pushed even without holes: dibBytes takes a non-empty mask as the sign of
            // an icon, and only then doubles the height and writes mask rows. With holes, pixel
            // (1, 2) is one, as (1 + 4) % 5 is 0.
            d.transparentMask.push_back(withHoles && (x + 2 * y) % 5 == 0);
        }
    return d;
}

uint32_t colourOf(const Dib& d, int x, int y) {
    const uint32_t raw = d.pixels[static_cast<size_t>(y) * d.width + x];
    // The top byte of a 32-bit value is its alpha, which expectPicture checks apart from the
    // colour.
    return d.bitCount <= 8 ? d.palette[raw] : raw & 0xFFFFFF;
}

void expectPicture(const IconPicture& icon, const Dib& d) {
    // The sizes are asserted first because the loop indexes alpha by them. A failed ASSERT leaves
    // just this function, at the first wrong pixel.
    ASSERT_EQ(icon.bitmap.width, d.width);
    ASSERT_EQ(icon.bitmap.height, d.height);
    ASSERT_EQ(icon.alpha.size(), static_cast<size_t>(d.width) * d.height);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const size_t i = static_cast<size_t>(y) * d.width + x;
            ASSERT_EQ(icon.bitmap.at(x, y), colourOf(d, x, y)) << "at " << x << "," << y;
            ASSERT_EQ(icon.alpha[i], d.transparentMask[i] ? 0 : 255) << "at " << x << "," << y;
        }
}

// An icon's picture, as iconDib makes it: its side, bits per pixel and whether its mask
// has holes.
struct Picture {
    int size, bitCount;
    bool holes;
    // GoogleTest makes the test's name from this text, so it must be unique and hold no spaces or
    // signs: {32, 4, true} becomes 32px4bitsWithHoles.
    friend void PrintTo(const Picture& p, std::ostream* os) {
        *os << p.size << "px" << p.bitCount << "bits" << (p.holes ? "WithHoles" : "");
    }
};

// The sides vary the row padding: 5 pixels at 4 bits are 20 bits in a 4-byte row, 32 mask bits
// fill 4 bytes exactly, and 48 mask bits take 8 bytes with 2 unused.
const Picture kPictures[] = {{32, 4, false}, {32, 4, true},  {16, 8, true},
                             {24, 24, true}, {48, 32, true}, {5, 4, true}};

class OnePicture : public testing::TestWithParam<Picture> {};

TEST_P(OnePicture, ItsColoursAndMaskAreRead) {
    const Picture& p = GetParam();
    const Dib d = iconDib(p.size, p.bitCount, p.holes);
    expectPicture(readIco(icoFile({{p.size, p.size, p.bitCount, dibBytes(d)}})), d);
}

INSTANTIATE_TEST_SUITE_P(IcoReader, OnePicture, testing::ValuesIn(kPictures),
                         testing::PrintToStringParamName());

// Icons of several pictures, and the one that is read.
struct ChoiceCase {
    const char* name;
    std::vector<Picture> pictures;
    size_t chosen;
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

// Size decides first, wherever the picture stands in the file, then bits per pixel, then the
// earlier place. In the last case both pictures have equal colours, so the mask alone shows which
// was read.
const ChoiceCase kChoices[] = {
    {"LargerSecond", {{16, 4, false}, {32, 4, true}}, 1},
    {"LargerFirst", {{32, 4, true}, {16, 4, false}}, 0},
    {"SameSizeMoreColours", {{32, 4, true}, {32, 24, false}}, 1},
    {"SameSizeAndColoursTheFirst", {{32, 4, true}, {32, 4, false}}, 0},
};

class SeveralPictures : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SeveralPictures, TheLargestIsChosen) {
    const ChoiceCase& c = GetParam();
    std::vector<IconEntry> entries;
    for (const Picture& p : c.pictures)
        entries.push_back(
            {p.size, p.size, p.bitCount, dibBytes(iconDib(p.size, p.bitCount, p.holes))});
    const Picture& chosen = c.pictures[c.chosen];
    expectPicture(readIco(icoFile(entries)), iconDib(chosen.size, chosen.bitCount, chosen.holes));
}

INSTANTIATE_TEST_SUITE_P(IcoReader, SeveralPictures, testing::ValuesIn(kChoices),
                         testing::PrintToStringParamName());

TEST(IcoReader, ThirtyTwoBitAlphaWithoutMaskIsRead) {
    Dib d = iconDib(8, 32, false);
    // Pixels 0, 3, 6 and so on get alpha 0, the others 255. transparentMask is set to match
    // because expectPicture takes the expected alpha from it.
    for (size_t i = 0; i < d.pixels.size(); ++i) {
        const bool shows = i % 3 != 0;
        d.pixels[i] = (d.pixels[i] & 0xFFFFFF) | (shows ? 0xFF000000u : 0u);
        d.transparentMask[i] = !shows;
    }
    Bytes data = dibBytes(d);
    // A row of 8 mask bits is padded to 4 bytes, so 8 rows are 32 bytes. The header keeps its
    // doubled height of 16.
    data.resize(data.size() - 8 * 4); // the mask rows are left out
    expectPicture(readIco(icoFile({{8, 8, 32, data}})), d);
}

TEST(IcoReader, PngPicturesAreRefusedByName) {
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    try {
        readIco(icoFile({{0, 0, 32, png}}));
        FAIL() << "a PNG picture was accepted";
    } catch (const PictureError& e) {
        EXPECT_NE(std::string(e.what()).find("PNG"), std::string::npos) << e.what();
    }
}

// The file has 766 bytes: directory and entry up to 22, header up to 62, colour table up to 126,
// colour rows up to 638, then the mask. The damage cases count on these offsets.
Bytes goodIco() {
    return icoFile({{32, 32, 4, dibBytes(iconDib(32, 4, true))}});
}

// Shortens the file and its one picture's size with it, so the picture itself is short.
void cutPicture(Bytes& b, size_t length) {
    b.resize(length);
    set32(b, 14, static_cast<uint32_t>(length - 22));
}

struct BrokenCase {
    const char* name;
    void (*damage)(Bytes&);
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

// The entry holds the picture's size at 14 and its offset at 18. With 0xFFFFFFF0 as the offset, a
// 32-bit sum with the size of 744 wraps to 728 and would seem to fit in the file. A width of
// 0x40000000 at 4 bits makes 2^32 bits a row, which wraps to 0.
const BrokenCase kBrokenIcoCases[] = {
    {"Empty", [](Bytes& b) { b.clear(); }},
    {"ReservedFieldSet", [](Bytes& b) { b[0] = 1; }},
    {"ACursorNotAnIcon", [](Bytes& b) { b[2] = 2; }},
    {"NoPictures", [](Bytes& b) { b[4] = 0; }},
    {"MoreEntriesThanBytes", [](Bytes& b) { b[4] = 200; }},
    {"DirectoryCut", [](Bytes& b) { b.resize(15); }},
    {"PictureOffsetPastTheEnd", [](Bytes& b) { set32(b, 18, 0xFFFFFFF0); }},
    {"PictureSizePastTheEnd", [](Bytes& b) { set32(b, 14, 0xFFFFFFF0); }},
    {"PictureSize0", [](Bytes& b) { set32(b, 14, 0); }},
    {"PictureCutInItsMask", [](Bytes& b) { cutPicture(b, b.size() - 10); }},
    {"PictureCutInItsColours", [](Bytes& b) { cutPicture(b, 22 + 40 + 64 + 100); }},
    {"PictureCutInItsColourTable", [](Bytes& b) { cutPicture(b, 22 + 40 + 20); }},
    {"PictureHeight0", [](Bytes& b) { set32(b, 22 + 8, 0); }},
    {"PictureHeight1NoColourRows", [](Bytes& b) { set32(b, 22 + 8, 1); }},
    {"PictureWidth0", [](Bytes& b) { set32(b, 22 + 4, 0); }},
    {"PictureWidthHuge", [](Bytes& b) { set32(b, 22 + 4, 0x40000000); }},
    {"PictureHeaderSizeForged", [](Bytes& b) { set32(b, 22, 0x7FFFFFFF); }},
    {"PictureBitsPerPixel3", [](Bytes& b) { b[22 + 14] = 3; }},
    {"ColourTableForged", [](Bytes& b) { set32(b, 22 + 32, 0x10000000); }},
};

class BrokenIco : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenIco, IsRefusedWithPictureError) {
    // The picture's header starts at 22: after the 6-byte directory and one entry.
    const BrokenCase& c = GetParam();
    Bytes bytes = goodIco();
    c.damage(bytes);
    EXPECT_THROW(readIco(bytes), PictureError);
}

INSTANTIATE_TEST_SUITE_P(IcoReader, BrokenIco, testing::ValuesIn(kBrokenIcoCases),
                         testing::PrintToStringParamName());

TEST(IcoReader, RandomDamageEitherReadsOrThrowsPictureError) {
    const Bytes good = goodIco();
    std::mt19937 random(99);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = good;
        // One to four bytes are overwritten among the first 80, which hold the directory, the
        // header and the start of the colour table, where a wrong value changes how the rest is
        // read.
        for (int flips = 1 + round % 4; flips > 0; --flips)
            bytes[random() % 80] = static_cast<uint8_t>(random());
        if (round % 7 == 0) bytes.resize(random() % bytes.size());
        try {
            const IconPicture icon = readIco(bytes);
            ASSERT_EQ(icon.bitmap.pixels.size(), icon.alpha.size());
            ASSERT_EQ(icon.bitmap.pixels.size(),
                      static_cast<size_t>(icon.bitmap.width) * icon.bitmap.height);
        } catch (const PictureError&) {
            ++refused;
        }
    }
    // Guards the test itself: if almost no round were refused, the damage would no longer reach
    // the reader's checks.
    EXPECT_GT(refused, 100);
}

} // namespace
