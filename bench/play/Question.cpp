/*
 * Finds the end of a play by sampling how often the game's main thread is switched, and sends the
 * bounded xdotool commands around it.
 */
#include "play/Question.h"

#include "play/Pause.h"
#include "play/PlayInput.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/headless/CourtPlace.h"

namespace play {

bool waitForQuestion(pid_t game, PlayScreen& screen) {
    const base::Rect court = harness::courtLayout().court;
    int quiet = 0;
    uint64_t before = harness::threadContextSwitches(game, game);
    for (int i = 1; i <= 240 && quiet < 4; ++i) {
        nap(0.25);
        const uint64_t now = harness::threadContextSwitches(game, game);
        // Four quiet looks in a row are needed: a quarter second with two or more switches starts
        // the count over.
        quiet = now - before <= 1 ? quiet + 1 : 0;
        // Moved only while no quiet look is counted, since a move could wake the game and break
        // the row.
        if (i % 8 == 0 && quiet == 0)
            screen.watch().movePointer(court.x + 10 + (i * 211) % (court.w - 20),
                                       sweepHeight(court));
        before = harness::threadContextSwitches(game, game);
    }
    return quiet >= 4;
}

void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    harness::runCommand(command, std::chrono::seconds(5));
}

void releaseY() {
    xdotool({"keyup", "y"});
}

} // namespace play
