// The command line of the play measurement.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace play {

enum class Audio { Dummy, Native, Server };

struct PlayOptions {
    std::string binary; // the game
    int runs = 3;
    int seconds = 20;    // of play
    int boxSeconds = 10; // of counting wake-ups while the box waits
    int width = 1024, height = 768;
    Audio audio = Audio::Dummy;
    std::string soundServer;              // with Audio::Server: "pulseaudio" or "pipewire"
    std::string sdlDriver = "pulseaudio"; // SDL's audio driver with Audio::Server
    std::string floor;                    // empty: the project's own, built with it
    std::string floorMode = "tick64";     // what the floor program does (tick64, idle, ...)
    bool noFloor = false;
    int pointerRate = 0;       // 0: no pointer stream
    std::string pointerStream; // empty: built from the shared tools
    bool probes = true;
    bool keep = false;
    bool verbose = false;
    bool help = false;
    bool sound = false; // the sound measurement instead of the play's
};

// The options, or the message that says what is wrong with them.
struct ParsedOptions {
    std::optional<PlayOptions> options;
    std::string error;
};

ParsedOptions parsePlayOptions(const std::vector<std::string>& args,
                               const std::string& defaultBinary);

// The --help text.
std::string usageText(const std::string& program, const std::string& defaultBinary);

} // namespace play
