/*
 * Converts an effect's samples to the voice's format through SDL and keeps the result under the
 * address and length of the source buffer. Looking up never converts, so a caller tries find first
 * and calls add on a miss. Results are shared pointers: samples still held by a voice outlive the
 * emptying of the cache.
 */
#include "backend/sdl/audio/EffectSamples.h"

#include <SDL.h>

#include <algorithm>

namespace backend {

bool convertEffect(const Pcm& pcm, const EffectFormat& format, std::vector<uint8_t>& out) {
    if ((pcm.bitsPerSample != 8 && pcm.bitsPerSample != 16) ||
        (pcm.channels != 1 && pcm.channels != 2) || pcm.sampleRate <= 0) {
        return false;
    }
    const size_t frameBytes = static_cast<size_t>(pcm.channels * pcm.bitsPerSample / 8);
    // Only whole frames count: 16-bit stereo has frames of 4 bytes, so 1003 bytes are cut to 1000.
    const size_t length = pcm.samples.size() / frameBytes * frameBytes;
    if (length == 0 || length > 0x7fffffff / 8) return false;

    SDL_AudioCVT cvt;
    const SDL_AudioFormat source = pcm.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    if (SDL_BuildAudioCVT(&cvt, source, static_cast<Uint8>(pcm.channels), pcm.sampleRate,
                          format.sampleFormat, static_cast<Uint8>(format.channels),
                          format.rate) < 0) {
        return false;
    }
    cvt.len = static_cast<int>(length);
    // SDL converts in place, so the buffer needs room for the largest stage, len_mult times the
    // input.
    std::vector<uint8_t> work(length * static_cast<size_t>(cvt.len_mult));
    std::copy(pcm.samples.begin(), pcm.samples.begin() + static_cast<ptrdiff_t>(length),
              work.begin());
    cvt.buf = work.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
    work.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    out = std::move(work);
    return true;
}

EffectSamples EffectCache::find(const Pcm& pcm) const {
    const auto found = kept_.find(keyOf(pcm));
    return found == kept_.end() ? nullptr : found->second;
}

EffectSamples EffectCache::add(const Pcm& pcm) {
    auto samples = std::make_shared<std::vector<uint8_t>>();
    if (!convertEffect(pcm, format_, *samples)) return nullptr;
    // Emptied only once the conversion has succeeded, so unusable input costs no kept samples.
    if (full()) clear();
    kept_[keyOf(pcm)] = samples;
    return samples;
}

} // namespace backend
