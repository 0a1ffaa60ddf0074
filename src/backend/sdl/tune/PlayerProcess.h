// The game's end of one tune player (TunePlayer.h): starts it, tells it what to do, and
// keeps what it answered. A thread of the game reads the answers as they come (it waits
// in read(), so it costs nothing while the player is silent) and wakes the game's wait
// after each. The player is killed and reaped when this object goes: when the game
// closes the tune, or ends.
#pragma once

#include "backend/sdl/tune/TuneChecks.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace backend::tune {

class PlayerProcess {
  public:
    enum class Phase : uint8_t {
        Opening, // no word from the player yet
        Opened,  // it has the tune and a device to play it on
        Refused, // it cannot play the tune; it has ended
    };
    struct Answers {
        Phase phase = Phase::Opening;
        int64_t lengthMs = 0;
        int endedPlay = 0; // the last play the player said had ended
        bool gone = false; // the player has ended (by itself, a limit, or a crash)
    };

    // Starts the player on the tune's file open on `tuneFd` (the player gets a copy);
    // `wake` is called on the reader thread after every answer. The player starts on
    // that thread: one that cannot start is heard as a refusal, said on stderr. Null,
    // with `error` saying why, when not even the pipes or the thread could be made.
    static std::unique_ptr<PlayerProcess> start(int tuneFd, const TuneStart& where, int64_t size,
                                                const std::string& name, std::function<void()> wake,
                                                std::string& error);
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // False when the player is no longer there to be told.
    bool tell(const std::string& command);
    // Ends a player that no longer answers; it is reaped with this object.
    void kill();
    // Ends the player for good: the game is done with it, what it says is no longer
    // heard. It takes the system a moment to take a big process down: once gone(),
    // this object goes without waiting for it.
    void end();
    bool gone() const;
    Answers answers() const;
    int64_t startedAtUs() const { return startedAtUs_; }

  private:
    PlayerProcess(int commandFd, int answerFd, std::function<void()> wake);
    void spawn(std::array<int, 3> playerEnds, std::vector<std::string> args);
    void readAnswers(bool started);
    void heard(const std::string& line);

    pid_t pid_ = 0; // set by the reader's thread once the player runs
    int64_t startedAtUs_;
    int commandFd_;
    int answerFd_;
    std::function<void()> wake_;
    mutable std::mutex lock_;
    Answers answers_;
    bool closing_ = false; // the game ends the player: its silence says nothing
    bool spawned_ = false; // the start is over, the copies of the descriptors closed
    std::condition_variable spawnDone_;
    std::thread reader_;
};

} // namespace backend::tune
