// Counting the effects of a long run.
#include "SoakBackend.h"

void SoakBackend::playEffect(const backend::Pcm& pcm) {
    if (!pcm.samples.empty()) ++effects_;
}
