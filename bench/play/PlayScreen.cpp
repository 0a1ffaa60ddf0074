// Xvfb -br through the harness's server; the looks are whole-screen captures.
#include "play/PlayScreen.h"

#include "play/Pause.h"
#include "support/headless/TempDir.h"

#include <algorithm>

namespace play {

PlayScreen::PlayScreen(int width, int height)
    : width_(width), height_(height), server_(std::make_unique<harness::XvfbServer>(
                                          width, height, 24, std::vector<std::string>{"-br"})) {
    if (!server_->running()) return;
    watch_ = std::make_unique<harness::ScreenWatch>();
    if (!watch_->connected()) watch_.reset();
}

std::optional<long> PlayScreen::firstFrameSeen(harness::ChildProcess& program, double spawnUs,
                                               bool& ended) {
    ended = false;
    bool seen = false;
    // Drawing into any window is damage to the root's area too. Followed only while the
    // frame is looked for: the server's account of it is work of its own.
    watch_->watchDrawing(watch_->root());
    watch_->waitUntil(
        [&] {
            checkInterrupted();
            if (!program.running()) return ended = true;
            const std::vector<uint32_t> pixels =
                watch_->capture(watch_->root(), {0, 0, width_, height_});
            seen = std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; });
            return seen;
        },
        std::chrono::seconds(10));
    watch_->stopWatchingDrawing();
    if (!seen) return std::nullopt;
    return static_cast<long>((nowUs() - spawnUs) / 1000);
}

void PlayScreen::save(const std::string& path) {
    const std::vector<uint32_t> pixels = watch_->capture(watch_->root(), {0, 0, width_, height_});
    std::string image = "P6\n" + std::to_string(width_) + " " + std::to_string(height_) + "\n255\n";
    for (const uint32_t p : pixels)
        image += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    harness::writeFile(path, image);
}

} // namespace play
