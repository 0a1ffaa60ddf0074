// A whole game left to itself: no input from the start to the question at the last life.
#include "support/headless/Court.h"
#include "support/headless/SoundGame.h"
#include "window/break2.h"

#include <gtest/gtest.h>

using harness::GameDriver;

namespace {

struct Event {
    int tick; // counted from the first tick of the program
    const char* effect;
};

// From the start (left 288, top 0, steps 3 and 3, paddle 230 to 361, court 591 wide):
// the ball meets the right edge at left 573 (tick 95) and the paddle line at top 399
// (tick 133) at left 459, past the paddle: a miss, and it falls again from top 1.
// The second fall reaches the line at tick 266 at left 60: a miss, after which the ball
// meets the left edge (tick 286) and lands at left 339 at tick 399, on the paddle: the
// game's one return. It rises, meets the right edge (tick 477) and the top (tick 533),
// and falls beside the paddle at left 3 at tick 667: the last life.
const Event kTimeline[] = {
    {95, "rebote"}, {133, "mala"},   {266, "mala"},   {286, "rebote"},
    {399, "buena"}, {477, "rebote"}, {533, "rebote"}, {667, "mala"},
};

struct Checkpoint {
    int tick;
    int left, top, vidas, buenas, seguidas;
};

// Right after each decision at the paddle line.
const Checkpoint kCheckpoints[] = {
    {133, 459, 1, 2, 0, 0},
    {266, 60, 1, 1, 0, 0},
    {399, 339, 400, 1, 1, 1},
};

TEST(WholeGame, PlaysItselfToTheQuestion) {
    GameDriver game;
    game.start();
    game.ticks(1);
    const court::Sprite ball = court::readSprite(game, 291, 3, 21, 20);
    int done = 1;
    for (const Checkpoint& at : kCheckpoints) {
        SCOPED_TRACE("tick " + std::to_string(at.tick));
        game.ticks(at.tick - done);
        done = at.tick;
        EXPECT_EQ(game.box(), nullptr);
        EXPECT_EQ(form1->balon->Left, at.left);
        EXPECT_EQ(form1->balon->Top, at.top);
        EXPECT_EQ(vidas, at.vidas);
        EXPECT_EQ(buenas, at.buenas);
        EXPECT_EQ(seguidas, at.seguidas);
        EXPECT_EQ(form1->lblbuenas->Caption.get(), std::to_string(at.buenas));
        EXPECT_EQ(court::livesStripShownWidth(game), 25 * at.vidas - 25);
        EXPECT_EQ(court::streakBarFilledEnd(game) >= 0, at.seguidas > 0);
        base::Rect paddle{230, 418, 131, 13}, nowhere{0, 0, 0, 0};
        EXPECT_EQ(court::ballDrawingFaults(game, ball, {at.left, at.top, 21, 20}, nowhere, paddle),
                  "");
    }

    ASSERT_TRUE(game.runUntil([&] { return game.box() != nullptr; }, 1000));
    EXPECT_EQ(game.backend().nowUs(), 667 * GameDriver::kTickUs);
    EXPECT_EQ(game.box()->Text(), "Juego Finalizado, Otro Juego?");
    EXPECT_EQ(vidas, 0);
    EXPECT_EQ(buenas, 1);
    EXPECT_EQ(velocidad, 3);

    const auto& effects = game.backend().effects();
    ASSERT_EQ(effects.size(), std::size(kTimeline));
    for (size_t i = 0; i < effects.size(); ++i) {
        EXPECT_EQ(effects[i].atUs, kTimeline[i].tick * GameDriver::kTickUs) << "effect " << i;
        EXPECT_EQ(harness::effectName(effects[i].pcm), kTimeline[i].effect) << "effect " << i;
    }

    game.key(backend::Key::Escape);
    EXPECT_TRUE(game.finished());
    EXPECT_EQ(game.exitCode(), 0);
}

} // namespace
