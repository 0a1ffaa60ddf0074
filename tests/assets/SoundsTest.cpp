// The three sound effects: RIFF WAVE files laid out to the byte, and what each one sounds like,
// measured by level and frequency in time windows.
#include "assets/Signal.h"

#include <gtest/gtest.h>

using namespace asset_test;

namespace {

// dataSize is what the header states, without the pad byte; fileSize includes it. For rebote.wav,
// 44 + 1673 is 1717, and one pad byte makes 1718.
struct WaveCase {
    const char* file;
    std::uint32_t fileSize;
    std::uint32_t dataSize;
};

void PrintTo(const WaveCase& c, std::ostream* os) {
    *os << c.file;
}

const WaveCase waves[] = {
    {"rebote.wav", 1718, 1673}, {"buena.wav", 3306, 3261}, {"mala.wav", 6330, 6286}};

// Parameter names in GoogleTest may hold only letters, digits and underscores, so the dot and
// extension are cut off.
std::string stem(const char* file) {
    const std::string s = file;
    return s.substr(0, s.find('.'));
}

class WaveLayout : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveLayout, HeaderFieldsByteByByte) {
    const WaveCase& c = GetParam();
    const Bytes file = readAsset(c.file);
    ASSERT_EQ(file.size(), c.fileSize);
    struct Field {
        std::size_t offset;
        int size; // 2 or 4 for numbers, 0 for a four-letter identifier
        std::uint32_t number;
        const char* identifier;
    };
    // The RIFF size leaves out the first 8 bytes but counts the pad byte: 1710 for a file of 1718.
    // At one channel of 8 bits a sample is one byte, so the byte rate equals the sample rate of
    // 44100 and the block size is 1.
    const Field fields[] = {
        {0, 0, 0, "RIFF"},
        {4, 4, c.fileSize - 8, nullptr},
        {8, 0, 0, "WAVE"},
        {12, 0, 0, "fmt "},
        {16, 4, 16, nullptr},
        {20, 2, 1, nullptr},
        {22, 2, 1, nullptr},
        {24, 4, 44100, nullptr},
        {28, 4, 44100, nullptr},
        {32, 2, 1, nullptr},
        {34, 2, 8, nullptr},
        {36, 0, 0, "data"},
        {40, 4, c.dataSize, nullptr},
    };
    for (const Field& f : fields) {
        // A null identifier marks a numeric field, read as 2 or 4 little-endian bytes according to
        // its size.
        if (f.identifier != nullptr) {
            EXPECT_EQ(text(file, f.offset, 4), f.identifier) << "offset " << f.offset;
        } else {
            EXPECT_EQ(f.size == 2 ? le16(file, f.offset) : le32(file, f.offset), f.number)
                << "offset " << f.offset;
        }
    }
    // RIFF chunks are aligned to two bytes. Of the three files, mala.wav with its 6286 data bytes
    // needs no padding.
    const bool padded = c.dataSize % 2 == 1;
    EXPECT_EQ(44 + c.dataSize + (padded ? 1 : 0), c.fileSize);
    if (padded) {
        EXPECT_EQ(file.back(), 0) << "pad byte";
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, WaveLayout, testing::ValuesIn(waves),
                         [](const auto& info) { return stem(info.param.file); });

// Peak is set by the single loudest sample, Rms by the energy of the whole window, so the limits
// of one kind don't suit the other.
enum class Level { Peak, Rms };

// A stretch of one effect with the frequency and level it must show. The name becomes part of the
// test's name, so it must be unique and free of spaces and punctuation.
struct WindowCase {
    const char* name;
    const char* file;
    double fromMs, toMs;
    double hz, toleranceHz;
    Level kind;
    double minLevel, maxLevel;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

// What each effect sounds like, window by window.
const WindowCase windows[] = {
    {"BounceFirstPulse", "rebote.wav", 1, 18, 3400, 150, Level::Peak, 0.40, 0.60},
    {"BounceSecondPulse", "rebote.wav", 24, 37.9, 3400, 150, Level::Peak, 0.30, 0.60},
    {"ReturnFullScale", "buena.wav", 10, 38, 975, 40, Level::Peak, 0.97, 1.0},
    {"ReturnSofter", "buena.wav", 45, 60, 975, 40, Level::Peak, 0.50, 0.70},
    {"ReturnEnd", "buena.wav", 67, 73.9, 975, 60, Level::Peak, 0.25, 0.42},
    {"MissLowBuzz", "mala.wav", 3, 37, 390, 30, Level::Rms, 0.25, 0.50},
    {"MissMixture", "mala.wav", 45, 142.5, 850, 40, Level::Rms, 0.30, 0.45},
};

class EffectWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(EffectWindow, DominantFrequencyAndLevel) {
    const WindowCase& c = GetParam();
    const std::vector<double> x = waveLevels(readAsset(c.file));
    // The search covers far more than the expected tone, so a stronger tone elsewhere between 100
    // and 8000 Hz fails the test. Its answers lie 5 Hz apart, well inside the tolerances.
    EXPECT_NEAR(dominantHz(x, c.fromMs, c.toMs, 100, 8000), c.hz, c.toleranceHz);
    const double level =
        c.kind == Level::Peak ? peakLevel(x, c.fromMs, c.toMs) : rmsLevel(x, c.fromMs, c.toMs);
    EXPECT_GE(level, c.minLevel);
    EXPECT_LE(level, c.maxLevel);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectWindow, testing::ValuesIn(windows),
                         [](const auto& info) { return std::string(info.param.name); });

// None fades out: the last two milliseconds are still loud, so each effect stops abruptly.
TEST(SoundEffects, StopWithoutFading) {
    const std::pair<const char*, double> ends[] = {
        {"rebote.wav", 0.25}, {"buena.wav", 0.25}, {"mala.wav", 0.25}};
    for (const auto& [file, least] : ends) {
        const std::vector<double> x = waveLevels(readAsset(file));
        // Taken from the sample count: 1673 samples last about 37.9 ms, 3261 about 73.9 and 6286
        // about 142.5, the same ends the windows above use.
        const double lengthMs = x.size() * 1000.0 / wavRate;
        EXPECT_GE(peakLevel(x, lengthMs - 2, lengthMs), least) << file;
    }
}

// Two pulses of about 20 and 15 ms, with a dip between them.
TEST(SoundEffects, BounceHasTwoPulsesWithADip) {
    const std::vector<double> x = waveLevels(readAsset("rebote.wav"));
    double dip = 1;
    double dipAt = 0;
    // Slides a 1 ms window in half-millisecond steps. At about 3400 Hz it holds three full cycles,
    // so its peak follows the loudness and does not drop at the wave's own zero crossings.
    for (double ms = 15; ms < 27; ms += 0.5) {
        const double level = peakLevel(x, ms, ms + 1);
        // Only a strictly lower level replaces the dip, so dipAt is the start of the first of
        // equally quiet windows.
        if (level < dip) {
            dip = level;
            dipAt = ms;
        }
    }
    // Compared with each pulse separately, so a sound that merely fades from the first pulse into
    // a weaker second one does not pass.
    EXPECT_LT(dip, 0.5 * peakLevel(x, 1, 18));
    EXPECT_LT(dip, 0.5 * peakLevel(x, 24, 37.9));
    EXPECT_NEAR(dipAt, 21, 3);
}

TEST(SoundEffects, ReturnRisesWithinTenMillisecondsAndClips) {
    const std::vector<double> x = waveLevels(readAsset("buena.wav"));
    EXPECT_LT(peakLevel(x, 0, 1.5), 0.5) << "it rises rather than starting at full scale";
    EXPECT_GE(peakLevel(x, 8, 10), 0.97);
    int clipped = 0;
    // Samples 441 to 1763. The index is not clamped as in the level functions, so the sound must
    // last at least 40 ms.
    for (int i = sampleAt(10); i < sampleAt(40); ++i) {
        // These are the levels of bytes 255 and 0. Dividing by 128 is exact in floating point, so
        // the limits can be compared directly.
        clipped += (x[i] >= 127 / 128.0 || x[i] <= -1.0) ? 1 : 0;
    }
    EXPECT_GT(clipped, 200) << "held at full scale, the wave is clipped";
}

// Square-like: strong odd harmonics, hardly any even ones.
TEST(SoundEffects, ReturnHasOddHarmonics) {
    const std::vector<double> x = waveLevels(readAsset("buena.wav"));
    // Measured in the softer stretch, where the peak stays at 0.70 or below, so the harmonics
    // belong to the wave and don't come from clipping at full scale.
    const double fundamental = toneAmplitude(x, 45, 60, 975);
    // 2925 and 4875 are three and five times 975, and 1950 is twice. An ideal square wave has 1/3
    // and 1/5 of the fundamental at the odd ones and nothing at the even one, so the limits leave
    // some slack.
    EXPECT_GT(toneAmplitude(x, 45, 60, 2925), 0.15 * fundamental);
    EXPECT_GT(toneAmplitude(x, 45, 60, 4875), 0.08 * fundamental);
    EXPECT_LT(toneAmplitude(x, 45, 60, 1950), 0.05 * fundamental);
}

TEST(SoundEffects, MissTurnsFromALowBuzzToAHigherMixture) {
    const std::vector<double> x = waveLevels(readAsset("mala.wav"));
    // Amplitudes are judged against the low tone in the same window, so overall loudness doesn't
    // matter. 780 is twice 390, and 1200 lies near three times it.
    const double low = toneAmplitude(x, 3, 37, 390);
    EXPECT_GT(toneAmplitude(x, 3, 37, 780), 0.25 * low) << "overtone";
    EXPECT_GT(toneAmplitude(x, 3, 37, 1200), 0.20 * low) << "overtone";
    // 1350 is no multiple of 850, so this asks for a second tone beside the main one and not for
    // an overtone.
    const double mid = toneAmplitude(x, 45, 142.5, 850);
    EXPECT_GT(toneAmplitude(x, 45, 142.5, 1350), 0.4 * mid);
    EXPECT_LT(toneAmplitude(x, 45, 142.5, 390), 0.1 * mid) << "the low tone is gone";
}

TEST(SoundEffects, MissHoldsAnEvenLevelToTheEnd) {
    const std::vector<double> x = waveLevels(readAsset("mala.wav"));
    // Only whole windows are measured: they start at 45, 55 and so on up to 125, as one from 135
    // would run past 142.5.
    for (double ms = 45; ms + 10 <= 142.5; ms += 10) {
        // The limits match those of MissMixture, but short windows also catch a swell and a dip
        // that would even out over the whole stretch.
        const double rms = rmsLevel(x, ms, ms + 10);
        EXPECT_GE(rms, 0.30) << "at " << ms << " ms";
        EXPECT_LE(rms, 0.45) << "at " << ms << " ms";
    }
}

} // namespace
