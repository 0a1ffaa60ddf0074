// A window layout that fails after some of its components were made: the start fails
// with the error box and exit code 1, and nothing half-made of the window (its timer
// above all) runs meanwhile.
#include "support/headless/GameDriver.h"
#include "win/Resources.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

using harness::GameDriver;

namespace {

std::string realLayout() {
    std::ifstream in(PALUMEK_SOURCE_DIR "/assets/form1.layout", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BrokenLayout {
    const char* name;
    std::string (*edit)(std::string layout);
    const char* message; // part of the text the error box shows
};

// Shown in the test's name: the fault and what the box says about it.
void PrintTo(const BrokenLayout& broken, std::ostream* out) {
    *out << broken.name << ", the box says: " << broken.message;
}

// Each fault comes after the timer with its tick handler has been built.
const BrokenLayout kBroken[] = {
    {"UnknownPropertyAtTheEnd",
     [](std::string s) { return s.insert(s.rfind("end"), "  Bogus = 1\n"); },
     "unknown property Bogus"},
    {"TextAfterTheLastEnd", [](std::string s) { return s + "object extra: TLabel\nend\n"; },
     "text after the last end"},
    {"ABoundComponentMissing",
     [](std::string s) { return s.replace(s.find("object raqueta:"), 15, "object raqueto:"); },
     "no component named raqueta"},
    {"AHandlerOfAnotherKind",
     [](std::string s) { return s.insert(s.rfind("end"), "  OnMouseMove = Timer1Timer\n"); },
     "cannot bind Timer1Timer to OnMouseMove"},
    {"AnEventTheFormHasNot",
     [](std::string s) { return s.insert(s.rfind("end"), "  OnTimer = Timer1Timer\n"); },
     "cannot bind Timer1Timer to OnTimer"},
    {"AHandlerTheFormHasNot",
     [](std::string s) { return s.insert(s.rfind("end"), "  OnCreate = FormDestroy\n"); },
     "no handler FormDestroy"},
    {"AColourForANumber",
     [](std::string s) { return s.insert(s.rfind("end"), "  WindowState = clBlack\n"); },
     "expected a number"},
};

class BrokenLayoutStart : public ::testing::TestWithParam<BrokenLayout> {
  protected:
    void TearDown() override { win::overrideResource("LAYOUT", "TFORM1", {}); }
    std::string text_;
};

TEST_P(BrokenLayoutStart, ShowsTheErrorRunsNoTickAndEndsWithCodeOne) {
    const BrokenLayout& row = GetParam();
    const std::string original = realLayout();
    ASSERT_NE(original.find("OnTimer = Timer1Timer"), std::string::npos);
    text_ = row.edit(original);
    win::overrideResource("LAYOUT", "TFORM1",
                          {reinterpret_cast<const unsigned char*>(text_.data()), text_.size()});
    GameDriver game;
    game.start();
    ASSERT_FALSE(game.finished());
    TMessageForm* box = game.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption, "Application Error");
    EXPECT_NE(box->Text().find(row.message), std::string::npos) << box->Text();
    EXPECT_EQ(form1, nullptr) << "the half-made window is gone";

    // A tick of the game would move the ball and sound its bounces: none comes.
    game.ticks(40);
    EXPECT_TRUE(game.backend().effects().empty());
    ASSERT_NE(game.box(), nullptr);
    const std::string shown = box->Text().substr(box->Text().find("Layout line"));
    game.clickButton("OK");
    EXPECT_TRUE(game.finished());
    EXPECT_EQ(game.exitCode(), 1);
    std::printf("fault: layout %s -> error box \"%s\", no tick ran; exit %d\n", row.name,
                shown.c_str(), game.exitCode());
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenLayoutStart, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
