// A stream on a part of a tune's file for the mixer's decoders: they read it as it
// plays, so nothing of the file is held in memory beyond what a decoder keeps itself.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace backend::tune {

// Reads the file open on `fd` from `begin` to `end` as a whole stream of its own: the
// decoder sees byte `begin` as its first. Takes the descriptor over (closing the stream
// closes it, as does a failure); null with SDL's error set when no stream can be made.
SDL_RWops* openTuneStream(int fd, int64_t begin, int64_t end);

} // namespace backend::tune
