// Where no thread can be made for the audio (the process at its limit of address space,
// as under a tight `ulimit -v`), the effects go unheard, the player is told why on
// stderr, and the game goes on: it does not end.
#include "backend/sdl/SdlBackend.h"
#include "support/headless/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The process's address space now, in bytes.
rlim_t addressSpace() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

void waitFor(backend::Backend& machine, int64_t us) {
    const int64_t until = machine.nowUs() + us;
    backend::Event event;
    while (machine.nowUs() < until)
        machine.waitEvent(event, until);
}

// Plays an effect twice with room for no new thread's stack, waits a little for each,
// and ends with 0 if the game got through it. (Only the first open can be held so: once
// a worker has ended, the C library keeps its stack for the next thread.)
[[noreturn]] void playWithoutRoomForAThread(const std::string& capture) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    std::string error;
    std::unique_ptr<backend::Backend> machine = backend::createSdlBackend(error);
    if (!machine) {
        std::fprintf(stderr, "cannot start: %s\n", error.c_str());
        std::_Exit(3);
    }
    const std::vector<uint8_t> tone(2205, 0x40);
    const backend::Pcm effect{22050, 1, 8, std::span<const uint8_t>(tone)};
    // A thread's stack alone takes 8 MB of address space: 2 MB more leaves no room.
    const rlim_t limit = addressSpace() + (2u << 20);
    const rlimit tight{limit, limit};
    if (setrlimit(RLIMIT_AS, &tight) != 0) std::_Exit(4);
    for (int i = 0; i < 2; ++i) {
        machine->playEffect(effect);
        waitFor(*machine, 50000);
    }
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(SdlAudioNoThreadDeathTest, TheEffectsGoUnheardAndTheGameGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    harness::TempDir dir;
    EXPECT_EXIT(playWithoutRoomForAThread(dir.file("capture.raw")), ::testing::ExitedWithCode(0),
                "no thread for the audio");
}

} // namespace
