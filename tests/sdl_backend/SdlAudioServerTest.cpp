// The audio through a real sound server (a private PulseAudio, or a private PipeWire
// through its PulseAudio service or SDL's own PipeWire driver, each with a null sink),
// heard on the sink's monitor: the effects and the tune play at their pitch.
//
// Through libpulse the effects play on the effect voice, one stream that is the game's
// own to the desktop's sound settings: corked while silent, so that its thread sleeps
// and the sink suspends, and let go after a few seconds of silence or while a box waits
// (back as soon as play goes on); a server restarted in play is found again; a server
// that never answers holds nothing up.
//
// Through SDL's own driver (where no server serves libpulse) the device closes after a
// silence and nothing of SDL's audio is left, no thread and no connection to the
// server; the next effect brings it back at once and plays through it.
//
// A sound played after seconds of silence is recorded on its own: the monitor leaves
// the silence out (SoundServer.h).
#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/SdlBuild.h"
#include "support/desktop/BackendEvents.h"
#include "support/desktop/Guarded.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/desktop/SoundServer.h"
#include "support/headless/TempDir.h"
#include "support/headless/ToneAnalysis.h"
#include "vcl/MessageLoop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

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
        listen();
        std::string error;
        backend_ = backend::createSdlBackend(error);
        ASSERT_NE(backend_, nullptr) << error;
        static_cast<backend::SdlBackend&>(*backend_).startAudio();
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
    bool corked() const {
        return server_->streamDetails().find("Corked: yes") != std::string::npos;
    }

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

// The effects on SDL's own audio device.
class SdlDeviceTest : public AudioServerTest {};
// The effects on the effect voice.
class EffectVoiceTest : public AudioServerTest {};

TEST_P(SdlDeviceTest, NothingOfTheAudioIsLeftWhileSilentAndTheNextEffectComesAtOnce) {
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
    const Capture tuneHeard = heard(1, 0.25);
    const auto tuneSounds = soundsIn(tuneHeard);
    ASSERT_EQ(tuneSounds.size(), 1u) << "the tune as one sound";
    EXPECT_GE(tuneSounds[0].seconds(kRate), 0.25); // as in expectHeard
    EXPECT_LE(tuneSounds[0].seconds(kRate), 0.65);
    EXPECT_NEAR(dominantFrequency(tuneHeard.left, tuneSounds[0].begin + 1000,
                                  tuneSounds[0].end - 1000, kRate),
                440, 13);

    // An effect cut by the next: the first is heard until the second starts, then the
    // whole second, the two as one sound. The cut is asked for 0.1 s after the first is
    // heard: a device that opens slowly on a busy machine starts it late.
    listen();
    playTone(700, 0.5);
    ASSERT_TRUE(
        waitWithTicks([&] { return !soundsIn(harness::readCapture(recordingFile_)).empty(); }, 5s))
        << "the first effect was never heard";
    waitWithTicks([] { return false; }, 100ms);
    playTone(1500, 0.2);
    const Capture capture = heard(1, 0.3);
    const auto bursts = soundsIn(capture);
    ASSERT_EQ(bursts.size(), 1u) << "the two effects as one sound";
    const harness::Burst& sound = bursts[0];
    // The second begins at the first 20 ms piece at its pitch.
    const size_t piece = kRate / 50;
    size_t cut = sound.end;
    for (size_t at = sound.begin; at + piece <= sound.end; at += piece / 4)
        if (std::abs(dominantFrequency(capture.left, at, at + piece, kRate) - 1500) < 100) {
            cut = at;
            break;
        }
    const double first = static_cast<double>(cut - sound.begin) / kRate;
    const double second = static_cast<double>(sound.end - cut) / kRate;
    // The first, 0.5 s long, heard for a while but not to its end.
    EXPECT_GE(first, 0.07);
    EXPECT_LE(first, 0.4) << "the first effect was not cut";
    EXPECT_NEAR(dominantFrequency(capture.left, sound.begin + 500,
                                  sound.begin + static_cast<size_t>(0.07 * kRate), kRate),
                700, 21);
    // Then the second whole, and nothing of the first after it.
    EXPECT_GE(second, 0.15);
    EXPECT_LE(second, 0.3);
    EXPECT_NEAR(dominantFrequency(capture.left, sound.end - static_cast<size_t>(0.15 * kRate),
                                  sound.end - 1000, kRate),
                1500, 45);
}

// Where the effects play on the voice, each with a stream property the desktop's sound
// settings show.
TEST_P(EffectVoiceTest, TheStreamIsTheGamesCorkedWhileSilentAndTheNextEffectComesAtOnce) {
    playTone(500, 0.2);
    ASSERT_TRUE(waitWithTicks([&] { return streaming(); }, 5s))
        << "the effect never played through the server";
    expectHeard(heard(1, 0.2), {{0.2, 500}});
    EXPECT_TRUE(waitWithTicks([&] { return corked(); }, 2s)) << "not corked after the effect:\n"
                                                             << server_->streamDetails();
    const std::string details = server_->streamDetails();
    for (const char* property : {"application.name = \"Palu-Mek\"",
                                 "application.icon_name = \"palumek\"", "media.role = \"game\""})
        EXPECT_NE(details.find(property), std::string::npos) << property << " in\n" << details;

    listen();
    playTone(1200, 0.3);
    expectHeard(heard(1, 0.3), {{0.3, 1200}});
}

// The wake-ups of a process's threads but its main one over a stretch of time, and which
// threads they were: their sleeps, so that a thread the busy machine preempts while it
// runs counts once for each time it woke, as the machine's idle power sees it.
struct Wakeups {
    uint64_t count = 0;
    double seconds = 0;
    std::string byThread; // "name:count" of each thread that woke
};

class SilenceCount {
  public:
    SilenceCount(pid_t pid, int64_t nowUs)
        : pid_(pid), sinceUs_(nowUs), before_(harness::sleepsByThread(pid)) {}
    Wakeups end(int64_t nowUs) const {
        Wakeups wakeups;
        for (const auto& [thread, switches] : harness::sleepsByThread(pid_)) {
            if (thread == pid_) continue;
            const auto was = before_.find(thread);
            const uint64_t woke = switches - (was == before_.end() ? 0 : was->second);
            wakeups.count += woke;
            if (woke > 0)
                wakeups.byThread +=
                    " " + harness::threadName(pid_, thread) + ":" + std::to_string(woke);
        }
        wakeups.seconds = static_cast<double>(nowUs - sinceUs_) / 1e6;
        return wakeups;
    }

  private:
    pid_t pid_;
    int64_t sinceUs_;
    std::map<pid_t, uint64_t> before_;
};

// The voice's thread sleeps while the game is silent, the stream goes after a few seconds
// of it, and the sink then suspends as it does with nothing playing.
TEST_P(EffectVoiceTest, WhileSilentTheAudioSleepsAndTheSinkSuspends) {
    playTone(500, 0.1);
    ASSERT_TRUE(waitWithTicks([&] { return streaming(); }, 5s))
        << "the effect never played through the server";
    heard(1, 0.1); // the recorder's stream would keep the sink awake
    ASSERT_TRUE(waitWithTicks([&] { return corked(); }, 2s)) << server_->streamDetails();

    // Corked, then let go: the wake-ups of the threads but the test's own (the voice's and
    // any of libpulse) over each stretch, from a moment after the cork (the server's
    // answers to the cork and the flush come in first; the measurement counts a box's
    // silence from 1.5 s after it is shown).
    waitWithTicks([] { return false; }, 500ms);
    const pid_t self = getpid();
    SilenceCount corkedStretch(self, backend_->nowUs());
    EXPECT_TRUE(waitWithTicks([&] { return server_->clientsOf(self).empty(); }, 8s))
        << "still connected after seconds of silence: " << server_->clientsOf(self);
    const auto corked = corkedStretch.end(backend_->nowUs());
    SilenceCount goneStretch(self, backend_->nowUs());
    EXPECT_TRUE(waitWithTicks([&] { return server_->sinkState() == "SUSPENDED"; }, 12s))
        << "the sink never suspended: " << server_->sinkState();
    waitWithTicks([] { return false; }, 2s); // the sink suspended, as a while of a box
    const auto gone = goneStretch.end(backend_->nowUs());
    std::cout << "wake-ups: corked " << corked.count << " in " << corked.seconds << " s ("
              << corked.byThread << " ), let go " << gone.count << " in " << gone.seconds << " s ("
              << gone.byThread << " )\n";
    // Over the whole silence, as a box that waits that long sees it.
    EXPECT_LE(static_cast<double>(corked.count + gone.count) / (corked.seconds + gone.seconds), 0.5)
        << corked.count + gone.count << " wake-ups of the audio's threads in "
        << corked.seconds + gone.seconds << " s of silence; corked:" << corked.byThread
        << ", let go:" << gone.byThread;

    // The next effect after that is one cold open, heard whole.
    listen();
    playTone(1200, 0.3);
    expectHeard(heard(1, 0.3), {{0.3, 1200}});
}

// A box waits (the game's wait has no deadline): the voice lets the server go once the
// effect is over. The box answered, play goes on (its waits have a deadline again), and
// the stream is back before any effect is asked for: opening one takes pipewire-pulse
// 20 ms and more, which the first effect after a box would wait otherwise.
TEST_P(EffectVoiceTest, AfterABoxTheStreamIsBackBeforeTheNextEffect) {
    playTone(500, 0.1);
    ASSERT_TRUE(waitWithTicks([&] { return streaming(); }, 5s))
        << "the effect never played through the server";
    heard(1, 0.1);

    // The box's wait, ended by its answer (here a request to close, queued before it).
    SDL_Event answer = {};
    answer.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&answer), 1) << SDL_GetError();
    backend::Event event;
    harness::mustFinishWithin(5s, "the box's wait",
                              [&] { ASSERT_TRUE(backend_->waitEvent(event, std::nullopt)); });
    EXPECT_EQ(event.kind, backend::Event::Kind::CloseRequest);
    // Nothing of the game's runs meanwhile: only the voice's own thread lets go.
    const pid_t self = getpid();
    const auto end = std::chrono::steady_clock::now() + 8s;
    while (!server_->clientsOf(self).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(server_->clientsOf(self), "") << "still connected while the box waited";

    EXPECT_TRUE(waitWithTicks([&] { return corked(); }, 5s))
        << "no corked stream after the box, with no effect asked for:\n"
        << server_->streamDetails();
    listen();
    playTone(1200, 0.3);
    expectHeard(heard(1, 0.3), {{0.3, 1200}});
}

// The server's PulseAudio service restarted in play (pulseaudio, pipewire-pulse): the
// voice notices that its connection is gone, and the next effect connects again.
TEST_P(EffectVoiceTest, AServerRestartedInPlayIsFoundAgain) {
    playTone(500, 0.2);
    ASSERT_TRUE(waitWithTicks([&] { return streaming(); }, 5s))
        << "the effect never played through the server";
    expectHeard(heard(1, 0.2), {{0.2, 500}});
    ASSERT_TRUE(server_->restartService()) << server_->error();

    listen();
    playTone(1200, 0.3);
    EXPECT_TRUE(waitWithTicks([&] { return streaming(); }, 5s))
        << "the effect after the restart never played through the server";
    expectHeard(heard(1, 0.3), {{0.3, 1200}});
}

INSTANTIATE_TEST_SUITE_P(
    Servers, AudioServerTest,
    ::testing::Values(ServerCase{"PulseAudio", SoundServerKind::PulseAudio, "pulseaudio"},
                      ServerCase{"PipeWirePulse", SoundServerKind::PipeWire, "pulseaudio"},
                      ServerCase{"PipeWire", SoundServerKind::PipeWire, "pipewire"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Servers, EffectVoiceTest,
    ::testing::Values(ServerCase{"PulseAudio", SoundServerKind::PulseAudio, "pulseaudio"},
                      ServerCase{"PipeWirePulse", SoundServerKind::PipeWire, "pulseaudio"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Servers, SdlDeviceTest,
                         ::testing::Values(ServerCase{"PipeWire", SoundServerKind::PipeWire,
                                                      "pipewire"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that takes the connection and never answers (a socket that listens and
// accepts nothing): the effects asked for go unheard, no call of the game's thread waits
// for the server, and the audio ends at once with the game.
TEST(SilentServerTest, NothingWaitsForAServerThatNeverAnswers) {
    harness::TempDir dir("silent-server");
    const std::string path = dir.file("native");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1);

    // The game's thread on a thread of the test's, so that a wait on the server shows as
    // a deadline passed rather than a test that never ends. A call that waited for the
    // server would wait seconds (the voice gives a connection up after 2 s) or for ever.
    std::vector<uint8_t> tone = makeTone(22050, 1, 16, 500, 500, 0.1);
    struct Waits {
        std::string error;
        std::chrono::microseconds longestRequest{0}, end{0};
    };
    auto game = std::async(std::launch::async, [&] {
        Waits waits;
        std::unique_ptr<backend::Backend> backend = backend::createSdlBackend(waits.error);
        if (backend == nullptr) return waits;
        static_cast<backend::SdlBackend&>(*backend).startAudio(); // bounded
        backend::Event event;
        for (int tick = 0; tick < 64; ++tick) {
            const auto asked = std::chrono::steady_clock::now();
            if (tick % 8 == 0) backend->playEffect({22050, 1, 16, std::span<const uint8_t>(tone)});
            waits.longestRequest = std::max(waits.longestRequest,
                                            std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - asked));
            backend->waitEvent(event, backend->nowUs() + vcl::kTimerResolutionUs);
        }
        const auto ending = std::chrono::steady_clock::now();
        backend.reset();
        waits.end = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - ending);
        return waits;
    });
    ASSERT_EQ(game.wait_for(20s), std::future_status::ready)
        << "the game's thread waits for the silent server";
    const Waits waits = game.get();
    ASSERT_EQ(waits.error, "");
    std::cout << "longest effect request " << waits.longestRequest.count() << " us, end "
              << waits.end.count() << " us\n";
    EXPECT_LT(waits.longestRequest, 500ms) << "an effect request waited for the server";
    EXPECT_LT(waits.end, 1s) << "the end waited for the server";
    close(listener);
    unsetenv("PULSE_SERVER");
}

} // namespace
