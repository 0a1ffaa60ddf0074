// The sounds through the real SDL backend: an effect and the prize tune played by the
// media player, captured by SDL's disk audio driver and found again in the captures (the
// effects' device and the tune's player each write one).
#include "support/desktop/DiskAudioFixture.h"
#include "support/desktop/Process.h"
#include "support/desktop/TuneFormats.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/MPlayer.h"
#include "vcl/Runtime.h"
#include "win/Mci.h"
#include "win/Mmsystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using harness::Capture;
using harness::dominantFrequency;

constexpr int kRate = Capture::kRate;
constexpr double kTuneHz = 440;
constexpr double kTuneSeconds = 0.6;
constexpr double kBuenaHz = 975;

// What the little program below saw.
struct Outcome {
    bool notified = false;
    bool timedOut = false;
    std::string openError;
    // The media interface's texts for a file it cannot play and for no device, as they
    // read in the run that failed (they name the file that run looked for).
    std::string invalidFileText, noDeviceText;
};
Outcome outcome;

// A window with a hidden media player, as the game has, and a guard against a notice
// that never comes.
class SoundForm : public TForm {
  public:
    explicit SoundForm(TComponent* owner) : TForm(owner) {
        player = new TMediaPlayer(this);
        player->SetParent(this);
        player->Visible = false;
        player->OnNotify = [this](TObject*) {
            if (player->NotifyValue() != MCI_NOTIFY_SUCCESSFUL) return;
            outcome.notified = true;
            Application->Terminate();
        };
        guard = new TTimer(this);
        guard->Interval = 10000;
        guard->OnTimer = [](TObject*) {
            outcome.timedOut = true;
            Application->Terminate();
        };
    }
    TMediaPlayer* player;
    TTimer* guard;
};
SoundForm* form = nullptr;

// Opens premio.mp3 in the form's player and plays it, running the program until the
// tune has ended; a tune that does not open leaves its error's text in the outcome.
std::string errorText(MCIERROR code) {
    char text[4096];
    return mciGetErrorStringA(code, text, sizeof text) ? text : "";
}

void playTuneToItsEnd() {
    form->player->FileName = "premio.mp3";
    try {
        form->player->Open();
    } catch (const EMCIDeviceError& error) {
        outcome.openError = error.what();
        outcome.invalidFileText = errorText(MCIERR_INVALID_FILE);
        outcome.noDeviceText = errorText(MCIERR_HARDWARE);
        return;
    }
    form->player->Play();
    Application->Run();
}

// The prize's sounds: the return effect, then the tune, until the tune has ended.
void prizeProgram() {
    Application->Initialize();
    Application->CreateForm(form);
    PlaySoundA("buena", GetModuleHandleA(nullptr), SND_RESOURCE | SND_ASYNC);
    playTuneToItsEnd();
}

double rms(const std::vector<float>& signal, size_t begin, size_t end) {
    double sum = 0;
    for (size_t i = begin; i < end; ++i)
        sum += signal[i] * signal[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

class SdlSounds : public harness::DiskAudioTest {
  protected:
    void SetUp() override {
        if (!harness::haveProgram("lame")) GTEST_SKIP() << "lame is not installed";
        DiskAudioTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(harness::makeToneMp3(dir_.file("premio.mp3"), kRate, kTuneHz, kTuneSeconds), "");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override {
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        DiskAudioTest::TearDown();
    }
    std::filesystem::path previous_;
};

TEST_F(SdlSounds, EffectAndTuneAreHeardTogether) {
    outcome = {};
    EXPECT_EQ(vcl::RunProgram(*backend_, prizeProgram), 0);
    ASSERT_EQ(outcome.openError, "");
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.notified); // the tune's end reached the player's window
    const Capture tune = finishTuneCapture();
    const Capture effects = harness::readCapture(capturePath_);

    // The effect on the effects' device ...
    const auto sounds = harness::findBursts(effects.left, kRate, 0.02f, 0.02);
    ASSERT_FALSE(sounds.empty()) << "the effect was not heard";
    EXPECT_NEAR(
        dominantFrequency(effects.left, sounds[0].begin, sounds[0].begin + kRate / 25, kRate),
        kBuenaHz, 40);
    // ... and the tune on its own, at its level, to its end: neither stopped the other.
    const auto bursts = harness::findBursts(tune.left, kRate, 0.02f, 0.05);
    ASSERT_EQ(bursts.size(), 1u) << "the tune should be heard once, whole";
    const size_t from = bursts[0].begin + kRate / 10, to = bursts[0].end - kRate / 10;
    EXPECT_NEAR(dominantFrequency(tune.left, from, to, kRate), kTuneHz, 5);
    EXPECT_NEAR(rms(tune.left, from, to), 0.5 / std::sqrt(2.0), 0.08);
    EXPECT_GT(bursts[0].seconds(kRate), kTuneSeconds - 0.05);
}

// The tune alone, played to its end.
void tuneProgram() {
    Application->Initialize();
    Application->CreateForm(form);
    playTuneToItsEnd();
}

// A tune of each kind, named premio.mp3, through the media player and SDL's disk audio:
// the ones the mixer decodes are heard whole, the others give the error's text.
class SdlTuneFormats : public harness::DiskAudioTest,
                       public ::testing::WithParamInterface<harness::TuneFormat> {};

TEST_P(SdlTuneFormats, TheTuneIsHeardOrTheOpenFails) {
    const harness::TuneFormat& format = GetParam();
    if (format.tool && !harness::haveProgram(format.tool))
        GTEST_SKIP() << format.tool << " is not installed";
    const std::string wave = dir_.file("tone.wav");
    harness::writeFile(
        wave, harness::makeWaveFile(harness::kToneRate, harness::kToneHz, harness::kToneSeconds));
    ASSERT_EQ(format.make(dir_.path(), wave), "");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    outcome = {};
    const int exitCode = vcl::RunProgram(*backend_, tuneProgram);
    std::filesystem::current_path(previous);
    EXPECT_EQ(exitCode, 0);
    if (!format.plays) {
        EXPECT_NE(outcome.invalidFileText.find("premio.mp3"), std::string::npos);
        EXPECT_EQ(outcome.openError, outcome.invalidFileText);
        return;
    }
    ASSERT_EQ(outcome.openError, "");
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.notified);
    const Capture capture = finishTuneCapture();
    const auto bursts = harness::findBursts(capture.left, kRate);
    ASSERT_EQ(bursts.size(), 1u) << "the tune should be heard once, whole";
    EXPECT_NEAR(bursts[0].seconds(kRate), harness::kToneSeconds, 0.08);
    EXPECT_NEAR(dominantFrequency(capture.left, bursts[0].begin + kRate / 10,
                                  bursts[0].end - kRate / 10, kRate),
                harness::kToneHz, 5);
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlTuneFormats, ::testing::ValuesIn(harness::tuneFormats()),
                         [](const auto& info) { return std::string(info.param.name); });

// Without an audio device the game runs silent: the effect's request comes back without
// harm, the tune's open is answered from the file (the player's device is its own), and
// the tune ends at once, unheard, as the player finds no device.
TEST(SdlNoAudio, TheTuneEndsAtOnceUnheard) {
    if (!harness::haveProgram("lame")) GTEST_SKIP() << "lame is not installed";
    harness::TempDir dir;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "palumek-no-such-driver", 1);
    std::string error;
    auto backend = backend::createSdlBackend(error);
    ASSERT_NE(backend, nullptr) << error;
    ASSERT_EQ(harness::makeToneMp3(dir.file("premio.mp3"), kRate, kTuneHz, kTuneSeconds), "");
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    outcome = {};
    EXPECT_EQ(vcl::RunProgram(*backend, prizeProgram), 0);
    std::filesystem::current_path(previous);
    EXPECT_EQ(outcome.openError, "");
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.notified);
}

} // namespace
