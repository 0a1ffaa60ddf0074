// The stretched picture of a mode the desktop will not set: every window pixel shows
// the picture pixel under it, a changed part reaches exactly the window pixels that show
// it, and the pointer's place comes back in the picture's coordinates.
#include "backend/sdl/ScaledPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using backend::PixelBuffer;
using backend::Rect;
using backend::ScaledPicture;

struct Stretch {
    const char* name;
    int pictureWidth, pictureHeight;
    int windowWidth, windowHeight;
};

void PrintTo(const Stretch& s, std::ostream* out) {
    *out << s.name;
}

// A picture whose every pixel tells its own place.
uint32_t placeColour(int x, int y) {
    return static_cast<uint32_t>(x) << 12 | static_cast<uint32_t>(y);
}

class ScaledPictureStretch : public testing::TestWithParam<Stretch> {
  protected:
    void SetUp() override {
        const Stretch& s = GetParam();
        scaled_.fit(s.windowWidth, s.windowHeight);
        scaled_.start(s.pictureWidth, s.pictureHeight);
        const PixelBuffer picture = scaled_.picture();
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels[y * picture.pitch + x] = placeColour(x, y);
        window_.assign(static_cast<size_t>(s.windowWidth) * s.windowHeight, 0xFFFFFFFF);
    }
    PixelBuffer window() {
        const Stretch& s = GetParam();
        return PixelBuffer{window_.data(), s.windowWidth, s.windowHeight, s.windowWidth};
    }
    uint32_t at(int x, int y) const { return window_[y * GetParam().windowWidth + x]; }

    ScaledPicture scaled_;
    std::vector<uint32_t> window_;
};

TEST_P(ScaledPictureStretch, TheWholePictureFillsTheWholeWindowInOrder) {
    const Stretch& s = GetParam();
    const Rect covered = scaled_.copy({0, 0, s.pictureWidth, s.pictureHeight}, window());
    EXPECT_EQ(covered, (Rect{0, 0, s.windowWidth, s.windowHeight}));
    // The corners show the picture's corners; every pixel shows the one the pointer
    // there is said to be over.
    EXPECT_EQ(at(0, 0), placeColour(0, 0));
    EXPECT_EQ(at(s.windowWidth - 1, s.windowHeight - 1),
              placeColour(s.pictureWidth - 1, s.pictureHeight - 1));
    for (int y = 0; y < s.windowHeight; y += 7)
        for (int x = 0; x < s.windowWidth; x += 5)
            ASSERT_EQ(at(x, y), placeColour(scaled_.pictureX(x), scaled_.pictureY(y)))
                << "at " << x << ", " << y;
}

TEST_P(ScaledPictureStretch, AChangedPartReachesOnlyTheWindowPixelsThatShowIt) {
    const Stretch& s = GetParam();
    const Rect part{300, 200, 131, 13}; // the paddle's size, inside the court
    const Rect covered = scaled_.copy(part, window());
    ASSERT_FALSE(covered.empty());
    for (int y = 0; y < s.windowHeight; ++y)
        for (int x = 0; x < s.windowWidth; ++x) {
            const bool shows = part.contains(scaled_.pictureX(x), scaled_.pictureY(y));
            ASSERT_EQ(covered.contains(x, y), shows) << "at " << x << ", " << y;
            ASSERT_EQ(at(x, y) != 0xFFFFFFFF, shows) << "at " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScaledPictureStretch,
    testing::Values(Stretch{"Up4To3", 800, 600, 1024, 768}, Stretch{"UpWide", 800, 600, 1920, 1080},
                    Stretch{"DownHalfScale", 800, 600, 512, 384},
                    Stretch{"DownWide", 800, 600, 960, 540}, Stretch{"Same", 800, 600, 800, 600}),
    [](const testing::TestParamInfo<Stretch>& info) { return info.param.name; });

TEST(ScaledPicture, AWindowThatChangesSizeIsFilledAgainAndOffIsTheWindowItself) {
    ScaledPicture scaled;
    EXPECT_FALSE(scaled.on());
    EXPECT_EQ(scaled.pictureX(517), 517);
    scaled.fit(1024, 768);
    scaled.start(800, 600);
    EXPECT_EQ(scaled.pictureX(1023), 799);
    scaled.fit(512, 384);
    EXPECT_EQ(scaled.pictureX(511), 799);
    EXPECT_EQ(scaled.pictureY(383), 599);
    EXPECT_EQ(scaled.pictureX(-4), -6); // held by a button, left of the window
    std::vector<uint32_t> small(512 * 384, 1);
    EXPECT_EQ(scaled.copy({0, 0, 800, 600}, PixelBuffer{small.data(), 512, 384, 512}),
              (Rect{0, 0, 512, 384}));
    // A window of another size than the one fitted is left alone.
    std::vector<uint32_t> other(1024 * 768, 1);
    EXPECT_TRUE(scaled.copy({0, 0, 800, 600}, PixelBuffer{other.data(), 1024, 768, 1024}).empty());
    scaled.stop();
    EXPECT_FALSE(scaled.on());
    EXPECT_EQ(scaled.picture().pixels, nullptr);
}

} // namespace
