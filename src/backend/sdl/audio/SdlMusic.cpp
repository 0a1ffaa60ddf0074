// The music voice: opens a tune file safely, plays it once, reports its position and end.
#include "backend/sdl/TuneChecks.h"
#include "backend/sdl/TuneStream.h"
#include "backend/sdl/audio/MixerLibrary.h"
#include "backend/sdl/audio/SdlAudio.h"
#include "base/TuneFile.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace backend {

namespace {

using Kind = Failure::Kind;

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// The decoder reads the file as it plays, from where the look at it says the tune
// begins; the stream owns the file's descriptor from here on.
Mix_Music* load(const MixerLibrary& mix, base::TuneFile file, const TuneStart& start,
                const std::string& path, std::string& error) {
    const int64_t size = file.size();
    SDL_RWops* stream = openTuneStream(file.release(), start.offset, size);
    if (stream == nullptr) {
        error = "cannot open " + quoted(path) + ": " + SDL_GetError();
        return nullptr;
    }
    Mix_Music* music = mix.LoadMUSType_RW(stream, start.type, SDL_TRUE);
    if (music == nullptr) error = "cannot play " + quoted(path) + ": " + Mix_GetError();
    return music;
}

} // namespace

// The decoder is chosen by the file's content, never by its name, from what a bounded
// look at the file finds (TuneChecks.h), before the device opens for it. Opening never
// blocks: a FIFO or a device is refused by base::TuneFile without being read.
Result<int> SdlAudio::openMusic(const std::string& path) {
    if (!waitOpen()) return Failure{Kind::NoDevice, openError_};
    base::TuneFile file = base::TuneFile::open(path);
    if (!file.ok())
        return Failure{Kind::BadFile, "cannot open " + quoted(path) + ": " + file.reason()};
    const TuneStart start = findTuneStart(file.descriptor(), file.size());
    if (start.type == MUS_NONE)
        return Failure{Kind::BadFile, "cannot play " + quoted(path) + ": " + start.refusal};
    // The mixer's decoders are set up while a device is open.
    if (!reopenDevice())
        return Failure{Kind::Failed, "cannot play " + quoted(path) + ": " + Mix_GetError()};
    std::string error;
    Mix_Music* music = load(*mix_, std::move(file), start, path, error);
    if (music == nullptr) return Failure{Kind::BadFile, error};
    // A file the decoder accepts but finds no sound in (not a millisecond of it) is as
    // broken as one it refuses.
    const double seconds = mix_->MusicDuration(music);
    if (!(seconds >= 0.0005)) {
        mix_->FreeMusic(music);
        return Failure{Kind::BadFile, "cannot play " + quoted(path) + ": no sound in the file"};
    }
    const int handle = nextHandle_++;
    tunes_[handle] = Tune{music, static_cast<int64_t>(std::llround(seconds * 1000)), 0, false};
    return handle;
}

SdlAudio::Tune* SdlAudio::find(int music) {
    auto found = tunes_.find(music);
    return found == tunes_.end() ? nullptr : &found->second;
}

// Stops the tune on the music stream, keeping its place for a later play. The mixer
// calls the finished hook for a halt too; current_ is cleared first so that the event
// it posts is recognised as no end of playback.
void SdlAudio::stopCurrent() {
    Tune* tune = find(current_);
    if (tune != nullptr && mix_->PlayingMusic()) {
        tune->restSec = std::max(0.0, mix_->GetMusicPosition(tune->music));
    } else if (tune != nullptr) {
        tune->atEnd = true; // it ended before its event was handled
    }
    current_ = 0;
    mix_->HaltMusic();
}

Result<void> SdlAudio::playMusic(int music) {
    if (!waitOpen()) return Failure{Kind::NoDevice, openError_};
    Tune* tune = find(music);
    if (tune == nullptr) return Failure{Kind::NoSuchHandle, "no such tune is open"};
    if (!reopenDevice())
        return Failure{Kind::Failed, std::string("cannot play the tune: ") + Mix_GetError()};
    stopCurrent();
    current_ = music;
    if (tune->atEnd) {
        // Nothing is left to play: it ends at once, as a play from the end does.
        SDL_Event event{};
        event.type = wakeEventType_;
        SDL_PushEvent(&event);
        return {};
    }
    const int result = tune->restSec > 0 ? mix_->FadeInMusicPos(tune->music, 0, 0, tune->restSec)
                                         : mix_->PlayMusic(tune->music, 0);
    if (result != 0) {
        current_ = 0;
        return Failure{Kind::Failed, std::string("cannot play the tune: ") + Mix_GetError()};
    }
    return {};
}

void SdlAudio::closeMusic(int music) {
    settle();
    Tune* tune = find(music);
    if (tune == nullptr) return;
    if (music == current_) stopCurrent();
    mix_->FreeMusic(tune->music);
    tunes_.erase(music);
}

int64_t SdlAudio::lengthMs(int music) {
    Tune* tune = find(music);
    return tune == nullptr ? 0 : tune->lengthMs;
}

int64_t SdlAudio::positionMs(int music) {
    settle();
    Tune* tune = find(music);
    if (tune == nullptr) return 0;
    if (tune->atEnd) return tune->lengthMs;
    if (music == current_) {
        // Stopped on its own: it has played to its end, the event is on its way.
        if (!mix_->PlayingMusic()) return tune->lengthMs;
        const double seconds = mix_->GetMusicPosition(tune->music);
        return std::clamp<int64_t>(std::llround(seconds * 1000), 0, tune->lengthMs);
    }
    return std::clamp<int64_t>(std::llround(tune->restSec * 1000), 0, tune->lengthMs);
}

void SdlAudio::rewind(int music) {
    settle();
    Tune* tune = find(music);
    if (tune == nullptr) return;
    tune->atEnd = false;
    tune->restSec = 0;
    if (music == current_ && deviceOpen() && mix_->PlayingMusic()) mix_->RewindMusic();
}

int SdlAudio::takeFinishedMusic() {
    if (current_ == 0) return 0; // the end of an effect: no mixer call, no waiting
    settle();
    if (mix_->PlayingMusic()) return 0;
    const int finished = current_;
    current_ = 0;
    if (Tune* tune = find(finished)) {
        tune->atEnd = true;
        tune->restSec = 0;
    }
    return finished;
}

} // namespace backend
