// The device-free backend: see HeadlessBackend.h.
#include "backend/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace backend {

HeadlessBackend::HeadlessBackend(int screenWidth, int screenHeight)
    : width_(screenWidth), height_(screenHeight) {
    modes_ = {{screenWidth, screenHeight, 32, 60, 0}};
}

std::string HeadlessBackend::openWindow(const WindowSpec& spec) {
    spec_ = spec;
    title_ = spec.title;
    if (spec.icon) icon_ = *spec.icon;
    spec_.icon = nullptr;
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
        presentedArea_ += r.area();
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

void HeadlessBackend::releaseTimer() { ++timersFree_; }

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

namespace {

// The length in bytes of the MPEG audio frame whose 4-byte header this is, or 0 when
// it is no valid frame header.
size_t mpegFrameBytes(const unsigned char* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    int version = (h[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    int layer = (h[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    int bitrateIndex = h[2] >> 4;
    int rateIndex = (h[2] >> 2) & 3;
    int padding = (h[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static const int kKbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    bool mpeg1 = version == 3;
    int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    int bitrate = kKbps[mpeg1 ? 0 : 1][3 - layer][bitrateIndex] * 1000;
    if (layer == 3) return static_cast<size_t>((12 * bitrate / rate + padding) * 4);
    int factor = (layer == 1 && !mpeg1) ? 72 : 144;
    return static_cast<size_t>(factor * bitrate / rate + padding);
}

// A tune that a decoder could play: an optional ID3v2 tag, then at least one whole
// MPEG audio frame. Truncated files, text and noise fail here as they would there.
bool looksLikeMp3(const std::string& bytes) {
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t at = 0;
    if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
        size_t tag = (size_t{data[6]} & 0x7F) << 21 | (size_t{data[7]} & 0x7F) << 14 |
                     (size_t{data[8]} & 0x7F) << 7 | (size_t{data[9]} & 0x7F);
        at = 10 + tag;
    }
    if (at + 4 > bytes.size()) return false;
    size_t frame = mpegFrameBytes(data + at);
    return frame >= 4 && at + frame <= bytes.size();
}

} // namespace

// A tune counts as readable when it is a regular, readable file that holds an MP3
// stream: what is checked is listed at looksLikeMp3.
int HeadlessBackend::openMusic(const std::string& path, std::string& error) {
    musicLog_.push_back("open " + path);
    if (!audio_) {
        error = "no audio device";
        return 0;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = "file not found";
        return 0;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return 0;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot read the file";
        return 0;
    }
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    while (bytes.size() < (16u << 20) && (got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    if (!looksLikeMp3(bytes)) {
        error = "unrecognised audio format";
        return 0;
    }
    int handle = nextMusic_++;
    musics_.push_back({handle, Music{path}});
    return handle;
}

bool HeadlessBackend::playMusic(int handle, std::string& error) {
    musicLog_.push_back("play " + std::to_string(handle));
    Music* m = music(handle);
    if (!m) {
        error = "no such tune";
        return false;
    }
    m->playing = true;
    m->finishPosted = false;
    m->startedUs = now_ - m->stoppedAtMs * 1000;
    return true;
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

int64_t HeadlessBackend::musicLengthMs(int handle) { return music(handle) ? musicLengthMs_ : 0; }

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
        if (m.width == width_ && m.height == height_) return m;
    return DisplayMode{width_, height_, 32, 60, 0};
}

bool HeadlessBackend::changeDisplayMode(int width, int height) {
    modeRequests_.emplace_back(width, height);
    auto found = std::find_if(modes_.begin(), modes_.end(), [&](const DisplayMode& m) {
        return m.width == width && m.height == height;
    });
    if (found == modes_.end()) return false;
    if (width != width_ || height != height_) resize(width, height);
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
