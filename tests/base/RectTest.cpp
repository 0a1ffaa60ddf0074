// The rectangle's arithmetic, pixel by pixel: each result is checked against the pixels
// it should hold on a small grid around the cases.
#include "base/Rect.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using base::Rect;

// Every pixel of the grid the cases lie in, with room around them.
template <class F> void forEachPixel(F&& check) {
    // The span from -12 to 23 leaves room around every case in kPairs, whose corners start at -6
    // and whose far edges end at 14. A new case that reaches beyond it would be checked only in
    // part.
    for (int y = -12; y < 24; ++y)
        for (int x = -12; x < 24; ++x)
            check(x, y);
}

// What the pixel (x, y) is in, by the definition: from x to x + w - 1, y to y + h - 1.
bool holds(const Rect& r, int x, int y) {
    // Worked out from the bare fields, not through contains() or empty(), so that a mistake in
    // those cannot slip into the expected value as well.
    return r.w > 0 && r.h > 0 && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

struct PairCase {
    const char* name;
    Rect a, b;
    bool touch; // they overlap or share an edge or a corner
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of PairCase.
// Without it a failing case is printed as raw bytes.
void PrintTo(const PairCase& c, std::ostream* out) {
    *out << c.a.x << "," << c.a.y << " " << c.a.w << "x" << c.a.h << " with " << c.b.x << ","
         << c.b.y << " " << c.b.w << "x" << c.b.h;
}

// In the last two rows b holds no pixel and touch is still true: touches() is expected to go by
// where the edges lie, not by whether there is anything to overlap.
const PairCase kPairs[] = {
    {"Overlapping", {0, 0, 10, 8}, {4, 3, 10, 8}, true},
    {"Inside", {0, 0, 10, 10}, {2, 3, 4, 2}, true},
    {"Same", {1, 2, 3, 4}, {1, 2, 3, 4}, true},
    {"SharingAnEdge", {0, 0, 5, 5}, {5, 1, 3, 3}, true},
    {"SharingACorner", {0, 0, 5, 5}, {5, 5, 2, 2}, true},
    {"Apart", {0, 0, 5, 5}, {7, 0, 2, 2}, false},
    {"ApartBelow", {0, 0, 5, 5}, {0, 6, 5, 2}, false},
    {"NegativeCorner", {-6, -4, 8, 8}, {-2, 1, 10, 3}, true},
    {"EmptyInside", {0, 0, 10, 10}, {3, 3, 0, 4}, true},
    {"NegativeSize", {0, 0, 10, 10}, {3, 3, -2, 4}, true},
};

class RectPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(RectPair, IntersectedHoldsThePixelsOfBoth) {
    const PairCase& c = GetParam();
    const Rect both = c.a.intersected(c.b);
    // The order of the two must not matter, down to the corner of an empty result.
    EXPECT_EQ(both, c.b.intersected(c.a));
    forEachPixel([&](int x, int y) {
        // A failed ASSERT returns from the lambda alone, so the remaining pixels are still checked
        // and each wrong one is reported.
        ASSERT_EQ(holds(both, x, y), holds(c.a, x, y) && holds(c.b, x, y)) << x << "," << y;
    });
    // An empty result is the canonical empty rectangle: no width, no height.
    if (both.empty()) {
        // EmptyInside shows the point: b is 0 wide and 4 high, yet the result must have height 0
        // too.
        EXPECT_EQ(both.w, 0);
        EXPECT_EQ(both.h, 0);
    }
    // The cast comes before the product, so that it is computed in the wider type.
    EXPECT_EQ(both.area(), both.empty() ? 0 : static_cast<long long>(both.w) * both.h);
}

TEST_P(RectPair, UnitedIsTheSmallestBoxAroundBoth) {
    const PairCase& c = GetParam();
    const Rect all = c.a.united(c.b);
    EXPECT_EQ(all, c.b.united(c.a));
    EXPECT_EQ(all.x, std::min(c.a.x, c.b.x));
    EXPECT_EQ(all.y, std::min(c.a.y, c.b.y));
    // Overlapping gives max(0 + 10, 4 + 10) = 14 here and max(8, 11) = 11 below. Both rows with an
    // empty b have it inside a, so they do not settle whether an empty rectangle outside would
    // stretch the box.
    EXPECT_EQ(all.right(), std::max(c.a.right(), c.b.right()));
    EXPECT_EQ(all.bottom(), std::max(c.a.bottom(), c.b.bottom()));
    forEachPixel([&](int x, int y) {
        if (holds(c.a, x, y) || holds(c.b, x, y)) {
            ASSERT_TRUE(all.contains(x, y)) << x << "," << y;
        }
    });
}

TEST_P(RectPair, TouchesWhenTheyOverlapOrMeet) {
    const PairCase& c = GetParam();
    EXPECT_EQ(c.a.touches(c.b), c.touch);
    EXPECT_EQ(c.b.touches(c.a), c.touch);
}

// What is left once b is cut out of a: every pixel of a outside b, in exactly one piece.
TEST_P(RectPair, CutOutLeavesEveryOtherPixelInExactlyOnePiece) {
    const PairCase& c = GetParam();
    Rect pieces[4];
    const int count = base::cutOut(c.a, c.b, pieces);
    // The count is checked first because the loop below reads that many entries of a four-entry
    // array.
    ASSERT_GE(count, 0);
    ASSERT_LE(count, 4);
    forEachPixel([&](int x, int y) {
        // Counting, instead of noting that some piece holds the pixel, also catches pieces that
        // overlap: they give 2. For Inside, the 8 pixels of b must give 0 and the other 92 of a
        // exactly 1.
        int covering = 0;
        for (int i = 0; i < count; ++i)
            covering += holds(pieces[i], x, y) ? 1 : 0;
        const bool left = holds(c.a, x, y) && !holds(c.b, x, y);
        ASSERT_EQ(covering, left ? 1 : 0) << x << "," << y;
    });
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, RectPair, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rect, ContainsItsPixelsAndNoneOfItsEdgesBeyond) {
    const Rect r{2, 3, 4, 5};
    forEachPixel(
        [&](int x, int y) { ASSERT_EQ(r.contains(x, y), holds(r, x, y)) << x << "," << y; });
    EXPECT_TRUE(r.contains(2, 3));
    // The last pixel is 2 + 4 - 1 = 5 across and 3 + 5 - 1 = 7 down; 6 and 8 are the first ones
    // outside.
    EXPECT_TRUE(r.contains(5, 7));
    EXPECT_FALSE(r.contains(6, 7));
    EXPECT_FALSE(r.contains(5, 8));
    // The parentheses around the braces keep the macro from splitting its argument at the commas.
    EXPECT_FALSE((Rect{2, 3, 0, 5}).contains(2, 3));
}

TEST(Rect, EmptyWhenEitherSideIsZeroOrLess) {
    EXPECT_TRUE(Rect{}.empty());
    EXPECT_TRUE((Rect{1, 1, 0, 3}).empty());
    EXPECT_TRUE((Rect{1, 1, 3, -1}).empty());
    EXPECT_FALSE((Rect{-5, -5, 1, 1}).empty());
    EXPECT_EQ((Rect{1, 1, -3, 4}).area(), 0);
    // right() and bottom() are one past the last pixel: 1 + 3 = 4, while the columns held are 1 to
    // 3.
    EXPECT_EQ((Rect{1, 2, 3, 4}).right(), 4);
    EXPECT_EQ((Rect{1, 2, 3, 4}).bottom(), 6);
}

TEST(Rect, TranslatedMovesTheCornerAndKeepsTheSize) {
    EXPECT_EQ((Rect{1, 2, 3, 4}).translated(10, -5), (Rect{11, -3, 3, 4}));
    EXPECT_EQ((Rect{1, 2, 3, 4}).translated(0, 0), (Rect{1, 2, 3, 4}));
}

TEST(Rect, InsetShrinksEverySideAndANegativeOneGrowsThem) {
    // The corner moves by 1 and each side loses 2, one at either end: 30 x 40 becomes 28 x 38.
    EXPECT_EQ((Rect{10, 20, 30, 40}).inset(1), (Rect{11, 21, 28, 38}));
    EXPECT_EQ((Rect{10, 20, 30, 40}).inset(-2), (Rect{8, 18, 34, 44}));
    EXPECT_TRUE((Rect{0, 0, 2, 9}).inset(1).empty());
}

struct ClipCase {
    const char* name;
    Rect rect;
    Rect expected; // on a surface of 20 x 10
};

void PrintTo(const ClipCase& c, std::ostream* out) {
    *out << c.rect.x << "," << c.rect.y << " " << c.rect.w << "x" << c.rect.h;
}

// OverTheBottomRight keeps 20 - 15 = 5 columns and 10 - 8 = 2 rows. The last two rows fix what an
// empty result looks like: the corner is brought onto the surface or its edge, and both sides are
// 0 even when only one of them ran out.
const ClipCase kClips[] = {
    {"Inside", {2, 3, 4, 5}, {2, 3, 4, 5}},
    {"OverTheTopLeft", {-3, -2, 6, 5}, {0, 0, 3, 3}},
    {"OverTheBottomRight", {15, 8, 10, 10}, {15, 8, 5, 2}},
    {"CoveringAll", {-100, -100, 500, 500}, {0, 0, 20, 10}},
    {"PastTheRight", {20, 0, 5, 5}, {20, 0, 0, 0}},
    {"AboveTheTop", {3, -9, 4, 9}, {3, 0, 0, 0}},
};

class RectClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(RectClip, KeepsThePartOnTheSurface) {
    EXPECT_EQ(GetParam().rect.clippedTo(20, 10), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectClip, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
