// The fuzzed readers: one function for each reader of bytes that come from outside the
// program or are embedded in it. Each hands any bytes to its reader, which must accept
// them or refuse them with a message; a result that breaks a promise of the reader is
// thrown as a Finding.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

namespace fuzzing {

using Bytes = std::span<const uint8_t>;

// A broken promise: a refusal without a message, a picture whose size and pixels
// disagree, samples outside the file, a word on stderr, a program that does not end.
class Finding : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

void bmp(Bytes bytes);        // vcl::readBmp
void ico(Bytes bytes);        // vcl::readIco
void jpeg(Bytes bytes);       // vcl::readJpegHeader and vcl::decodeJpeg
void wave(Bytes bytes);       // win::readWave
void layout(Bytes bytes);     // the program's start on these bytes as its window layout
void tune(Bytes bytes);       // the game's look at these bytes as premio.mp3
void tunePlayer(Bytes bytes); // these bytes as premio.mp3, played by the tune's player
void events(Bytes bytes);     // these bytes as the player's input to the running game

struct Target {
    const char* name;
    void (*run)(Bytes);
};
// Every target, by the name its corpus folder has.
std::span<const Target> targets();

} // namespace fuzzing
