// The audio through a real sound server (a private PulseAudio, or a private PipeWire
// through its PulseAudio service or SDL's own PipeWire driver, each with a null sink),
// heard on the sink's monitor: the effects and the tune play at their pitch; once the
// device has closed after a silence nothing of SDL's audio is left, no thread and no
// connection to the server, so nothing of it wakes when the server has news; the next
// effect brings it back at once and plays through it. A sound played after seconds of
// silence is recorded on its own: the monitor leaves the silence out (SoundServer.h).
#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/SdlBuild.h"
#include "support/desktop/BackendEvents.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/desktop/SoundServer.h"
#include "support/headless/TempDir.h"
#include "support/headless/ToneAnalysis.h"
#include "vcl/MessageLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

namespace {

using harness::Capture;
using harness::dominantFrequency;
using harness::findBursts;
using harness::makeTone;
using harness::SoundServerKind;
using namespace std::chrono_literals;

constexpr int kRate = Capture::kRate;

// The threads of SDL's audio: its audio thread ("SDLAudioP2", ...) and its device
// detection ("PulseHotplug", "PipeWireHotplug"...), one name a line.
std::string audioThreads() {
    std::string names;
    for (const std::string& name : harness::threadNames(getpid()))
        if (name.rfind("SDLAudio", 0) == 0 || name.find("Hotplug") != std::string::npos ||
            name.rfind("pw-", 0) == 0)
            names += name + "\n";
    return names;
}

struct ServerCase {
    const char* name;
    SoundServerKind server;
    const char* driver; // SDL's audio driver
};

void PrintTo(const ServerCase& server, std::ostream* out) {
    *out << server.name;
}

// The sounds of a recording. Sounds split where the monitor stays quiet for 60 ms: not
// by the short gaps of an underrun, but by the pauses between sounds.
std::vector<harness::Burst> soundsIn(const Capture& capture) {
    return findBursts(capture.left, kRate, 0.02f, 0.06);
}

class AudioServerTest : public ::testing::TestWithParam<ServerCase> {
  protected:
    void SetUp() override {
        // SDL 3's own PipeWire driver (under sdl2-compat) finds no default device on the
        // private PipeWire, which names its sink as the default only to PulseAudio's
        // clients; through pipewire-pulse SDL 3 plays as SDL2 does.
        if (std::string(GetParam().driver) == "pipewire" && backend::sdlIsSdl3Underneath())
            GTEST_SKIP() << "SDL 3's PipeWire driver finds no default device on the private "
                            "server";
        server_ = std::make_unique<harness::SoundServer>(GetParam().server);
        if (!server_->running()) GTEST_SKIP() << server_->error();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
        for (const auto& [name, value] : server_->clientEnvironment())
            setenv(name.c_str(), value.c_str(), 1);
        std::string error;
        backend_ = backend::createSdlBackend(error);
        ASSERT_NE(backend_, nullptr) << error;
        static_cast<backend::SdlBackend&>(*backend_).startAudio();
        listen();
    }

    void TearDown() override {
        backend_.reset();
        recorder_.reset();
        if (server_)
            for (const auto& [name, value] : server_->clientEnvironment())
                unsetenv(name.c_str());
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

    bool streaming() const { return !server_->streams().empty(); }

    // Records the monitor from now on, in a file of its own: a recording leaves out most
    // of the silence while nothing plays, so sounds apart in time are recorded apart.
    void listen() {
        recorder_.reset();
        recordingFile_ = recording_.file("monitor" + std::to_string(++recordings_) + ".raw");
        recorder_ = server_->record(recordingFile_);
    }

    // What the monitor heard since listen(), once it holds `sounds` sounds with the last
    // one `lastSeconds` long (bounded: what it holds at the deadline), the recorder then
    // stopped. The recorder may lag behind the sink on a busy machine, and what it has
    // not yet taken is lost when it stops.
    Capture heard(size_t sounds, double lastSeconds) {
        const auto complete = [&] {
            const Capture capture = harness::readCapture(recordingFile_);
            const auto bursts = soundsIn(capture);
            return bursts.size() >= sounds &&
                   capture.left.size() >=
                       bursts.back().begin + static_cast<size_t>((lastSeconds + 0.03) * kRate);
        };
        waitWithTicks(complete, 5s);
        recorder_.reset();
        return harness::readCapture(recordingFile_);
    }

    std::unique_ptr<harness::SoundServer> server_;
    harness::TempDir recording_{"audio-server"};
    std::unique_ptr<harness::ChildProcess> recorder_;
    std::string recordingFile_;
    int recordings_ = 0;
    std::unique_ptr<backend::Backend> backend_;
    std::vector<uint8_t> tone_;
};

// The pitch of a burst: the median of the pitches of its 50 ms pieces, so that a pass the
// server dropped or played twice on a busy machine (a jump in the wave) bends one piece,
// not the whole.
double pitchOf(const std::vector<float>& signal, const harness::Burst& burst) {
    const size_t piece = kRate / 20;
    std::vector<double> pitches;
    for (size_t at = burst.begin + 1000; at + piece + 1000 <= burst.end; at += piece)
        pitches.push_back(dominantFrequency(signal, at, at + piece, kRate));
    if (pitches.empty()) return dominantFrequency(signal, burst.begin, burst.end, kRate);
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
}

void expectHeard(const Capture& capture, const std::vector<std::pair<double, double>>& expected) {
    const auto bursts = soundsIn(capture);
    ASSERT_EQ(bursts.size(), expected.size()) << "sounds heard on the monitor";
    for (size_t i = 0; i < bursts.size(); ++i) {
        const auto& [seconds, hz] = expected[i];
        // Heard, mostly whole: the game's thread has no realtime priority here, and on
        // a busy machine a server may drop or repeat some passes (an underrun).
        EXPECT_GE(bursts[i].seconds(kRate), seconds * 0.5) << "sound " << i;
        EXPECT_LE(bursts[i].seconds(kRate), seconds + 0.15) << "sound " << i;
        EXPECT_NEAR(pitchOf(capture.left, bursts[i]), hz, hz * 0.03) << "sound " << i;
    }
}

TEST_P(AudioServerTest, NothingOfTheAudioIsLeftWhileSilentAndTheNextEffectComesAtOnce) {
    playTone(500, 0.2);
    ASSERT_TRUE(waitWithTicks([&] { return streaming(); }, 5s))
        << "the effect never played through the server";
    EXPECT_NE(server_->clientsOf(getpid()), "");

    // Half a second after the effect's end the device closes, and SDL's audio with it.
    const bool gone = waitWithTicks([] { return audioThreads().empty(); }, 5s);
    EXPECT_TRUE(gone) << "still running while silent:\n" << audioThreads();
    // The server lets a client go a moment after it has closed.
    EXPECT_TRUE(waitWithTicks([&] { return server_->clientsOf(getpid()).empty(); }, 2s))
        << "still connected to the server while silent: " << server_->clientsOf(getpid());
    EXPECT_TRUE(waitWithTicks([&] { return !streaming(); }, 2s)) << server_->streams();
    expectHeard(heard(1, 0.2), {{0.2, 500}});

    // The next effect opens the device again; its stream is on the server at once.
    listen();
    playTone(1200, 0.3);
    // Looked at in this order: SDL's audio starts before the stream, and the stream may
    // be gone again by the time a busy server has listed it.
    EXPECT_TRUE(waitWithTicks([] { return !audioThreads().empty(); }, 1s))
        << "SDL's audio did not start again for the effect";
    EXPECT_TRUE(waitWithTicks([&] { return streaming(); }, 1s))
        << "the effect after the silence never played through the server";
    expectHeard(heard(1, 0.3), {{0.3, 1200}});
}

TEST_P(AudioServerTest, ATuneIsHeardAtItsPitchAndANewEffectCutsTheOld) {
    const std::string tune = recording_.file("tune.wav");
    harness::writeFile(tune, harness::makeWaveFile(44100, 440, 0.5));
    const backend::Result<int> music = backend_->openMusic(tune);
    ASSERT_TRUE(music) << music.failure().text;
    ASSERT_TRUE(backend_->playMusic(music.value()));
    const auto finished =
        harness::waitForEvent(*backend_, harness::isKind(backend::Event::Kind::MusicFinished), 5s);
    ASSERT_TRUE(finished) << "the tune never ended";
    backend_->closeMusic(music.value());
    waitWithTicks([] { return false; }, 200ms);

    // An effect cut by the next: the first is heard only until the second starts.
    playTone(700, 0.5);
    waitWithTicks([] { return false; }, 100ms);
    playTone(1500, 0.2);
    const Capture capture = heard(2, 0.3);
    const auto bursts = soundsIn(capture);
    ASSERT_EQ(bursts.size(), 2u) << "the tune, then the two effects as one sound";
    EXPECT_GE(bursts[0].seconds(kRate), 0.25); // as in expectHeard
    EXPECT_LE(bursts[0].seconds(kRate), 0.65);
    EXPECT_NEAR(
        dominantFrequency(capture.left, bursts[0].begin + 1000, bursts[0].end - 1000, kRate), 440,
        13);
    // 0.1 s of the first effect (a pass more or less), then the whole second one.
    EXPECT_GE(bursts[1].seconds(kRate), 0.15);
    EXPECT_LE(bursts[1].seconds(kRate), 0.45);
    const size_t second = bursts[1].end - static_cast<size_t>(0.15 * kRate);
    EXPECT_NEAR(dominantFrequency(capture.left, bursts[1].begin + 500,
                                  bursts[1].begin + static_cast<size_t>(0.07 * kRate), kRate),
                700, 21);
    EXPECT_NEAR(dominantFrequency(capture.left, second, bursts[1].end - 1000, kRate), 1500, 45);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, AudioServerTest,
    ::testing::Values(ServerCase{"PulseAudio", SoundServerKind::PulseAudio, "pulseaudio"},
                      ServerCase{"PipeWirePulse", SoundServerKind::PipeWire, "pulseaudio"},
                      ServerCase{"PipeWire", SoundServerKind::PipeWire, "pipewire"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
