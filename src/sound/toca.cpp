// Playing an embedded effect by name.
#include "window/break2.h"

#include "win/Mmsystem.h"

void Tform1::toca(TObject* Sender, const std::string& efecto) {
    (void)Sender;
    try {
        PlaySoundA(efecto.c_str(), GetModuleHandleA(nullptr), SND_RESOURCE | SND_ASYNC);
    } catch (...) {
        // A sound that cannot be played is simply not heard.
    }
}
