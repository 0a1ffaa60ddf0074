// The last life lost: the question box, what the game does while it waits, and the
// answers that restart the game or end the program.
#include "support/headless/Court.h"
#include "support/headless/SoundGame.h"
#include "vcl/Graphics.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <functional>

using harness::GameDriver;

namespace {

// The last ball, falling beside the paddle with a speed from key 1 (9) that the key
// handler set after the step down (5) was taken: after the tick's moves it stands at
// left 91, top 400, one pixel column short of 230.
class GameOver : public testing::Test {
  protected:
    void SetUp() override {
        game_.start();
        harness::prepareLastBallLost();
        buenas = 57;
        seguidas = 4;
        form1->pb->Position = 40;
        form1->lblbuenas->Caption = "57";
        form1->imgvidas->Width = 0;
        game_.ticks(1);
        missAt_ = game_.backend().nowUs();
        heard_ = game_.backend().effects().size();
        ASSERT_NE(game_.box(), nullptr) << "no question after the last life";
    }

    GameDriver game_;
    int64_t missAt_ = 0;
    size_t heard_ = 0; // effects asked for up to the question
};

TEST_F(GameOver, AsksTheConfirmationQuestion) {
    TMessageForm* box = game_.box();
    EXPECT_EQ(box->Caption, "Confirm");
    EXPECT_EQ(box->Text(), "Juego Finalizado, Otro Juego?");
    EXPECT_EQ(box->Icon(), vcl::BoxIcon::Question);
    ASSERT_EQ(box->Buttons().size(), 2u); // no help button
    EXPECT_EQ(box->Buttons()[0].caption, "&Yes");
    EXPECT_EQ(box->Buttons()[0].result, mrYes);
    EXPECT_EQ(box->Buttons()[1].caption, "&No");
    EXPECT_EQ(box->Buttons()[1].result, mrNo);
    EXPECT_LT(box->ButtonRect(0).right(), box->ButtonRect(1).x);
    EXPECT_EQ(box->ButtonRect(0).y, box->ButtonRect(1).y);
    EXPECT_EQ(box->DefaultIndex(), 0);
    EXPECT_EQ(box->FocusIndex(), 0);
    EXPECT_EQ(box->CancelIndex(), 1);
    // Centred on the 800 x 600 screen, and showing there.
    EXPECT_NEAR(box->Left + box->Width / 2.0, 400, 1);
    EXPECT_NEAR(box->Top + box->Height / 2.0, 300, 1);
    EXPECT_EQ(game_.pixel(box->Left + box->Width - 30, box->Top + 4), ColorToRGB(clActiveCaption));
}

TEST_F(GameOver, TheMissIsHeardAndTheGameWaits) {
    // The miss was asked for before the question and plays on while it opens.
    ASSERT_FALSE(game_.backend().effects().empty());
    EXPECT_EQ(harness::effectName(game_.backend().effects().back().pcm), "mala");
    EXPECT_EQ(game_.backend().effects().back().atUs, missAt_);
    ASSERT_NE(game_.backend().effectPlaying(), nullptr);
    EXPECT_EQ(harness::effectName(game_.backend().effectPlaying()->pcm), "mala");
    // The miss has emptied the streak and taken the life; the ball waits for the answer.
    EXPECT_EQ(vidas, 0);
    EXPECT_EQ(seguidas, 0);
    EXPECT_EQ(form1->pb->Position, 0);
    EXPECT_FALSE(form1->Timer1->Enabled.get());
    EXPECT_EQ(form1->balon->Left, 91);
    EXPECT_EQ(form1->balon->Top, 400);

    // No tick and no paddle move while the question is open.
    int paddle = form1->raqueta->Left;
    game_.ticks(20);
    game_.moveMouse(court::originX() + 100, court::originY() + 200);
    EXPECT_EQ(form1->balon->Left, 91);
    EXPECT_EQ(form1->balon->Top, 400);
    EXPECT_EQ(form1->raqueta->Left, paddle);
    EXPECT_EQ(game_.backend().effects().size(), heard_);
    EXPECT_NE(game_.box(), nullptr);
}

// The timer cannot be had again at a yes: the error is shown, the ball stays where it
// was missed, and no tick comes.
TEST_F(GameOver, RestartWithNoTimerLeftShowsTheError) {
    game_.backend().setTimersAvailable(0);
    game_.clickButton("&Yes");
    TMessageForm* box = game_.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption, Application->Title());
    EXPECT_EQ(box->Icon(), vcl::BoxIcon::Stop);
    EXPECT_EQ(box->Text(), "Not enough timers available.");
    EXPECT_EQ(vidas, 3);
    EXPECT_EQ(velocidad, 9);
    EXPECT_EQ(movy, 5);
    EXPECT_EQ(form1->balon->Top, 400);
    EXPECT_EQ(form1->imgvidas->Width, 0);
    game_.ticks(5);
    game_.clickButton("OK");
    game_.ticks(5);
    EXPECT_EQ(form1->balon->Left, 91);
    EXPECT_EQ(form1->balon->Top, 400);
    EXPECT_EQ(game_.backend().effects().size(), heard_);
}

struct Answer {
    const char* name;
    std::function<void(GameDriver&)> give;
    bool yes;
};

void PrintTo(const Answer& a, std::ostream* os) {
    *os << a.name;
}

const Answer kAnswers[] = {
    {"ClickYes", [](GameDriver& g) { g.clickButton("&Yes"); }, true},
    {"Enter", [](GameDriver& g) { g.key(backend::Key::Enter); }, true},
    {"TypeY", [](GameDriver& g) { g.type('y'); }, true},
    {"ClickNo", [](GameDriver& g) { g.clickButton("&No"); }, false},
    {"Escape", [](GameDriver& g) { g.key(backend::Key::Escape); }, false},
    {"TypeN", [](GameDriver& g) { g.type('n'); }, false},
    {"CloseBox",
     [](GameDriver& g) {
         TRect r = g.box()->CloseBoxRect();
         g.click(r.x + r.w / 2, r.y + r.h / 2);
     },
     false},
    {"AltF4", [](GameDriver& g) { g.key(backend::Key::F4, backend::ModAlt); }, false},
};

class GameOverAnswer : public GameOver, public testing::WithParamInterface<Answer> {};

TEST_P(GameOverAnswer, YesRestartsAnythingElseEnds) {
    int64_t answeredAt = game_.backend().nowUs();
    GetParam().give(game_);
    EXPECT_EQ(game_.backend().effects().size(), heard_) << "an effect after the miss";
    if (!GetParam().yes) {
        // The window was closed: the program ended inside the answer, with no tick.
        ASSERT_TRUE(game_.finished());
        EXPECT_EQ(game_.exitCode(), 0);
        EXPECT_FALSE(game_.backend().windowOpen());
        EXPECT_EQ(game_.backend().nowUs(), answeredAt);
        // The miss was finished all the same: the step down was set from the speed.
        EXPECT_EQ(movy, 9);
        EXPECT_EQ(velocidad, 9);
        EXPECT_EQ(vidas, 0);
        return;
    }
    ASSERT_FALSE(game_.finished());
    EXPECT_EQ(game_.box(), nullptr);
    EXPECT_EQ(vidas, 3);
    EXPECT_EQ(velocidad, 3);
    EXPECT_EQ(movy, 3);
    EXPECT_EQ(movx, -9); // kept until the ball next meets a side edge
    EXPECT_EQ(form1->balon->Left, 91);
    EXPECT_EQ(form1->balon->Top, 1);
    EXPECT_EQ(buenas, 57);
    EXPECT_EQ(form1->lblbuenas->Caption.get(), "57");
    EXPECT_EQ(seguidas, 0);
    EXPECT_EQ(form1->imgvidas->Width, 50);
    EXPECT_TRUE(form1->Timer1->Enabled.get());
    EXPECT_EQ(court::livesStripShownWidth(game_), 50);
    EXPECT_EQ(court::streakBarFilledEnd(game_), -1);

    // The new game's first tick comes one timer period after the answer.
    game_.advance(GameDriver::kTickUs - 1);
    EXPECT_EQ(form1->balon->Top, 1);
    game_.advance(1);
    EXPECT_EQ(form1->balon->Left, 82);
    EXPECT_EQ(form1->balon->Top, 4);
}

INSTANTIATE_TEST_SUITE_P(Answers, GameOverAnswer, testing::ValuesIn(kAnswers),
                         [](const testing::TestParamInfo<Answer>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
