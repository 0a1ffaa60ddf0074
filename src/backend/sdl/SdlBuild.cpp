#include "backend/sdl/SdlBuild.h"

#include <dlfcn.h>

namespace backend {

bool sdlIsSdl3Underneath() {
    // RTLD_NOLOAD finds a library only when it is loaded already; the handle's count
    // is given back at once.
    void* sdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (sdl3 == nullptr) return false;
    dlclose(sdl3);
    return true;
}

} // namespace backend
