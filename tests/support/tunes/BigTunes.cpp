// The big tunes, written with pwrite at the places that hold bytes; the rest is a hole.
#include "support/tunes/BigTunes.h"

#include "support/desktop/Process.h"
#include "support/headless/TempDir.h"
#include "support/headless/ToneAnalysis.h"
#include "support/tunes/SparseFiles.h"

#include <filesystem>
#include <ostream>
#include <sstream>

namespace harness {
namespace {

using namespace std::chrono_literals;

std::string tunePath(const std::string& folder) {
    return folder + "/premio.mp3";
}

std::string zeros(const std::string& folder) {
    return sparse(tunePath(folder), 1024 * kMiB);
}

// Random where a reader looks, at the start and at the end; the sparse middle reads as
// zeros, which no reader reaches. Random bytes through the whole gigabyte would take
// seconds to write and tell nothing more.
std::string noise(const std::string& folder) {
    const std::string tune = tunePath(folder);
    return firstError({sparse(tune, 1024 * kMiB), writeAt(tune, 0, randomBytes(kMiB, 1)),
                       writeAt(tune, 1023 * kMiB, randomBytes(kMiB, 2))});
}

// An ID3v2.4 tag of 200 MB, all padding, before an MP3 of a ten-second tone.
std::string tagBeforeMp3(const std::string& folder) {
    writeFile(folder + "/tone.wav", makeWaveFile(22050, 440, 10));
    const auto made =
        runCommand({"lame", "--silent", folder + "/tone.wav", folder + "/tone.mp3"}, 60s);
    if (made.exitCode != 0) return "lame made no MP3: " + made.err;
    constexpr uint32_t kTag = 200 * kMiB;
    const std::string header = {'I',
                                'D',
                                '3',
                                4,
                                0,
                                0,
                                static_cast<char>(kTag >> 21 & 0x7F),
                                static_cast<char>(kTag >> 14 & 0x7F),
                                static_cast<char>(kTag >> 7 & 0x7F),
                                static_cast<char>(kTag & 0x7F)};
    const std::string tune = tunePath(folder);
    return firstError({sparse(tune, 10 + kTag), writeAt(tune, 0, header),
                       writeAt(tune, 10 + kTag, readFile(folder + "/tone.mp3"))});
}

// 16-bit stereo at 44.1 kHz: about 50 minutes of silence.
std::string hugeWave(const std::string& folder) {
    const std::string tune = tunePath(folder);
    const uint32_t data = 500 * kMiB - 44;
    const std::string header = "RIFF" + le32(36 + data) + "WAVEfmt " + le32(16) +
                               std::string("\x01\x00\x02\x00", 4) + le32(44100) + le32(44100 * 4) +
                               std::string("\x04\x00\x10\x00", 4) + "data" + le32(data);
    return firstError({sparse(tune, 500 * kMiB), writeAt(tune, 0, header)});
}

// One track of one note.
std::string midi(const std::string& folder) {
    const std::string track("\x00\x90\x3C\x40\x83\x60\x80\x3C\x40\x00\xFF\x2F\x00", 13);
    writeFile(tunePath(folder), std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14) + "MTrk" +
                                    std::string("\0\0\0", 3) + static_cast<char>(track.size()) +
                                    track);
    return {};
}

const BigTune kBigTunes[] = {
    {"OneGigabyteOfZeros", 1024 * kMiB, zeros, false},
    {"OneGigabyteOfRandomBytes", 1024 * kMiB, noise, false},
    {"TwoHundredMegabyteTagBeforeAnMp3", 200 * kMiB + 10, tagBeforeMp3, true},
    {"FiveHundredMegabyteWave", 500 * kMiB, hugeWave, true},
    {"Midi", 0, midi, false},
};

} // namespace

void PrintTo(const BigTune& tune, std::ostream* out) {
    *out << tune.name;
}

std::span<const BigTune> bigTunes() {
    return kBigTunes;
}

std::vector<pid_t> childProcesses(pid_t pid) {
    namespace fs = std::filesystem;
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::istringstream listed(readFile((task.path() / "children").string()));
        for (pid_t child = 0; listed >> child;)
            children.push_back(child);
    }
    return children;
}

bool holdsFile(pid_t pid, const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target == file) return true;
    }
    for (pid_t child : childProcesses(pid))
        if (holdsFile(child, file)) return true;
    return false;
}

} // namespace harness
