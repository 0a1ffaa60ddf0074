// The ball and the paddle: shaded shapes on exact white, which the game leaves out when it draws.
#include "assets/BmpFile.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace asset_test;

namespace {

bool nearlyWhite(const Pixel& p) {
    return p != exactWhite && std::min({p.r, p.g, p.b}) >= 200;
}
bool blueDominant(const Pixel& p) {
    return p.b > p.r + 40 && p.b > p.g + 30;
}
bool greenDominant(const Pixel& p) {
    return p.g > p.r + 40 && p.g > p.b + 40;
}
bool purple(const Pixel& p) {
    return p.r > p.g + 50 && p.b > p.g + 50;
}

// The game takes the bottom-left pixel as the transparent colour; all corners must be the
// background, or a corner would show as a speck.
TEST(BallAndPaddle, CornersAreExactWhite) {
    for (const char* file : {"balon.bmp", "raqueta.bmp"}) {
        const Picture p = readBmp24(readAsset(file));
        EXPECT_EQ(p.at(0, p.height - 1), exactWhite) << file << " bottom-left";
        EXPECT_EQ(p.at(0, 0), exactWhite) << file;
        EXPECT_EQ(p.at(p.width - 1, 0), exactWhite) << file;
        EXPECT_EQ(p.at(p.width - 1, p.height - 1), exactWhite) << file;
    }
}

class BallPicture : public testing::Test {
  protected:
    Picture ball = readBmp24(readAsset("balon.bmp"));
    double cx = ball.width / 2.0;
    double cy = ball.height / 2.0;
};

// Walking out from the centre in any direction, the outermost pixel that is not exact white is
// a nearly white one: the smoothed rim that shows as a thin light fringe on the court.
TEST_F(BallPicture, RimIsRingedByNearlyWhitePixels) {
    for (int step = 0; step < 32; ++step) {
        const double angle = step * 2 * 3.14159265358979 / 32;
        Pixel outermost = ball.at(static_cast<int>(cx), static_cast<int>(cy));
        for (double r = 0; r < 12; r += 0.25) {
            const int x = static_cast<int>(std::floor(cx + r * std::cos(angle)));
            const int y = static_cast<int>(std::floor(cy + r * std::sin(angle)));
            if (x < 0 || y < 0 || x >= ball.width || y >= ball.height ||
                ball.at(x, y) == exactWhite)
                break;
            outermost = ball.at(x, y);
        }
        EXPECT_TRUE(nearlyWhite(outermost)) << "direction " << step << ": " << outermost.r << ","
                                            << outermost.g << "," << outermost.b;
    }
    const auto white = std::count(ball.pixels.begin(), ball.pixels.end(), exactWhite);
    EXPECT_GT(white, static_cast<long>(ball.pixels.size() / 8)) << "the ball lies on white";
}

TEST_F(BallPicture, BodyIsDarkBlue) {
    int inside = 0;
    int blue = 0;
    for (int y = 0; y < ball.height; ++y) {
        for (int x = 0; x < ball.width; ++x) {
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > 6.5) continue;
            ++inside;
            blue += blueDominant(ball.at(x, y)) && ball.at(x, y).brightness() < 140 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, inside * 3 / 4) << blue << " of " << inside << " inner pixels dark blue";
}

TEST_F(BallPicture, HighlightIsAtUpperLeft) {
    int brightest = -1;
    int bx = 0;
    int by = 0;
    int lowerRightMax = 0;
    for (int y = 0; y < ball.height; ++y) {
        for (int x = 0; x < ball.width; ++x) {
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > 7) continue; // the ball, not the rim
            const int b = ball.at(x, y).brightness();
            if (b > brightest) {
                brightest = b;
                bx = x;
                by = y;
            }
            if (x > cx && y > cy) lowerRightMax = std::max(lowerRightMax, b);
        }
    }
    EXPECT_GT(brightest, 190);
    EXPECT_LT(bx, cx - 1);
    EXPECT_LT(by, cy - 1);
    EXPECT_LT(lowerRightMax, 100) << "a glossy ball is dark away from its highlight";
}

class PaddlePicture : public testing::Test {
  protected:
    Picture paddle = readBmp24(readAsset("raqueta.bmp"));
};

// Down a column of the bar: green all along, lit from above, darkest at the bottom, white around.
TEST_F(PaddlePicture, BarIsShadedLikeAGreenTube) {
    for (int x : {20, 60, 93, 130, 165}) {
        int first = -1;
        int last = -1;
        int brightestRow = -1;
        int brightest = -1;
        for (int y = 0; y < paddle.height; ++y) {
            const Pixel& p = paddle.at(x, y);
            if (!greenDominant(p)) continue;
            if (first < 0) first = y;
            last = y;
            if (p.g > brightest) {
                brightest = p.g;
                brightestRow = y;
            }
        }
        ASSERT_GE(first, 0) << "no green in column " << x;
        EXPECT_GE(last - first, 6) << "column " << x;
        EXPECT_LT(brightestRow, (first + last) / 2.0 + 0.5) << "lit from above, column " << x;
        EXPECT_GT(brightest - paddle.at(x, last).g, 60) << "shaded round, column " << x;
        EXPECT_EQ(paddle.at(x, 0), exactWhite) << "column " << x;
        EXPECT_EQ(paddle.at(x, paddle.height - 1), exactWhite) << "column " << x;
    }
}

TEST_F(PaddlePicture, KnobsArePurpleAtBothEnds) {
    for (int x : {4, 6, 8, paddle.width - 9, paddle.width - 7, paddle.width - 5}) {
        EXPECT_TRUE(purple(paddle.at(x, 6))) << "column " << x;
        EXPECT_TRUE(purple(paddle.at(x, 9))) << "column " << x;
    }
    EXPECT_FALSE(purple(paddle.at(paddle.width / 2, 6)));
}

} // namespace
