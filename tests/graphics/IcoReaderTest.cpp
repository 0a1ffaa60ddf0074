// Reading icon files: the picture chosen, its colours and its mask, and broken files.
#include "PictureBytes.h"
#include "vcl/graphics/ImageReaders.h"

#include <gtest/gtest.h>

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
            d.transparentMask.push_back(withHoles && (x + 2 * y) % 5 == 0);
        }
    return d;
}

uint32_t colourOf(const Dib& d, int x, int y) {
    const uint32_t raw = d.pixels[static_cast<size_t>(y) * d.width + x];
    return d.bitCount <= 8 ? d.palette[raw] : raw & 0xFFFFFF;
}

void expectPicture(const IconPicture& icon, const Dib& d) {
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

TEST(IcoReader, ReadsColoursAndMask) {
    struct Case {
        int size, bitCount;
        bool holes;
    };
    for (const Case c : {Case{32, 4, false}, Case{32, 4, true}, Case{16, 8, true},
                         Case{24, 24, true}, Case{48, 32, true}, Case{5, 4, true}}) {
        SCOPED_TRACE(std::to_string(c.size) + " px, " + std::to_string(c.bitCount) + " bits");
        const Dib d = iconDib(c.size, c.bitCount, c.holes);
        expectPicture(readIco(icoFile({{c.size, c.size, c.bitCount, dibBytes(d)}})), d);
    }
}

TEST(IcoReader, ChoosesTheLargestPicture) {
    const Dib small = iconDib(16, 4, false), large = iconDib(32, 4, true),
              deep = iconDib(32, 24, false);
    struct Case {
        const char* name;
        std::vector<IconEntry> entries;
        const Dib* expected;
    };
    const std::vector<Case> cases = {
        {"larger second", {{16, 16, 4, dibBytes(small)}, {32, 32, 4, dibBytes(large)}}, &large},
        {"larger first", {{32, 32, 4, dibBytes(large)}, {16, 16, 4, dibBytes(small)}}, &large},
        {"same size: more colours",
         {{32, 32, 4, dibBytes(large)}, {32, 32, 24, dibBytes(deep)}},
         &deep},
        {"same size and colours: the first",
         {{32, 32, 4, dibBytes(large)}, {32, 32, 4, dibBytes(iconDib(32, 4, false))}},
         &large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPicture(readIco(icoFile(c.entries)), *c.expected);
    }
}

TEST(IcoReader, ThirtyTwoBitAlphaWithoutMaskIsRead) {
    Dib d = iconDib(8, 32, false);
    for (size_t i = 0; i < d.pixels.size(); ++i) {
        const bool shows = i % 3 != 0;
        d.pixels[i] = (d.pixels[i] & 0xFFFFFF) | (shows ? 0xFF000000u : 0u);
        d.transparentMask[i] = !shows;
    }
    Bytes data = dibBytes(d);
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
};

TEST(IcoReader, RefusesBrokenFilesWithPictureError) {
    // The picture's header starts at 22: after the 6-byte directory and one entry.
    const std::vector<BrokenCase> cases = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"reserved field set", [](Bytes& b) { b[0] = 1; }},
        {"a cursor, not an icon", [](Bytes& b) { b[2] = 2; }},
        {"no pictures", [](Bytes& b) { b[4] = 0; }},
        {"more entries than bytes", [](Bytes& b) { b[4] = 200; }},
        {"directory cut", [](Bytes& b) { b.resize(15); }},
        {"picture offset past the end", [](Bytes& b) { set32(b, 18, 0xFFFFFFF0); }},
        {"picture size past the end", [](Bytes& b) { set32(b, 14, 0xFFFFFFF0); }},
        {"picture size 0", [](Bytes& b) { set32(b, 14, 0); }},
        {"picture cut in its mask", [](Bytes& b) { cutPicture(b, b.size() - 10); }},
        {"picture cut in its colours", [](Bytes& b) { cutPicture(b, 22 + 40 + 64 + 100); }},
        {"picture cut in its colour table", [](Bytes& b) { cutPicture(b, 22 + 40 + 20); }},
        {"picture height 0", [](Bytes& b) { set32(b, 22 + 8, 0); }},
        {"picture height 1: no colour rows", [](Bytes& b) { set32(b, 22 + 8, 1); }},
        {"picture width 0", [](Bytes& b) { set32(b, 22 + 4, 0); }},
        {"picture width huge", [](Bytes& b) { set32(b, 22 + 4, 0x40000000); }},
        {"picture header size forged", [](Bytes& b) { set32(b, 22, 0x7FFFFFFF); }},
        {"picture bits per pixel 3", [](Bytes& b) { b[22 + 14] = 3; }},
        {"colour table forged", [](Bytes& b) { set32(b, 22 + 32, 0x10000000); }},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = goodIco();
        c.damage(bytes);
        EXPECT_THROW(readIco(bytes), PictureError);
    }
}

TEST(IcoReader, RandomDamageEitherReadsOrThrowsPictureError) {
    const Bytes good = goodIco();
    std::mt19937 random(99);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = good;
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
    EXPECT_GT(refused, 100);
}

} // namespace
