// The music voice's state in the game, and the commands it gives the players.
#include "backend/sdl/tune/TuneVoice.h"
#include "backend/sdl/tune/PlayerProcess.h"
#include "backend/sdl/tune/TuneChecks.h"
#include "base/TuneFile.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace backend {

namespace {

using Kind = Failure::Kind;
using tune::PlayerProcess;

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

int64_t nowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TuneVoice::TuneVoice(uint32_t wakeEventType, int wakeFd)
    : wakeEventType_(wakeEventType), wakeFd_(wakeFd) {}

TuneVoice::~TuneVoice() {
    tunes_.clear(); // each player killed and reaped, its reader joined
    ending_.clear();
}

void TuneVoice::reapEnded() {
    std::erase_if(ending_, [](const auto& player) { return player->gone(); });
}

// On the reader threads too: post the wake event and wake the main thread's wait (which
// does not see SDL's queue while it waits).
void TuneVoice::wake() const {
    SDL_Event event{};
    event.type = wakeEventType_;
    SDL_PushEvent(&event);
    const uint64_t one = 1;
    if (wakeFd_ >= 0) (void)!write(wakeFd_, &one, sizeof one);
}

// The decoder is chosen by the file's content, never by its name, from what a bounded
// look at the file finds, here in the game: it refuses at once what no decoder may have
// (noise, zeros, a cut header). The player gets the file itself, not its name.
Result<int> TuneVoice::openMusic(const std::string& path) {
    base::TuneFile file = base::TuneFile::open(path);
    if (!file.ok())
        return Failure{Kind::BadFile, "cannot open " + quoted(path) + ": " + file.reason()};
    const tune::TuneStart start = tune::findTuneStart(file.descriptor(), file.size());
    if (start.type == MUS_NONE)
        return Failure{Kind::BadFile, "cannot play " + quoted(path) + ": " + start.refusal};
    std::string error;
    std::unique_ptr<PlayerProcess> player = PlayerProcess::start(
        file.descriptor(), start, file.size(), path, [this] { wake(); }, error);
    if (!player) return Failure{Kind::NoDevice, "no audio device: " + error};
    const int handle = nextHandle_++;
    tunes_[handle].player = std::move(player);
    return handle;
}

TuneVoice::Tune* TuneVoice::find(int music) {
    auto found = tunes_.find(music);
    return found == tunes_.end() ? nullptr : &found->second;
}

// The play the player was last told has ended: it said so, or it cannot play, or it
// has gone (a limit, a crash).
bool TuneVoice::ended(const Tune& tune) const {
    if (tune.endsAtOnce) return true;
    if (tune.play == 0) return false;
    const PlayerProcess::Answers answers = tune.player->answers();
    return answers.endedPlay == tune.play || answers.phase == PlayerProcess::Phase::Refused ||
           answers.gone;
}

void TuneVoice::startPlay(Tune& tune, int64_t fromMs) {
    tune.play = nextPlay_++;
    tune.playedFromMs = fromMs;
    tune.playedAtUs = nowUs();
    if (!tune.player->tell("play " + std::to_string(tune.play) + " " + std::to_string(fromMs)))
        tune.endsAtOnce = true; // the player has gone
    // A player that has refused, or gone, said so before this play: its end is due now.
    if (ended(tune)) wake();
}

// Stops the tune that plays, keeping its place for a later play.
void TuneVoice::stopCurrent() {
    const int playing = current_;
    Tune* tune = find(playing);
    if (tune != nullptr && (tune->play != 0 || tune->endsAtOnce)) {
        if (ended(*tune)) {
            tune->atEnd = true; // it ended before its event was handled
        } else {
            tune->restMs = positionMs(playing);
            tune->player->tell("stop");
        }
        tune->play = 0;
        tune->endsAtOnce = false;
    }
    current_ = 0;
}

Result<void> TuneVoice::playMusic(int music) {
    Tune* tune = find(music);
    if (tune == nullptr) return Failure{Kind::NoSuchHandle, "no such tune is open"};
    stopCurrent();
    current_ = music;
    if (tune->atEnd) {
        // Nothing is left to play: it ends at once, as a play from the end does.
        tune->endsAtOnce = true;
        wake();
        return {};
    }
    startPlay(*tune, tune->restMs);
    return {};
}

void TuneVoice::closeMusic(int music) {
    auto found = tunes_.find(music);
    if (found == tunes_.end()) return;
    if (music == current_) current_ = 0;
    found->second.player->end();
    ending_.push_back(std::move(found->second.player));
    tunes_.erase(found);
    reapEnded();
}

int64_t TuneVoice::lengthMs(int music) {
    Tune* tune = find(music);
    return tune == nullptr ? 0 : tune->player->answers().lengthMs;
}

// Told by the clock from the play's start, not asked of the player: no tick waits for
// it. The player's device starts a few milliseconds later than the clock does.
int64_t TuneVoice::positionMs(int music) {
    Tune* tune = find(music);
    if (tune == nullptr) return 0;
    const int64_t length = tune->player->answers().lengthMs;
    if (tune->atEnd) return length;
    if (tune->play == 0) return std::clamp<int64_t>(tune->restMs, 0, length);
    if (ended(*tune)) return length;
    const int64_t played = tune->playedFromMs + (nowUs() - tune->playedAtUs) / 1000;
    return std::clamp<int64_t>(played, 0, length);
}

void TuneVoice::rewind(int music) {
    Tune* tune = find(music);
    if (tune == nullptr) return;
    tune->atEnd = false;
    tune->restMs = 0;
    if (tune->play != 0 && !ended(*tune)) startPlay(*tune, 0);
}

// When the tune that plays must have ended, or its player answered.
std::optional<int64_t> TuneVoice::dueBy(const Tune& tune) const {
    if (tune.play == 0 || ended(tune)) return std::nullopt;
    const PlayerProcess::Answers answers = tune.player->answers();
    if (answers.phase == PlayerProcess::Phase::Opening)
        return tune.player->startedAtUs() + kAnswerOverdueUs;
    return tune.playedAtUs + (answers.lengthMs - tune.playedFromMs) * 1000 + kOverdueUs;
}

std::optional<int64_t> TuneVoice::endDeadline() const {
    auto found = tunes_.find(current_);
    if (found == tunes_.end()) return std::nullopt;
    return dueBy(found->second);
}

void TuneVoice::endIfOverdue(int64_t nowUs) {
    reapEnded();
    Tune* tune = find(current_);
    if (tune == nullptr) return;
    const std::optional<int64_t> due = dueBy(*tune);
    if (due && nowUs >= *due) tune->player->kill(); // its end is then heard as any other
}

int TuneVoice::takeFinishedMusic() {
    reapEnded();
    Tune* tune = find(current_);
    if (tune == nullptr || !ended(*tune)) return 0;
    const int finished = current_;
    current_ = 0;
    tune->atEnd = true;
    tune->restMs = 0;
    tune->play = 0;
    tune->endsAtOnce = false;
    return finished;
}

} // namespace backend
