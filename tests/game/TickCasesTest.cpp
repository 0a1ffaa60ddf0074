// The game tick, one case at a time: the ball, the paddle and the six variables are set,
// the timer ticks, and the variables, the ball, the effects heard and the screen are read.
#include "support/headless/Court.h"
#include "support/headless/GameState.h"
#include "support/headless/SoundGame.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using harness::GameDriver;

namespace {

// The tick cases set and expect the first eight of the snapshot's fields.
using Vars = harness::GameState;

struct Step {
    Vars after;
    std::vector<std::string> effects; // in the order they are asked for
    bool prize = false;
    int paddleLeft = -1; // where the paddle is moved before this tick; -1 leaves it
};

struct TickCase {
    const char* name;
    Vars before;
    std::vector<Step> steps;
    int paddleLeft = 230;
    int paddleWidth = 131;
    int courtWidth = 591;
};

void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.name;
}

using Effects = std::vector<std::string>;
const Effects kNone{};
const Effects kRebote{"rebote"};
const Effects kCorner{"rebote", "rebote"};
const Effects kBuena{"buena"};
const Effects kBonus{"buena", "buena", "buena"};
const Effects kMala{"mala"};

// Ball places below are taken before the tick's moves; the paddle line is at a ball top
// of 398 (its bottom at the paddle's top, 418), and the paddle spans 230 to 361.
// Vars: ballLeft, ballTop, movx, movy, velocidad, vidas, buenas, seguidas.
const TickCase kCases[] = {
    // The three edges, at the last place that stays and the first that bounces.
    {"TopAtZeroBounces", {100, 3, 3, -3, 3, 3, 0, 0}, {{{103, 0, 3, 3, 3, 3, 0, 0}, kRebote}}},
    {"TopAtOneGoesOn", {100, 4, 3, -3, 3, 3, 0, 0}, {{{103, 1, 3, -3, 3, 3, 0, 0}, kNone}}},
    {"LeftAtZeroBounces", {3, 100, -3, 3, 3, 3, 0, 0}, {{{0, 103, 3, 3, 3, 3, 0, 0}, kRebote}}},
    {"LeftAtOneGoesOn", {4, 100, -3, 3, 3, 3, 0, 0}, {{{1, 103, -3, 3, 3, 3, 0, 0}, kNone}}},
    {"RightEdgeAtCourtWidthGoesOn",
     {567, 100, 3, 3, 3, 3, 0, 0},
     {{{570, 103, 3, 3, 3, 3, 0, 0}, kNone}}},
    {"RightEdgePastCourtWidthBounces",
     {568, 100, 3, 3, 3, 3, 0, 0},
     {{{571, 103, -3, 3, 3, 3, 0, 0}, kRebote}}},
    {"TopLeftCornerBouncesTwice",
     {2, 2, -3, -3, 3, 3, 0, 0},
     {{{-1, -1, 3, 3, 3, 3, 0, 0}, kCorner}}},
    {"TopRightCornerBouncesTwice",
     {569, 2, 3, -3, 3, 3, 0, 0},
     {{{572, -1, -3, 3, 3, 3, 0, 0}, kCorner}}},
    // A bounce sets the step from the speed, not from the step it had.
    {"CornerStepsTakeTheSpeed",
     {565, 5, 9, -9, 5, 3, 0, 0},
     {{{574, -4, -5, 5, 5, 3, 0, 0}, kCorner}}},
    // The court's width is read from the panel at every tick.
    {"NarrowCourtBouncesAtItsWidth",
     {377, 100, 3, 3, 3, 3, 0, 0},
     {{{380, 103, -3, 3, 3, 3, 0, 0}, kRebote}},
     230,
     131,
     400},
    // A step smaller than the distance past the wall: the test fires again next tick.
    {"LeftWallFiresAgain",
     {5, 100, -9, 3, 3, 3, 0, 0},
     {{{-4, 103, 3, 3, 3, 3, 0, 0}, kRebote},
      {{-1, 106, 3, 3, 3, 3, 0, 0}, kRebote},
      {{2, 109, 3, 3, 3, 3, 0, 0}, kNone}}},

    // The paddle line counts from equality; heights play no part below it.
    {"OneAboveTheLineGoesOn",
     {250, 394, 3, 3, 3, 3, 0, 0},
     {{{253, 397, 3, 3, 3, 3, 0, 0}, kNone}}},
    {"AtTheLineReturns", {250, 395, 3, 3, 3, 3, 0, 0}, {{{253, 398, 3, -3, 3, 3, 1, 1}, kBuena}}},
    {"BelowTheLineStillDecides",
     {250, 405, 3, 5, 5, 3, 0, 0},
     {{{253, 410, 3, -5, 5, 3, 1, 1}, kBuena}}},
    // Touching corners return; one pixel of gap misses.
    {"TouchAtPaddleLeftReturns",
     {206, 395, 3, 3, 3, 3, 0, 0},
     {{{209, 398, 3, -3, 3, 3, 1, 1}, kBuena}}},
    {"GapLeftOfPaddleMisses", {205, 395, 3, 3, 3, 3, 0, 0}, {{{208, 1, 3, 3, 3, 2, 0, 0}, kMala}}},
    {"TouchAtPaddleRightReturns",
     {358, 395, 3, 3, 3, 3, 0, 0},
     {{{361, 398, 3, -3, 3, 3, 1, 1}, kBuena}}},
    {"GapRightOfPaddleMisses", {359, 395, 3, 3, 3, 3, 0, 0}, {{{362, 1, 3, 3, 3, 2, 0, 0}, kMala}}},
    // The paddle's width is read at every tick too: 230 to 290 here.
    {"NarrowPaddleMisses",
     {288, 395, 3, 3, 3, 3, 0, 0},
     {{{291, 1, 3, 3, 3, 2, 0, 0}, kMala}},
     230,
     60},
    // A ball that reaches the line beside the paddle is missed there and then.
    {"DecidedOnTheFirstTickAtTheLine",
     {100, 395, 3, 3, 3, 3, 0, 0},
     {{{103, 1, 3, 3, 3, 2, 0, 0}, kMala}, {{106, 4, 3, 3, 3, 2, 0, 0}, kNone, false, 60}}},
    // A return slowed by a key while falling stays below the line and is tested again.
    {"SlowedReturnScoresAgain",
     {250, 395, 3, 7, 3, 3, 0, 0},
     {{{253, 402, 3, -3, 3, 3, 1, 1}, kBuena},
      {{256, 399, 3, -3, 3, 3, 2, 2}, kBuena},
      {{259, 396, 3, -3, 3, 3, 2, 2}, kNone}}},
    {"SlowedReturnMissedWhenThePaddleLeft",
     {250, 395, 3, 7, 3, 3, 0, 0},
     {{{253, 402, 3, -3, 3, 3, 1, 1}, kBuena}, {{256, 1, 3, 3, 3, 2, 1, 0}, kMala, false, 400}}},
    // A side bounce and the paddle's decision on one tick: the bounce first.
    {"BounceThenReturn",
     {568, 395, 3, 3, 3, 3, 0, 0},
     {{{571, 398, -3, -3, 3, 3, 1, 1}, {"rebote", "buena"}}},
     460},
    {"BounceThenMiss",
     {2, 395, -3, 3, 3, 3, 0, 0},
     {{{-1, 1, 3, 3, 3, 2, 0, 0}, {"rebote", "mala"}}},
     300},

    // Points, streak and speed-ups; the upward step is set from the speed before it grows.
    {"ReturnCountsAndShows",
     {250, 395, 3, 3, 3, 3, 3, 3},
     {{{253, 398, 3, -3, 3, 3, 4, 4}, kBuena}}},
    {"SpeedUpAt5", {250, 395, 3, 3, 3, 3, 4, 4}, {{{253, 398, 3, -3, 4, 3, 5, 5}, kBuena}}},
    {"NoSpeedUpPastAPoint",
     {250, 395, 3, 3, 4, 3, 5, 5},
     {{{253, 398, 3, -4, 4, 3, 6, 6}, kBuena}}},
    {"SpeedUpAt10", {250, 395, 3, 3, 4, 3, 9, 2}, {{{253, 398, 3, -4, 5, 3, 10, 3}, kBuena}}},
    // 20 points with a streak below ten: a speed-up but no bonus and no prize.
    {"SpeedUpAt20WithoutPrize",
     {250, 395, 3, 3, 5, 3, 19, 5},
     {{{253, 398, 3, -5, 6, 3, 20, 6}, kBuena}}},
    {"SpeedUpAt50", {250, 395, 3, 3, 8, 3, 49, 0}, {{{253, 398, 3, -8, 9, 3, 50, 1}, kBuena}}},
    {"NoSpeedUpAt60", {250, 395, 3, 3, 9, 3, 59, 3}, {{{253, 398, 3, -9, 9, 3, 60, 4}, kBuena}}},

    // The tenth return in a row: two more "buena", a life, the bar emptied, maybe a prize.
    {"SpeedUpAndBonusAt10",
     {250, 395, 3, 3, 3, 3, 9, 9},
     {{{253, 398, 3, -3, 4, 4, 10, 0}, kBonus}}},
    {"BonusAndPrizeAt20",
     {250, 395, 3, 3, 5, 2, 19, 9},
     {{{253, 398, 3, -5, 6, 3, 20, 0}, kBonus, true}}},
    {"BonusAt30WithoutPrize",
     {250, 395, 3, 3, 6, 3, 29, 9},
     {{{253, 398, 3, -6, 7, 4, 30, 0}, kBonus}}},
    {"BonusAndPrizeAt60",
     {250, 395, 3, 3, 9, 4, 59, 9},
     {{{253, 398, 3, -9, 9, 5, 60, 0}, kBonus, true}}},
    {"BonusAndPrizeAt40",
     {250, 395, 3, 3, 7, 3, 39, 9},
     {{{253, 398, 3, -7, 8, 4, 40, 0}, kBonus, true}}},
    {"BonusAndPrizeAt80",
     {250, 395, 3, 3, 9, 2, 79, 9},
     {{{253, 398, 3, -9, 9, 3, 80, 0}, kBonus, true}}},
    {"BonusAndPrizeAt100WithLivesAtTheCap",
     {250, 395, 3, 3, 9, 6, 99, 9},
     {{{253, 398, 3, -9, 9, 6, 100, 0}, kBonus, true}}},
    {"BonusAt120WithoutPrize",
     {250, 395, 3, 3, 9, 1, 119, 9},
     {{{253, 398, 3, -9, 9, 2, 120, 0}, kBonus}}},
    {"BonusAt5LivesGives6",
     {250, 395, 3, 3, 6, 5, 23, 9},
     {{{253, 398, 3, -6, 6, 6, 24, 0}, kBonus}}},
    {"BonusAt6LivesKeeps6",
     {250, 395, 3, 3, 6, 6, 13, 9},
     {{{253, 398, 3, -6, 6, 6, 14, 0}, kBonus}}},

    // A miss with lives left: the ball falls again from top 1 in its column, movx kept.
    {"MissWithLivesLeft", {50, 392, -7, 9, 5, 6, 30, 7}, {{{43, 1, -7, 5, 5, 5, 30, 0}, kMala}}},
    {"MissDownToTheLastLife",
     {500, 395, 3, 3, 3, 2, 12, 4},
     {{{503, 1, 3, 3, 3, 1, 12, 0}, kMala}}},
};

class TickCases : public testing::TestWithParam<TickCase> {
  protected:
    // The ball as the first tick of a new game shows it, well inside the court.
    static const court::Sprite& ballSprite() {
        static const court::Sprite sprite = [] {
            GameDriver game;
            game.start();
            game.ticks(1);
            court::Sprite ball = court::readSprite(game, form1->balon->Left, form1->balon->Top,
                                                   form1->balon->Width, form1->balon->Height);
            // A dark ball in the middle, the court showing at its corners.
            if (ball.at(ball.width / 2, ball.height / 2) == court::kCourtColour ||
                ball.at(0, 0) != court::kCourtColour)
                ADD_FAILURE() << "the ball is not where the first tick put it";
            return ball;
        }();
        return sprite;
    }

    void setUp(const TickCase& c) {
        form1->forma->Width = c.courtWidth;
        form1->raqueta->Width = c.paddleWidth;
        form1->raqueta->Left = c.paddleLeft;
        const Vars& v = c.before;
        form1->balon->Left = v.ballLeft;
        form1->balon->Top = v.ballTop;
        movx = v.movx;
        movy = v.movy;
        velocidad = v.velocidad;
        vidas = v.vidas;
        buenas = v.buenas;
        seguidas = v.seguidas;
        form1->pb->Position = 10 * v.seguidas;
        form1->lblbuenas->Caption = std::to_string(v.buenas);
        form1->imgvidas->Width = 25 * v.vidas - 25;
        // A move over the banner, which the game ignores, lets the window paint all this.
        game_.moveMouse(300, 40);
    }

    void expectVars(const Vars& want) {
        EXPECT_EQ(form1->balon->Left, want.ballLeft);
        EXPECT_EQ(form1->balon->Top, want.ballTop);
        EXPECT_EQ(movx, want.movx);
        EXPECT_EQ(movy, want.movy);
        EXPECT_EQ(velocidad, want.velocidad);
        EXPECT_EQ(vidas, want.vidas);
        EXPECT_EQ(buenas, want.buenas);
        EXPECT_EQ(seguidas, want.seguidas);
    }

    // The points label, the streak bar and the lives strip show the variables.
    void expectShown(const Vars& want, bool pointsChanged,
                     const std::vector<uint32_t>& labelBefore) {
        EXPECT_EQ(form1->lblbuenas->Caption.get(), std::to_string(want.buenas));
        EXPECT_EQ(form1->pb->Position, 10 * want.seguidas);
        EXPECT_EQ(form1->imgvidas->Width, 25 * want.vidas - 25);
        EXPECT_EQ(court::pointsLabelPixels(game_) != labelBefore, pointsChanged);
        EXPECT_EQ(court::livesStripShownWidth(game_), 25 * want.vidas - 25);
        int end = court::streakBarFilledEnd(game_);
        int wantEnd = (form1->pb->Width - 2) * want.seguidas / 10;
        int visible = game_.backend().screenWidth() - form1->pb->ScreenLeft();
        if (want.seguidas == 0)
            EXPECT_EQ(end, -1);
        else if (wantEnd + 12 < visible)
            EXPECT_NEAR(end, wantEnd, 12);
        else
            EXPECT_GE(end, visible - 14);
    }

    void expectBallDrawn(const Vars& was, const Vars& now) {
        const court::Sprite& sprite = ballSprite();
        base::Rect ball{now.ballLeft, now.ballTop, sprite.width, sprite.height};
        base::Rect old{was.ballLeft, was.ballTop, sprite.width, sprite.height};
        base::Rect paddle{form1->raqueta->Left, form1->raqueta->Top, form1->raqueta->Width,
                          form1->raqueta->Height};
        EXPECT_EQ(court::ballDrawingFaults(game_, sprite, ball, old, paddle), "");
    }

    // The prize is the tick's last step: the box of a tune that cannot be opened leaves
    // the timer running, so the ball goes on under it.
    void expectPrize(bool prize) {
        EXPECT_EQ(court::prizeTuneAsked(game_), prize);
        if (!prize) {
            EXPECT_EQ(game_.box(), nullptr);
            return;
        }
        int left = form1->balon->Left, top = form1->balon->Top;
        game_.ticks(1);
        EXPECT_EQ(form1->balon->Left, left + movx);
        EXPECT_EQ(form1->balon->Top, top + movy);
        if (game_.box()) game_.clickButton("OK");
        EXPECT_EQ(game_.box(), nullptr);
    }

    GameDriver game_;
};

TEST_P(TickCases, OneTickAtATime) {
    const TickCase& c = GetParam();
    ballSprite();
    game_.start();
    setUp(c);
    Vars was = c.before;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        if (step.paddleLeft >= 0) form1->raqueta->Left = step.paddleLeft;
        size_t heard = game_.backend().effects().size();
        std::vector<uint32_t> label = court::pointsLabelPixels(game_);
        int64_t tickAt = game_.backend().nowUs() + GameDriver::kTickUs;

        game_.ticks(1);

        expectVars(step.after);
        EXPECT_EQ(harness::effectsSince(game_.backend(), heard), step.effects);
        for (size_t e = heard; e < game_.backend().effects().size(); ++e)
            EXPECT_EQ(game_.backend().effects()[e].atUs, tickAt) << "effect " << e;
        expectShown(step.after, step.after.buenas != was.buenas, label);
        expectBallDrawn(was, step.after);
        EXPECT_TRUE(form1->Timer1->Enabled.get());
        expectPrize(step.prize);
        was = step.after;
    }
}

INSTANTIATE_TEST_SUITE_P(Tick, TickCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TickCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
