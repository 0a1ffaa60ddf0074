// The real game binary as a child process: its environment changed as a fault asks,
// its output kept in a file, every wait bounded.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

inline constexpr const char* kGameBinary = PALUMEK_BINARY_DIR "/palumek";

struct GameExit {
    bool exited = false; // by returning from main or calling exit, not by a signal
    int code = -1;       // the exit code, or the signal's number when not exited
};

class GameProcess {
  public:
    // Variables to set (a value) or to remove (nullopt) for the game alone.
    using Environment = std::map<std::string, std::optional<std::string>>;

    // Starts the game in `folder` (its premio.mp3 is looked for there), with the
    // standard streams named in `closedStreams` (0, 1, 2) closed.
    GameProcess(const Environment& environment, const std::string& folder,
                const std::vector<int>& closedStreams = {});
    ~GameProcess(); // ends a game still running
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    void signal(int number);
    // Waits for the end; nullopt when the game still runs at the limit.
    std::optional<GameExit> waitForExit(std::chrono::milliseconds limit);
    // Everything it wrote to stdout and stderr so far.
    std::string output() const;

  private:
    pid_t pid_ = -1;
    std::string log_;
    std::optional<GameExit> exit_;
};

// Waits up to `limit` for the game's end. A game still running then fails the test,
// with what it printed, and gives a GameExit that did not exit.
GameExit waitForEnd(GameProcess& game, std::chrono::milliseconds limit);

// Checks that the game ended on its own, by returning 0, showing what it printed if not.
void expectCleanExit(const GameProcess& game, const GameExit& end);

} // namespace harness
