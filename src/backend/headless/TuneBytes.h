// What the real music voice makes of a tune's bytes, told from the bytes alone: the
// headless backend plays what the SDL backend would play and refuses what it refuses.
#pragma once

#include <string_view>

namespace backend {

enum class TuneKind { None, Wave, Ogg, Flac, Mp3 };

// The decoder is chosen by the content, never by the name:
//   Wave  "RIFF" .. "WAVE", a PCM "fmt " chunk and a "data" chunk with a whole frame
//   Ogg   an "OggS" page holding a Vorbis or Opus header, and a page past sample 0
//   Flac  "fLaC", a stream info block with samples in it, and a frame after the blocks
//   Mp3   an optional ID3v2 tag, then a whole MPEG audio frame
// Bytes that none of these takes go to the MP3 decoder, which looks past leading junk
// (up to 64 KiB) for a frame that another frame follows. None when nothing would play.
TuneKind playableKind(std::string_view bytes);

} // namespace backend
