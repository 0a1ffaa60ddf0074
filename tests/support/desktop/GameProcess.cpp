// The game binary started as a child process, and the test's checks of its end.
#include "support/desktop/GameProcess.h"

#include <gtest/gtest.h>

namespace harness {

// Starts the game as a ChildProcess logging into the given folder, and turns a late or bad end
// into test failures that show its output. A test passes what waitForEnd() returns on to
// expectCleanExit().
GameProcess::GameProcess(const Environment& environment, const std::string& folder,
                         const std::vector<int>& closedStreams)
    : ChildProcess({kGameBinary}, {.environment = environment,
                                   .folder = folder,
                                   .log = folder + "/game-output.log",
                                   .closedStreams = closedStreams}) {}

GameExit waitForEnd(GameProcess& game, std::chrono::milliseconds limit) {
    const std::optional<GameExit> end = game.waitForExit(limit);
    EXPECT_TRUE(end.has_value()) << "the game did not end\n" << game.output();
    // EXPECT_TRUE records the failure but lets the function go on, so a timeout still needs a
    // value to return.
    return end.value_or(GameExit{});
}

void expectCleanExit(const GameProcess& game, const GameExit& end) {
    EXPECT_TRUE(end.exited) << "ended by signal " << end.code << "\n" << game.output();
    EXPECT_EQ(end.code, 0) << game.output();
}

} // namespace harness
