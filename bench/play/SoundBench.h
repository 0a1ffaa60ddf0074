// One run of the sound measurement: the game played through the private sound server
// under its own Xvfb with the play's input, each effect request timed by a probe on the
// effect voice and each sound by the recorder on the sink's monitor; then, the question
// waiting, the wake-ups of the game's threads other than the main one.
#pragma once

#include "play/PlayOptions.h"
#include "play/SoundFigures.h"
#include "play/TickProbes.h"

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace play {

struct SoundSetup {
    PlayOptions options;
    std::string program;                // our name in messages
    std::string folder;                 // the scratch folder
    std::string monitor;                // the source that hears the sink
    std::string sink;                   // the sink
    const TickProbes* probes = nullptr; // the effect probe, placed
};

class SoundBench {
  public:
    explicit SoundBench(const SoundSetup& setup) : setup_(setup) {}

    // Measures one run and prints its line; nullopt when it could not be measured.
    std::optional<SoundRunFigures> run(int number);

  private:
    // Per thread but the main one: its name and context switches.
    using Threads = std::map<pid_t, std::pair<std::string, uint64_t>>;
    Threads otherThreads(pid_t game) const;
    // The wake-ups a second of the game's other threads over --box-seconds, and their
    // names, into `figures`.
    void countSilence(pid_t game, SoundRunFigures& figures) const;
    void say(const std::string& message) const;

    SoundSetup setup_;
};

} // namespace play
