// Loads SDL2_mixer with dlopen and fetches its functions, all of them or none.
#include "backend/sdl/audio/MixerLibrary.h"

#include <dlfcn.h>
#include <link.h>

namespace backend {

namespace {

// Opens the mixer library once and fills a table of its functions, or keeps a message saying why
// it could not. The first call of loadMixerLibrary runs load, which takes each symbol through
// fetch and gathers the names not found; later calls read the stored result, so a failure is not
// tried again. The table is handed out only when complete, and callers need not test its members
// for null.
struct Loaded {
    MixerLibrary functions{};
    bool ok = false;
    std::string error;
};

// Fetches one function; a missing one is named in `missing`.
template <typename Function>
void fetch(void* library, const char* name, Function& out, std::string& missing) {
    // dlsym knows nothing of types: the cast trusts that the name belongs to the member it is
    // paired with, and a mismatch would still compile.
    out = reinterpret_cast<Function>(dlsym(library, name));
    // Without Mix_Quit and Mix_Playing the text grows from empty to "Mix_Quit" and then "Mix_Quit,
    // Mix_Playing".
    if (out == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(name);
}

// Asks the loader which file it really picked, so that the message points at the right copy; the
// plain file name serves when it cannot tell.
std::string pathOf(void* library) {
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return kMixerLibraryFile;
    return map->l_name;
}

Loaded load() {
    Loaded loaded;
    // Bound at once, so that a function it lacks shows here and not in the middle of a
    // sound; local, so that its symbols stay out of everyone else's way.
    void* library = dlopen(kMixerLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // Reading dlerror also clears it, so its answer is kept for both the test and the text.
        const char* why = dlerror();
        loaded.error = std::string("cannot load SDL2_mixer: ") + (why ? why : kMixerLibraryFile);
        return loaded;
    }
    MixerLibrary& f = loaded.functions;
    std::string missing;
    fetch(library, "Mix_Init", f.Init, missing);
    fetch(library, "Mix_Quit", f.Quit, missing);
    fetch(library, "Mix_OpenAudio", f.OpenAudio, missing);
    fetch(library, "Mix_OpenAudioDevice", f.OpenAudioDevice, missing);
    fetch(library, "Mix_QuerySpec", f.QuerySpec, missing);
    fetch(library, "Mix_CloseAudio", f.CloseAudio, missing);
    fetch(library, "Mix_AllocateChannels", f.AllocateChannels, missing);
    fetch(library, "Mix_ChannelFinished", f.ChannelFinished, missing);
    fetch(library, "Mix_HookMusicFinished", f.HookMusicFinished, missing);
    fetch(library, "Mix_PlayChannel", f.PlayChannel, missing);
    fetch(library, "Mix_HaltChannel", f.HaltChannel, missing);
    fetch(library, "Mix_Playing", f.Playing, missing);
    fetch(library, "Mix_FreeChunk", f.FreeChunk, missing);
    fetch(library, "Mix_LoadMUSType_RW", f.LoadMUSType_RW, missing);
    fetch(library, "Mix_FreeMusic", f.FreeMusic, missing);
    fetch(library, "Mix_GetMusicType", f.GetMusicType, missing);
    fetch(library, "Mix_MusicDuration", f.MusicDuration, missing);
    fetch(library, "Mix_GetMusicPosition", f.GetMusicPosition, missing);
    fetch(library, "Mix_PlayMusic", f.PlayMusic, missing);
    fetch(library, "Mix_FadeInMusicPos", f.FadeInMusicPos, missing);
    fetch(library, "Mix_HaltMusic", f.HaltMusic, missing);
    fetch(library, "Mix_PlayingMusic", f.PlayingMusic, missing);
    fetch(library, "Mix_RewindMusic", f.RewindMusic, missing);
    // Tested after the last fetch, so that one message names everything that is lacking.
    if (!missing.empty()) {
        loaded.error = "SDL2_mixer (" + pathOf(library) + ") lacks " + missing +
                       ": version 2.6 or later is needed";
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

} // namespace

const MixerLibrary* loadMixerLibrary(std::string& error) {
    // The language runs this initialiser once, even with several threads arriving together: the
    // others wait here until load is over.
    static const Loaded loaded = load();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

} // namespace backend
