// The prize tune's open path: the bytes become premio.mp3, which the SDL backend opens,
// measures and plays to its end (or for a bounded time), then closes. The backend runs
// on SDL's dummy video and its disk audio writing into a pipe with no delay, so the
// decoder goes through the whole file as fast as it can.
#include "Check.h"

#include "backend/sdl/SdlBackend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace fuzzing {

namespace {

constexpr int64_t kPlayLimitUs = 2'000'000;

// A pipe that a thread of its own empties, named as a file SDL's disk audio can open:
// SDL opens only a regular file or a pipe there (not /dev/null), and a file would grow
// without end at this speed.
std::string drainedPipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw Finding("no pipe for the disk audio");
    std::thread([reader = ends[0]] {
        char buffer[65536];
        while (read(reader, buffer, sizeof buffer) > 0) {
        }
    }).detach();
    return "/proc/self/fd/" + std::to_string(ends[1]);
}

backend::SdlBackend& machine() {
    static std::unique_ptr<backend::SdlBackend> started = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", drainedPipe().c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        auto sdl = std::make_unique<backend::SdlBackend>();
        const std::string error = sdl->init(backend::VideoDriverChoice::AsNamed);
        if (!error.empty()) throw Finding("the SDL backend does not start: " + error);
        return sdl;
    }();
    return *started;
}

// The tune's file in a folder of its own, written anew for each input.
const std::string& tunePath() {
    static const std::string path = [] {
        char folder[] = "/tmp/palumek-fuzz-tune-XXXXXX";
        if (!mkdtemp(folder)) throw Finding("no temporary folder");
        return std::string(folder) + "/premio.mp3";
    }();
    return path;
}

void writeTune(Bytes bytes) {
    FILE* file = std::fopen(tunePath().c_str(), "wb");
    if (!file) throw Finding("cannot write " + tunePath());
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Waits for the end of the tune, handing out whatever else comes; false at the limit.
bool playsToItsEnd(backend::SdlBackend& sdl, int music) {
    const int64_t deadline = sdl.nowUs() + kPlayLimitUs;
    backend::Event event;
    while (sdl.waitEvent(event, deadline)) {
        if (event.kind == backend::Event::Kind::MusicFinished && event.music == music) return true;
    }
    return false;
}

} // namespace

void tune(Bytes bytes) {
    backend::SdlBackend& sdl = machine();
    writeTune(bytes);
    const backend::Result<int> opened = sdl.openMusic(tunePath());
    if (!opened) {
        require(!opened.failure().text.empty(),
                "the error box would say nothing of why the tune does not play");
        require(opened.failure().kind != backend::Failure::Kind::NoDevice,
                "the error box would blame the audio device, which plays other tunes");
        return;
    }
    const int music = opened.value();
    require(music > 0, "the media device would open with no device to play on");
    const int64_t length = sdl.musicLengthMs(music);
    require(length > 0, "the tune would open and play nothing, with no error box");
    if (const backend::Result<void> played = sdl.playMusic(music)) {
        playsToItsEnd(sdl, music);
        const int64_t position = sdl.musicPositionMs(music);
        require(position >= 0 && position <= length,
                "the tune would say it stands outside its own length");
    } else {
        require(!played.failure().text.empty(),
                "the tune would not play and nothing would say why");
    }
    sdl.closeMusic(music);
}

} // namespace fuzzing
