// The audio through a real sound server (a private PulseAudio with a null sink) while
// the game is silent: once the device has closed after the silence, nothing of SDL's
// audio is left, no thread and no connection to the server, so nothing of it wakes
// when the server has news; the next effect brings it back and plays through it.
#include "backend/sdl/SdlBackend.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/desktop/SoundServer.h"
#include "support/headless/ToneAnalysis.h"
#include "vcl/MessageLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using harness::makeTone;
using namespace std::chrono_literals;

// The threads of SDL's audio: its audio thread ("SDLAudioP2", ...) and its device
// detection ("PulseHotplug", "SDLHotplugALSA"), one name a line.
std::string audioThreads() {
    std::string names;
    for (const std::string& name : harness::threadNames(getpid()))
        if (name.rfind("SDLAudio", 0) == 0 || name.find("Hotplug") != std::string::npos)
            names += name + "\n";
    return names;
}

// What plays on the server's sink now, one stream a line.
std::string streamsOn(const harness::SoundServer& server) {
    return harness::runCommand(
               {"pactl", "--server=" + server.address(), "list", "short", "sink-inputs"})
        .out;
}

class AudioServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!server_.running()) GTEST_SKIP() << server_.error();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        setenv("PULSE_SERVER", server_.address().c_str(), 1);
        std::string error;
        backend_ = backend::createSdlBackend(error);
        ASSERT_NE(backend_, nullptr) << error;
        static_cast<backend::SdlBackend&>(*backend_).startAudio();
    }

    void TearDown() override {
        backend_.reset();
        unsetenv("PULSE_SERVER");
    }

    void playTone(double hz, double seconds) {
        tone_ = makeTone(22050, 1, 16, hz, hz, seconds);
        backend_->playEffect({22050, 1, 16, std::span<const uint8_t>(tone_)});
    }

    // Runs the backend's wait as the message loop does with a timer running, until
    // `done` or `limit`; false at the limit.
    bool waitWithTicks(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const int64_t end = backend_->nowUs() + limit.count() * 1000;
        backend::Event event;
        while (!done()) {
            if (backend_->nowUs() >= end) return false;
            backend_->waitEvent(event, backend_->nowUs() + vcl::kTimerResolutionUs);
        }
        return true;
    }

    harness::SoundServer server_;
    std::unique_ptr<backend::Backend> backend_;
    std::vector<uint8_t> tone_;
};

TEST_F(AudioServerTest, NothingOfTheAudioIsLeftWhileSilentAndTheNextEffectBringsItBack) {
    playTone(500, 0.1);
    ASSERT_TRUE(waitWithTicks([&] { return !streamsOn(server_).empty(); }, 5s))
        << "the effect never played through the server";
    EXPECT_NE(server_.clients(), "");

    // Half a second after the effect's end the device closes, and SDL's audio with it.
    const bool gone = waitWithTicks([] { return audioThreads().empty(); }, 5s);
    EXPECT_TRUE(gone) << "still running while silent:\n" << audioThreads();
    EXPECT_EQ(server_.clients(), "") << "still connected to the sound server while silent";
    EXPECT_EQ(streamsOn(server_), "");

    playTone(1200, 0.3);
    EXPECT_TRUE(waitWithTicks([&] { return !streamsOn(server_).empty(); }, 5s))
        << "the effect after the silence never played through the server";
    EXPECT_NE(audioThreads(), "");
}

} // namespace
