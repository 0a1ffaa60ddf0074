// The lives strip: five ball icons of 15 x 15 at a pitch of 25 pixels on beige, as the game
// cuts the strip to 25 x n pixels to show n lives.
#include "assets/BmpFile.h"

#include <gtest/gtest.h>

using namespace asset_test;

namespace {

constexpr Pixel beige{239, 235, 222};
constexpr Pixel black{0, 0, 0};
constexpr int iconSize = 15;

struct IconCase {
    int left;
    int top;
};

void PrintTo(const IconCase& c, std::ostream* os) {
    *os << "icon at " << c.left << "," << c.top;
}

const IconCase icons[] = {{4, 3}, {29, 3}, {54, 3}, {79, 3}, {105, 2}};

bool blue(const Pixel& p) {
    return p.b > 150 && p.r < 80 && p.g < 80;
}
bool green(const Pixel& p) {
    return p.g > 100 && p.r < 80 && p.b < 80;
}
bool red(const Pixel& p) {
    return p.r > 150 && p.g < 80 && p.b < 80;
}
bool yellow(const Pixel& p) {
    return p.r > 180 && p.g > 180 && p.b < 80;
}

bool insideAnIcon(int x, int y) {
    for (const IconCase& icon : icons) {
        if (x >= icon.left && x < icon.left + iconSize && y >= icon.top && y < icon.top + iconSize)
            return true;
    }
    return false;
}

class LivesStrip : public testing::TestWithParam<IconCase> {
  protected:
    Picture strip = readBmp24(readAsset("vidas.bmp"));
};

// Within its 25 columns, the icon's non-beige pixels fill exactly its 15 x 15 square.
TEST_P(LivesStrip, IconFillsItsSquare) {
    const IconCase icon = GetParam();
    int left = 999, right = -1, top = 999, bottom = -1;
    const int cellLeft = icon.left / 25 * 25;
    for (int y = 0; y < strip.height - 1; ++y) {
        for (int x = cellLeft; x < cellLeft + 25; ++x) {
            if (strip.at(x, y) == beige) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_EQ(left, icon.left);
    EXPECT_EQ(right, icon.left + iconSize - 1);
    EXPECT_EQ(top, icon.top);
    EXPECT_EQ(bottom, icon.top + iconSize - 1);
}

// A round ball: its outermost pixels at the middle of each side are the black outline, and
// the corners of its square are background.
TEST_P(LivesStrip, BallHasBlackOutline) {
    const IconCase icon = GetParam();
    const int mid = iconSize / 2;
    const int last = iconSize - 1;
    EXPECT_EQ(strip.at(icon.left + mid, icon.top), black);
    EXPECT_EQ(strip.at(icon.left + mid, icon.top + last), black);
    EXPECT_EQ(strip.at(icon.left, icon.top + mid), black);
    EXPECT_EQ(strip.at(icon.left + last, icon.top + mid), black);
    EXPECT_EQ(strip.at(icon.left, icon.top), beige);
    EXPECT_EQ(strip.at(icon.left + last, icon.top), beige);
    EXPECT_EQ(strip.at(icon.left, icon.top + last), beige);
    EXPECT_EQ(strip.at(icon.left + last, icon.top + last), beige);
    // Following each row in from the left, the first pixel of the ball is outline.
    for (int y = 0; y < iconSize; ++y) {
        int x = 0;
        while (x < iconSize && strip.at(icon.left + x, icon.top + y) == beige)
            ++x;
        ASSERT_LT(x, iconSize) << "row " << y;
        EXPECT_EQ(strip.at(icon.left + x, icon.top + y), black) << "row " << y;
    }
}

TEST_P(LivesStrip, FaceIsInColouredSectors) {
    const IconCase icon = GetParam();
    const int cx = icon.left + iconSize / 2;
    const int cy = icon.top + iconSize / 2;
    EXPECT_TRUE(blue(strip.at(cx, cy - 4))) << "above";
    EXPECT_TRUE(green(strip.at(cx + 4, cy))) << "right";
    EXPECT_TRUE(red(strip.at(cx + 1, cy + 4))) << "below";
    EXPECT_TRUE(yellow(strip.at(cx - 4, cy + 3))) << "lower left";
}

INSTANTIATE_TEST_SUITE_P(Icons, LivesStrip, testing::ValuesIn(icons),
                         [](const auto& info) { return "Left" + std::to_string(info.param.left); });

// Everything outside the icons is beige, except the white bottom row under the last 25 columns.
TEST(LivesStripBackground, BeigeWithWhiteRowUnderTheLastIcon) {
    const Picture strip = readBmp24(readAsset("vidas.bmp"));
    ASSERT_EQ(strip.width, 125);
    ASSERT_EQ(strip.height, 22);
    for (int y = 0; y < strip.height; ++y) {
        for (int x = 0; x < strip.width; ++x) {
            if (insideAnIcon(x, y)) continue;
            const bool whiteRow = y == strip.height - 1 && x >= 100;
            ASSERT_EQ(strip.at(x, y), whiteRow ? exactWhite : beige) << "x " << x << ", y " << y;
        }
    }
}

} // namespace
