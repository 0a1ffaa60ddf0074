// Message boxes: how they look, where they stand, and every way of answering them.
#include "support/headless/GameDriver.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Runtime.h"

#include <gtest/gtest.h>

#include <ostream>

using harness::GameDriver;

namespace {

// A plain form that asks a question at every typed "q", counting the ticks and the
// mouse moves it gets meanwhile.
struct Asked {
    // One entry is added each time a box has closed and its call has returned, so an empty list
    // means that no box has been answered yet.
    std::vector<int> answers;
    int ticks = 0;
    int moves = 0;
};
// Shared by the form's handlers, which write it, and the tests, which read it. It outlives a
// single test, so the fixture clears it before each start.
Asked asked;

class AskingForm : public TForm {
  public:
    explicit AskingForm(TComponent* owner) : TForm(owner) {
        WindowState = wsMaximized;
        // No pointer over the form itself: the test of open boxes relies on this to see the
        // pointer appear with a box and vanish after it.
        Cursor = crNone;
        auto* timer = new TTimer(this);
        timer->Interval = 1;
        timer->OnTimer = [](TObject*) { ++asked.ticks; };
        OnMouseMove = [](TObject*, TShiftState, int, int) { ++asked.moves; };
        OnKeyPress = [](TObject*, char& key) {
            // MessageDlg returns only once the box is answered, so this handler stays on the stack
            // while the timer above must go on counting.
            if (key == 'q')
                asked.answers.push_back(
                    MessageDlg("Juego Finalizado, Otro Juego?", mtConfirmation, mbYes | mbNo, 0));
            if (key == 'n') {
                ShowMessage("Pulse Ok Para Continuar");
                // A notice has no result to keep; the 0 only records that ShowMessage came back.
                asked.answers.push_back(0);
            }
        };
    }
};
AskingForm* askingForm = nullptr;

// Run by the driver in place of the game. The title set here is the caption that the notice's test
// expects.
int askingProgram(backend::Backend& backend) {
    return vcl::RunProgram(backend, [] {
        Application->SetTitle("Palu-Mek");
        Application->CreateForm(askingForm);
        Application->Run();
        Halt();
    });
}

class Box : public ::testing::Test {
  protected:
    void SetUp() override {
        asked = Asked{};
        game.start();
    }
    // Gives null when no box opened, so callers assert on it before using it.
    TMessageForm* ask() {
        game.type('q');
        return game.box();
    }
    GameDriver game{1024, 768, askingProgram};
};

TEST_F(Box, TheQuestionIsAConfirmationCentredOnTheScreen) {
    TMessageForm* box = ask();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption, "Confirm");
    EXPECT_EQ(box->Text(), "Juego Finalizado, Otro Juego?");
    EXPECT_EQ(box->Icon(), vcl::BoxIcon::Question);
    ASSERT_EQ(box->Buttons().size(), 2u);
    EXPECT_EQ(box->Buttons()[0].caption, "&Yes");
    EXPECT_EQ(box->Buttons()[1].caption, "&No");
    EXPECT_LT(box->ButtonRect(0).x, box->ButtonRect(1).x);
    EXPECT_EQ(box->DefaultIndex(), 0);
    EXPECT_EQ(box->CancelIndex(), 1);
    // Twice the left edge plus the width is the screen's width when centred. An odd width cannot
    // be halved evenly: 301 wide at 361 gives 722 + 301 = 1023, one short, hence the tolerance.
    EXPECT_LE(std::abs(box->Left * 2 + box->Width - 1024), 1);
    EXPECT_LE(std::abs(box->Top * 2 + box->Height - 768), 1);
    // Drawn over the window: its face colour and the caption bar's colour show.
    EXPECT_EQ(game.pixel(box->Left + 8, box->Top + box->Height - 8), 0xF0F0F0u);
    EXPECT_EQ(game.pixel(box->Left + box->Width / 2, box->Top + 5), 0x99B4D1u);
    game.save(PALUMEK_BINARY_DIR "/question-box.ppm");
}

// The text in how also becomes the test's name once stripped to letters and digits, so it must
// stay distinct after that.
struct Answer {
    const char* how;
    std::function<void(GameDriver&, TMessageForm&)> give;
    int result;
};

// Shown in the test's name: the way of answering, and the answer it gives.
void PrintTo(const Answer& answer, std::ostream* out) {
    *out << answer.how << " answers ";
    switch (answer.result) {
    case mrYes:
        *out << "Yes";
        break;
    case mrNo:
        *out << "No";
        break;
    case mrCancel:
        *out << "Cancel";
        break;
    default:
        *out << answer.result;
    }
}

class Answers : public Box, public ::testing::WithParamInterface<Answer> {};

TEST_P(Answers, EveryWayOfAnsweringGivesItsResult) {
    TMessageForm* box = ask();
    ASSERT_NE(box, nullptr);
    // The box is expected to close in here, so its pointer is not used again below.
    GetParam().give(game, *box);
    EXPECT_EQ(game.box(), nullptr) << GetParam().how;
    // Comparing the whole list also catches a second answer from a single action, not just a wrong
    // one.
    EXPECT_EQ(asked.answers, std::vector<int>{GetParam().result}) << GetParam().how;
    EXPECT_FALSE(game.finished());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Answers,
    ::testing::Values(
        Answer{"Enter", [](GameDriver& g, TMessageForm&) { g.key(backend::Key::Enter); }, mrYes},
        Answer{"Esc", [](GameDriver& g, TMessageForm&) { g.key(backend::Key::Escape); }, mrNo},
        Answer{"Tab, Enter",
               [](GameDriver& g, TMessageForm&) {
                   // Yes has the focus at first; Tab takes it to No, and Enter then presses No
                   // instead of the default button.
                   g.key(backend::Key::Tab);
                   g.key(backend::Key::Enter);
               },
               mrNo},
        Answer{"Tab, Shift+Tab, Space",
               [](GameDriver& g, TMessageForm&) {
                   g.key(backend::Key::Tab);
                   g.key(backend::Key::Tab, backend::ModShift);
                   g.key(backend::Key::Space);
               },
               mrYes},
        Answer{"letter y", [](GameDriver& g, TMessageForm&) { g.type('y'); }, mrYes},
        Answer{"letter N", [](GameDriver& g, TMessageForm&) { g.type('N'); }, mrNo},
        Answer{"click Yes", [](GameDriver& g, TMessageForm&) { g.clickButton("&Yes"); }, mrYes},
        Answer{"click No", [](GameDriver& g, TMessageForm&) { g.clickButton("&No"); }, mrNo},
        Answer{"close box",
               [](GameDriver& g, TMessageForm& b) {
                   // Closing by the caption bar gives Cancel though the box has no such button,
                   // while Esc above gives No, the button at CancelIndex.
                   TRect r = b.CloseBoxRect();
                   g.click(r.x + r.w / 2, r.y + r.h / 2);
               },
               mrCancel},
        Answer{"Alt+F4",
               [](GameDriver& g, TMessageForm&) { g.key(backend::Key::F4, backend::ModAlt); },
               mrCancel}),
    [](const auto& info) {
        std::string name = info.param.how;
        // GoogleTest allows no spaces or punctuation in these names: "Tab, Shift+Tab, Space"
        // becomes "TabShiftTabSpace". The cast is needed because isalnum is undefined for negative
        // values.
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    });

TEST_F(Box, APressThatLeavesTheButtonBeforeReleaseAnswersNothing) {
    TMessageForm* box = ask();
    ASSERT_NE(box, nullptr);
    TRect yes = box->ButtonRect(0);
    game.press(yes.x + 5, yes.y + 5);
    // Thirty pixels left of and above the button's corner, so the release falls outside it.
    game.release(yes.x - 30, yes.y - 30);
    EXPECT_EQ(game.box(), box);
    EXPECT_TRUE(asked.answers.empty());
}

TEST_F(Box, WhileABoxIsOpenTimersTickAndTheWindowTakesNoInput) {
    ASSERT_NE(ask(), nullptr);
    game.moveMouse(10, 10);
    // Counted from here, since the form's timer may have ticked before and while the box opened.
    int ticks = asked.ticks;
    game.ticks(3);
    EXPECT_EQ(asked.ticks, ticks + 3);
    EXPECT_EQ(asked.moves, 0);
    EXPECT_TRUE(game.backend().pointerVisible()) << "the pointer shows over a box";
    game.key(backend::Key::Enter);
    EXPECT_FALSE(game.backend().pointerVisible()) << "and hides again over the window";
    game.moveMouse(12, 12);
    // Exactly one: the move made under the box is not delivered late, after it closes.
    EXPECT_EQ(asked.moves, 1);
}

TEST_F(Box, TheNoticeHasTheTitleNoIconAndOneOkForEnterAndEsc) {
    // Both rounds run in one program, so the second also shows that a notice can open again after
    // the first; the answers add up to two.
    for (backend::Key close : {backend::Key::Enter, backend::Key::Escape}) {
        game.type('n');
        TMessageForm* box = game.box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Caption, "Palu-Mek");
        EXPECT_EQ(box->Text(), "Pulse Ok Para Continuar");
        EXPECT_EQ(box->Icon(), vcl::BoxIcon::None);
        ASSERT_EQ(box->Buttons().size(), 1u);
        EXPECT_EQ(box->Buttons()[0].caption, "OK");
        game.key(close);
        EXPECT_EQ(game.box(), nullptr);
    }
    EXPECT_EQ(asked.answers.size(), 2u);
    EXPECT_FALSE(game.finished());
}

} // namespace
