// Files for the prize tune tests: tunes good and bad.
#pragma once

#include "support/headless/TempDir.h"

#include <string>

namespace harness {

// A short MP3 stream: an ID3v2 tag and `frames` silent MPEG-1 Layer III frames
// (128 kbit/s, 44.1 kHz, mono, 417 bytes each).
std::string silentMp3(int frames = 40);
// The frames alone, with no tag before them.
std::string silentMpegFrames(int frames);
constexpr size_t kId3Bytes = 10 + 64; // the tag's header and its body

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

} // namespace harness
