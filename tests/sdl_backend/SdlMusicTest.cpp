// The music voice with a real MP3 (made by lame), heard through SDL's disk driver as
// the tune's player plays it.
#include "support/desktop/BackendEvents.h"
#include "support/desktop/DiskAudioFixture.h"
#include "support/desktop/Guarded.h"
#include "support/desktop/Process.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using backend::Event;
using harness::Capture;
using harness::dominantFrequency;
using harness::findBursts;
using harness::waitForEvent;

constexpr int kRate = Capture::kRate;
constexpr double kToneHz = 440;

class MusicTest : public harness::DiskAudioTest {
  protected:
    void SetUp() override {
        if (!harness::haveProgram("lame")) GTEST_SKIP() << "lame is not installed";
        DiskAudioTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string wave = dir_.file("tone.wav");
        tune_ = dir_.file("premio.mp3");
        harness::writeFile(wave, harness::makeWaveFile(44100, kToneHz, 1.0));
        const auto made = harness::runCommand({"lame", "--silent", wave, tune_});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    int open() {
        const backend::Result<int> music = backend_->openMusic(tune_);
        EXPECT_TRUE(music) << music.failure().text;
        if (!music) return 0;
        EXPECT_GT(music.value(), 0);
        return music.value();
    }

    // The player measures the tune once it has opened it; the open does not wait for it.
    int64_t lengthOnceMeasured(int music) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (backend_->musicLengthMs(music) == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return backend_->musicLengthMs(music);
    }

    void play(int music) {
        const backend::Result<void> played = backend_->playMusic(music);
        EXPECT_TRUE(played) << played.failure().text;
    }

    // Waits for the end of playback, which must be reported for this tune.
    void expectFinished(int music) {
        auto finished = waitForEvent(*backend_, harness::isKind(Event::Kind::MusicFinished),
                                     std::chrono::seconds(10));
        ASSERT_TRUE(finished) << "no MusicFinished event";
        EXPECT_EQ(finished->music, music);
    }

    std::string tune_;
};

TEST_F(MusicTest, PlaysTheTuneOnceAndReportsItsEnd) {
    const int music = open();
    ASSERT_GT(music, 0);
    EXPECT_NEAR(lengthOnceMeasured(music), 1000, 30);
    EXPECT_EQ(backend_->musicPositionMs(music), 0);
    play(music);
    ASSERT_NO_FATAL_FAILURE(expectFinished(music));
    EXPECT_EQ(backend_->musicPositionMs(music), backend_->musicLengthMs(music));
    backend_->closeMusic(music);

    const Capture capture = finishTuneCapture();
    for (const auto* signal : {&capture.left, &capture.right}) {
        const auto bursts = findBursts(*signal, kRate);
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_NEAR(bursts[0].seconds(kRate), 1.0, 0.05);
        EXPECT_NEAR(dominantFrequency(*signal, bursts[0].begin + kRate / 4,
                                      bursts[0].end - kRate / 4, kRate),
                    kToneHz, 5);
    }
}

TEST_F(MusicTest, RewoundItPlaysAgainUnrewoundItEndsAtOnce) {
    const int music = open();
    ASSERT_GT(music, 0);
    play(music);
    ASSERT_NO_FATAL_FAILURE(expectFinished(music));
    // From its end a play has nothing left to play: it ends without a sound.
    play(music);
    ASSERT_NO_FATAL_FAILURE(expectFinished(music));
    // A pause the capture can tell apart: a mixing pass is only a few milliseconds, and
    // the rewound play would follow the first one's end with less silence than a gap.
    ASSERT_NO_FATAL_FAILURE(letTunePlay(0.1));
    backend_->rewindMusic(music);
    EXPECT_EQ(backend_->musicPositionMs(music), 0);
    play(music);
    ASSERT_NO_FATAL_FAILURE(expectFinished(music));

    const auto bursts = findBursts(finishTuneCapture().left, kRate);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_NEAR(bursts[0].seconds(kRate), 1.0, 0.05);
    EXPECT_NEAR(bursts[1].seconds(kRate), 1.0, 0.05);
}

TEST_F(MusicTest, ClosingAPlayingTuneStopsItWithoutAFinishedEvent) {
    const int music = open();
    ASSERT_GT(music, 0);
    play(music);
    ASSERT_GT(lengthOnceMeasured(music), 0);
    ASSERT_NO_FATAL_FAILURE(letTunePlay(0.3));
    const int64_t position = backend_->musicPositionMs(music);
    backend_->closeMusic(music);
    // What the device had played when the close returned: the tune ends there, give or
    // take what the device's and the capture file's buffers hold, however late the
    // close came on a busy machine.
    const size_t playedAtClose =
        harness::fileSize(capturePath_) / (harness::kCaptureBytesPerSecond / kRate);
    constexpr size_t kBufferedFrames = 4096;
    EXPECT_GT(position, 0);
    EXPECT_LT(position, 1000);
    std::vector<Event> seen;
    waitForEvent(*backend_, harness::isKind(Event::Kind::MusicFinished),
                 std::chrono::milliseconds(300), &seen);
    for (const Event& e : seen)
        EXPECT_NE(e.kind, Event::Kind::MusicFinished);
    EXPECT_EQ(backend_->musicLengthMs(music), 0) << "the handle outlived its close";

    const auto bursts = findBursts(finishTuneCapture().left, kRate);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_LE(bursts[0].end, playedAtClose + kBufferedFrames)
        << "the tune played on after its close";
    EXPECT_LT(bursts[0].seconds(kRate), 0.95) << "the whole tune played";
}

TEST_F(MusicTest, AnEndlessWaitIsWokenByTheEndOfTheTune) {
    const int music = open();
    ASSERT_GT(music, 0);
    play(music);
    Event event;
    bool got = false;
    harness::mustFinishWithin(std::chrono::seconds(10), "waitEvent without deadline",
                              [&] { got = backend_->waitEvent(event, std::nullopt); });
    ASSERT_TRUE(got);
    EXPECT_EQ(event.kind, Event::Kind::MusicFinished);
    EXPECT_EQ(event.music, music);
}

} // namespace
