// The effect voice, heard through SDL's disk driver: each sample format plays at its own
// pitch and length, a new effect cuts off the last, the same buffer plays again.
#include "support/desktop/DiskAudioFixture.h"

#include <gtest/gtest.h>

namespace {

using harness::Burst;
using harness::Capture;
using harness::dominantFrequency;
using harness::findBursts;
using harness::makeTone;

// The rate of the captured signal, not of the effect: burst positions and measured pitches are
// counted in captured samples, whatever rate the effect was made at.
constexpr int kRate = Capture::kRate;

// The span only views the vector and owns nothing, so callers keep the samples in a local that
// outlives the playing.
backend::Pcm pcmOf(const std::vector<uint8_t>& samples, int rate, int channels, int bits) {
    return backend::Pcm{rate, channels, bits, std::span<const uint8_t>(samples)};
}

// The middle of a burst, clear of its edges, where its pitch is measured.
double pitchIn(const std::vector<float>& signal, const Burst& burst) {
    // Cuts a quarter off each end and keeps the middle half: a burst from 1000 to 5000 is measured
    // from 2000 to 4000.
    const size_t quarter = (burst.end - burst.begin) / 4;
    return dominantFrequency(signal, burst.begin + quarter, burst.end - quarter, kRate);
}

// One row of the format table. Mono rows give both sides the same pitch, as their single channel
// is expected left and right.
struct Format {
    const char* name;
    int rate, channels, bits;
    double leftHz, rightHz;
};

// GoogleTest finds this by argument type and shows the row's name in its messages instead of raw
// bytes.
void PrintTo(const Format& row, std::ostream* out) {
    *out << row.name;
}

class EffectFormatTest : public harness::DiskAudioTest,
                         public ::testing::WithParamInterface<Format> {};

TEST_P(EffectFormatTest, PlaysAtItsPitchAndLengthOnTheRightChannels) {
    const Format f = GetParam();
    constexpr double kSeconds = 0.3;
    const auto samples = makeTone(f.rate, f.channels, f.bits, f.leftHz, f.rightHz, kSeconds);
    backend_->playEffect(pcmOf(samples, f.rate, f.channels, f.bits));
    // Runs 0.6 s for a 0.3 s tone, so the capture goes on past the point where the sound should
    // end.
    ASSERT_NO_FATAL_FAILURE(letPlay(kSeconds + 0.3));
    const Capture capture = finishCapture();

    const std::pair<const std::vector<float>*, double> sides[] = {{&capture.left, f.leftHz},
                                                                  {&capture.right, f.rightHz}};
    for (auto [signal, hz] : sides) {
        const auto bursts = findBursts(*signal, kRate);
        // Must hold before bursts[0] is read; it also catches a sound that broke into pieces.
        ASSERT_EQ(bursts.size(), 1u) << "expected one sound";
        // Length and pitch together expose a wrong rate: the 11025 Hz row played at 22050 Hz would
        // last 0.15 s and sound at 880 Hz instead of 440.
        EXPECT_NEAR(bursts[0].seconds(kRate), kSeconds, 0.01);
        EXPECT_NEAR(pitchIn(*signal, bursts[0]), hz, hz * 0.01);
    }
}

// The stereo rows use a different pitch on each side, so swapped or mixed channels fail. The names
// become part of the test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(SampleFormats, EffectFormatTest,
                         ::testing::Values(Format{"u8_mono_11025", 11025, 1, 8, 440, 440},
                                           Format{"s16_mono_22050", 22050, 1, 16, 1000, 1000},
                                           Format{"s16_stereo_44100", 44100, 2, 16, 660, 990},
                                           Format{"u8_stereo_8000", 8000, 2, 8, 300, 500},
                                           Format{"s16_mono_48000", 48000, 1, 16, 2000, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

class EffectVoiceTest : public harness::DiskAudioTest {};

TEST_F(EffectVoiceTest, ANewEffectCutsOffTheLast) {
    const auto longTone = makeTone(22050, 1, 16, 440, 440, 2.0);
    const auto shortTone = makeTone(22050, 1, 16, 880, 880, 0.2);
    backend_->playEffect(pcmOf(longTone, 22050, 1, 16));
    ASSERT_NO_FATAL_FAILURE(letPlay(0.4));
    backend_->playEffect(pcmOf(shortTone, 22050, 1, 16));
    ASSERT_NO_FATAL_FAILURE(letPlay(0.5));
    const Capture capture = finishCapture();

    // One unbroken sound: the long tone until the cut, then the short one to its end.
    const auto bursts = findBursts(capture.left, kRate);
    // Expected length is about 0.4 s of the long tone plus 0.2 s of the short one, 0.6 s in all,
    // well inside the two bounds below.
    ASSERT_EQ(bursts.size(), 1u);
    const Burst all = bursts[0];
    EXPECT_LT(all.seconds(kRate), 1.2) << "the long tone was not cut off";
    EXPECT_GT(all.seconds(kRate), 0.4);
    // A window of 0.1 s is shorter than the 0.2 s tone, so the last window holds only the new
    // effect and the first only the old one.
    const auto tenth = static_cast<size_t>(0.1 * kRate);
    EXPECT_NEAR(dominantFrequency(capture.left, all.begin, all.begin + tenth, kRate), 440, 5);
    EXPECT_NEAR(dominantFrequency(capture.left, all.end - tenth, all.end, kRate), 880, 9);
}

TEST_F(EffectVoiceTest, TheSameBufferPlaysAgainEachTime) {
    const auto tone = makeTone(11025, 1, 8, 550, 550, 0.15);
    for (int i = 0; i < 3; ++i) {
        backend_->playEffect(pcmOf(tone, 11025, 1, 8));
        // Waiting 0.35 s for a 0.15 s tone leaves about 0.2 s of silence between rounds; without
        // that gap the repeats would join into one burst.
        ASSERT_NO_FATAL_FAILURE(letPlay(0.35));
    }
    const Capture capture = finishCapture();
    const auto bursts = findBursts(capture.left, kRate);
    ASSERT_EQ(bursts.size(), 3u);
    for (const Burst& burst : bursts) {
        EXPECT_NEAR(burst.seconds(kRate), 0.15, 0.01);
        EXPECT_NEAR(pitchIn(capture.left, burst), 550, 6);
    }
}

TEST_F(EffectVoiceTest, UnplayableSampleFormatsAreIgnored) {
    const auto tone = makeTone(22050, 1, 16, 440, 440, 0.1);
    // Each row spoils one thing: 24 bits, three channels, a rate of zero, a single byte where a
    // 16-bit sample needs two, and no bytes at all.
    const backend::Pcm bad[] = {
        {22050, 1, 24, std::span<const uint8_t>(tone)},
        {22050, 3, 16, std::span<const uint8_t>(tone)},
        {0, 1, 16, std::span<const uint8_t>(tone)},
        {22050, 1, 16, std::span<const uint8_t>(tone).first(1)}, // less than one sample
        {22050, 1, 16, {}},
    };
    for (const backend::Pcm& pcm : bad)
        backend_->playEffect(pcm);
    // playEffect() is given no result to check here, so silence is the evidence; the wait gives a
    // 0.1 s tone played by mistake time to be heard.
    ASSERT_NO_FATAL_FAILURE(letPlay(0.3));
    const Capture capture = finishCapture();
    EXPECT_TRUE(findBursts(capture.left, kRate).empty());
    EXPECT_TRUE(findBursts(capture.right, kRate).empty());
}

} // namespace
