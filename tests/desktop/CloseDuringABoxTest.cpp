// The desktop's close while a box is open (the window manager's close, the task bar's
// Close, SIGTERM): the box goes, the program ends with exit code 0, and from the
// request on it changes nothing that outlasts it: no display switch, no new game.
#include "support/headless/GameDriver.h"
#include "support/headless/SoundGame.h"
#include "support/headless/TempDir.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

using harness::GameDriver;

namespace {

using backend::Key;

// Starts in a folder of its own with no premio.mp3, so a prize is an error box.
using EmptyFolder = harness::ScratchDir;

// The last ball falls beside the paddle: the next tick asks the game-over question.
void loseTheLastBall(GameDriver& game) {
    harness::prepareLastBallLost();
    game.ticks(1);
}

// The tenth return in a row at 20 points: the prize, whose tune is not there.
void winThePrize(GameDriver& game) {
    harness::prepareBonusReturn(20);
    game.ticks(1);
}

struct Case {
    const char* name;
    std::function<void(GameDriver&)> openBox;
    std::string boxText; // "{folder}": the folder the game was started in
    size_t modeRequests; // display switches asked of the machine, all before the close
    int livesAfter;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class CloseDuringABox : public testing::TestWithParam<Case> {};

TEST_P(CloseDuringABox, EndsTheProgramWithCodeZeroAndChangesNothingAfterTheRequest) {
    const Case& c = GetParam();
    EmptyFolder folder;
    GameDriver game(1024, 768);
    game.backend().setDisplayModes({{1024, 768, 32, 60, 0}, {800, 600, 32, 60, 0}});
    game.start();
    game.ticks(2);
    c.openBox(game);
    ASSERT_NE(game.box(), nullptr) << "no box";
    // "{folder}" stands for the folder the game was started in.
    std::string text = c.boxText;
    if (const size_t at = text.find("{folder}"); at != std::string::npos)
        text.replace(at, 8, std::filesystem::current_path().string());
    ASSERT_EQ(game.box()->Text(), text);
    const int width = game.backend().screenWidth(), height = game.backend().screenHeight();

    game.closeWindow();
    game.ticks(10);
    ASSERT_TRUE(game.finished()) << "still running, with "
                                 << (game.box() ? game.box()->Text() : "no box");
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(game.backend().modeRequests().size(), c.modeRequests);
    EXPECT_EQ(game.backend().screenWidth(), width);
    EXPECT_EQ(game.backend().screenHeight(), height);
    EXPECT_EQ(vidas, c.livesAfter) << "a new game would have three lives";
    EXPECT_FALSE(game.backend().windowOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CloseDuringABox,
    testing::Values(
        Case{"TheFirstNoticeOfR", [](GameDriver& g) { g.type('r'); },
             "Cambiar a Resolucion 800x600", 0, 3},
        // The switch came before the request; the request itself changes nothing more.
        Case{"TheSecondNoticeOfR",
             [](GameDriver& g) {
                 g.type('r');
                 g.key(Key::Enter);
             },
             "Pulse Ok Para Continuar", 1, 3},
        Case{"TheGameOverQuestion", loseTheLastBall, "Juego Finalizado, Otro Juego?", 0, 0},
        Case{"ThePrizesErrorBox", winThePrize,
             "The file premio.mp3 cannot be found in\n{folder},\nthe folder the game was started "
             "from.",
             0, 4}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
