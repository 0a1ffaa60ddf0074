// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) while the prize tune
// plays: the program ends with exit code 0 and closes the tune on its way out.
#include "support/desktop/ChildProcess.h"
#include "support/desktop/Process.h"
#include "support/desktop/TuneFormats.h"
#include "support/headless/TempDir.h"
#include "support/headless/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct EndSignal {
    const char* name;
    int number;
};

void PrintTo(const EndSignal& row, std::ostream* out) {
    *out << row.name;
}

// The probe program, started in `folder` with its output on a pipe.
class Probe {
  public:
    explicit Probe(const std::string& folder) {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
        // SDL's disk driver wants a regular file: newer SDL refuses /dev/null. Its
        // greeting on stderr goes to /dev/null.
        harness::ChildOptions options;
        options.environment = {{"SDL_VIDEODRIVER", "dummy"},
                               {"SDL_AUDIODRIVER", "disk"},
                               {"SDL_DISKAUDIOFILE", folder + "/audio.raw"}};
        options.folder = folder;
        options.descriptors = {{STDOUT_FILENO, pipeEnds[1]}};
        program_ = std::make_unique<harness::ChildProcess>(std::vector<std::string>{SIGNAL_PROBE},
                                                           options);
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    ~Probe() {
        program_.reset();
        if (output_ >= 0) close(output_);
    }

    // The next line it prints, or "" when none comes within the limit.
    std::string readLine(std::chrono::milliseconds limit) {
        return harness::readLine(output_, limit).value_or("");
    }

    void signal(int number) { program_->signal(number); }

    // How it ended, once it has within the limit.
    std::optional<harness::ProcessExit> waitForEnd(std::chrono::milliseconds limit) {
        return program_->waitForExit(limit);
    }

    bool started() const { return program_ && program_->started(); }

  private:
    std::unique_ptr<harness::ChildProcess> program_;
    int output_ = -1;
};

class SignalEnd : public ::testing::TestWithParam<EndSignal> {};

TEST_P(SignalEnd, EndsWithCodeZeroAndTheTuneClosed) {
    if (!harness::haveProgram("lame")) GTEST_SKIP() << "lame is not installed";
    harness::TempDir dir;
    ASSERT_EQ(harness::makeToneMp3(dir.file("premio.mp3"), 22050, 440, 10), "");

    Probe probe(dir.path());
    ASSERT_TRUE(probe.started());
    ASSERT_EQ(probe.readLine(10s), "playing");
    probe.signal(GetParam().number);
    const std::optional<harness::ProcessExit> end = probe.waitForEnd(10s);
    ASSERT_TRUE(end.has_value()) << "the program did not end";
    EXPECT_TRUE(end->exited) << "ended by signal " << end->code;
    if (end->exited) {
        EXPECT_EQ(end->code, 0);
    }
    EXPECT_EQ(probe.readLine(1s), "closed 1 held 0");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd,
                         ::testing::Values(EndSignal{"SIGTERM", SIGTERM},
                                           EndSignal{"SIGINT", SIGINT},
                                           EndSignal{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
