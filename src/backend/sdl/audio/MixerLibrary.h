// SDL2_mixer, loaded when the audio first starts instead of with the program: it and the
// decoders it brings (MP3, Ogg, FLAC, MIDI, and what those need in turn) are a quarter of
// the libraries the program loads, and the first frame needs none of them. The voices
// call it through this table; its header gives the types.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace backend {

// The mixer's functions the voices call, each fetched by its name from the library.
struct MixerLibrary {
    decltype(&::Mix_Init) Init;
    decltype(&::Mix_Quit) Quit;
    decltype(&::Mix_OpenAudio) OpenAudio;
    decltype(&::Mix_OpenAudioDevice) OpenAudioDevice;
    decltype(&::Mix_QuerySpec) QuerySpec;
    decltype(&::Mix_CloseAudio) CloseAudio;
    decltype(&::Mix_AllocateChannels) AllocateChannels;
    decltype(&::Mix_ChannelFinished) ChannelFinished;
    decltype(&::Mix_HookMusicFinished) HookMusicFinished;
    decltype(&::Mix_PlayChannel) PlayChannel;
    decltype(&::Mix_HaltChannel) HaltChannel;
    decltype(&::Mix_Playing) Playing;
    decltype(&::Mix_FreeChunk) FreeChunk;
    decltype(&::Mix_LoadMUSType_RW) LoadMUSType_RW;
    decltype(&::Mix_FreeMusic) FreeMusic;
    decltype(&::Mix_GetMusicType) GetMusicType;
    decltype(&::Mix_MusicDuration) MusicDuration;
    decltype(&::Mix_GetMusicPosition) GetMusicPosition;
    decltype(&::Mix_PlayMusic) PlayMusic;
    decltype(&::Mix_FadeInMusicPos) FadeInMusicPos;
    decltype(&::Mix_HaltMusic) HaltMusic;
    decltype(&::Mix_PlayingMusic) PlayingMusic;
    decltype(&::Mix_RewindMusic) RewindMusic;
};

// The library's file by its soname, found by the dynamic loader as a linked one would be.
inline constexpr const char* kMixerLibraryFile = "libSDL2_mixer-2.0.so.0";

// Loads the library the first time it is called, from any thread (later calls give the
// same table); null when it cannot be loaded or lacks a function, with `error` saying
// why. It stays loaded until the program ends.
const MixerLibrary* loadMixerLibrary(std::string& error);

} // namespace backend
