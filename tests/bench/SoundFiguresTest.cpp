// The sound measurement's matching of the sounds heard with the effect requests, and its
// budget over the runs.
#include "play/SoundFigures.h"
#include "play/PerfOutput.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using play::matchSounds;
using play::SoundRunFigures;

struct MatchCase {
    const char* name;
    std::vector<double> requests, onsets; // seconds
    int heard;
    std::vector<double> coldMs, warmMs;
    int alone, aloneHeard; // after a silence, and of those heard
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.name;
}

class Match : public testing::TestWithParam<MatchCase> {};

TEST_P(Match, EachSoundWithTheLastRequestBeforeIt) {
    const SoundRunFigures run = matchSounds(GetParam().requests, GetParam().onsets);
    EXPECT_EQ(run.requests, static_cast<int>(GetParam().requests.size()));
    EXPECT_EQ(run.heard, GetParam().heard);
    EXPECT_EQ(run.alone, GetParam().alone);
    EXPECT_EQ(run.aloneHeard, GetParam().aloneHeard);
    ASSERT_EQ(run.coldMs.size(), GetParam().coldMs.size());
    for (size_t i = 0; i < run.coldMs.size(); ++i)
        EXPECT_NEAR(run.coldMs[i], GetParam().coldMs[i], 1e-6) << "cold " << i;
    ASSERT_EQ(run.warmMs.size(), GetParam().warmMs.size());
    for (size_t i = 0; i < run.warmMs.size(); ++i)
        EXPECT_NEAR(run.warmMs[i], GetParam().warmMs[i], 1e-6) << "warm " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, Match,
    testing::Values(
        // The first request comes after a silence (cold); one 0.04 s later, while the
        // first effect still plays, is in play.
        MatchCase{"FirstColdThenInPlay", {10.0, 10.04}, {10.005, 10.049}, 2, {5}, {9}, 1, 1},
        MatchCase{"InPlayUpToTwoSeconds", {10.0, 11.5}, {10.004, 11.506}, 2, {4}, {6}, 2, 2},
        MatchCase{"TwoSecondsAfterIsCold", {10.0, 12.0}, {10.004, 12.006}, 2, {4, 6}, {}, 2, 2},
        // Two requests in one tick are heard as one sound: the later one's.
        MatchCase{"TheLaterOfTwo", {10.0, 12.0, 12.001}, {10.003, 12.008}, 2, {3}, {7}, 2, 1},
        // A sound with no request shortly before it is no effect's (a tune's); the
        // request after a silence was not heard.
        MatchCase{"TooLateIsNoMatch", {10.0}, {10.5}, 0, {}, {}, 1, 0},
        // A request is heard once: a second onset of the same sound (a gap in it) is not
        // matched again.
        MatchCase{"OnceEach", {10.0}, {10.004, 10.08}, 1, {4}, {}, 1, 1},
        MatchCase{"NothingRequested", {}, {10.0}, 0, {}, {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

SoundRunFigures runOf(std::vector<double> coldMs, std::vector<double> warmMs,
                      std::optional<double> silentHz) {
    SoundRunFigures run;
    run.coldMs = std::move(coldMs);
    run.warmMs = std::move(warmMs);
    run.silentWakeupsHz = silentHz;
    return run;
}

TEST(SoundBudget, TheMediansOfTheRunsAgainstTwelveMillisecondsAndEveryEffectHeard) {
    const std::vector<SoundRunFigures> runs = {runOf({4, 30}, {5}, 0), runOf({4, 9}, {6}, 0),
                                               runOf({3, 11}, {13}, 0.2)};
    EXPECT_EQ(play::soundBudgetLine(runs),
              "budget: cold_ms_median=ok(7<=12) cold_ms_worst=ok(11<=12) "
              "warm_ms_median=ok(6<=12) warm_ms_worst=ok(6<=12) unheard_after_silence=ok(0<=0) "
              "silent_audio_wakeups_hz=ok(0<=0.5) -> within budget");
    std::vector<SoundRunFigures> late = {runOf({4, 30}, {5}, 0), runOf({4, 13}, {6}, 0)};
    late[0].alone = 3; // one of three not heard in each run
    late[0].aloneHeard = 2;
    late[1].alone = 3;
    late[1].aloneHeard = 2;
    EXPECT_EQ(play::soundBudgetLine(late),
              "budget: cold_ms_median=OVER(12.75<=12) cold_ms_worst=OVER(21.5<=12) "
              "warm_ms_median=ok(5.5<=12) warm_ms_worst=ok(5.5<=12) "
              "unheard_after_silence=OVER(1<=0) silent_audio_wakeups_hz=ok(0<=0.5) -> over budget");
}

TEST(SoundBudget, NoWarmRequestAndNoSilenceAreUnmeasuredNeverWithinBudget) {
    const std::string line = play::soundBudgetLine({runOf({4}, {}, std::nullopt)});
    EXPECT_EQ(line, "budget: cold_ms_median=ok(4<=12) cold_ms_worst=ok(4<=12) "
                    "warm_ms_median=unmeasured warm_ms_worst=unmeasured "
                    "unheard_after_silence=ok(0<=0) "
                    "silent_audio_wakeups_hz=unmeasured -> not all measured (3)");
}

TEST(SoundLine, SaysNAForWhatNoRequestMeasured) {
    SoundRunFigures run = runOf({4, 6}, {}, 0.5);
    run.requests = 3;
    run.heard = 2;
    run.alone = 2;
    run.aloneHeard = 2;
    run.silentWakers = "PulseHotplug:5";
    EXPECT_EQ(play::soundLine(run),
              "effects=3 heard=2 after_silence=2 heard_after_silence=2 cold=2 warm=0 "
              "cold_ms_median=5.0 cold_ms_max=6.0 warm_ms_median=NA warm_ms_max=NA "
              "silent_audio_wakeups_hz=0.5 silent_wakers=PulseHotplug:5");
}

TEST(EventTimes, TheGamesHitsOfTheNamedProbe) {
    const std::string script = "  4242  2701.571565: palumek_bench_7:effect: (55d0)\n"
                               "  4243  2701.600000: palumek_bench_7:effect: (55d0)\n"
                               "  4242  2701.700000: palumek_bench_7:tick: (55d0)\n"
                               "  4242  2702.165267: palumek_bench_7:effect: (55d0)\n";
    const std::vector<double> times = play::eventTimes(script, 4242, "effect");
    ASSERT_EQ(times.size(), 2u);
    EXPECT_DOUBLE_EQ(times[0], 2701.571565);
    EXPECT_DOUBLE_EQ(times[1], 2702.165267);
}

} // namespace
