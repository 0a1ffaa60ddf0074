// The tune player: the process that opens, decodes and plays one tune for the game, on
// an audio device of its own, under limits it cannot lift (PlayerLimits.h), and answers
// the game over a pipe (PlayerProtocol.h). It ends when the game closes its commands'
// pipe, when the game ends, or when a limit ends it.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace backend::tune {

// What the game tells the player on its command line.
struct PlayerStart {
    int type = 0;       // the decoder, a Mix_MusicType the look at the file chose
    int64_t offset = 0; // where the tune begins in the file
    int64_t size = 0;   // the file's size when the game looked at it
    pid_t game = 0;     // the game's process: the player ends with it
    std::string name;   // the file's name, for the messages
};

// Plays the tune on kTuneFd as the commands on kCommandFd say; never returns.
[[noreturn]] void runTunePlayer(const PlayerStart& start);

} // namespace backend::tune
