// One run of the play measurement: the game under its own Xvfb, played with the mouse,
// then left at the game-over question; then, with the same input, the game once more
// without the probes, the floor, and the game with a pointer stream on top.
#pragma once

#include "play/Figures.h"
#include "play/PlayOptions.h"
#include "play/TickProbes.h"
#include "support/desktop/ChildProcess.h"

#include <optional>
#include <string>
#include <vector>

namespace play {

struct BenchSetup {
    PlayOptions options;
    std::string program;                // our name in messages
    std::string folder;                 // the scratch folder
    std::string floor;                  // the floor program; empty: no floor run
    std::string stream;                 // the pointer stream; empty: none
    bool counters = false;              // perf stat counts CPU, system calls and switches
    const TickProbes* probes = nullptr; // placed probes, or none
};

class PlayBench {
  public:
    explicit PlayBench(const BenchSetup& setup) : setup_(setup) {}

    // Measures one run and prints its line; nullopt when no X server could be started.
    std::optional<RunFigures> run(int number);

    // A message on stderr, and one only with --verbose.
    void say(const std::string& message) const;
    void log(const std::string& message) const;

  private:
    struct Session;
    // The steps of a run, in order.
    bool startScreen(Session& session);
    void startGame(Session& session);
    void seeFirstFrame(Session& session);
    void play(Session& session);
    void countBoxWakeups(Session& session);
    void readProbes(Session& session);
    void keepOrRemoveFiles(const Session& session);
    void playBeside(RunFigures& figures);
    static void addRatios(RunFigures& figures);
    static void printRun(const Session& session, const std::string& load);

    // A program's folder, log and audio driver.
    harness::ChildOptions childOptions(const std::string& name) const;

    struct ProgramFigures {
        std::string cpu = "NA", xcpu = "NA", hwm = "NA";
        // The kernel's counters over the play, as the figures of the same names.
        std::string mainSyscallsPerTick = "NA", allSyscallsPerTick = "NA";
        std::string mainWakeupsHz = "NA", allWakeupsHz = "NA";
    };
    // One session of a program (or of the game with a pointer stream of `rate` moves a
    // second) under its own Xvfb with the play's input; nullopt when it showed nothing.
    std::optional<ProgramFigures> measureProgram(const std::string& name, int rate,
                                                 const std::vector<std::string>& command);

    BenchSetup setup_;
};

} // namespace play
