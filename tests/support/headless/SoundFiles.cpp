// Tune files good and bad, made byte by byte.
#include "support/headless/SoundFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace harness {

std::string silentMp3(int frames) {
    std::string out = "ID3";
    out += std::string{'\x03', '\x00', '\x00'};
    out += std::string{'\x00', '\x00', '\x00', static_cast<char>(kId3Bytes - 10)};
    out += std::string(kId3Bytes - 10, '\0'); // padding: an empty tag
    return out + silentMpegFrames(frames);
}

std::string silentMpegFrames(int frames) {
    // Sync, MPEG-1, Layer III, no CRC; 128 kbit/s, 44.1 kHz, no padding; mono. A frame of
    // zero side information decodes to silence.
    const std::string header{'\xFF', '\xFB', '\x90', '\xC0'};
    std::string out;
    for (int i = 0; i < frames; ++i)
        out += header + std::string(417 - 4, '\0');
    return out;
}

const char* name(BadTune kind) {
    switch (kind) {
    case BadTune::Missing:
        return "Missing";
    case BadTune::Empty:
        return "Empty";
    case BadTune::Text:
        return "Text";
    case BadTune::RandomBytes:
        return "RandomBytes";
    case BadTune::Truncated:
        return "Truncated";
    case BadTune::Directory:
        return "Directory";
    case BadTune::Fifo:
        return "Fifo";
    case BadTune::DanglingLink:
        return "DanglingLink";
    case BadTune::Unreadable:
        return "Unreadable";
    }
    return "?";
}

void makeBadTune(BadTune kind) {
    const std::string tune = "premio.mp3";
    switch (kind) {
    case BadTune::Missing:
        break;
    case BadTune::Empty:
        writeFile(tune, "");
        break;
    case BadTune::Text:
        writeFile(tune, "Premio: una canción que no está aquí.\n");
        break;
    case BadTune::RandomBytes: {
        std::mt19937 random(20240521);
        std::string noise(8192, '\0');
        for (char& c : noise)
            c = static_cast<char>(random() & 0xFF);
        writeFile(tune, noise);
        break;
    }
    case BadTune::Truncated:
        // The tag and the first half of the first frame: a download that broke off.
        writeFile(tune, silentMp3().substr(0, kId3Bytes + 200));
        break;
    case BadTune::Directory:
        std::filesystem::create_directory(tune);
        break;
    case BadTune::Fifo:
        if (mkfifo(tune.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
        break;
    case BadTune::DanglingLink:
        std::filesystem::create_symlink("gone.mp3", tune);
        break;
    case BadTune::Unreadable:
        writeFile(tune, silentMp3());
        chmod(tune.c_str(), 0);
        break;
    }
}

void removeTune() {
    std::error_code ignored;
    std::filesystem::remove_all("premio.mp3", ignored);
}

OrdinaryUser::OrdinaryUser() {
    if (geteuid() != 0) {
        active_ = true;
        return;
    }
    constexpr uid_t kNobody = 65534;
    changed_ = seteuid(kNobody) == 0;
    active_ = changed_;
}

OrdinaryUser::~OrdinaryUser() {
    if (changed_ && seteuid(0) != 0) std::abort(); // the rest of the process needs its rights
}

} // namespace harness
