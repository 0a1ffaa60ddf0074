// What the game and its tune player say to each other. The player is the game's own
// program started again with kPlayerFlag (see PlayerProcess.h); it gets the tune's file
// and two pipes as fixed descriptors, and both sides speak in lines of text:
//
//   game -> player   "play ID FROM_MS"   play from that place; ID names this play
//                    "stop"              stop, keeping nothing (the game keeps the place)
//                    (end of the pipe)   the game is done with the tune: the player ends
//   player -> game   "opened LENGTH_MS"  the decoder has the tune, and the device is open
//                    "refused TEXT"      the tune cannot be played, and why
//                    "ended ID"          play ID has come to the end of the tune
//
// A player that ends or is killed without a word is read as a refusal before "opened"
// and as the end of the tune after it.
#pragma once

#include <cstdint>

namespace backend::tune {

inline constexpr const char* kPlayerFlag = "--palumek-tune-player";

// The player's descriptors, besides its standard streams.
inline constexpr int kTuneFd = 3;    // the tune's file, open for reading
inline constexpr int kCommandFd = 4; // the game's commands
inline constexpr int kAnswerFd = 5;  // the player's answers

// The longest line either side writes; a longer one is cut there.
inline constexpr int64_t kMaxLine = 1024;

// Where the player's audio goes when SDL's disk driver plays it (tests capture the tune
// there); /dev/null otherwise. The player may write no file of its own.
inline constexpr const char* kTuneAudioFileVariable = "PALUMEK_TUNE_AUDIOFILE";

} // namespace backend::tune
