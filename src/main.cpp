// Starts the game on the machine's screen and sound.
#include "Palumek.h"
#include "StandardStreams.h"
#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/TerminalSignals.h"

#include <cstdio>

int main() {
    // Before anything else: a request to end must never find the default action.
    backend::takeTerminationSignals();
    openClosedStandardStreams();
    backend::SdlBackend machine;
    std::string error = machine.init();
    if (!error.empty()) {
        std::fprintf(stderr, "palumek: %s\n", error.c_str());
        return 1;
    }
    return Palumek(machine);
}
