// Playing the program's WAVE resources on the backend's effect voice.
#include "win/Mmsystem.h"

#include "win/Resources.h"
#include "win/Session.h"
#include "win/Wave.h"

#include <cmath>
#include <vector>

namespace {

// The default sound: a short soft chime, made once.
const backend::Pcm& defaultSound() {
    static std::vector<uint8_t> samples = [] {
        std::vector<uint8_t> s(44100 / 8);
        for (size_t i = 0; i < s.size(); ++i) {
            double t = static_cast<double>(i) / 44100;
            double fade = 1.0 - static_cast<double>(i) / s.size();
            s[i] = static_cast<uint8_t>(128 + 60 * fade * std::sin(2 * M_PI * 880 * t));
        }
        return s;
    }();
    static backend::Pcm pcm{44100, 1, 8, samples};
    return pcm;
}

} // namespace

// Every sound plays in the background, SND_SYNC or not: the program's one thread must
// never wait for a sound. The effect voice holds one sound, so each play cuts off the
// last (also the same sound, which starts again from its beginning).
BOOL PlaySoundA(const char* name, HINSTANCE module, DWORD flags) {
    win::Session* session = win::Session::current();
    if (!session) return 0;
    std::optional<backend::Pcm> pcm;
    // Resources are those of the program's own module; there is no other.
    bool ownResource =
        (flags & SND_RESOURCE) == SND_RESOURCE && module == GetModuleHandleA(nullptr);
    if (name && ownResource) {
        if (const win::Resource* r = win::findResource("WAVE", name)) pcm = win::readWave(r->bytes);
    }
    if (!pcm) {
        if (flags & SND_NODEFAULT) return 0;
        pcm = defaultSound();
    }
    session->machine().playEffect(*pcm);
    return 1;
}
