// The program's icon: one 32 x 32 picture of 4 bits in the standard 16 colours, nothing
// transparent, a stitched white ball filling the square; and its PNG copies for the desktop.
#include "assets/IconFile.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace asset_test;

namespace {

// The standard 16-colour palette, in its order.
const Pixel standardColours[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                   {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                   {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
// Positions in the palette above, for comparison with what indexAt returns; they are not colour
// values.
enum { Black = 0, Maroon = 1, Purple = 5, Silver = 7, Grey = 8, White = 15 };

// Members are initialised in the order they are declared, so file must stay ahead of icon, which
// is read from it. GoogleTest builds a new fixture for each test.
class MainIcon : public testing::Test {
  protected:
    Bytes file = readAsset("mainicon.ico");
    IconPicture icon = readIcon(file);
};

TEST_F(MainIcon, DirectoryHoldsOne32By32PictureOf16Colours) {
    struct Field {
        const char* name;
        std::uint32_t value;
        std::uint32_t expected;
    };
    // The sizes follow from the layout: 6 bytes of directory and a 16-byte entry make 22, then
    // come 40 of header, 64 of palette, 32 * 16 of colours and 32 * 4 of mask, 766 in all. The
    // bitmap height is 64 because it counts colour and mask rows.
    const Field fields[] = {
        {"reserved", icon.entry.reserved, 0},
        {"type (icon)", icon.entry.type, 1},
        {"count", icon.entry.count, 1},
        {"width", icon.entry.width, 32},
        {"height", icon.entry.height, 32},
        {"colour count", icon.entry.colourCount, 16},
        {"entry reserved", icon.entry.entryReserved, 0},
        {"planes", icon.entry.planes, 1},
        {"bit count", icon.entry.bitCount, 4},
        {"image offset", icon.entry.imageOffset, 22},
        {"image size", icon.entry.bytesInRes, static_cast<std::uint32_t>(file.size() - 22)},
        {"header size", icon.infoSize, 40},
        {"bitmap width", icon.width, 32},
        {"bitmap height (colour and mask)", icon.height, 64},
        {"bitmap planes", icon.planes, 1},
        {"bitmap bits per pixel", icon.bitCount, 4},
        {"compression", icon.compression, 0},
        {"file size", static_cast<std::uint32_t>(file.size()), 22 + 40 + 64 + 32 * 16 + 32 * 4},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(f.value, f.expected) << f.name;
    }
}

TEST_F(MainIcon, PaletteIsTheStandardSixteen) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(icon.palette[i], standardColours[i]) << "entry " << i;
    }
    // The reserved bytes were or-ed together, so zero here means that all sixteen were zero.
    EXPECT_EQ(icon.paletteReserved, 0);
}

TEST_F(MainIcon, NothingIsTransparent) {
    // The size is asserted first, since the loop would pass on an empty mask. Each of the 32 rows
    // has 32 bits, or 4 bytes. A set bit would mark a pixel as transparent.
    ASSERT_EQ(icon.andMask.size(), 32u * 4u);
    for (std::uint8_t byte : icon.andMask) {
        ASSERT_EQ(byte, 0);
    }
}

// Black only outside the ball, which touches all four sides of the square.
TEST_F(MainIcon, BallFillsTheSquareWithBlackCorners) {
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
        EXPECT_EQ(icon.indexAt(x, y), Black) << x << "," << y;
    }
    // With 32 pixels to a side the middle falls between 15 and 16, so one pixel of that pair is
    // tested on each side.
    for (auto [x, y] : {std::pair{16, 0}, {0, 16}, {31, 15}, {15, 31}}) {
        EXPECT_NE(icon.indexAt(x, y), Black) << "edge middle " << x << "," << y;
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Distance from the pixel's centre to the centre of the square at 16,16. The corner
            // 0,0 is about 21.9 away and must be black; 16,0 is about 15.5 away.
            const double r = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
            // Between 15 and 17 nothing is required here, which leaves room for how the rim is
            // rounded to pixels.
            if (r < 15) {
                EXPECT_NE(icon.indexAt(x, y), Black) << x << "," << y;
            } else if (r > 17) {
                EXPECT_EQ(icon.indexAt(x, y), Black) << x << "," << y;
            }
        }
    }
}

// A white ball shaded in grey, with seams in purple and dark red, and no other colour.
TEST_F(MainIcon, WhiteBallShadedInGreyWithStitchedSeams) {
    std::map<int, int> count;
    int greyUpperLeft = 0;
    int greyLowerRight = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int i = icon.indexAt(x, y);
            ++count[i];
            // Splits the grey along the rising diagonal. The diagonal itself, x + y = 31, counts
            // as lower right, which gives that half 528 pixels against 496.
            if (i == Grey) (x + y < 31 ? greyUpperLeft : greyLowerRight)++;
        }
    }
    for (const auto& [index, n] : count) {
        EXPECT_TRUE(index == Black || index == Maroon || index == Purple || index == Silver ||
                    index == Grey || index == White)
            << "unexpected colour " << index << " (" << n << " pixels)";
    }
    EXPECT_GT(count[White], count[Silver]);
    EXPECT_GT(count[White], count[Grey]);
    EXPECT_GT(count[Silver] + count[Grey], 150) << "shaded";
    // Written as a product so that no grey at all in the upper left needs no special case.
    EXPECT_GT(greyLowerRight, greyUpperLeft * 3) << "lit from the upper left";
    EXPECT_GE(count[Purple], 20);
    EXPECT_GE(count[Maroon], 20);
}

class MainIconPng : public testing::TestWithParam<int> {};

// Each copy is the icon scaled by whole pixels to the nearest, in the palette's colours,
// transparent where the icon is black round the ball.
TEST_P(MainIconPng, IsTheIconScaledToTheNearestPixel) {
    const int size = GetParam();
    // The icon is the reference, so a copy is compared with the icon file as it stands rather than
    // with fixed pixels.
    const IconPicture icon = readIcon(readAsset("mainicon.ico"));
    PngHeader header{};
    std::vector<int> alpha;
    const Picture png =
        readPng(readAsset("mainicon-" + std::to_string(size) + ".png"), header, alpha);
    ASSERT_EQ(header.width, static_cast<std::uint32_t>(size));
    ASSERT_EQ(header.height, static_cast<std::uint32_t>(size));
    // readPng leaves alpha empty for a PNG without it, so this must stop the test before the loop
    // indexes alpha.
    ASSERT_EQ(alpha.size(), static_cast<std::size_t>(size * size)) << "the copy has no alpha";
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Either way of taking the nearest source pixel will do.
            const int floorIndex = icon.indexAt(x * 32 / size, y * 32 / size);
            // Samples at the middle of the target pixel, (x + 0.5) * 32 / size, in whole numbers.
            // At size 48 and x = 1 the line above gives 0 and this one gives 1; at 32, 64, 128 and
            // 256 the two agree.
            const int centreIndex = icon.indexAt((2 * x + 1) * 16 / size, (2 * y + 1) * 16 / size);
            const Pixel& got = png.at(x, y);
            // This holds for transparent pixels too: the colour stored under alpha 0 must still
            // match the icon.
            ASSERT_TRUE(got == icon.palette[floorIndex] || got == icon.palette[centreIndex])
                << "size " << size << " at " << x << "," << y;
            // The black round the ball is transparent, the ball opaque.
            const int opacity = alpha[static_cast<std::size_t>(y) * size + x];
            // Where both samplings agree, the two branches together demand transparency exactly
            // where the icon is black. Where they differ, either answer is accepted if one of the
            // samples supports it.
            if (opacity == 0) {
                ASSERT_TRUE(floorIndex == Black || centreIndex == Black)
                    << "size " << size << " at " << x << "," << y << ": a hole in the ball";
            } else {
                // Partial alpha is refused, so a copy with a smoothed edge fails.
                ASSERT_EQ(opacity, 255) << "size " << size << " at " << x << "," << y;
                ASSERT_TRUE(floorIndex != Black || centreIndex != Black)
                    << "size " << size << " at " << x << "," << y << ": black left round the ball";
            }
        }
    }
}

// 48 is the one size here that is not a whole multiple of 32, and so the one where the two
// samplings can differ.
INSTANTIATE_TEST_SUITE_P(Sizes, MainIconPng, testing::Values(32, 48, 64, 128, 256));

} // namespace
