// The device-free backend: see HeadlessBackend.h.
#include "backend/headless/HeadlessBackend.h"
#include "base/TuneFile.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace backend {

HeadlessBackend::HeadlessBackend(int screenWidth, int screenHeight)
    : width_(screenWidth), height_(screenHeight), modeWidth_(screenWidth),
      modeHeight_(screenHeight) {
    modes_ = {{screenWidth, screenHeight, 32, 60, 0}};
}

Result<void> HeadlessBackend::openWindow(const WindowLook& look) {
    look_ = look;
    title_ = look.title;
    if (look.icon) icon_ = *look.icon;
    look_.icon = nullptr;
    windowOpen_ = true;
    framebuffer_.assign(static_cast<size_t>(width_) * height_, 0);
    screen_.assign(framebuffer_.size(), 0);
    return {};
}

void HeadlessBackend::closeWindow() {
    windowOpen_ = false;
    windowShown_ = false;
}

PixelBuffer HeadlessBackend::framebuffer() {
    return {framebuffer_.data(), width_, height_, width_};
}

void HeadlessBackend::present(std::span<const Rect> rects) {
    ++presents_;
    for (const Rect& rect : rects) {
        const Rect r = rect.clippedTo(width_, height_);
        if (r.empty()) continue;
        for (int y = r.y; y < r.bottom(); ++y) {
            auto row = static_cast<size_t>(y) * width_;
            std::copy(framebuffer_.begin() + row + r.x, framebuffer_.begin() + row + r.right(),
                      screen_.begin() + row + r.x);
        }
    }
}

uint32_t HeadlessBackend::screenPixel(int x, int y) const {
    if (!Rect{0, 0, width_, height_}.contains(x, y)) return 0;
    return screen_[static_cast<size_t>(y) * width_ + x];
}

bool HeadlessBackend::writePpm(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width_, height_);
    for (uint32_t pixel : screen_) {
        unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                static_cast<unsigned char>(pixel >> 8),
                                static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

bool HeadlessBackend::waitEvent(Event& out, std::optional<int64_t> deadlineUs) {
    ++waits_;
    for (;;) {
        postMusicEnds();
        if (!queue_.empty()) {
            out = queue_.front();
            queue_.pop_front();
            return true;
        }
        // A deadline already reached is a poll: it never waits for the driver.
        if (deadlineUs && (*deadlineUs <= limit_ || *deadlineUs <= now_)) {
            now_ = std::max(now_, *deadlineUs);
            return false;
        }
        // A tune that ends before the limit is the next thing that happens.
        int64_t nextEnd = kNoLimit;
        for (auto& [handle, m] : musics_)
            if (m.playing && !m.finishPosted)
                nextEnd = std::min(nextEnd, m.startedUs + musicLengthMs_ * 1000);
        if (nextEnd <= limit_) {
            now_ = std::max(now_, nextEnd);
            continue;
        }
        if (limit_ != kNoLimit) now_ = std::max(now_, limit_);
        if (!idle_) throw std::logic_error("headless backend: waiting with nothing to come");
        int64_t limitBefore = limit_;
        idle_(deadlineUs);
        if (queue_.empty() && limit_ == limitBefore)
            throw std::logic_error("headless backend: the idle hook gave nothing to do");
    }
}

bool HeadlessBackend::reserveTimer() {
    if (timersFree_ <= 0) return false;
    --timersFree_;
    return true;
}

void HeadlessBackend::releaseTimer() {
    ++timersFree_;
}

void HeadlessBackend::playEffect(const Pcm& pcm) {
    if (!audio_) return;
    effects_.push_back({now_, pcm});
}

const HeadlessBackend::EffectPlay* HeadlessBackend::effectPlaying() const {
    if (effects_.empty()) return nullptr;
    const EffectPlay& last = effects_.back();
    int bytesPerFrame = last.pcm.channels * last.pcm.bitsPerSample / 8;
    if (bytesPerFrame <= 0 || last.pcm.sampleRate <= 0) return nullptr;
    int64_t frames = static_cast<int64_t>(last.pcm.samples.size()) / bytesPerFrame;
    int64_t durationUs = frames * 1000000 / last.pcm.sampleRate;
    return now_ < last.atUs + durationUs ? &last : nullptr;
}

HeadlessBackend::Music* HeadlessBackend::music(int handle) {
    for (auto& [h, m] : musics_)
        if (h == handle) return &m;
    return nullptr;
}

// A tune opens when its file passes the check every path makes (base::TuneFile): what
// the decoders make of its bytes is the SDL backend's to find out, and tested there;
// here they take every such file unless told otherwise (setTunesDecode).
Result<int> HeadlessBackend::openMusic(const std::string& path) {
    musicLog_.push_back("open " + path);
    if (!audio_) return Failure{Failure::Kind::NoDevice, "no audio device"};
    const base::TuneFile file = base::TuneFile::open(path);
    if (!file.ok())
        return Failure{Failure::Kind::BadFile, "cannot open the file: " + file.reason()};
    if (!tunesDecode_) return Failure{Failure::Kind::BadFile, "no decoder takes the file"};
    int handle = nextMusic_++;
    musics_.push_back({handle, Music{path}});
    return handle;
}

Result<void> HeadlessBackend::playMusic(int handle) {
    musicLog_.push_back("play " + std::to_string(handle));
    Music* m = music(handle);
    if (!m) return Failure{Failure::Kind::NoSuchHandle, "no such tune"};
    m->playing = true;
    m->finishPosted = false;
    m->startedUs = now_ - m->stoppedAtMs * 1000;
    return {};
}

void HeadlessBackend::closeMusic(int handle) {
    musicLog_.push_back("close " + std::to_string(handle));
    std::erase_if(musics_, [handle](auto& entry) { return entry.first == handle; });
}

int64_t HeadlessBackend::musicPositionMs(int handle) {
    Music* m = music(handle);
    if (!m) return 0;
    if (!m->playing) return m->stoppedAtMs;
    return std::min((now_ - m->startedUs) / 1000, musicLengthMs_);
}

int64_t HeadlessBackend::musicLengthMs(int handle) {
    return music(handle) ? musicLengthMs_ : 0;
}

void HeadlessBackend::rewindMusic(int handle) {
    musicLog_.push_back("rewind " + std::to_string(handle));
    if (Music* m = music(handle)) {
        m->stoppedAtMs = 0;
        if (m->playing) m->startedUs = now_;
    }
}

int HeadlessBackend::musicPlaying() const {
    for (auto& [h, m] : musics_)
        if (m.playing && now_ < m.startedUs + musicLengthMs_ * 1000) return h;
    return 0;
}

// Tunes whose end the clock has passed stop and announce it, as the audio thread would.
void HeadlessBackend::postMusicEnds() {
    for (auto& [h, m] : musics_) {
        if (!m.playing || m.finishPosted || now_ < m.startedUs + musicLengthMs_ * 1000) continue;
        m.playing = false;
        m.finishPosted = true;
        m.stoppedAtMs = musicLengthMs_;
        Event e;
        e.kind = Event::Kind::MusicFinished;
        e.music = h;
        queue_.push_back(e);
    }
}

std::optional<DisplayMode> HeadlessBackend::currentDisplayMode() {
    for (const DisplayMode& m : modes_)
        if (m.width == modeWidth_ && m.height == modeHeight_) return m;
    return DisplayMode{modeWidth_, modeHeight_, 32, 60, 0};
}

bool HeadlessBackend::changeDisplayMode(int width, int height) {
    modeRequests_.emplace_back(width, height);
    auto found = std::find_if(modes_.begin(), modes_.end(), [&](const DisplayMode& m) {
        return m.width == width && m.height == height;
    });
    if (found == modes_.end()) return false;
    modeWidth_ = width;
    modeHeight_ = height;
    if (windowFollowsMode_ && (width != width_ || height != height_)) resize(width, height);
    return true;
}

void HeadlessBackend::resize(int width, int height) {
    width_ = width;
    height_ = height;
    if (windowOpen_) {
        framebuffer_.assign(static_cast<size_t>(width_) * height_, 0);
        screen_.assign(framebuffer_.size(), 0);
    }
    Event e;
    e.kind = Event::Kind::Resized;
    queue_.push_back(e);
}

} // namespace backend
