// The disk driver plays in real time, so waiting for the capture file to grow is
// waiting for the sound to have been played.
#include "support/desktop/DiskAudioFixture.h"

#include <cstdlib>

namespace harness {

void DiskAudioTest::SetUp() {
    ASSERT_FALSE(dir_.path().empty());
    capturePath_ = dir_.file("capture.raw");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capturePath_.c_str(), 1);
    tuneCapture_ = std::make_unique<TuneCapture>(dir_.file("tune.raw"));
    ASSERT_TRUE(tuneCapture_->ready()) << "no pipe for the tune's capture";
    std::string error;
    backend_ = backend::createSdlBackend(error);
    ASSERT_NE(backend_, nullptr) << error;
    // The capture starts with the device, as it would with the game's first frame.
    static_cast<backend::SdlBackend&>(*backend_).startAudio();
}

void DiskAudioTest::letPlay(double seconds) {
    const size_t target =
        fileSize(capturePath_) + static_cast<size_t>(seconds * kCaptureBytesPerSecond);
    const auto limit = std::chrono::milliseconds(static_cast<int>(seconds * 1000) + 10000);
    ASSERT_TRUE(waitForFileSize(capturePath_, target, limit)) << "the audio device stalled";
}

void DiskAudioTest::letTunePlay(double seconds) {
    const size_t target =
        tuneCapture_->bytes() + static_cast<size_t>(seconds * kCaptureBytesPerSecond);
    const auto limit = std::chrono::milliseconds(static_cast<int>(seconds * 1000) + 10000);
    ASSERT_TRUE(tuneCapture_->waitForBytes(target, limit)) << "the tune's player stalled";
}

Capture DiskAudioTest::finishTuneCapture() {
    backend_.reset();
    return tuneCapture_->take();
}

Capture DiskAudioTest::finishCapture() {
    backend_.reset();
    return readCapture(capturePath_);
}

} // namespace harness
