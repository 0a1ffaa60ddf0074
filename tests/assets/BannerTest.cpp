// The title banner: large black letters with a light grey shadow on plain cyan.
#include "assets/BmpFile.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace asset_test;

namespace {

// Checks the title banner by sorting its pixels into colour classes. The fixture decodes the
// bitmap afresh for each test; the tests then look at the border, the blend of colours, the extent
// of the black pixels and where the grey ones lie relative to them.
constexpr Pixel cyan{0, 255, 255};

bool ink(const Pixel& p) {
    // Testing the largest channel keeps cyan out, whose red is 0 but whose green and blue are 255.
    return std::max({p.r, p.g, p.b}) < 40;
}
bool shadowGrey(const Pixel& p) {
    // The range stays clear of ink, so no pixel counts as both; darker greys on blended letter
    // edges count as neither.
    return p.r == p.g && p.g == p.b && p.r >= 150 && p.r <= 235;
}

class BannerPicture : public testing::Test {
  protected:
    Picture banner = readBmp24(readAsset("banner.bmp"));
};

TEST_F(BannerPicture, EdgesArePlainCyan) {
    for (int x = 0; x < banner.width; ++x) {
        // ASSERT ends the test at the first wrong pixel, instead of reporting a whole row.
        ASSERT_EQ(banner.at(x, 0), cyan) << "top row, x " << x;
        ASSERT_EQ(banner.at(x, banner.height - 1), cyan) << "bottom row, x " << x;
    }
    for (int y = 0; y < banner.height; ++y) {
        ASSERT_EQ(banner.at(0, y), cyan) << "left column, y " << y;
        ASSERT_EQ(banner.at(banner.width - 1, y), cyan) << "right column, y " << y;
    }
}

// Cyan, grey and black blended: green and blue always equal, red never above them.
TEST_F(BannerPicture, HoldsOnlyCyanGreyAndBlack) {
    for (const Pixel& p : banner.pixels) {
        ASSERT_EQ(p.g, p.b);
        ASSERT_LE(p.r, p.g);
    }
}

TEST_F(BannerPicture, LettersAreLargeAndSpanTheBanner) {
    int inkPixels = 0;
    // The bounds start inside out, so a banner without ink gives negative extents and fails the
    // size checks below.
    int top = banner.height;
    int bottom = -1;
    int left = banner.width;
    int right = -1;
    for (int y = 0; y < banner.height; ++y) {
        for (int x = 0; x < banner.width; ++x) {
            if (!ink(banner.at(x, y))) continue;
            ++inkPixels;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // For 593 x 83 pixels this asks for more than 49219 / 12 = 4101 ink pixels.
    EXPECT_GT(inkPixels, banner.width * banner.height / 12);
    EXPECT_GE(bottom - top, 45) << "large letters";
    EXPECT_GE(right - left, banner.width * 3 / 4) << "the name and the credit across the banner";
    int cyanPixels = static_cast<int>(std::count(banner.pixels.begin(), banner.pixels.end(), cyan));
    EXPECT_GT(cyanPixels, banner.width * banner.height / 2) << "mostly plain background";
}

// The shadow lies down and to the right of the letters.
TEST_F(BannerPicture, GreyShadowFallsBelowRightOfTheLetters) {
    int grey = 0;
    int besideInk = 0;
    // Starting at 3 keeps x - d and y - d at 0 or above for the largest d.
    for (int y = 3; y < banner.height; ++y) {
        for (int x = 3; x < banner.width; ++x) {
            if (!shadowGrey(banner.at(x, y))) continue;
            ++grey;
            bool found = false;
            for (int d = 1; d <= 3; ++d)
                found = found || ink(banner.at(x - d, y - d));
            besideInk += found ? 1 : 0;
        }
    }
    EXPECT_GT(grey, 300);
    // Four in five grey pixels are enough, as some shadow lies more than three diagonal steps from
    // ink.
    EXPECT_GT(besideInk, grey * 8 / 10);
}

} // namespace
