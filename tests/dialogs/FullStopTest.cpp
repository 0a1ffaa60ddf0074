// The full stop of the error reports: the error box of a failure in a handler and the
// "Application Error" report of a failed start add one when the code of the message's
// last character is greater than that of "." (never making "..").
#include "support/headless/GameDriver.h"
#include "vcl/Forms.h"
#include "vcl/Runtime.h"

#include <gtest/gtest.h>

using harness::GameDriver;

namespace {

struct Ending {
    const char* name;
    const char* message;
    const char* shown;
};

void PrintTo(const Ending& row, std::ostream* out) {
    *out << row.name;
}

const Ending kEndings[] = {
    {"Letter", "The tune cannot be opened", "The tune cannot be opened."},
    {"Digit", "Error 42", "Error 42."},
    {"FullStop", "Already a sentence.", "Already a sentence."},
    {"Exclamation", "Stop!", "Stop!"},
    {"QuestionMark", "Why?", "Why?."},    // "?" comes after "."
    {"Slash", "in /home/", "in /home/."}, // and so does "/"
    {"Comma", "and then,", "and then,"},  // "," comes before it
    {"Parenthesis", "(see above)", "(see above)"},
    {"Accented", "Según", "Según."}, // a byte of a UTF-8 character is above 127
    {"Empty", "", ""},
};

std::string message;

// A window whose key handler fails with the message at any key.
class FailingForm : public TForm {
  public:
    explicit FailingForm(TComponent* owner) : TForm(owner) {
        WindowState = wsMaximized;
        OnKeyPress = [](TObject*, char&) { throw Exception(message); };
    }
};
FailingForm* failingForm = nullptr;

int failingHandlerProgram(backend::Backend& backend) {
    return vcl::RunProgram(backend, [] {
        Application->Initialize();
        Application->SetTitle("Palu-Mek");
        Application->CreateForm(failingForm);
        Application->Run();
        Halt();
    });
}

// A start that fails before the loop runs.
int failingStartProgram(backend::Backend& backend) {
    return vcl::RunProgram(backend, [] {
        Application->Initialize();
        Application->SetTitle("Palu-Mek");
        throw Exception(message);
    });
}

class FullStop : public ::testing::TestWithParam<Ending> {
  protected:
    void SetUp() override { message = GetParam().message; }
};

TEST_P(FullStop, TheErrorBoxOfAFailedHandler) {
    GameDriver game{800, 600, failingHandlerProgram};
    game.start();
    game.type('x');
    TMessageForm* box = game.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption, "Palu-Mek");
    EXPECT_EQ(box->Text(), GetParam().shown);
    game.clickButton("OK");
    EXPECT_EQ(game.box(), nullptr);
    EXPECT_FALSE(game.finished()); // the program goes on
}

TEST_P(FullStop, TheReportOfAFailedStart) {
    GameDriver game{800, 600, failingStartProgram};
    game.start();
    TMessageForm* box = game.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption, "Application Error");
    const std::string text = box->Text();
    const size_t lineEnd = text.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << text;
    EXPECT_EQ(text.rfind("Exception Exception in module palumek at ", 0), 0u) << text;
    EXPECT_EQ(text[lineEnd - 1], '.');
    EXPECT_EQ(text.substr(lineEnd + 1), GetParam().shown);
    game.clickButton("OK");
    EXPECT_TRUE(game.finished());
    EXPECT_EQ(game.exitCode(), 1);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, FullStop, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
