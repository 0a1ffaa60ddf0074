// Every box stands in the middle of the screen as it is when the box is drawn, and
// moves there again when the screen changes under it: whether the window follows a new
// display mode at once (no window manager), when the window manager gets to it, or
// never (the window then stays larger than the screen, and only its top-left part
// shows).
#include "support/headless/GameDriver.h"
#include "vcl/Graphics.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <string>

using harness::GameDriver;

namespace {

using backend::Key;

enum class Window { FollowsAtOnce, ResizedLater, NeverResized };

struct Desktop {
    const char* name;
    Window window;
};

void PrintTo(const Desktop& d, std::ostream* out) {
    *out << d.name;
}

class BoxPlacement : public testing::TestWithParam<Desktop> {
  protected:
    void SetUp() override {
        game_.backend().setDisplayModes({{1024, 768, 32, 60, 0}, {800, 600, 32, 60, 0}});
        game_.backend().setWindowFollowsMode(GetParam().window == Window::FollowsAtOnce);
        game_.start();
        game_.ticks(2);
    }

    // The window manager, if there is one that resizes, gets to the window now.
    void windowManagerActs() {
        if (GetParam().window != Window::ResizedLater) return;
        game_.backend().resizeWindow(800, 600);
        game_.ticks(1);
    }

    // The open box has this text, stands in the middle of a screen of this size, and
    // shows there: its caption bar's colour is on screen at its place.
    void expectBoxInTheMiddle(const std::string& text, int width, int height) {
        TMessageForm* box = game_.box();
        ASSERT_NE(box, nullptr) << "no box";
        EXPECT_EQ(box->Text(), text);
        EXPECT_EQ(box->Left, (width - box->Width) / 2) << "on a screen " << width << " wide";
        EXPECT_EQ(box->Top, (height - box->Height) / 2) << "on a screen " << height << " high";
        EXPECT_EQ(game_.pixel(box->Left + box->Width / 2, box->Top + 5),
                  ColorToRGB(clActiveCaption));
    }

    GameDriver game_{1024, 768};
};

TEST_P(BoxPlacement, TheSecondNoticeOfRStandsInTheMiddleOf800x600) {
    game_.type('r');
    ASSERT_NO_FATAL_FAILURE(expectBoxInTheMiddle("Cambiar a Resolucion 800x600", 1024, 768));
    game_.key(Key::Enter);
    ASSERT_EQ(game_.backend().modeWidth(), 800);
    const int windowWidth = GetParam().window == Window::FollowsAtOnce ? 800 : 1024;
    EXPECT_EQ(game_.backend().screenWidth(), windowWidth);
    ASSERT_NO_FATAL_FAILURE(expectBoxInTheMiddle("Pulse Ok Para Continuar", 800, 600));
    windowManagerActs();
    ASSERT_NO_FATAL_FAILURE(expectBoxInTheMiddle("Pulse Ok Para Continuar", 800, 600));
    game_.key(Key::Enter);
    EXPECT_EQ(game_.box(), nullptr);
}

// The display changes while the game-over question is open (another program switched
// it): the question follows the screen as soon as the window does.
TEST_P(BoxPlacement, AnOpenBoxFollowsTheScreenWhenTheWindowDoes) {
    form1->balon->Left = 100;
    form1->balon->Top = 395;
    movx = -9;
    movy = 5;
    vidas = 1;
    game_.ticks(1);
    const std::string question = "Juego Finalizado, Otro Juego?";
    ASSERT_NO_FATAL_FAILURE(expectBoxInTheMiddle(question, 1024, 768));
    ASSERT_TRUE(game_.backend().changeDisplayMode(800, 600));
    game_.ticks(1);
    if (GetParam().window == Window::FollowsAtOnce) {
        ASSERT_NO_FATAL_FAILURE(expectBoxInTheMiddle(question, 800, 600));
    }
    windowManagerActs();
    if (GetParam().window == Window::ResizedLater) {
        ASSERT_NO_FATAL_FAILURE(expectBoxInTheMiddle(question, 800, 600));
    }
    game_.clickButton("&Yes");
    EXPECT_EQ(game_.box(), nullptr);
    EXPECT_EQ(vidas, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, BoxPlacement,
    testing::Values(Desktop{"NoWindowManager", Window::FollowsAtOnce},
                    Desktop{"WindowManagerResizesLater", Window::ResizedLater},
                    Desktop{"WindowManagerNeverResizes", Window::NeverResized}),
    [](const testing::TestParamInfo<Desktop>& info) { return info.param.name; });

} // namespace
