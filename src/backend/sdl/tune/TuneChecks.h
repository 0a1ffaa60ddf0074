// Which of the mixer's decoders may have a tune's file, and from where, told from a
// bounded number of its bytes before any decoder sees it. Whatever the file holds, this
// reads at most a few hundred kilobytes and allocates nothing in proportion to its size:
// a decoder handed the wrong file would read it whole (the mixer's tracker decoders do)
// or start a synthesizer with threads of its own (MIDI).
//
//   RIFF WAVE, AIFF   the chunks up to the samples; the samples hold one whole frame
//   Ogg               a Vorbis or Opus stream whose headers end near the start and
//                     whose last page, near the end, is past sample 0
//   FLAC              a stream info with a length of a millisecond or more, metadata
//                     that ends inside the file, near the start, and a frame after it
//   MP3               an MPEG audio frame at the start, past any ID3v2 tags (skipped
//                     by seeking), or a run of frames after some leading junk
//   anything else     refused: MIDI, tracker modules, noise, zeros
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <string>

namespace backend::tune {

struct TuneStart {
    Mix_MusicType type = MUS_NONE; // MUS_NONE: no decoder may have it
    int64_t offset = 0;            // where the decoder's stream begins in the file
    std::string refusal;           // why no decoder may have it, in a few words
};

// Looks at the regular file open on `fd`, of `size` bytes.
TuneStart findTuneStart(int fd, int64_t size);

} // namespace backend::tune
