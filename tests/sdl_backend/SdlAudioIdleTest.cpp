// The audio device while nothing plays: it is closed after a short silence, so that no
// audio thread wakes the machine, and the next effect opens it again and is heard from
// its first sample.
#include "support/desktop/DiskAudioFixture.h"
#include "support/desktop/ProcReadings.h"
#include "vcl/MessageLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using harness::Capture;
using harness::dominantFrequency;
using harness::findBursts;
using harness::makeTone;

constexpr int kRate = Capture::kRate;

// SDL's audio thread runs while a device is open ("SDLAudioP1", "SDLAudioP2", ...).
int audioThreadsNow() {
    int count = 0;
    for (const std::string& name : harness::threadNames(getpid()))
        if (name.rfind("SDLAudio", 0) == 0) ++count;
    return count;
}

// A new thread takes its name a moment after it starts: a count that finds none looks
// again, bounded. (The device cannot close meanwhile: only the backend's wait closes it.)
int audioThreads() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int count = audioThreadsNow();
    while (count == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = audioThreadsNow();
    }
    return count;
}

class AudioIdleTest : public harness::DiskAudioTest {
  protected:
    // Runs the backend's wait as the message loop does with a timer running, until the
    // audio thread has gone or `limit` has passed.
    void waitWithTicksUntilSilent(std::chrono::milliseconds limit) {
        const int64_t end = backend_->nowUs() + limit.count() * 1000;
        backend::Event event;
        while (audioThreadsNow() > 0 && backend_->nowUs() < end)
            backend_->waitEvent(event, backend_->nowUs() + vcl::kTimerResolutionUs);
    }
};

TEST_F(AudioIdleTest, ClosesWhileSilentAndTheNextEffectPlaysFromItsStart) {
    const auto first = makeTone(22050, 1, 16, 500, 500, 0.1);
    backend_->playEffect({22050, 1, 16, std::span<const uint8_t>(first)});
    EXPECT_GE(audioThreads(), 1) << "the effect plays on the device's thread";
    ASSERT_NO_FATAL_FAILURE(letPlay(0.2));

    waitWithTicksUntilSilent(std::chrono::seconds(3));
    EXPECT_EQ(audioThreadsNow(), 0) << "the device stayed open through the silence";

    // The device opens again for the next effect, which starts with its output.
    const auto second = makeTone(22050, 1, 16, 1200, 1200, 0.2);
    backend_->playEffect({22050, 1, 16, std::span<const uint8_t>(second)});
    EXPECT_GE(audioThreads(), 1);
    ASSERT_NO_FATAL_FAILURE(letPlay(0.4));
    const Capture capture = finishCapture();
    const auto bursts = findBursts(capture.left, kRate);
    ASSERT_FALSE(bursts.empty()) << "the effect after the silence was not heard";
    const auto& heard = bursts.back();
    EXPECT_NEAR(heard.seconds(kRate), 0.2, 0.01);
    EXPECT_NEAR(dominantFrequency(capture.left, heard.begin + 1000, heard.end - 1000, kRate), 1200,
                12);
    // The disk driver starts a new file when the device opens. SDL writes one pass of
    // silence as the device starts (while it is still paused); the effect is in the
    // next pass (256 frames, 5.8 ms), not later.
    EXPECT_LE(heard.begin, 2u * 256u);
}

// A long silence with no timer at all (a box that waits): the close still comes, woken
// by the end of the effect, not by a tick.
TEST_F(AudioIdleTest, ClosesWhileAWaitHasNoDeadline) {
    const auto tone = makeTone(22050, 1, 16, 700, 700, 0.1);
    backend_->playEffect({22050, 1, 16, std::span<const uint8_t>(tone)});
    ASSERT_GE(audioThreads(), 1);
    // One wait that nothing ends before its far deadline (a wait with none at all would
    // never return to the test): the effect's end and the close happen inside it.
    backend::Event event;
    const int64_t end = backend_->nowUs() + 1500000;
    while (backend_->nowUs() < end && backend_->waitEvent(event, end)) {
    }
    EXPECT_EQ(audioThreadsNow(), 0);
}

} // namespace
