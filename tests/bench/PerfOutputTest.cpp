// Reading perf stat's counters, nm's symbols and the probe hits of perf script.
#include "play/PerfOutput.h"
#include "vcl/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// perf stat -x, as it writes it for -p (with its comment line first).
constexpr const char* kStat = "# started on Fri Dec 18 17:36:55 2026\n"
                              "\n"
                              "1023.51,msec,task-clock,8012345678,100.00,0.128,CPUs utilized\n"
                              "4410,,raw_syscalls:sys_enter,8012345678,100.00,,\n"
                              "<not counted>,,context-switches,0,0.00,,\n";

TEST(PerfStat, CountsAreReadByTheirEventsName) {
    EXPECT_EQ(play::counterOf(kStat, "task-clock"), 1023.51);
    EXPECT_EQ(play::counterOf(kStat, "raw_syscalls:sys_enter"), 4410);
}

TEST(PerfStat, AnEventNotCountedOrMissingHasNoCount) {
    EXPECT_EQ(play::counterOf(kStat, "context-switches"), std::nullopt);
    EXPECT_EQ(play::counterOf(kStat, "cycles"), std::nullopt);
    EXPECT_EQ(play::counterOf("", "task-clock"), std::nullopt);
}

TEST(PerfStat, TheEventMayBeTheFourthField) {
    EXPECT_EQ(play::counterOf("812,,cpu_core,context-switches,100\n", "context-switches"), 812);
}

TEST(Symbols, TheFirstTextSymbolWithThePrefixAndNoPartsOfOthers) {
    const std::string nm = "0000000000012340 t _ZN6Tform111Timer1TimerEPN3vcl7TObjectE.cold\n"
                           "0000000000045600 W _ZN6Tform111Timer1TimerEPN3vcl7TObjectEx\n"
                           "                 U _ZN3vcl7ShowBoxEv\n"
                           "0000000000045678 T _ZN6Tform111Timer1TimerEPN3vcl7TObjectE\n"
                           "0000000000045999 T _ZN6Tform111Timer1TimerEPN3vcl7TObjectEi\n";
    EXPECT_EQ(play::findSymbol(nm, "_ZN6Tform111Timer1TimerE"),
              "_ZN6Tform111Timer1TimerEPN3vcl7TObjectE");
    EXPECT_EQ(play::findSymbol(nm, "_ZN3vcl7ShowBoxE"), "");
}

// perf script -F pid,time,event,trace lines of one game, pid 4242, as perf writes them:
// "4242 10279.653742:  g:tick: (556356a56750)". Times in seconds.
std::string hit(double seconds, const std::string& event, int pid = 4242) {
    char time[32];
    std::snprintf(time, sizeof time, "%.6f", seconds);
    std::string trace = event == "sched:sched_process_exec"
                            ? "filename=/build/palumek pid=" + std::to_string(pid) + " old_pid=1"
                            : "(55d0c0ffee00)";
    return "  " + std::to_string(pid) + " " + time + ": " + event + ": " + trace + "\n";
}

// The game's tick, in seconds as perf prints its times.
constexpr double kPeriod = vcl::kTimerResolutionUs / 1e6;

TEST(ProbeHits, FirstFrameTicksAndTheirPresents) {
    std::string script = hit(100.0, "sched:sched_process_exec");
    script += hit(100.0362, "g:present__return"); // the first frame, before the play
    // The play from 101 s to 102 s: ticks a period apart, each shown 80 us later, but
    // one gap of 30 ms and one of 3 ms (a catch-up).
    double t = 101.01;
    const double gaps[] = {kPeriod, kPeriod, 0.030, 0.003, kPeriod};
    script += hit(t, "g:tick");
    script += hit(t + 0.00008, "g:present__return");
    for (const double gap : gaps) {
        t += gap;
        script += hit(t, "g:tick");
        script += hit(t + 0.00008, "g:present__return");
    }
    script += hit(101.5, "g:tick", 999); // another process
    script += hit(103.0, "g:tick");      // after the play
    const play::TickFigures figures =
        play::tickFigures(script, 4242, "/build/palumek", 101e6, 102e6);
    ASSERT_TRUE(figures.firstFrameMs);
    EXPECT_NEAR(*figures.firstFrameMs, 36.2, 1e-6);
    ASSERT_TRUE(figures.tickHz && figures.tickMinMs && figures.tickMaxMs);
    EXPECT_NEAR(*figures.tickHz, 5 / (3 * kPeriod + 0.033), 1e-3);
    EXPECT_NEAR(*figures.tickMinMs, 3, 1e-3);
    EXPECT_NEAR(*figures.tickMaxMs, 30, 1e-3);
    EXPECT_EQ(figures.bursts, 1);
    EXPECT_EQ(figures.pauses, 0);
    ASSERT_TRUE(figures.tickToScreenUs);
    EXPECT_NEAR(*figures.tickToScreenUs, 80, 1);
    ASSERT_EQ(figures.oddGaps.size(), 2u);
    EXPECT_EQ(figures.oddGaps[0], "gap of 30.00 ms at 0.071 s of play");
    EXPECT_EQ(figures.oddGaps[1], "gap of 3.00 ms at 0.074 s of play");
}

TEST(ProbeHits, AGapWithTheQuestionUpIsAPauseNotATickGap) {
    std::string script = hit(10.0, "sched:sched_process_exec");
    script += hit(11.0, "g:tick");
    script += hit(11.0 + kPeriod, "g:tick");
    script += hit(11.0 + kPeriod + 0.001, "g:box"); // the question opens in this tick
    script += hit(14.0, "g:present__return");       // no tick of its own: not a latency
    script += hit(15.0, "g:tick");                  // after "Yes"
    script += hit(15.0 + 2 * kPeriod, "g:tick");
    const play::TickFigures figures =
        play::tickFigures(script, 4242, "/build/palumek", 10.5e6, 20e6);
    EXPECT_EQ(figures.pauses, 1);
    ASSERT_TRUE(figures.tickMinMs && figures.tickMaxMs);
    EXPECT_NEAR(*figures.tickMinMs, kPeriod * 1000, 1e-3);
    EXPECT_NEAR(*figures.tickMaxMs, 2 * kPeriod * 1000, 1e-3);
    EXPECT_NEAR(*figures.tickHz, 2 / (3 * kPeriod), 1e-3);
    EXPECT_EQ(figures.tickToScreenUs, std::nullopt);
    ASSERT_TRUE(figures.firstFrameMs); // the first present, wherever it comes
    EXPECT_NEAR(*figures.firstFrameMs, 4000, 1e-3);
}

TEST(ProbeHits, WithoutTheGamesExecNothingIsMeasured) {
    std::string script = hit(11.0, "g:tick") + hit(11.0 + kPeriod, "g:tick");
    script += hit(10.0, "sched:sched_process_exec", 777); // some other program's exec
    const play::TickFigures figures = play::tickFigures(script, 4242, "/build/palumek", 0, 20e6);
    EXPECT_EQ(figures.tickHz, std::nullopt);
    EXPECT_EQ(figures.pauses, std::nullopt);
    EXPECT_EQ(figures.firstFrameMs, std::nullopt);
}

TEST(ProbeHits, OneTickAloneGivesNoRateButItsPauses) {
    const std::string script = hit(10.0, "sched:sched_process_exec") + hit(11.0, "g:tick");
    const play::TickFigures figures = play::tickFigures(script, 4242, "/build/palumek", 0, 20e6);
    EXPECT_EQ(figures.tickHz, std::nullopt);
    EXPECT_EQ(figures.bursts, std::nullopt);
    EXPECT_EQ(figures.pauses, 0);
}

} // namespace
