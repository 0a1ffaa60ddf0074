// Files for the prize tune tests: a scratch current directory and tunes good and bad.
#pragma once

#include <string>

namespace sound_test {

// A fresh directory that is the current directory while this lives; it is removed with
// everything in it afterwards and the old current directory comes back.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

// A short MP3 stream: an ID3v2 tag and `frames` silent MPEG-1 Layer III frames
// (128 kbit/s, 44.1 kHz, mono, 417 bytes each).
std::string silentMp3(int frames = 40);
constexpr size_t kId3Bytes = 10 + 64; // the tag's header and its body

void writeFile(const std::string& path, const std::string& bytes);

// The ways "premio.mp3" can be broken, each made in the current directory.
enum class BadTune {
    Missing,
    Empty,
    Text,
    RandomBytes,
    Truncated,
    Directory,
    Fifo,
    DanglingLink,
    Unreadable,
};
const char* name(BadTune kind);
void makeBadTune(BadTune kind);
// Takes away whatever makeBadTune left, so a good tune can take its place.
void removeTune();

// While this lives the process reads files with the rights of an ordinary user
// (a test as root would otherwise read any file). active() is false when the rights
// cannot be changed.
class OrdinaryUser {
  public:
    OrdinaryUser();
    ~OrdinaryUser();
    bool active() const { return active_; }

  private:
    bool active_ = false;
    bool changed_ = false;
};

} // namespace sound_test
