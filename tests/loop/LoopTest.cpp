// The message loop's contract, on a plain form with a timer: the order of service,
// timer delivery, exceptions in handlers, Halt, and blocking while idle.
#include "support/headless/GameDriver.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Runtime.h"
#include "win/Mci.h"
#include "win/Mmsystem.h"
#include "win/Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

using harness::GameDriver;

namespace {

// What the probe's handlers did, in order, with the clock at each.
struct Probe {
    std::vector<std::string> log;
    std::vector<std::string> moves; // "x,y" of each move the form got, " left" while held
    std::vector<int64_t> tickTimes;
    int64_t slowTickUs = 0; // the next tick spends this long
    int64_t slowMoveUs = 0; // the next mouse move spends this long
    std::string throwOnKey; // the message a key press fails with
    bool abortOnKey = false;
    bool haltOnKey = false;
    bool formDestroyed = false;
};
Probe probe;

class ProbeForm : public TForm {
  public:
    explicit ProbeForm(TComponent* owner) : TForm(owner) {
        WindowState = wsMaximized;
        Color = clWhite;
        timer = new TTimer(this);
        timer->Interval = 1;
        timer->OnTimer = [](TObject*) {
            probe.log.push_back("tick");
            probe.tickTimes.push_back(Application->Backend().nowUs());
            auto& b = static_cast<backend::HeadlessBackend&>(Application->Backend());
            b.spend(std::exchange(probe.slowTickUs, 0));
        };
        OnMouseMove = [](TObject*, TShiftState shift, int x, int y) {
            probe.log.push_back("move " + std::to_string(x));
            probe.moves.push_back(std::to_string(x) + "," + std::to_string(y) +
                                  (shift & ssLeft ? " left" : ""));
            auto& b = static_cast<backend::HeadlessBackend&>(Application->Backend());
            b.spend(std::exchange(probe.slowMoveUs, 0));
        };
        OnKeyPress = [](TObject*, char& key) {
            probe.log.push_back(std::string("key ") + key);
            if (probe.haltOnKey) Halt(0);
            if (probe.abortOnKey) throw EAbort();
            if (!probe.throwOnKey.empty()) throw Exception(probe.throwOnKey);
            probe.log.push_back("key done");
        };
    }
    ~ProbeForm() override { probe.formDestroyed = true; }
    void PaintBackground(vcl::Canvas& canvas) override {
        probe.log.push_back("paint");
        TForm::PaintBackground(canvas);
    }
    TTimer* timer;
};
ProbeForm* probeForm = nullptr;

int probeProgram(backend::Backend& backend) {
    return vcl::RunProgram(backend, [] {
        Application->Initialize();
        Application->SetTitle("Probe");
        Application->CreateForm(probeForm);
        Application->Run();
        Halt();
    });
}

class LoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        probe = Probe{};
        game.start();
        probe.log.clear();
    }
    GameDriver game{320, 240, probeProgram};
};

TEST_F(LoopTest, InputComesBeforePaintingAndPaintingBeforeTheTimer) {
    // The move handler runs long enough for the timer to fall due while a key is
    // still waiting and the screen needs painting.
    probe.slowMoveUs = 3 * GameDriver::kTickUs;
    backend::Event text;
    text.kind = backend::Event::Kind::Text;
    text.codepoint = 'a';
    game.backend().push(text);
    probeForm->Invalidate();
    game.moveMouse(10, 10);
    std::vector<std::string> expected = {"key a", "key done", "move 10", "paint", "tick"};
    // The key was queued first, then the move: both before the paint, the tick last.
    EXPECT_EQ(probe.log, expected);
}

// Input that waits in the queue together, as a fast mouse leaves it between two looks of
// the window: what the form's handlers get.
struct QueuedInput {
    const char* name;
    std::vector<backend::Event> queued;
    std::vector<std::string> moves; // the moves the form gets
    std::vector<std::string> log;   // all its handlers, in order
};

void PrintTo(const QueuedInput& row, std::ostream* out) {
    *out << row.name;
}

backend::Event mouse(backend::Event::Kind kind, int x, int y = 5) {
    backend::Event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}
backend::Event move(int x, int y = 5) {
    return mouse(backend::Event::Kind::MouseMove, x, y);
}
backend::Event down(int x) {
    return mouse(backend::Event::Kind::MouseDown, x);
}
backend::Event up(int x) {
    return mouse(backend::Event::Kind::MouseUp, x);
}
backend::Event typed(char c) {
    backend::Event e;
    e.kind = backend::Event::Kind::Text;
    e.codepoint = static_cast<unsigned char>(c);
    return e;
}

class QueuedInputTest : public LoopTest, public ::testing::WithParamInterface<QueuedInput> {};

TEST_P(QueuedInputTest, MovesInARowAreHandedOnAsOneAtTheLatestPlace) {
    const QueuedInput& row = GetParam();
    probeForm->timer->Enabled = false;
    for (size_t i = 0; i + 1 < row.queued.size(); ++i)
        game.backend().push(row.queued[i]);
    game.moveMouse(row.queued.back().x, row.queued.back().y); // the last one, and run
    EXPECT_EQ(probe.moves, row.moves);
    EXPECT_EQ(probe.log, row.log);
}

INSTANTIATE_TEST_SUITE_P(
    Queues, QueuedInputTest,
    ::testing::Values(
        QueuedInput{"one_move", {move(10)}, {"10,5"}, {"move 10"}},
        QueuedInput{"moves_in_a_row", {move(10), move(20, 7), move(30, 9)}, {"30,9"}, {"move 30"}},
        QueuedInput{"a_press_between_keeps_its_place",
                    {move(10), move(20), down(20), move(30), move(40)},
                    {"20,5", "40,5 left"},
                    {"move 20", "move 40"}},
        QueuedInput{"a_release_between_keeps_its_place",
                    {down(5), move(10), move(20), up(20), move(30), move(40)},
                    {"20,5 left", "40,5"},
                    {"move 20", "move 40"}},
        QueuedInput{"a_key_between_keeps_its_place",
                    {move(10), move(15), typed('a'), move(20), move(30)},
                    {"15,5", "30,5"},
                    {"move 15", "key a", "key done", "move 30"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoopTest, AMoveAlreadyHandedOnIsNotTakenBack) {
    probeForm->timer->Enabled = false;
    game.moveMouse(10, 5);
    game.moveMouse(20, 5);
    EXPECT_EQ(probe.moves, (std::vector<std::string>{"10,5", "20,5"}));
}

TEST_F(LoopTest, DeliversSixtyFourTicksASecondWhateverShorterIntervalIsAsked) {
    game.advance(1000000);
    EXPECT_EQ(probe.tickTimes.size(), 64u);
    for (size_t i = 0; i < probe.tickTimes.size(); ++i)
        EXPECT_EQ(probe.tickTimes[i], static_cast<int64_t>(i + 1) * GameDriver::kTickUs);
}

TEST_F(LoopTest, ASlowHandlerIsFollowedByOneTickAndNoCatchingUp) {
    game.ticks(1);
    probe.slowTickUs = 100000; // this tick takes 100 ms: six periods go by
    game.ticks(1);
    constexpr int64_t tick = GameDriver::kTickUs;
    game.advance(9 * tick - game.backend().nowUs());
    // One late tick at once, then back on the 64 Hz beat: the missed periods are dropped.
    std::vector<int64_t> expected = {tick, 2 * tick, 2 * tick + 100000, 9 * tick};
    EXPECT_EQ(probe.tickTimes, expected);
}

struct ErrorText {
    std::string message;
    std::string shown;
};

// Shown in the test's name: the handler's message and the box's text.
void PrintTo(const ErrorText& text, std::ostream* out) {
    *out << text.message << " is shown as " << text.shown;
}

// The case's name: the message's letters and digits.
std::string errorTextName(const ::testing::TestParamInfo<ErrorText>& info) {
    std::string name;
    for (const char c : info.param.message)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

class ErrorBoxTest : public LoopTest, public ::testing::WithParamInterface<ErrorText> {};

TEST_P(ErrorBoxTest, AFailingHandlerShowsTheErrorBoxWhileTheTimerTicksOn) {
    probe.throwOnKey = GetParam().message;
    game.type('x');
    TMessageForm* box = game.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption, "Probe");
    EXPECT_EQ(box->Text(), GetParam().shown);
    EXPECT_EQ(box->Icon(), vcl::BoxIcon::Stop);
    ASSERT_EQ(box->Buttons().size(), 1u);
    EXPECT_EQ(box->Buttons()[0].caption, "OK");
    // The rest of the handler did not run.
    EXPECT_EQ(std::count(probe.log.begin(), probe.log.end(), "key done"), 0);

    size_t ticksBefore = probe.tickTimes.size();
    game.ticks(4);
    EXPECT_EQ(probe.tickTimes.size(), ticksBefore + 4);
    game.moveMouse(5, 5); // held back from the form while the box is open
    probeForm->timer->Enabled = false;
    game.key(backend::Key::Enter);
    EXPECT_EQ(game.box(), nullptr);
    probe.log.clear();
    game.moveMouse(6, 6);
    EXPECT_EQ(probe.log, std::vector<std::string>{"move 6"});
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxTest,
                         ::testing::Values(ErrorText{"Boom", "Boom."}, ErrorText{"Done.", "Done."},
                                           ErrorText{"Wow!", "Wow!"},
                                           ErrorText{"code 9", "code 9."},
                                           ErrorText{"a (b)", "a (b)"}),
                         errorTextName);

TEST_F(LoopTest, TheSilentAbortShowsNoBox) {
    probe.abortOnKey = true;
    game.type('x');
    EXPECT_EQ(game.box(), nullptr);
    EXPECT_FALSE(game.finished());
}

TEST_F(LoopTest, HaltInsideAHandlerCleansUpAndEndsWithCodeZero) {
    probe.haltOnKey = true;
    game.type('q');
    ASSERT_TRUE(game.finished());
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(probe.log.back(), "key q"); // nothing after Halt ran
    EXPECT_TRUE(probe.formDestroyed);
    EXPECT_FALSE(game.backend().windowOpen());
}

TEST_F(LoopTest, ClosingTheMainFormEndsTheProgramWithCodeZero) {
    game.closeWindow();
    ASSERT_TRUE(game.finished());
    EXPECT_EQ(game.exitCode(), 0);
}

TEST_F(LoopTest, AnIdleLoopBlocksInTheBackendInsteadOfSpinning) {
    probeForm->timer->Enabled = false;
    game.advance(1000); // let the loop settle into its wait
    int waitsBefore = game.backend().waitCount();
    game.advance(10 * 1000000);
    // Ten seconds of nothing: a blocking wait (and the driver's wake-up), however long
    // it lasts, instead of one wait per timer period or poll.
    EXPECT_LE(game.backend().waitCount() - waitsBefore, 4);
    EXPECT_TRUE(probe.tickTimes.empty());
}

TEST_F(LoopTest, EnablingATimerWithNoneLeftRaisesNotEnoughTimers) {
    probeForm->timer->Enabled = false;
    game.backend().setTimersAvailable(0);
    try {
        probeForm->timer->Enabled = true;
        FAIL() << "no error";
    } catch (const EOutOfResources& error) {
        EXPECT_STREQ(error.what(), "Not enough timers available");
    }
}

} // namespace

namespace {

class FailingCreateForm : public TForm {
  public:
    explicit FailingCreateForm(TComponent* owner) : TForm(owner) {
        WindowState = wsMaximized;
        OnCreate = [](TObject*) { throw Exception("No se pudo crear"); };
    }
};
FailingCreateForm* failingForm = nullptr;

TEST(CreationHandler, AFailureIsShownInTheErrorBoxAndTheStartGoesOn) {
    GameDriver game(320, 240, [](backend::Backend& backend) {
        return vcl::RunProgram(backend, [] {
            Application->SetTitle("Probe");
            Application->CreateForm(failingForm);
            Application->Run();
            Halt();
        });
    });
    game.start();
    TMessageForm* box = game.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text(), "No se pudo crear.");
    EXPECT_EQ(box->Caption, "Probe");
    game.key(backend::Key::Enter);
    EXPECT_EQ(game.box(), nullptr);
    ASSERT_FALSE(game.finished());
    EXPECT_TRUE(failingForm->Visible) << "the loop runs with the form shown";
    game.closeWindow();
    EXPECT_EQ(game.exitCode(), 0);
}

// What a program's body found of its run while it ran.
struct RunSeen {
    backend::Backend* machine = nullptr;
    backend::Backend* runtimesMachine = nullptr;
    bool applicationIsTheRuntimes = false;
};
RunSeen seen;

// A run owns the machine and the application object while it lasts and leaves neither
// behind: the next run, on another machine, finds only its own.
TEST(ProgramRun, OwnsTheMachineAndTheApplicationWhileItRunsAndLeavesNeitherBehind) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        backend::HeadlessBackend machine(320, 240);
        seen = {};
        const int code = vcl::RunProgram(machine, [] {
            seen.machine = &win::Session::current()->machine();
            seen.runtimesMachine = &vcl::Runtime::current().backend();
            seen.applicationIsTheRuntimes =
                Application && Application == &vcl::Runtime::current().application();
            Halt(3);
        });
        EXPECT_EQ(code, 3);
        EXPECT_EQ(seen.machine, &machine);
        EXPECT_EQ(seen.runtimesMachine, &machine);
        EXPECT_TRUE(seen.applicationIsTheRuntimes);
        EXPECT_EQ(win::Session::current(), nullptr);
        EXPECT_EQ(Application, nullptr);
    }
}

// Between two runs the system calls reach no machine: each fails the way it fails on a
// machine without the device it needs, and nothing of the last run is found.
constexpr const char* kMissingTune = "palumek-no-such-tune.mp3";

MCIERROR openTune(const char* name) {
    MCI_OPEN_PARMSA open{};
    open.lpstrElementName = name;
    return mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open));
}

std::string fileNotFoundText() {
    char text[4096];
    return mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, text, sizeof text) ? text : "";
}

std::string textInTheRun;

TEST(ProgramRun, BetweenRunsTheSystemCallsFailAsWithoutADevice) {
    {
        backend::HeadlessBackend machine(320, 240);
        vcl::RunProgram(machine, [] {
            if (openTune(kMissingTune) == MCIERR_FILE_NOT_FOUND) textInTheRun = fileNotFoundText();
            Halt(0);
        });
    }
    ASSERT_EQ(win::Session::current(), nullptr);
    EXPECT_NE(textInTheRun.find(kMissingTune), std::string::npos) << textInTheRun;

    EXPECT_EQ(PlaySoundA("buena", GetModuleHandleA(nullptr), SND_RESOURCE | SND_ASYNC), 0);
    EXPECT_EQ(PostMessageA(0x100, MM_MCINOTIFY, 0, 0), 0);
    EXPECT_EQ(openTune(kMissingTune), MCIERR_HARDWARE);
    MCI_GENERIC_PARMS close{};
    EXPECT_EQ(mciSendCommandA(1, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&close)),
              MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(fileNotFoundText().find(kMissingTune), std::string::npos) << fileNotFoundText();
}

} // namespace
