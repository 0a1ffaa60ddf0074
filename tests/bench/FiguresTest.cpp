// The medians over the runs and the budget line the play measurement ends with.
#include "play/Figures.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using play::RunFigures;

// Figures left out keep the "NA" they start with, which counts as not measured. A name that
// RunFigures does not know throws, so a misspelt one cannot pass unnoticed.
RunFigures runWith(const std::vector<std::pair<std::string, std::string>>& values) {
    RunFigures run;
    for (const auto& [name, value] : values)
        run[name] = value;
    return run;
}

// The length is compared first: the subtraction is unsigned and would wrap for a text shorter than
// the end.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct MedianCase {
    const char* name;
    std::vector<std::string> values; // one figure's text in each run
    std::optional<double> median;
};

void PrintTo(const MedianCase& c, std::ostream* out) {
    *out << c.name;
}

class Median : public testing::TestWithParam<MedianCase> {};

TEST_P(Median, OverTheRunsThatMeasuredIt) {
    std::vector<RunFigures> runs;
    for (const std::string& value : GetParam().values)
        runs.push_back(runWith({{"tick_hz", value}}));
    // Compared as optionals, so a figure nobody measured must give no value at all, not 0.
    EXPECT_EQ(play::median(runs, "tick_hz"), GetParam().median);
}

// The even case sorts to 1, 3, 4, 100 and gives (3 + 4) / 2 = 3.5. With NA left out, 2 and 6 give
// 4. A marked value counts as its bare number: 38, 40, 1500 has 40 in the middle.
INSTANTIATE_TEST_SUITE_P(
    Figures, Median,
    testing::Values(MedianCase{"OneRun", {"63.998"}, 63.998},
                    MedianCase{"OddCountTakesTheMiddle", {"64.5", "63.9", "64.1"}, 64.1},
                    MedianCase{"EvenCountTakesTheMeanOfTheMiddleTwo", {"4", "1", "3", "100"}, 3.5},
                    MedianCase{"NotMeasuredIsLeftOut", {"NA", "2", "NA", "6"}, 4},
                    MedianCase{"MarksAreTakenOff", {"~40", "<1500", "38"}, 40},
                    MedianCase{"NoRunMeasuredIt", {"NA", "NA"}, std::nullopt},
                    MedianCase{"NoRuns", {}, std::nullopt}),
    [](const testing::TestParamInfo<MedianCase>& info) { return info.param.name; });

TEST(Figures, AwkNumbersShowWholeNumbersBareAndOthersWithSixDigits) {
    EXPECT_EQ(play::awkNumber(25), "25");
    EXPECT_EQ(play::awkNumber(1.0), "1");
    EXPECT_EQ(play::awkNumber(0.97), "0.97");
    // Six significant digits, not six decimals: two before the point leave four after it.
    EXPECT_EQ(play::awkNumber(63.99849), "63.9985");
    EXPECT_EQ(play::awkNumber(-0.25), "-0.25");
}

TEST(Figures, MedianLineNamesEveryFigureInOrder) {
    const std::vector<RunFigures> runs = {runWith({{"cpu_pct", "1.10"}, {"pauses", "0"}}),
                                          runWith({{"cpu_pct", "1.30"}, {"pauses", "2"}})};
    const std::string line = play::medianLine(runs);
    // rfind() from position 0 can match only at the very start, so this asks what the line begins
    // with. The median of 1.10 and 1.30 is 1.2, and a figure without a value is still named, as
    // NA.
    EXPECT_EQ(line.rfind("median_of=2 cpu_pct=1.2 xserver_cpu_pct=NA peak_rss_mb=NA", 0), 0u)
        << line;
    EXPECT_NE(line.find(" pauses=1 "), std::string::npos) << line;
    EXPECT_TRUE(endsWith(line, " stream_extra_ratio=NA")) << line;
}

// A run within every limit of the budget.
RunFigures withinBudget() {
    // The tests below start from this run and spoil one or two figures, so each value here has to
    // stay inside its limit or their verdicts change.
    return runWith({{"cpu_ratio", "0.97"},
                    {"total_ratio", "0.62"},
                    {"peak_rss_mb", "22.0"},
                    {"first_frame_ms", "36.3"},
                    {"box_all_wakeups_hz", "0.5"},
                    {"main_wakeups_hz", "68"},
                    {"stream_extra_ratio", "0.45"}});
}

TEST(Budget, AllWithinTheLimits) {
    // The whole line is compared, which also fixes the order of the figures and their form, such
    // as 22.0 shown as 22. Wake-ups are divided by the 64 ticks of a second: 68 / 64 = 1.0625.
    EXPECT_EQ(play::budgetLine({withinBudget()}),
              "budget: cpu_ratio=ok(0.97<=1) total_ratio=ok(0.62<=1) peak_rss_mb=ok(22<=25) "
              "first_frame_ms_worst=ok(36.3<=100) box_all_wakeups_hz=ok(0.5<=2) "
              "main_wakeups_per_tick=ok(1.0625<=1.2) stream_extra_ratio=ok(0.45<=1) "
              "-> within budget");
}

TEST(Budget, AMedianOverItsLimitIsOverAndALimitItselfIsWithin) {
    RunFigures run = withinBudget();
    // 80 / 64 = 1.25 is above 1.2, and this one figure turns the whole verdict.
    run["main_wakeups_hz"] = "80"; // 1.25 a tick
    run["cpu_ratio"] = "1.00";
    const std::string line = play::budgetLine({run});
    EXPECT_NE(line.find(" cpu_ratio=ok(1<=1) "), std::string::npos) << line;
    EXPECT_NE(line.find(" main_wakeups_per_tick=OVER(1.25<=1.2) "), std::string::npos) << line;
    EXPECT_TRUE(endsWith(line, " -> over budget")) << line;
}

TEST(Budget, TheFirstFrameCountsInItsWorstRunNotItsMedian) {
    std::vector<RunFigures> runs(3, withinBudget());
    // The runs hold 36.3, 120 and 36.3. Their median would pass the limit of 100, so only taking
    // the worst run gives OVER; the ~ is dropped before comparing.
    runs[1]["first_frame_ms"] = "~120";
    const std::string line = play::budgetLine(runs);
    EXPECT_NE(line.find(" first_frame_ms_worst=OVER(120<=100) "), std::string::npos) << line;
    EXPECT_NE(line.find("-> over budget"), std::string::npos) << line;
}

TEST(Budget, WhatNoRunMeasuredIsUnmeasuredNeitherOverNorWithin) {
    RunFigures run = withinBudget();
    run["stream_extra_ratio"] = "NA";
    run["cpu_ratio"] = "NA";
    // Both runs lack the same two figures; had either run measured one, that value would be
    // judged.
    const std::string line = play::budgetLine({run, run});
    EXPECT_EQ(line.rfind("budget: cpu_ratio=unmeasured total_ratio=ok(0.62<=1)", 0), 0u) << line;
    EXPECT_TRUE(endsWith(line, " stream_extra_ratio=unmeasured -> not all measured (2)")) << line;
}

TEST(Budget, OverCountsBeforeUnmeasured) {
    RunFigures run = withinBudget();
    run["stream_extra_ratio"] = "NA";
    // 30.5 is over 25 while another figure is unmeasured: one known breach is enough for the
    // verdict.
    run["peak_rss_mb"] = "30.5";
    EXPECT_TRUE(endsWith(play::budgetLine({run}), " -> over budget"));
}

TEST(Figures, AnUnknownFigureNameIsRefused) {
    RunFigures run;
    // Unlike a std::map, which would add the name, the lookup throws.
    EXPECT_THROW(run["cpu_percent"], std::out_of_range);
    EXPECT_EQ(run["cpu_pct"], "NA");
}

} // namespace
