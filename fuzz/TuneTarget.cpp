// The prize tune's file, as the game meets it. Two targets:
//   tune         the look at the file in the game's own process (TuneChecks.h), the one
//                reader of the tune's bytes that runs inside the game
//   tune_player  the bytes become premio.mp3, which the SDL backend opens, plays to its
//                end (or for a bounded time) and closes, its player decoding it in a
//                process of its own (dummy video, disk audio to /dev/null at full speed)
#include "Check.h"

#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/tune/TuneChecks.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

namespace fuzzing {

namespace {

constexpr int64_t kPlayLimitUs = 2'000'000;

backend::SdlBackend& machine() {
    static std::unique_ptr<backend::SdlBackend> started = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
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

// The processes this one has started and not yet reaped, by any of its threads (the
// sanitizers' symbolizer among them).
std::set<int> children() {
    std::set<int> found;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) throw Finding("no /proc/self/task");
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        const std::string path = std::string("/proc/self/task/") + task->d_name + "/children";
        if (FILE* file = std::fopen(path.c_str(), "r")) {
            for (int pid = 0; std::fscanf(file, "%d", &pid) == 1;)
                found.insert(pid);
            std::fclose(file);
        }
    }
    closedir(tasks);
    return found;
}

// Those started since `before` was taken.
std::set<int> childrenSince(const std::set<int>& before) {
    std::set<int> since = children();
    for (int pid : before)
        since.erase(pid);
    return since;
}

} // namespace

void tune(Bytes bytes) {
    writeTune(bytes);
    const int fd = open(tunePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Finding("cannot read " + tunePath());
    const backend::tune::TuneStart start =
        backend::tune::findTuneStart(fd, static_cast<int64_t>(bytes.size()));
    close(fd);
    if (start.type == MUS_NONE) {
        require(!start.refusal.empty(), "the error box would say nothing of why");
        return;
    }
    require(start.refusal.empty(), "a tune that plays would come with a refusal");
    require(start.offset >= 0 && start.offset < static_cast<int64_t>(bytes.size()),
            "the tune would begin outside its file");
}

void tunePlayer(Bytes bytes) {
    backend::SdlBackend& sdl = machine();
    writeTune(bytes);
    const std::set<int> before = children();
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
    if (const backend::Result<void> played = sdl.playMusic(music)) {
        playsToItsEnd(sdl, music);
        const int64_t length = sdl.musicLengthMs(music);
        const int64_t position = sdl.musicPositionMs(music);
        require(position >= 0 && position <= length,
                "the tune would say it stands outside its own length");
    } else {
        require(!played.failure().text.empty(),
                "the tune would not play and nothing would say why");
    }
    sdl.closeMusic(music);
    // Killed at once, reaped at a later wait of the game.
    const int64_t deadline = sdl.nowUs() + kPlayLimitUs;
    backend::Event event;
    std::set<int> left = childrenSince(before);
    while (!left.empty() && sdl.nowUs() < deadline) {
        sdl.waitEvent(event, sdl.nowUs() + 10000);
        left = childrenSince(before);
    }
    require(left.empty(), "the tune's player outlived the tune's close");
}

} // namespace fuzzing
