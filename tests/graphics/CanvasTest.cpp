// Painting into an in-memory framebuffer and reading back the pixels: clip stack and
// origin, fills, bevels, unscaled and stretched pictures, transparency.
#include "vcl/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using backend::Rect;
using vcl::Bitmap;
using vcl::Canvas;

// The three channels differ and none is zero, so swapped or lost channels would show in the
// untouched areas as well.
constexpr uint32_t kBackground = 0x123456;
constexpr uint32_t kPaint = 0xFF0000;

// A framebuffer whose rows are longer than its width, so that a drawing that ignores the
// pitch, or spills past the right edge, shows in the padding.
struct Framebuffer {
    static constexpr int kPadding = 3;
    // The padding is filled with the background too, which is what lets paddingUntouched() notice
    // a stray write.
    Framebuffer(int width, int height)
        : width(width), height(height),
          pixels(static_cast<size_t>(width + kPadding) * height, kBackground) {}
    // The last value is the row length in pixels, padding included. The buffer points into
    // `pixels`, so the Framebuffer must outlive any Canvas made from it.
    backend::PixelBuffer buffer() { return {pixels.data(), width, height, width + kPadding}; }
    // Columns from `width` up to `width + kPadding - 1` are valid here as well; they read the
    // padding.
    uint32_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * (width + kPadding) + x];
    }
    bool paddingUntouched() const {
        for (int y = 0; y < height; ++y)
            for (int x = width; x < width + kPadding; ++x)
                if (at(x, y) != kBackground) return false;
        return true;
    }
    int width, height;
    std::vector<uint32_t> pixels;
};

// The right and bottom edges are exclusive: {2, 3, 10, 5} covers columns 2 to 11 and rows 3 to 7,
// and an empty rectangle holds no pixel.
bool inside(const Rect& r, int x, int y) {
    return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
}

// A picture whose every pixel is different, so a misplaced pixel cannot hide.
Bitmap numbered(int width, int height) {
    // The row goes into the red byte and the column into the lower two, so pixel (2, 1) is
    // 0x020003. Up to 255 rows keep the value within 24 bits, and the widths used here are too
    // small for it to equal the background.
    Bitmap b{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.pixels.push_back(0x010000u * (y + 1) + (x + 1));
    return b;
}

// The arguments of one Canvas::save(). Both the clip and the origin are given in the coordinates
// in force before that save, so the origins of nested saves add up.
struct SavedState {
    Rect clip;
    int originX, originY;
};

struct ClipCase {
    const char* name;
    std::vector<SavedState> saves;
    Rect fill;         // in the innermost coordinates
    Rect expectedClip; // in framebuffer coordinates
    Rect expectedFill; // in framebuffer coordinates
    friend void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }
};

// OriginsAddUp traced: the first save moves the origin to (2, 1). The second clip, 20 x 16 from
// there, is cut by the target to 18 x 15, and its origin lands at (5, 5), where the one-pixel fill
// appears. In the case before it, the outer clip ends at 10 and the inner one starts at 4 + 3 = 7,
// which leaves 3 x 3.
const ClipCase kClipCases[] = {
    {"NoSaveTheTargetBounds", {}, {-5, -5, 100, 100}, {0, 0, 20, 16}, {0, 0, 20, 16}},
    {"OneBoxOriginAtItsCorner",
     {{{2, 3, 10, 5}, 2, 3}},
     {0, 0, 100, 100},
     {2, 3, 10, 5},
     {2, 3, 10, 5}},
    {"FillSmallerThanTheClipMovedByTheOrigin",
     {{{2, 3, 10, 5}, 2, 3}},
     {1, 1, 2, 2},
     {2, 3, 10, 5},
     {3, 4, 2, 2}},
    {"InnerClipGivenInTheOuterBoxsCoordinates",
     {{{4, 4, 10, 10}, 4, 4}, {{0, 0, 3, 2}, 0, 0}},
     {-10, -10, 50, 50},
     {4, 4, 3, 2},
     {4, 4, 3, 2}},
    {"InnerClipReachingOutOfTheOuterOneIsCutToIt",
     {{{4, 4, 6, 6}, 4, 4}, {{3, 3, 10, 10}, 3, 3}},
     {0, 0, 50, 50},
     {7, 7, 3, 3},
     {7, 7, 3, 3}},
    {"OriginsAddUp",
     {{{0, 0, 20, 16}, 2, 1}, {{0, 0, 20, 16}, 3, 4}},
     {0, 0, 1, 1},
     {2, 1, 18, 15},
     {5, 5, 1, 1}},
    {"ClipBeyondTheTargetIsCutToTheTarget",
     {{{-5, -5, 100, 100}, -5, -5}},
     {0, 0, 100, 100},
     {0, 0, 20, 16},
     {0, 0, 20, 16}},
    {"NegativeOriginDrawsUpAndLeft",
     {{{0, 0, 20, 16}, -3, -2}},
     {3, 2, 4, 4},
     {0, 0, 20, 16},
     {0, 0, 4, 4}},
    {"DisjointClipsLeaveNothing",
     {{{0, 0, 5, 5}, 0, 0}, {{10, 10, 5, 5}, 0, 0}},
     {0, 0, 20, 16},
     {},
     {}},
};

class NestedClips : public testing::TestWithParam<ClipCase> {};

TEST_P(NestedClips, FillOnlyWhereTheyAndTheirOriginsAllow) {
    const ClipCase& c = GetParam();
    Framebuffer fb(20, 16);
    Canvas canvas(fb.buffer());
    for (const SavedState& s : c.saves)
        canvas.save(s.clip, s.originX, s.originY);
    const Rect clip = canvas.clipInTarget();
    // For an empty clip just the emptiness is checked; where an empty rectangle lies carries no
    // meaning.
    if (!c.expectedClip.empty()) {
        EXPECT_EQ(clip.x, c.expectedClip.x);
        EXPECT_EQ(clip.y, c.expectedClip.y);
        EXPECT_EQ(clip.w, c.expectedClip.w);
        EXPECT_EQ(clip.h, c.expectedClip.h);
    } else {
        EXPECT_TRUE(clip.empty());
    }
    canvas.fillRect(c.fill, kPaint);
    // The whole target is compared, so paint outside the clip fails as surely as paint missing
    // inside it. ASSERT stops at the first wrong pixel instead of reporting hundreds.
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x)
            ASSERT_EQ(fb.at(x, y), inside(c.expectedFill, x, y) ? kPaint : kBackground)
                << "at " << x << "," << y;
    EXPECT_TRUE(fb.paddingUntouched());
}

INSTANTIATE_TEST_SUITE_P(CanvasClip, NestedClips, testing::ValuesIn(kClipCases),
                         testing::PrintToStringParamName());

TEST(CanvasClip, RestoreBringsBackTheEnclosingClipAndOrigin) {
    Framebuffer fb(20, 16);
    Canvas canvas(fb.buffer());
    canvas.save({2, 2, 12, 10}, 2, 2);
    canvas.save({1, 1, 3, 3}, 1, 1);
    // If the inner origin stayed in force, the next fill would land at (3, 3) instead of (2, 2).
    canvas.restore();
    // Back in the outer box: its origin (2, 2) and its clip apply again.
    canvas.fillRect({0, 0, 1, 1}, kPaint);
    canvas.fillRect({20, 20, 5, 5}, kPaint); // outside the outer clip
    canvas.restore();
    // The last pixel of the target lies outside the outer clip, which ends at column 13 and row
    // 11, so it can be painted only once that clip is gone too.
    canvas.fillRect({19, 15, 1, 1}, 0x00FF00);
#ifdef NDEBUG
    canvas.restore(); // one too many: a release build keeps the target's bounds
#endif
    // In a release build this shows that drawing still works after the surplus restore; a debug
    // build gets here without one, since it would stop the program.
    canvas.fillRect({0, 15, 1, 1}, 0x0000FF);
    for (int y = 0; y < fb.height; ++y) {
        for (int x = 0; x < fb.width; ++x) {
            uint32_t expected = kBackground;
            if (x == 2 && y == 2) expected = kPaint;
            if (x == 19 && y == 15) expected = 0x00FF00;
            if (x == 0 && y == 15) expected = 0x0000FF;
            ASSERT_EQ(fb.at(x, y), expected) << "at " << x << "," << y;
        }
    }
}

#ifndef NDEBUG
// A restore without its save is a fault of the caller: a debug build stops there.
TEST(CanvasClipDeathTest, AnUnmatchedRestoreStopsADebugBuild) {
    // The threadsafe style runs the test program again for the dying statement instead of merely
    // forking, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Framebuffer fb(4, 4);
    Canvas canvas(fb.buffer());
    // A matched pair comes first, so the death below is due to the missing save and not to
    // restore() itself.
    canvas.save({0, 0, 2, 2}, 0, 0);
    canvas.restore();
    EXPECT_DEATH(canvas.restore(), "broken invariant: every Canvas::restore\\(\\) matches a save");
}
#endif

// An outline and the pixels it must leave, drawn as text. The picture needs 6 rows of 8 characters
// to match the framebuffer, because the test indexes it by row and then column.
struct OutlineCase {
    const char* name;
    bool bevel; // else a frame
    Rect rect;
    Rect clip;
    std::vector<std::string> picture; // L light (or the frame), D dark, . untouched
    friend void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }
};

constexpr Rect kOutlineTarget{0, 0, 8, 6};

// Dark wins wherever the sides meet, hence the dark top-right and bottom-left corners and the
// single dark pixel of a 1 x 1 bevel. In the cut case the bevel spans columns 1 to 8 and rows 0 to
// 4; the clip removes row 0 and column 8, and the sides that remain must not move inwards to the
// clip's edge.
const OutlineCase kOutlineCases[] = {
    {"RaisedBevelLightTopAndLeftDarkBottomAndRightDarkCorners",
     true,
     {1, 1, 6, 4},
     kOutlineTarget,
     {"........", ".LLLLLD.", ".L....D.", ".L....D.", ".DDDDDD.", "........"}},
    {"BevelTwoByTwo",
     true,
     {0, 0, 2, 2},
     kOutlineTarget,
     {"LD......", "DD......", "........", "........", "........", "........"}},
    {"BevelOfOnePixelIsDark",
     true,
     {3, 3, 1, 1},
     kOutlineTarget,
     {"........", "........", "........", "...D....", "........", "........"}},
    {"BevelCutByTheClipTopRowAndRightColumnOff",
     true,
     {1, 0, 8, 5},
     {0, 1, 8, 5},
     {"........", ".L......", ".L......", ".L......", ".DDDDDDD", "........"}},
    {"Frame",
     false,
     {1, 1, 6, 4},
     kOutlineTarget,
     {"........", ".LLLLLL.", ".L....L.", ".L....L.", ".LLLLLL.", "........"}},
};

class Outline : public testing::TestWithParam<OutlineCase> {};

TEST_P(Outline, BevelAndFramePixels) {
    const OutlineCase& c = GetParam();
    constexpr uint32_t kLight = 0xFFFFFF, kDark = 0x808080;
    Framebuffer fb(8, 6);
    Canvas canvas(fb.buffer());
    // The origin stays at (0, 0), so the rectangle, the clip and the picture share the
    // framebuffer's coordinates.
    canvas.save(c.clip, 0, 0);
    if (c.bevel)
        canvas.bevel(c.rect, kLight, kDark);
    else
        canvas.frame(c.rect, kLight);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const char want = c.picture[y][x];
            const uint32_t expected = want == 'L' ? kLight : want == 'D' ? kDark : kBackground;
            // EXPECT rather than ASSERT: with 48 pixels, seeing all the wrong ones at once shows
            // the shape of the mistake.
            EXPECT_EQ(fb.at(x, y), expected) << "at " << x << "," << y;
        }
    }
    EXPECT_TRUE(fb.paddingUntouched());
}

INSTANTIATE_TEST_SUITE_P(CanvasOutline, Outline, testing::ValuesIn(kOutlineCases),
                         testing::PrintToStringParamName());

// A strip of 125 columns in boxes of several widths, drawn from the box's top-left
// corner: exactly the box's columns show, the rest keeps what was there.
class UnscaledPictureInABoxOfWidth : public testing::TestWithParam<int> {};

TEST_P(UnscaledPictureInABoxOfWidth, IsCutAtItsBoxLikeTheLivesStrip) {
    const Bitmap strip = numbered(125, 22);
    Framebuffer fb(140, 30);
    Canvas canvas(fb.buffer());
    const Rect box{6, 4, GetParam(), 22};
    // The box serves as both clip and origin, so the strip is drawn at (0, 0) and its surplus
    // columns are cut off, not squeezed in. With a width of 0 nothing at all may appear.
    canvas.save(box, box.x, box.y);
    canvas.drawBitmap(0, 0, strip);
    canvas.restore();
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x)
            ASSERT_EQ(fb.at(x, y), inside(box, x, y) ? strip.at(x - 6, y - 4) : kBackground)
                << "at " << x << "," << y;
}

// The game sets the strip's width to 25 * vidas - 25, so these are the widths for one to six
// lives.
INSTANTIATE_TEST_SUITE_P(CanvasBitmap, UnscaledPictureInABoxOfWidth,
                         testing::Values(0, 25, 50, 75, 100, 125));

// A picture of 6 x 5 placed partly or wholly off a target of 10 x 12.
struct Place {
    const char* name;
    int x, y;
    friend void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }
};

// At (-2, -3) the picture's last 4 columns and 2 rows remain; at (7, 9) its first 3 columns and 3
// rows do. The other two places just touch the target from outside, where an off-by-one in the
// clipping would let a row or column through.
const Place kOffTheEdges[] = {
    {"OverTheTopLeftCorner", -2, -3},
    {"OverTheBottomRightCorner", 7, 9},
    {"WhollyLeftOfTheTarget", -6, 0},
    {"WhollyBelowAndRightOfTheTarget", 10, 12},
};

class UnscaledPictureOffTheTargetEdges : public testing::TestWithParam<Place> {};

TEST_P(UnscaledPictureOffTheTargetEdges, ShowsWhatIsOnTheTarget) {
    const Place& p = GetParam();
    const Bitmap picture = numbered(6, 5);
    Framebuffer fb(10, 12);
    Canvas canvas(fb.buffer());
    canvas.drawBitmap(p.x, p.y, picture);
    const Rect placed{p.x, p.y, 6, 5};
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x)
            ASSERT_EQ(fb.at(x, y),
                      inside(placed, x, y) ? picture.at(x - p.x, y - p.y) : kBackground);
    // A picture at x = 7 reaches column 12, and the padding is columns 10 to 12, so a missing cut
    // at the right edge would show here.
    EXPECT_TRUE(fb.paddingUntouched());
}

INSTANTIATE_TEST_SUITE_P(CanvasBitmap, UnscaledPictureOffTheTargetEdges,
                         testing::ValuesIn(kOffTheEdges), testing::PrintToStringParamName());

TEST(CanvasStretch, SqueezedPaddleKeepsTheNearestSourceColumns) {
    // 186 source columns into 131: destination column d shows source column
    // d * 186 / 131, so some columns are dropped (3, 6, ...) and none repeat.
    const Bitmap paddle = numbered(186, 13);
    Framebuffer fb(131, 13);
    Canvas canvas(fb.buffer());
    canvas.stretchBitmap({0, 0, 131, 13}, paddle, false);
    struct Column {
        int dest, source;
    };
    // The division truncates: column 5 takes 930 / 131 = 7. Sampling at pixel centres would
    // already differ at column 1, giving source column 2. The last column takes 184, so source
    // column 185 is never shown.
    const std::vector<Column> columns = {{0, 0}, {1, 1}, {2, 2},   {3, 4},     {4, 5},    {5, 7},
                                         {6, 8}, {7, 9}, {65, 92}, {129, 183}, {130, 184}};
    for (const Column c : columns)
        for (int y = 0; y < 13; ++y)
            EXPECT_EQ(fb.at(c.dest, y), paddle.at(c.source, y)) << "column " << c.dest;
}

TEST(CanvasStretch, BannerRowsRepeatWhenStretchedTaller) {
    // 83 rows into 89: destination row d shows row d * 83 / 89, so six rows repeat.
    const Bitmap banner = numbered(4, 83);
    Framebuffer fb(4, 89);
    Canvas canvas(fb.buffer());
    canvas.stretchBitmap({0, 0, 4, 89}, banner, false);
    struct Row {
        int dest, source;
    };
    // Row 15 tells truncation from rounding: 15 * 83 / 89 is 13.98 and must give 13. Rows 0 and 1
    // both show source row 0, the first repeat.
    for (const Row r : {Row{0, 0}, Row{1, 0}, Row{2, 1}, Row{15, 13}, Row{16, 14}, Row{88, 82}})
        EXPECT_EQ(fb.at(2, r.dest), banner.at(2, r.source)) << "row " << r.dest;
}

struct StretchCase {
    const char* name;
    int sourceW, sourceH;
    Rect dest;
    Rect clip;
    friend void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }
};

// Sizes from squeezed to enlarged, then two cases in which the first visible pixel is not the
// picture's first. For these the source position must still count from the box's corner: with the
// clip starting at x = 50 and the box at 3, the first column shown is 47 * 186 / 131 = 66.
const StretchCase kStretchCases[] = {
    {"Paddle", 186, 13, {3, 2, 131, 13}, {0, 0, 200, 100}},
    {"Banner", 593, 83, {2, 0, 590, 89}, {0, 0, 600, 100}},
    {"Photograph", 320, 240, {4, 5, 181, 138}, {0, 0, 200, 150}},
    {"SameSize", 21, 20, {10, 10, 21, 20}, {0, 0, 200, 100}},
    {"Enlarged", 4, 3, {1, 1, 10, 7}, {0, 0, 20, 20}},
    {"ClipStartsInsideThePicture", 186, 13, {3, 2, 131, 13}, {50, 5, 40, 6}},
    {"PictureHangsOffTheTopLeft", 320, 240, {-70, -33, 181, 138}, {0, 0, 200, 150}},
};

class Stretched : public testing::TestWithParam<StretchCase> {};

TEST_P(Stretched, EveryVisiblePixelIsTheNearestSourcePixel) {
    const StretchCase& c = GetParam();
    const Bitmap source = numbered(c.sourceW, c.sourceH);
    // The framebuffer ends where the clip does, so drawing past the clip's right edge runs into
    // the padding.
    Framebuffer fb(c.clip.right(), c.clip.bottom());
    Canvas canvas(fb.buffer());
    canvas.save(c.clip, 0, 0);
    canvas.stretchBitmap(c.dest, source, false);
    for (int y = 0; y < fb.height; ++y) {
        for (int x = 0; x < fb.width; ++x) {
            uint32_t expected = kBackground;
            // Pixels left of or above the box are excluded before the division, which truncates
            // towards zero and would give source column 0 for some negative distances.
            if (inside(c.dest, x, y) && inside(c.clip, x, y))
                expected = source.at((x - c.dest.x) * c.sourceW / c.dest.w,
                                     (y - c.dest.y) * c.sourceH / c.dest.h);
            ASSERT_EQ(fb.at(x, y), expected) << "at " << x << "," << y;
        }
    }
    EXPECT_TRUE(fb.paddingUntouched());
}

INSTANTIATE_TEST_SUITE_P(CanvasStretch, Stretched, testing::ValuesIn(kStretchCases),
                         testing::PrintToStringParamName());

struct TransparentCase {
    const char* name;
    // stretchBitmap() is not told this colour. The test plants it in the picture's bottom-left
    // corner, and the canvas has to find it there.
    uint32_t key; // the bottom-left pixel
    Rect dest;
    friend void PrintTo(const TransparentCase& c, std::ostream* os) { *os << c.name; }
};

// Squeezed to 4 rows, the picture shows source rows 0, 1, 3 and 4. The bottom row with the key
// pixel is skipped, so the key must come from the picture and not from what is drawn.
const TransparentCase kTransparentCases[] = {
    {"WhiteBallAtItsOwnSize", 0xFFFFFF, {2, 1, 8, 6}},
    {"WhitePaddleSqueezed", 0xFFFFFF, {0, 0, 5, 4}},
    {"WhiteEnlarged", 0xFFFFFF, {1, 0, 17, 9}},
    {"MagentaKeyWhiteIsDrawn", 0xFF00FF, {2, 1, 8, 6}},
};

class StretchedTransparent : public testing::TestWithParam<TransparentCase> {};

TEST_P(StretchedTransparent, LeavesOutExactlyTheBottomLeftColour) {
    const TransparentCase& c = GetParam();
    // A picture of key-coloured pixels, near-white ones and ordinary ones.
    const std::vector<uint32_t> palette = {0xFFFFFF, 0xFEFFFF, 0xFFFFFE, 0xFF00FF, 0x10204A};
    Bitmap picture{8, 6, {}};
    // The row number shifts the sequence, so the colours do not line up in columns and a squeezed
    // copy still samples a mixture of them.
    for (int i = 0; i < 48; ++i)
        picture.pixels.push_back(palette[(i * 7 + i / 8) % 5]);
    // Index 5 * 8 is the first pixel of the last of the six rows.
    picture.pixels[5 * 8] = c.key;
    Framebuffer fb(20, 10);
    Canvas canvas(fb.buffer());
    canvas.stretchBitmap(c.dest, picture, true);
    int leftOut = 0, drawnNearWhite = 0;
    for (int y = 0; y < fb.height; ++y) {
        for (int x = 0; x < fb.width; ++x) {
            uint32_t expected = kBackground;
            if (inside(c.dest, x, y)) {
                const uint32_t source =
                    picture.at((x - c.dest.x) * 8 / c.dest.w, (y - c.dest.y) * 6 / c.dest.h);
                if (source != c.key) expected = source;
                leftOut += source == c.key;
                drawnNearWhite += source == 0xFEFFFF || source == 0xFFFFFE;
            }
            ASSERT_EQ(fb.at(x, y), expected) << "at " << x << "," << y;
        }
    }
    // These two counts make sure the sampled pixels really included key-coloured and near-white
    // ones; otherwise the comparison above could pass without testing transparency.
    EXPECT_GT(leftOut, 0);
    EXPECT_GT(drawnNearWhite, 0);
}

INSTANTIATE_TEST_SUITE_P(CanvasStretch, StretchedTransparent, testing::ValuesIn(kTransparentCases),
                         testing::PrintToStringParamName());

TEST(CanvasStretch, OpaqueDrawsTheKeyColourToo) {
    // The whole picture has its bottom-left colour, so treating it as transparent by mistake would
    // draw nothing.
    const Bitmap white{2, 2, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}};
    Framebuffer fb(4, 4);
    Canvas canvas(fb.buffer());
    canvas.stretchBitmap({0, 0, 4, 4}, white, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(fb.at(x, y), 0xFFFFFFu);
}

TEST(CanvasStretch, EmptyPicturesAndBoxesDrawNothing) {
    const Bitmap picture = numbered(3, 3);
    Framebuffer fb(6, 6);
    Canvas canvas(fb.buffer());
    // A width of 0 would be the divisor in the column mapping used above, so such boxes have to be
    // turned away before it. The negative height and the picture without pixels are the other ways
    // to have nothing to draw.
    canvas.stretchBitmap({0, 0, 0, 5}, picture, false);
    canvas.stretchBitmap({0, 0, 5, -1}, picture, true);
    canvas.stretchBitmap({0, 0, 5, 5}, Bitmap{}, false);
    canvas.drawBitmap(0, 0, Bitmap{});
    // Walks the raw pixels, so the row padding is checked along with the visible area.
    for (uint32_t p : fb.pixels)
        EXPECT_EQ(p, kBackground);
}

// A face with one known glyph, so the blending can be checked value by value: a row of
// coverages 0, 64, 128, 200 and 255, standing one row above the baseline, two pixels
// right of the pen.
class CoverageFace final : public vcl::FontFace {
  public:
    static constexpr uint8_t kCoverage[5] = {0, 64, 128, 200, 255};
    int lineHeight() const override { return 6; }
    int ascent() const override { return 4; }
    int textWidth(const std::string& text) const override {
        return 8 * static_cast<int>(text.size());
    }
    // The same glyph answers for any character: 5 wide and 1 high, 2 right of the pen and 2 up
    // from the baseline, with an advance of 8 that agrees with textWidth(). The coverage array is
    // static, so it stays valid after the call.
    GlyphImage glyphImage(uint32_t) const override { return {kCoverage, 5, 1, 2, 2, 8}; }
    std::string fileName() const override { return {}; }
};

// The expected mix, computed per channel and rounded to the nearest value. For blue 0xF0 under
// 0x80 at coverage 64 it is (128 * 64 + 240 * 191) / 255 = 211.89, hence 212; truncation would
// give 211. Coverage 0 keeps what is there and 255 replaces it.
uint32_t blended(uint32_t under, uint32_t over, int coverage) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround((o * coverage + u * (255 - coverage)) / 255))
               << shift;
    }
    return out;
}

TEST(CanvasText, CoverageIsBlendedOverWhatIsThereAtTheBaseline) {
    constexpr uint32_t kSky = 0xA6CAF0, kNavy = 0x000080;
    const CoverageFace face;
    Framebuffer fb(30, 12);
    Canvas canvas(fb.buffer());
    canvas.fillRect({0, 0, 30, 12}, kSky);
    // Together the two saves leave columns 8 to 16: the box covers 3 to 16, and the second clip
    // starts at 3 + 5 = 8. The second save adds nothing to the origin, so the text is still placed
    // from (3, 2).
    canvas.save({3, 2, 14, 10}, 3, 2); // the text box; the clip cuts the second glyph
    canvas.save({5, 0, 20, 20}, 0, 0); // and the first glyph's first two pixels
    canvas.drawText(1, 1, "AA", face, kNavy);
    canvas.restore();
    canvas.restore();
    // Baseline at 2 + 1 + ascent 4 = 7; the glyph row is one above it, at y = 5.
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 30; ++x) {
            uint32_t expected = kSky;
            for (int glyph = 0; glyph < 2; ++glyph) {
                // The index into the coverages: box 3, pen 1, 8 for each earlier glyph, and the
                // glyph's own offset 2. The first glyph covers columns 6 to 10 and shows its last
                // three values from column 8; the second covers 14 to 18 and shows its first
                // three, up to column 16.
                const int i = x - (3 + 1 + 8 * glyph + 2);
                if (y == 5 && i >= 0 && i < 5 && x >= 8 && x < 17)
                    expected = blended(kSky, kNavy, CoverageFace::kCoverage[i]);
            }
            ASSERT_EQ(fb.at(x, y), expected) << "at " << x << "," << y;
        }
    }
}

} // namespace
