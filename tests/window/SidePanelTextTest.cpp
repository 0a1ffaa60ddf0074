// The side panel's labels on the start screen: each one's text within the width its box
// was fitted to in the layout, drawn crisp, and none of them covering the lives strip.
#include "support/headless/GameDriver.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

using harness::GameDriver;

namespace {

constexpr uint32_t kSidePanel = 0xB9D1EA; // the side panel's caption-gradient colour
constexpr uint32_t kBeige = 0xEFEBDE;     // the lives strip's background
constexpr int kTolerance = 2;             // pixels either way of the layout's width

using LabelField = TLabel* Tform1::*;

struct LabelCase {
    const char* name;
    const char* caption;
    int left, top; // of its box, in the window
    int width;     // the width the layout fitted the box to
    uint32_t colour;
    LabelField label;
};

void PrintTo(const LabelCase& c, std::ostream* out) {
    *out << c.name;
}

// The window's coordinates of the four auto-size labels and their fitted widths.
const LabelCase kLabels[] = {
    {"Puntos", "Puntos:", 598, 346, 36, 0x000000, &Tform1::Label1},
    {"Vidas", "Vidas:", 604, 324, 29, 0x000000, &Tform1::lblvidas},
    {"CambiaDeResolucion", "R -  Cambia de Resoluci\xC3\xB3n", 634, 509, 126, 0xFFFFFF,
     &Tform1::Label3},
    {"SegunProcesador", "Pulse 1/2/3/4 Seg\xC3\xBAn Procesador", 610, 495, 159, 0xFFFFFF,
     &Tform1::Label4},
};

class SidePanelText : public ::testing::TestWithParam<LabelCase> {
  protected:
    void SetUp() override {
        game.start();
        form1->Timer1->Enabled = false; // hold the ball still
    }
    GameDriver game{1024, 768};
};

TEST_P(SidePanelText, TheTextLiesWithinItsFittedWidthAndIsCrisp) {
    const LabelCase& c = GetParam();
    TLabel* label = form1->*c.label;
    ASSERT_EQ(label->Caption.get(), c.caption);
    EXPECT_NEAR(label->Width, c.width, kTolerance) << "the box fitted to the text";
    // The text's ink, looked for over the label's 13 rows from its left edge to just short
    // of its right-hand neighbour (the lives strip at 638, the points at 639): text that
    // runs further shows as ink at the end of the search.
    const int searchRight = c.left + c.width + kTolerance + 1;
    int inkLeft = -1, inkRight = -1, inkPixels = 0, blended = 0;
    for (int y = c.top; y < c.top + 13; ++y)
        for (int x = c.left - 3; x <= searchRight; ++x) {
            const uint32_t p = game.pixel(x, y);
            if (p == kSidePanel) continue;
            ++inkPixels;
            blended += p != c.colour;
            if (inkLeft < 0 || x < inkLeft) inkLeft = x;
            inkRight = std::max(inkRight, x);
        }
    ASSERT_GT(inkPixels, 3 * c.width / 4) << "no text drawn";
    EXPECT_GE(inkLeft, c.left) << "text starts at its box's left edge";
    EXPECT_LE(inkLeft, c.left + 2);
    const int extent = inkRight + 1 - c.left;
    EXPECT_NEAR(extent, c.width, kTolerance) << "the text's drawn width";
    EXPECT_EQ(blended, 0) << "pixels neither the panel's colour nor the text's";
}

INSTANTIATE_TEST_SUITE_P(StartScreen, SidePanelText, ::testing::ValuesIn(kLabels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SidePanelStrip, TheLivesStripsLeftColumnIsWholeBesideVidas) {
    GameDriver game(1024, 768);
    game.start();
    form1->Timer1->Enabled = false;
    // The strip's box stands at window (638, 320), 22 rows tall; its picture's first
    // column is background from top to bottom.
    for (int y = 320; y < 342; ++y)
        EXPECT_EQ(game.pixel(638, y), kBeige) << "row " << y;
    // And the column left of it is the panel's, between "Vidas:" and the strip.
    for (int y = 320; y < 342; ++y)
        EXPECT_EQ(game.pixel(637, y), kSidePanel) << "row " << y;
}

} // namespace
