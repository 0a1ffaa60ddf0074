// Sound calls of the system: playing a sound resource of the program.
#pragma once

#include "win/Messages.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_RESOURCE = 0x00040004;

// Plays the "WAVE" resource `name` (any letter case) of `module` on the effect voice
// and returns at once; the sound cuts off the one still playing. A name that matches
// no resource plays the default sound unless SND_NODEFAULT is given.
BOOL PlaySoundA(const char* name, HINSTANCE module, DWORD flags);
