// A prize tune that cannot be opened: the error box with the platform's text, the ball
// moving on under it, no device left open, and the next prize trying again.
#include "support/headless/GameDriver.h"
#include "support/headless/SoundFiles.h"
#include "support/headless/SoundGame.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <memory>

using harness::GameDriver;

namespace {

using harness::BadTune;

struct BadCase {
    BadTune kind;
    MCIERROR code;
};

void PrintTo(const BadCase& c, std::ostream* out) {
    *out << harness::name(c.kind);
}

class BadTunes : public ::testing::TestWithParam<BadCase> {
  protected:
    void SetUp() override {
        harness::makeBadTune(GetParam().kind);
        game_.start();
    }

    // The prize tick, as an ordinary user where file rights are what is tested.
    void prize(int points) {
        harness::prepareBonusReturn(points);
        std::unique_ptr<harness::OrdinaryUser> user;
        if (GetParam().kind == BadTune::Unreadable)
            user = std::make_unique<harness::OrdinaryUser>();
        if (user && !user->active()) GTEST_SKIP() << "cannot take away this process's rights";
        game_.ticks(1);
        ASSERT_EQ(buenas, points);
    }

    void expectErrorBox() {
        const MCIERROR code = GetParam().code;
        TMessageForm* box = game_.box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Caption, harness::applicationTitle());
        EXPECT_EQ(box->Text(), harness::boxTextFor(code));
        EXPECT_EQ(box->Icon(), vcl::BoxIcon::Stop);
        ASSERT_EQ(box->Buttons().size(), 1u);
        EXPECT_EQ(box->Buttons()[0].caption, "OK");

        EXPECT_FALSE(form1->sonido->IsOpen());
        EXPECT_EQ(form1->sonido->DeviceID(), 0u);
        EXPECT_EQ(form1->sonido->Error(), code);
        EXPECT_EQ(form1->sonido->FileName, "premio.mp3");
        EXPECT_EQ(game_.backend().musicPlaying(), 0);
        for (const std::string& call : game_.backend().musicLog())
            EXPECT_EQ(call, "open premio.mp3"); // tried at most, never played

        // The timer runs on under the box: the ball moves, the window takes no input.
        int top = form1->balon->Top;
        int paddle = form1->raqueta->Left;
        game_.moveMouse(100, 400);
        game_.ticks(2);
        EXPECT_NE(form1->balon->Top, top);
        EXPECT_EQ(form1->raqueta->Left, paddle);
        EXPECT_EQ(game_.box(), box);
        game_.clickButton("OK");
        EXPECT_EQ(game_.box(), nullptr);
    }

    harness::ScratchDir dir_;
    GameDriver game_;
};

TEST_P(BadTunes, ErrorBoxAtEachPrizeUntilTheFileIsGood) {
    int lives = vidas;
    ASSERT_NO_FATAL_FAILURE(prize(20));
    if (IsSkipped()) return;
    // Everything of the tick before the prize has happened.
    EXPECT_EQ(vidas, lives + 1);
    EXPECT_EQ(seguidas, 0);
    EXPECT_EQ(form1->pb->Position, 0);
    EXPECT_EQ(form1->imgvidas->Width, 25 * vidas - 25);
    ASSERT_NO_FATAL_FAILURE(expectErrorBox());

    // The next prize goes through it all again.
    ASSERT_NO_FATAL_FAILURE(prize(40));
    ASSERT_NO_FATAL_FAILURE(expectErrorBox());

    // Once the file is good, the next prize plays it.
    harness::removeTune();
    harness::writeFile("premio.mp3", harness::silentMp3());
    ASSERT_NO_FATAL_FAILURE(prize(60));
    EXPECT_EQ(game_.box(), nullptr);
    EXPECT_TRUE(form1->sonido->IsOpen());
    EXPECT_EQ(form1->sonido->Error(), 0u);
    EXPECT_NE(game_.backend().musicPlaying(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sound, BadTunes,
                         ::testing::Values(BadCase{BadTune::Missing, MCIERR_FILE_NOT_FOUND},
                                           BadCase{BadTune::Empty, MCIERR_INVALID_FILE},
                                           BadCase{BadTune::Directory, MCIERR_INVALID_FILE},
                                           BadCase{BadTune::Fifo, MCIERR_INVALID_FILE},
                                           BadCase{BadTune::DanglingLink, MCIERR_FILE_NOT_FOUND},
                                           BadCase{BadTune::Unreadable, MCIERR_FILE_READ}),
                         [](const auto& info) {
                             return std::string(harness::name(info.param.kind));
                         });

// With no audio device the game runs silent, and the tune's open says why it fails.
TEST(NoAudioDevice, SilentEffectsAndAClearErrorBox) {
    harness::ScratchDir dir;
    harness::writeFile("premio.mp3", harness::silentMp3());
    GameDriver game;
    game.backend().setAudioAvailable(false);
    game.start();
    harness::prepareBonusReturn(20);
    game.ticks(1);
    ASSERT_EQ(buenas, 20);
    EXPECT_TRUE(game.backend().effects().empty());
    TMessageForm* box = game.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text(), harness::boxTextFor(MCIERR_HARDWARE));
    EXPECT_NE(box->Text().find("audio device"), std::string::npos);
    EXPECT_FALSE(form1->sonido->IsOpen());
}

} // namespace
