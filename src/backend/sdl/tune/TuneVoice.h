// The music voice: every open tune is a player process of its own (PlayerProcess.h).
// The game keeps the media device's state here (where a tune is, whether it has played
// to its end) and tells the player only to play or stop; nothing here waits for the
// player. An open is answered from the game's own look at the file (TuneChecks.h),
// which refuses what no decoder may have; what the decoder then refuses, or a player
// that fails, is heard as the tune's end, said on stderr.
#pragma once

#include "backend/Result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend {

namespace tune {
class PlayerProcess;
}

class TuneVoice {
  public:
    // wakeEventType: the SDL event posted when a player has said something;
    // wakeFd: an eventfd then written to, to wake the main thread's wait (or -1).
    TuneVoice(uint32_t wakeEventType, int wakeFd);
    ~TuneVoice();
    TuneVoice(const TuneVoice&) = delete;
    TuneVoice& operator=(const TuneVoice&) = delete;

    Result<int> openMusic(const std::string& path);
    Result<void> playMusic(int music);
    void closeMusic(int music);
    // 0 until the player has measured the tune.
    int64_t lengthMs(int music);
    int64_t positionMs(int music);
    void rewind(int music);

    // For the wake event: the tune whose playback has just ended, or 0 when none did.
    int takeFinishedMusic();

    // A player that says nothing more (stopped, or hung where no alarm reaches it)
    // cannot keep the tune from ending: when the tune's end, or the player's first
    // answer, is overdue by this much, the player is ended. The main thread's wait wakes
    // for that deadline (none: nothing plays).
    static constexpr int64_t kOverdueUs = 2'000'000;
    static constexpr int64_t kAnswerOverdueUs = 12'000'000;
    std::optional<int64_t> endDeadline() const;
    void endIfOverdue(int64_t nowUs);

  private:
    struct Tune {
        std::unique_ptr<tune::PlayerProcess> player;
        int64_t restMs = 0;       // where play starts next time
        bool atEnd = false;       // played to its end and not rewound since
        int play = 0;             // the play the player was last told, while it plays
        int64_t playedFromMs = 0; // where that play started, and when
        int64_t playedAtUs = 0;
        bool endsAtOnce = false; // a play with nothing to play: its end is due
    };

    Tune* find(int music);
    std::optional<int64_t> dueBy(const Tune& tune) const;
    bool ended(const Tune& tune) const;
    void startPlay(Tune& tune, int64_t fromMs);
    void stopCurrent();
    void wake() const;

    uint32_t wakeEventType_;
    int wakeFd_;
    // The players of closed tunes, ended and not yet gone: each is reaped at a later wait
    // (the end of its answers wakes it), so that no close waits while the system takes
    // down a player that holds hundreds of megabytes.
    void reapEnded();
    std::vector<std::unique_ptr<tune::PlayerProcess>> ending_;
    std::map<int, Tune> tunes_;
    int nextHandle_ = 1;
    int nextPlay_ = 1;
    int current_ = 0; // the tune last told to play
};

} // namespace backend
