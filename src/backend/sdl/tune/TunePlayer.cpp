// The player's life: limits, the mixer and the device, the tune, then commands until
// the game is done with it.
#include "backend/sdl/tune/TunePlayer.h"
#include "backend/sdl/audio/MixerLibrary.h"
#include "backend/sdl/tune/Lines.h"
#include "backend/sdl/tune/PlayerLimits.h"
#include "backend/sdl/tune/PlayerProtocol.h"
#include "backend/sdl/tune/TuneStream.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace backend::tune {

namespace {

constexpr int kRate = 44100;
// The tune needs no short latency: a longer mixing pass wakes the audio thread less.
constexpr int kChunkFrames = 1024;
// The open (the mixer, the device, the decoder) must be done within this; a player that
// hangs in it is ended by the alarm's default action.
constexpr unsigned kOpenBoundSeconds = 10;
// A play ends when the tune's length has passed, this much later at most, whatever the
// decoder says: a loop in the file, or a decoder that never reports its end, cannot
// make a tune that plays on.
constexpr int64_t kEndMarginMs = 250;
// And no tune plays longer than a day, whatever length its decoder reports.
constexpr int64_t kLongestPlayMs = 24 * 3600 * 1000;
// A player that no longer answers while it plays (a device or server that hangs) is
// ended by the alarm this long after the tune should have ended.
constexpr unsigned kHangMarginSeconds = 10;

std::atomic<int> finishedFd{-1};

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Runs on the audio thread: only wakes the player's loop.
void SDLCALL onMusicFinished() {
    const uint64_t one = 1;
    (void)!write(finishedFd.load(), &one, sizeof one);
}

void answer(const std::string& line) {
    if (!writeLine(kAnswerFd, line)) _exit(0); // the game has gone
}

[[noreturn]] void refuse(const std::string& text) {
    answer("refused " + text);
    _exit(0);
}

// Until the game has a word from the player, the player may do nothing that outlives
// the game, nor keep what the game keeps.
void detachFromTheGame(pid_t game) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != game) _exit(0); // the game ended before the line above
    closefrom(kAnswerFd + 1);
    // The sound server's client starts a server of its own when none answers, unless
    // the process ignores its children's ends (it has none: the filter forbids them).
    std::signal(SIGCHLD, SIG_IGN);
    const char* capture = getenv(kTuneAudioFileVariable);
    setenv("SDL_DISKAUDIOFILE", capture != nullptr ? capture : "/dev/null", 1);
}

class Player {
  public:
    Player(const MixerLibrary& mix, Mix_Music* music, int64_t lengthMs)
        : mix_(mix), music_(music), lengthMs_(lengthMs) {}

    [[noreturn]] void serve() {
        LineReader commands(kCommandFd);
        for (;;) {
            pollfd fds[2] = {{kCommandFd, POLLIN, 0}, {finishedFd.load(), POLLIN, 0}};
            const int timeout =
                playing_ ? static_cast<int>(std::max<int64_t>(0, endAtMs_ - nowMs())) : -1;
            const int ready = poll(fds, 2, timeout);
            if (ready == 0) finish(); // the length has passed
            if (fds[1].revents & POLLIN) {
                uint64_t times = 0;
                (void)!read(fds[1].fd, &times, sizeof times);
                if (playing_ && !mix_.PlayingMusic()) finish();
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (!commands.fill()) _exit(0); // the game is done with the tune
                while (std::optional<std::string> line = commands.next())
                    obey(*line);
            }
        }
    }

  private:
    void obey(const std::string& line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "play") {
            int id = 0;
            int64_t fromMs = 0;
            words >> id >> fromMs;
            play(id, std::clamp<int64_t>(fromMs, 0, lengthMs_));
        } else if (command == "stop") {
            stop();
        }
    }

    void play(int id, int64_t fromMs) {
        stop();
        const int started = fromMs > 0 ? mix_.FadeInMusicPos(music_, 0, 0, fromMs / 1000.0)
                                       : mix_.PlayMusic(music_, 0);
        playing_ = true;
        playId_ = id;
        const int64_t restMs = std::min(lengthMs_ - fromMs, kLongestPlayMs);
        endAtMs_ = nowMs() + restMs + kEndMarginMs;
        alarm(static_cast<unsigned>(restMs / 1000) + kHangMarginSeconds);
        if (started != 0) finish(); // nothing will be heard: the play is over at once
    }

    void stop() {
        playing_ = false; // first: the halt calls the finished hook too
        mix_.HaltMusic();
        alarm(0);
    }

    void finish() {
        const int id = playId_;
        stop();
        answer("ended " + std::to_string(id));
    }

    const MixerLibrary& mix_;
    Mix_Music* music_;
    int64_t lengthMs_;
    bool playing_ = false;
    int playId_ = 0;
    int64_t endAtMs_ = 0;
};

} // namespace

void runTunePlayer(const PlayerStart& start) {
    detachFromTheGame(start.game);
    alarm(kOpenBoundSeconds);
    const std::string unlimited = limitThisProcess();
    if (!unlimited.empty()) refuse("the tune's player cannot be limited: " + unlimited);
    const std::string cannot = "cannot play '" + start.name + "': ";

    std::string error;
    const MixerLibrary* mix = loadMixerLibrary(error);
    if (mix == nullptr) refuse("no sound: " + error);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) refuse(std::string("no audio device: ") + SDL_GetError());
    // The MP3 decoder is loaded on demand; the others come with the mixer.
    mix->Init(MIX_INIT_MP3);
    if (mix->OpenAudio(kRate, AUDIO_S16SYS, 2, kChunkFrames) != 0)
        refuse(std::string("no audio device: ") + Mix_GetError());
    finishedFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (finishedFd.load() < 0) refuse("no audio device: no event for the end of the tune");
    mix->HookMusicFinished(onMusicFinished);

    SDL_RWops* stream = openTuneStream(kTuneFd, start.offset, start.size);
    if (stream == nullptr) refuse(cannot + SDL_GetError());
    Mix_Music* music =
        mix->LoadMUSType_RW(stream, static_cast<Mix_MusicType>(start.type), SDL_TRUE);
    if (music == nullptr) refuse(cannot + Mix_GetError());
    // A file the decoder accepts but finds no sound in (not a millisecond of it) is as
    // broken as one it refuses.
    const double seconds = mix->MusicDuration(music);
    if (!(seconds >= 0.0005)) refuse(cannot + "no sound in the file");
    const int64_t lengthMs = std::llround(std::min(seconds, kLongestPlayMs / 1000.0) * 1000);
    answer("opened " + std::to_string(lengthMs));
    alarm(0);
    Player(*mix, music, lengthMs).serve();
}

} // namespace backend::tune
