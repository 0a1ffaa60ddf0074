// The RIFF WAVE reader of the sound effects.
#include "Check.h"

#include "win/Wave.h"

namespace fuzzing {

void wave(Bytes bytes) {
    const std::optional<backend::Pcm> pcm = win::readWave(bytes);
    // No value means a refusal, which passes; unlike the picture readers, no message is asked for.
    if (!pcm) return;
    require(pcm->channels == 1 || pcm->channels == 2,
            "a sound of " + std::to_string(pcm->channels) + " channels");
    require(pcm->bitsPerSample == 8 || pcm->bitsPerSample == 16,
            "a sound of " + std::to_string(pcm->bitsPerSample) + " bits");
    require(pcm->sampleRate >= 1000 && pcm->sampleRate <= 192000,
            "a sound at " + std::to_string(pcm->sampleRate) + " Hz");
    const uint8_t* begin = pcm->samples.data();
    const uint8_t* end = begin + pcm->samples.size();
    // The samples must be a view into the input, so a copy fails too. Empty samples are exempt, as
    // their pointer may be null.
    require(pcm->samples.empty() || (begin >= bytes.data() && end <= bytes.data() + bytes.size()),
            "samples outside the file");
    // Touch every sample, as the voice will.
    unsigned sum = 0;
    for (uint8_t b : pcm->samples)
        sum += b;
    // The volatile write keeps the optimizer from dropping the loop, whose sum nothing else uses.
    volatile unsigned sink = sum;
    (void)sink;
}

} // namespace fuzzing
