// The real game binary as a child process: its environment changed as a fault asks,
// its output kept in a file, every wait bounded.
#pragma once

#include "support/desktop/ChildProcess.h"
#include "support/desktop/Environment.h"
#include "support/headless/ProgramName.h"

#include <chrono>
#include <string>
#include <vector>

namespace harness {

using GameExit = ProcessExit;

class GameProcess : public ChildProcess {
  public:
    using Environment = harness::Environment;

    // Starts the game in `folder` (its premio.mp3 is looked for there), with the
    // standard streams named in `closedStreams` (0, 1, 2) closed; what it prints goes to
    // game-output.log there.
    GameProcess(const Environment& environment, const std::string& folder,
                const std::vector<int>& closedStreams = {});
};

// Waits up to `limit` for the game's end. A game still running then fails the test,
// with what it printed, and gives a GameExit that did not exit.
GameExit waitForEnd(GameProcess& game, std::chrono::milliseconds limit);

// Checks that the game ended on its own, by returning 0, showing what it printed if not.
void expectCleanExit(const GameProcess& game, const GameExit& end);

} // namespace harness
