// A tune of any kind the music voice decodes plays when it is named premio.mp3; bytes
// with no sound in them bring up the error box. The real game on the headless backend.
#include "support/desktop/Process.h"
#include "support/desktop/TuneFormats.h"
#include "support/headless/GameDriver.h"
#include "support/headless/SoundFiles.h"
#include "support/headless/SoundGame.h"
#include "support/headless/ToneAnalysis.h"
#include "window/break2.h"

#include <gtest/gtest.h>

using harness::GameDriver;

namespace {

using harness::TuneFormat;

class TuneFormats : public ::testing::TestWithParam<TuneFormat> {};

TEST_P(TuneFormats, PlaysAtThePrizeOrShowsTheBox) {
    const TuneFormat& format = GetParam();
    // A null tool means the row needs no outside program, so it is never skipped.
    if (format.tool && !harness::haveProgram(format.tool))
        GTEST_SKIP() << format.tool << " is not installed";
    // Declared before the game, so it is destroyed after it; the relative tone.wav below lands in
    // this directory.
    harness::ScratchDir dir;
    harness::writeFile("tone.wav", harness::makeWaveFile(harness::kToneRate, harness::kToneHz,
                                                         harness::kToneSeconds));
    // An empty string means the tune was made; any other text stops the test before a game starts.
    const std::string error = format.make(dir.path(), dir.path() + "/tone.wav");
    ASSERT_EQ(error, "");

    GameDriver game;
    game.start();
    harness::prepareBonusReturn(20);
    game.ticks(1);
    // Shows that the single tick did return the ball, so a missing tune or box below is not just a
    // missed prize.
    ASSERT_EQ(buenas, 20);
    if (format.plays) {
        // The streamed text is evaluated only when the check fails, that is, when box() is not
        // null.
        EXPECT_EQ(game.box(), nullptr) << game.box()->Text();
        EXPECT_TRUE(form1->sonido->IsOpen());
        EXPECT_EQ(form1->sonido->Error(), 0u);
        EXPECT_NE(game.backend().musicPlaying(), 0);
    } else {
        TMessageForm* box = game.box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Text(), harness::boxTextFor(MCIERR_INVALID_FILE));
        // Pins the wording itself, even if the box and boxTextFor should change together.
        EXPECT_NE(box->Text().find("not a tune that the media device can play"), std::string::npos);
        EXPECT_FALSE(form1->sonido->IsOpen());
        EXPECT_EQ(game.backend().musicPlaying(), 0);
        game.clickButton("OK");
    }
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sound, TuneFormats, ::testing::ValuesIn(harness::tuneFormats()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
