// The R command on the headless screen: two notices around the switch to 800 x 600,
// the record the switch hands to the system, and the game standing still meanwhile.
#include "support/headless/GameDriver.h"
#include "support/headless/GameState.h"
#include "vcl/Graphics.h"
#include "win/DisplaySettings.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using harness::GameDriver;

namespace {

using backend::DisplayMode;
using backend::Key;

const std::string kFirstNotice = "Cambiar a Resolucion 800x600";
const std::string kSecondNotice = "Pulse Ok Para Continuar";

// Records the display-mode records the game hands over, for the length of a test.
class RecordWatch {
  public:
    // The watcher captures this, so the object must stay where it was built; the destructor takes
    // the watcher off before the vectors it writes to are gone.
    RecordWatch() {
        win::watchDisplayChanges([this](const DEVMODEA& mode, uint32_t flags) {
            records.push_back(mode);
            flags_.push_back(flags);
        });
    }
    ~RecordWatch() { win::watchDisplayChanges({}); }
    std::vector<DEVMODEA> records;
    std::vector<uint32_t> flags_;
};

// Checks that the open box is a notice with this text, placed in the middle of the
// screen and drawn there.
void expectNotice(GameDriver& game, const std::string& text) {
    TMessageForm* box = game.box();
    // A failed ASSERT leaves this helper, not the test that called it, so the callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE to stop there as well.
    ASSERT_NE(box, nullptr) << "no notice is open";
    EXPECT_EQ(box->Text(), text);
    EXPECT_EQ(box->Caption, Application->Title());
    EXPECT_EQ(box->Icon(), vcl::BoxIcon::None);
    ASSERT_EQ(box->Buttons().size(), 1u);
    EXPECT_EQ(box->Buttons()[0].caption, "OK");
    // The one button is both the default and the cancel button, so Enter and Esc both close the
    // notice as OK does.
    EXPECT_EQ(box->DefaultIndex(), 0);
    EXPECT_EQ(box->CancelIndex(), 0);
    // Read at the call, so after the switch the second notice is measured against 800 x 600: a box
    // 300 wide must then stand at (800 - 300) / 2 = 250.
    const int width = game.backend().screenWidth(), height = game.backend().screenHeight();
    EXPECT_EQ(box->Left, (width - box->Width) / 2);
    EXPECT_EQ(box->Top, (height - box->Height) / 2);
    // Its caption bar is on the screen where the box stands.
    EXPECT_EQ(game.pixel(box->Left + box->Width / 2, box->Top + 5), ColorToRGB(clActiveCaption));
    EXPECT_TRUE(game.backend().pointerVisible());
}

enum class Closing { Enter, Esc, OkButton, CloseBox };

void closeNotice(GameDriver& game, Closing how) {
    switch (how) {
    case Closing::Enter:
        return game.key(Key::Enter);
    case Closing::Esc:
        return game.type(27);
    case Closing::OkButton:
        return game.clickButton("OK");
    case Closing::CloseBox: {
        TRect close = game.box()->CloseBoxRect();
        return game.click(close.x + close.w / 2, close.y + close.h / 2);
    }
    }
}

// The window fills the screen, with the sky blue below the layout.
void expectWindowFillsTheScreen(GameDriver& game) {
    const int width = game.backend().screenWidth(), height = game.backend().screenHeight();
    EXPECT_EQ(form1->Width, width);
    EXPECT_EQ(form1->Height, height);
    EXPECT_EQ(game.pixel(width - 1, height - 1), clSkyBlue);
    EXPECT_EQ(game.pixel(10, height - 1), clSkyBlue);
}

// After the command the ball goes on from where it stood with the steps it had, the
// timer starting a fresh period.
void expectPlayResumes(GameDriver& game, const harness::GameState& before) {
    // Call this right after the command ends, with no time run in between. One microsecond short
    // of a full period nothing may have moved; a timer that kept the time gone by before the
    // command would fire earlier. The last microsecond brings one tick, so a ball at 100 with movx
    // 4 must be at 104.
    game.advance(GameDriver::kTickUs - 1);
    EXPECT_EQ(harness::currentState(), before);
    game.advance(1);
    EXPECT_EQ(form1->balon->Left, before.ballLeft + before.movx);
    EXPECT_EQ(form1->balon->Top, before.ballTop + before.movy);
}

// Follows the command through its stages: R stops the timer and opens the first notice, closing it
// hands over the record and switches the screen, and closing the second notice starts the timer
// again. The state taken before R must hold at each stage.
TEST(ResolutionCommand, AsksForTheSizeAloneOnModeZeroBetweenTwoNotices) {
    RecordWatch watch;
    GameDriver game(1024, 768);
    // Mode 0 is neither the mode in use nor the one asked for.
    game.backend().setDisplayModes(
        {{1280, 1024, 16, 75, 2}, {1024, 768, 32, 60, 0}, {800, 600, 24, 72, 1}});
    game.start();
    game.ticks(3);
    const harness::GameState before = harness::currentState();
    const size_t sounds = game.backend().effects().size();

    game.type('r');
    ASSERT_NO_FATAL_FAILURE(expectNotice(game, kFirstNotice));
    EXPECT_FALSE(form1->Timer1->Enabled);
    EXPECT_TRUE(watch.records.empty());
    EXPECT_TRUE(game.backend().modeRequests().empty());
    // Time for ten ticks passes with the notice open; with the timer stopped, the ball must not
    // move.
    game.ticks(10);
    EXPECT_EQ(harness::currentState(), before);

    game.key(Key::Enter);
    ASSERT_NO_FATAL_FAILURE(expectNotice(game, kSecondNotice)); // centred on 800 x 600
    ASSERT_EQ(watch.records.size(), 1u);
    const DEVMODEA& asked = watch.records[0];
    EXPECT_EQ(watch.flags_[0], 0u);
    EXPECT_EQ(asked.dmSize, 156);
    EXPECT_EQ(asked.dmDriverExtra, 0);
    // DM_PELSWIDTH (0x80000) and DM_PELSHEIGHT (0x100000): the size alone is marked.
    EXPECT_EQ(asked.dmFields, 0x180000u);
    EXPECT_EQ(asked.dmPelsWidth, 800u);
    EXPECT_EQ(asked.dmPelsHeight, 600u);
    // Depth, rate and display flags still hold mode 0's 16, 75 and 2, not the 32, 60 and 0 in use
    // nor the 24, 72 and 1 of 800 x 600. Being unmarked, they do not stop the switch.
    EXPECT_EQ(asked.dmBitsPerPel, 16u);
    EXPECT_EQ(asked.dmDisplayFrequency, 75u);
    EXPECT_EQ(asked.dmDisplayFlags, 2u);
    EXPECT_EQ(game.backend().modeRequests(), (std::vector<std::pair<int, int>>{{800, 600}}));
    EXPECT_EQ(game.backend().screenWidth(), 800);
    EXPECT_EQ(game.backend().screenHeight(), 600);
    expectWindowFillsTheScreen(game);
    game.ticks(10);
    EXPECT_EQ(harness::currentState(), before);

    game.key(Key::Enter);
    EXPECT_EQ(game.box(), nullptr);
    EXPECT_TRUE(form1->Timer1->Enabled);
    EXPECT_EQ(harness::currentState(), before);
    EXPECT_EQ(game.backend().effects().size(), sounds);
    expectPlayResumes(game, before);
    EXPECT_EQ(game.backend().modeRequests().size(), 1u);
}

// A screen of a size with its modes, and the size it has once 800 x 600 was asked for.
struct DisplayCase {
    const char* name;
    int width, height;
    std::vector<DisplayMode> modes;
    // Where 800 x 600 is not listed, this is the starting size: the request is made and refused,
    // and the command still goes on to the second notice without an error box.
    int widthAfter, heightAfter;
    friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};

const DisplayCase kDisplayCases[] = {
    {"Already800x600", 800, 600, {{800, 600, 32, 60, 0}}, 800, 600},
    {"800x600NotOffered", 1024, 768, {{1024, 768, 32, 60, 0}, {640, 480, 32, 60, 0}}, 1024, 768},
    {"UpFrom640x480", 640, 480, {{640, 480, 32, 60, 0}, {800, 600, 32, 60, 0}}, 800, 600},
};

class WhateverTheDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(WhateverTheDisplay, TheCommandRunsInFull) {
    const DisplayCase& c = GetParam();
    GameDriver game(c.width, c.height);
    game.backend().setDisplayModes(c.modes);
    game.start();
    game.ticks(2);
    const harness::GameState before = harness::currentState();

    game.type('R');
    ASSERT_NO_FATAL_FAILURE(expectNotice(game, kFirstNotice));
    game.key(Key::Enter);
    ASSERT_NO_FATAL_FAILURE(expectNotice(game, kSecondNotice));
    // One request in each row, even when the screen has that size already or does not list it.
    EXPECT_EQ(game.backend().modeRequests(), (std::vector<std::pair<int, int>>{{800, 600}}));
    EXPECT_EQ(game.backend().screenWidth(), c.widthAfter);
    EXPECT_EQ(game.backend().screenHeight(), c.heightAfter);
    game.key(Key::Enter);
    EXPECT_EQ(game.box(), nullptr) << "an error was shown";
    EXPECT_FALSE(game.finished());
    EXPECT_EQ(harness::currentState(), before);
    expectWindowFillsTheScreen(game);
    expectPlayResumes(game, before);
}

INSTANTIATE_TEST_SUITE_P(ResolutionCommand, WhateverTheDisplay, ::testing::ValuesIn(kDisplayCases),
                         testing::PrintToStringParamName());

struct ClosingCase {
    const char* name;
    Closing how;
    friend void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }
};

const ClosingCase kClosingCases[] = {
    {"Enter", Closing::Enter},
    {"Esc", Closing::Esc},
    {"TheOkButton", Closing::OkButton},
    {"TheFramesCloseBox", Closing::CloseBox},
};

class NoticeClosedBy : public ::testing::TestWithParam<ClosingCase> {};

// Runs the command once for each way of closing, using the same way for both notices. Esc and the
// close box do not call the switch off.
TEST_P(NoticeClosedBy, ClosesLikeOk) {
    GameDriver game(1024, 768);
    game.backend().setDisplayModes({{1024, 768, 32, 60, 0}, {800, 600, 32, 60, 0}});
    game.start();
    game.ticks(2);
    const harness::GameState before = harness::currentState();

    game.type('r');
    ASSERT_NO_FATAL_FAILURE(expectNotice(game, kFirstNotice));
    closeNotice(game, GetParam().how);
    // Esc in play ends the program, so this shows that the notice took the key and did not pass it
    // on to the game.
    ASSERT_FALSE(game.finished());
    // The switch follows however the first notice was closed.
    ASSERT_NO_FATAL_FAILURE(expectNotice(game, kSecondNotice));
    EXPECT_EQ(game.backend().modeRequests().size(), 1u);
    closeNotice(game, GetParam().how);
    ASSERT_FALSE(game.finished());
    EXPECT_EQ(game.box(), nullptr);
    EXPECT_EQ(harness::currentState(), before);
    expectPlayResumes(game, before);
}

INSTANTIATE_TEST_SUITE_P(ResolutionCommand, NoticeClosedBy, ::testing::ValuesIn(kClosingCases),
                         testing::PrintToStringParamName());

TEST(ResolutionCommand, ATimerThatCannotStartAgainIsReportedAndTheNextCommandRestartsIt) {
    GameDriver game;
    game.start();
    game.ticks(2);
    const harness::GameState before = harness::currentState();

    game.type('r');
    // The first Enter still brings the switch and the second notice. The second Enter closes that
    // notice, and the restart of the timer then fails and opens the error box.
    game.backend().setTimersAvailable(0); // the game's timer was given back at the notice
    game.key(Key::Enter);
    game.key(Key::Enter);
    TMessageForm* error = game.box();
    ASSERT_NE(error, nullptr) << "no error box";
    EXPECT_EQ(error->Text(), "Not enough timers available.");
    EXPECT_EQ(error->Caption, Application->Title());
    EXPECT_EQ(error->Icon(), vcl::BoxIcon::Stop);
    game.key(Key::Enter);
    EXPECT_EQ(game.box(), nullptr);
    // The failure leaves the timer stopped, so time passes without a tick and the program waits
    // for a new command.
    game.ticks(10);
    EXPECT_EQ(harness::currentState(), before) << "the game should stand still";

    // One timer is enough for the game. R is still taken while the timer is stopped, and the end
    // of this command resumes play from the state kept since before the first.
    game.backend().setTimersAvailable(1);
    game.type('r');
    ASSERT_NO_FATAL_FAILURE(expectNotice(game, kFirstNotice));
    game.key(Key::Enter);
    game.key(Key::Enter);
    EXPECT_EQ(game.box(), nullptr);
    expectPlayResumes(game, before);
}

} // namespace
