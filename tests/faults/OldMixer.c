/* A stand-in for SDL2_mixer older than 2.6: every function the game fetches from the
 * mixer but the two that version added, Mix_MusicDuration and Mix_GetMusicPosition.
 * The game must refuse it whole, so none of these is ever called. */
void Mix_Init(void) {}
void Mix_Quit(void) {}
void Mix_OpenAudio(void) {}
void Mix_OpenAudioDevice(void) {}
void Mix_QuerySpec(void) {}
void Mix_CloseAudio(void) {}
void Mix_AllocateChannels(void) {}
void Mix_ChannelFinished(void) {}
void Mix_HookMusicFinished(void) {}
void Mix_PlayChannel(void) {}
void Mix_HaltChannel(void) {}
void Mix_Playing(void) {}
void Mix_FreeChunk(void) {}
void Mix_LoadMUSType_RW(void) {}
void Mix_FreeMusic(void) {}
void Mix_GetMusicType(void) {}
void Mix_PlayMusic(void) {}
void Mix_FadeInMusicPos(void) {}
void Mix_HaltMusic(void) {}
void Mix_PlayingMusic(void) {}
void Mix_RewindMusic(void) {}
