// The rules of the game's variables, as the soak and the events fuzzer check them: each
// bound is found at its edge, and a real game played for a while keeps all of them.
#include "support/headless/GameRules.h"
#include "support/headless/GameDriver.h"
#include "window/break2.h"

#include <gtest/gtest.h>

using harness::GameDriver;

namespace {

using harness::GameState;
using harness::RuleWatch;

struct Case {
    const char* name;
    int buenasBefore; // at the check before
    GameState now;
    bool gameOverAsked;
    const char* broken; // empty: every rule holds
};

void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

const Case kCases[] = {
    {"AllAtTheirLowestEdges",
     0,
     {.velocidad = 3, .vidas = 1, .buenas = 0, .seguidas = 0},
     false,
     ""},
    {"AllAtTheirHighestEdges",
     40,
     {.velocidad = 15, .vidas = 6, .buenas = 41, .seguidas = 9},
     false,
     ""},
    {"VelocidadBelow",
     0,
     {.velocidad = 2, .vidas = 3, .buenas = 0, .seguidas = 0},
     false,
     "velocidad 2 out of 3..15"},
    {"VelocidadAbove",
     0,
     {.velocidad = 16, .vidas = 3, .buenas = 0, .seguidas = 0},
     false,
     "velocidad 16 out of 3..15"},
    {"NoLifeInPlay",
     0,
     {.velocidad = 9, .vidas = 0, .buenas = 0, .seguidas = 0},
     false,
     "vidas 0 out of 1..6"},
    {"NoLifeAtTheQuestion", 0, {.velocidad = 9, .vidas = 0, .buenas = 0, .seguidas = 0}, true, ""},
    {"BelowNoneAtTheQuestion",
     0,
     {.velocidad = 9, .vidas = -1, .buenas = 0, .seguidas = 0},
     true,
     "vidas -1 out of 0..6"},
    {"VidasAbove",
     0,
     {.velocidad = 9, .vidas = 7, .buenas = 0, .seguidas = 0},
     false,
     "vidas 7 out of 1..6"},
    {"SeguidasBelow",
     0,
     {.velocidad = 9, .vidas = 3, .buenas = 0, .seguidas = -1},
     false,
     "seguidas -1 out of 0..9"},
    {"SeguidasAbove",
     0,
     {.velocidad = 9, .vidas = 3, .buenas = 0, .seguidas = 10},
     false,
     "seguidas 10 out of 0..9"},
    {"BuenasKept", 12, {.velocidad = 9, .vidas = 3, .buenas = 12, .seguidas = 0}, false, ""},
    {"BuenasFell",
     12,
     {.velocidad = 9, .vidas = 3, .buenas = 11, .seguidas = 0},
     false,
     "buenas fell from 12 to 11"},
};

class GameRules : public ::testing::TestWithParam<Case> {};

TEST_P(GameRules, NameTheFirstRuleAStateBreaks) {
    const Case& row = GetParam();
    RuleWatch rules;
    ASSERT_EQ(rules.check({.velocidad = 9, .vidas = 3, .buenas = row.buenasBefore}), "");
    EXPECT_EQ(rules.check(row.now, row.gameOverAsked), row.broken);
    EXPECT_EQ(rules.lastBuenas(), row.now.buenas) << "the next check compares with this one";
}

INSTANTIATE_TEST_SUITE_P(States, GameRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The paddle follows the ball for a few thousand ticks: the game returns balls, gets
// faster and loses lives, and after every tick its variables keep to the rules.
TEST(GameRulesInPlay, APlayedGameKeepsThemAfterEveryTick) {
    GameDriver game;
    game.start();
    RuleWatch rules;
    int ticks = 0;
    int highestVelocidad = 0;
    for (; ticks < 4000 && game.box() == nullptr; ++ticks) {
        game.moveMouse(form1->balon->Left + form1->balon->Width / 2, 300);
        game.ticks(1);
        if (game.box() != nullptr) break; // the question opens in the tick of the last life
        const GameState now = harness::currentState();
        ASSERT_EQ(rules.check(now), "") << "at tick " << ticks << ": " << harness::describe(now);
        highestVelocidad = std::max(highestVelocidad, now.velocidad);
    }
    EXPECT_GT(buenas, 10) << "the paddle hardly played: the rules were barely exercised";
    EXPECT_GT(highestVelocidad, 3) << "the ball never got faster";
}

} // namespace
