// Checks of a tune's file for what the mixer's decoders (SDL_mixer 2.6) get wrong,
// made before the file is handed to them:
//   - a RIFF WAVE file whose data chunk holds not one whole sample frame opens with the
//     length its header claims and plays nothing;
//   - a FLAC file that ends inside its metadata blocks is refused, but the decoder
//     keeps the audio stream it made for the stream info block: memory lost at every
//     prize.
#pragma once

#include <string>

namespace backend {

// Why the file cannot play, in a few words, or an empty text when the decoders may
// have it (other kinds are left to them, and a file that fails base::TuneFile's check
// to the open that follows).
std::string soundlessTune(const std::string& path);

} // namespace backend
