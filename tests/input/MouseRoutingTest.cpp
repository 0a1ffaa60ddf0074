// Which mouse moves reach the paddle, through real moves of the pointer over the game
// window: the placement rule, the pictures and panels that swallow moves, the capture
// a left press makes, and the pointer that stays hidden over the game.
#include "input/GameState.h"
#include "support/GameDriver.h"
#include "vcl/Graphics.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using harness::GameDriver;

namespace {

using backend::MouseButton;

// Screen points (the window fills the screen from 0,0; the court stands at 2,91).
constexpr int kCourtX = 2, kCourtY = 91;
constexpr int kCourtRow = kCourtY + 200; // a row of bare court, far from ball and paddle

// Puts the paddle at a known place by a move over the bare court.
void placePaddle(GameDriver& game, int left) {
    game.moveMouse(kCourtX + left, kCourtRow);
    ASSERT_EQ(form1->raqueta->Left, left);
}

TEST(MouseRouting, ThePaddleFollowsXOverTheCourtAndTheWindowBackground) {
    struct Case {
        const char* where;
        int x, y;
        int left; // the paddle's Left afterwards
    };
    const Case cases[] = {
        // Over the bare court X is in court coordinates: screen x minus 2.
        {"court, X 0", kCourtX + 0, kCourtRow, 1},
        {"court, X 1", kCourtX + 1, kCourtRow, 2},
        {"court, X 2", kCourtX + 2, kCourtRow, 2},
        {"court, X 300", kCourtX + 300, kCourtRow, 300},
        {"court, X 460", kCourtX + 460, kCourtRow, 460},
        {"court, X 461", kCourtX + 461, kCourtRow, 460},
        {"court, X 500", kCourtX + 500, kCourtRow, 460},
        {"court, its last column under the side panel's edge", kCourtX + 589, kCourtRow, 460},
        {"court, its top bevel", 200, kCourtY, 198},
        {"court, its bottom rows below the paddle", 300, kCourtY + 432, 298},
        // Over the bare window background X is in window coordinates.
        {"window, left of the court", 0, 300, 1},
        {"window, its second column", 1, 300, 2},
        {"window, between banner and court", 300, 89, 300},
        {"window, right of Power", 95, 528, 95},
        {"window, between side panel and streak bar", 700, 527, 460},
        {"window, below the streak bar", 300, 560, 300},
        {"window, far right below the layout", 799, 599, 460},
    };
    GameDriver game;
    game.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200)); // no case ends at 200
        game.moveMouse(c.x, c.y);
        EXPECT_EQ(form1->raqueta->Left, c.left);
        EXPECT_EQ(form1->raqueta->Top, 418);
        EXPECT_EQ(form1->raqueta->Width, 131);
    }
    // What the player sees: the paddle drawn at its last place, the court where it was.
    EXPECT_NE(game.pixel(kCourtX + 460 + 65, kCourtY + 424), ColorToRGB(clBtnFace));
    EXPECT_EQ(game.pixel(kCourtX + 200 + 65, kCourtY + 424), ColorToRGB(clBtnFace));
}

TEST(MouseRouting, MovesOverPicturesLabelsTheSidePanelAndTheStreakBarAreLost) {
    struct Case {
        const char* where;
        int x, y;
        bool leftOut = false; // a white pixel of a picture, not drawn, still the picture's
    };
    const Case cases[] = {
        {"the ball", 300, 100},
        {"the ball's white corner", kCourtX + 288, kCourtY + 19, true},
        {"the paddle", kCourtX + 265, kCourtY + 424},
        {"the paddle's white corner", kCourtX + 200, kCourtY + 418, true},
        {"the paddle, one column right of its left edge", kCourtX + 201, kCourtY + 424},
        {"the title banner", 300, 40},
        {"the banner's first column", 2, 0},
        {"Power", 40, 535},
        {"the bare side panel", 700, 250},
        {"the side panel's top row", 700, 0},
        {"the side panel over the court's last column", 592, 300},
        {"the court photograph", 650, 100},
        {"the points", 650, 350},
        {"the lives strip", 650, 330},
        {"the key help", 650, 512},
        {"the streak bar", 300, 540},
        {"the streak bar over Power", 86, 540},
        {"the streak bar at the screen's edge", 799, 540},
    };
    GameDriver game;
    game.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200));
        if (c.leftOut) {
            ASSERT_EQ(game.pixel(c.x, c.y), ColorToRGB(clBtnFace)) << "not a left-out pixel";
        }
        const GameState before = GameState::now();
        game.moveMouse(c.x, c.y);
        EXPECT_EQ(GameState::now(), before);
    }
    // Off the paddle to the left, in its rows, the court gets the move again.
    ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200));
    game.moveMouse(kCourtX + 199, kCourtY + 424);
    EXPECT_EQ(form1->raqueta->Left, 199);
}

// One step of a mouse script, and the paddle's Left after it.
struct Step {
    enum Op { Move, Press, Release } op;
    int x, y;
    int left;
    MouseButton button = MouseButton::Left;
};

void run(GameDriver& game, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        if (s.op == Step::Move) game.moveMouse(s.x, s.y);
        if (s.op == Step::Press) game.press(s.x, s.y, s.button);
        if (s.op == Step::Release) game.release(s.x, s.y, s.button);
        EXPECT_EQ(form1->raqueta->Left, s.left);
    }
}

TEST(MouseRouting, ALeftPressHoldsTheMovesForTheControlUnderItUntilRelease) {
    using enum Step::Op;
    const MouseButton right = MouseButton::Right, middle = MouseButton::Middle;
    struct Script {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<Script> scripts = {
        {"pressed on the court background",
         {{Move, 202, 291, 200},
          {Press, 302, 291, 200},
          {Move, 0, 291, -1},    // 2 pixels left of the court: X is -2
          {Move, 300, 100, 298}, // over the ball
          {Move, 202, 291, 200},
          {Move, 250, 515, 248}, // over the paddle
          {Move, 700, 250, 460}, // over the side panel
          {Move, 300, 560, 298}, // below the court
          {Move, 100, 40, 98},   // over the banner
          {Release, 100, 40, 98},
          {Move, 700, 250, 98},    // the side panel swallows it again
          {Move, 300, 560, 300}}}, // and the window has its own coordinates
        {"pressed on the window background",
         {{Move, 202, 291, 200},
          {Press, 300, 560, 200},
          {Move, 300, 291, 300}, // over the court, in window coordinates
          {Move, 50, 535, 50},   // over Power
          {Move, 700, 250, 460},
          {Release, 700, 250, 460},
          {Move, 300, 291, 298}}},
        {"pressed on the paddle",
         {{Move, 202, 291, 200},
          {Press, 260, 515, 200},
          {Move, 402, 291, 200},
          {Move, 300, 560, 200},
          {Move, 0, 291, 200},
          {Release, 0, 291, 200},
          {Move, 402, 291, 400}}},
        {"pressed on the side panel",
         {{Move, 202, 291, 200},
          {Press, 700, 250, 200},
          {Move, 402, 291, 200},
          {Move, 300, 560, 200},
          {Release, 300, 560, 200},
          {Move, 402, 291, 400}}},
        {"pressed on the banner",
         {{Move, 202, 291, 200},
          {Press, 300, 40, 200},
          {Move, 402, 291, 200},
          {Release, 402, 291, 200},
          {Move, 402, 291, 400}}},
        {"pressed on the streak bar",
         {{Move, 202, 291, 200},
          {Press, 300, 540, 200},
          {Move, 402, 291, 200},
          {Release, 402, 291, 200},
          {Move, 402, 291, 400}}},
        {"right and middle buttons capture nothing",
         {{Move, 202, 291, 200},
          {Press, 302, 291, 200, right},
          {Move, 700, 250, 200},
          {Move, 0, 291, 1}, // window background, X 0
          {Release, 0, 291, 1, right},
          {Press, 302, 291, 1, middle},
          {Move, 300, 100, 1},
          {Release, 300, 100, 1, middle},
          {Move, 302, 291, 300}}},
        {"a right press and release leave the left button's hold",
         {{Move, 202, 291, 200},
          {Press, 302, 291, 200},
          {Press, 700, 250, 200, right},
          {Release, 700, 250, 200, right},
          {Move, 0, 291, -1},
          {Release, 0, 291, -1},
          {Move, 0, 291, 1}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.what);
        GameDriver game;
        game.start();
        run(game, script.steps);
    }
}

// A fast mouse leaves many moves queued between two looks of the window: they reach the
// game as one, at the latest place, and a press or release among them keeps its place.
TEST(MouseRouting, QueuedMovesReachThePaddleAsOneAndAPressKeepsItsPlace) {
    auto queue = [](GameDriver& game, backend::Event::Kind kind, int x, int y) {
        backend::Event e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        game.backend().push(e);
    };
    using Kind = backend::Event::Kind;
    // The paddle's row on screen, once the queued input is handled / after one move.
    auto paddleRow = [](GameDriver& game) {
        const int y = kCourtY + form1->raqueta->Top + form1->raqueta->Height / 2;
        std::vector<uint32_t> row;
        for (int x = kCourtX; x < kCourtX + 591; ++x)
            row.push_back(game.pixel(x, y));
        return row;
    };
    std::vector<uint32_t> seen;
    {
        GameDriver game;
        game.start();
        // Two moves over the court, then a press on the paddle where the second put it:
        // the moves after the press are held by the paddle and lost. Merged across the
        // press, the last of them (X 0) would have put the paddle at the court's edge.
        queue(game, Kind::MouseMove, kCourtX + 200, kCourtRow);
        queue(game, Kind::MouseMove, kCourtX + 400, kCourtRow);
        queue(game, Kind::MouseDown, kCourtX + 410, kCourtY + form1->raqueta->Top + 2);
        queue(game, Kind::MouseMove, kCourtX + 100, kCourtRow);
        game.moveMouse(kCourtX + 0, kCourtRow);
        EXPECT_EQ(form1->raqueta->Left, 400);
        // The release, then moves over the court: the paddle goes to the last of them.
        queue(game, Kind::MouseUp, kCourtX + 0, kCourtRow);
        queue(game, Kind::MouseMove, kCourtX + 50, kCourtRow);
        game.moveMouse(kCourtX + 300, kCourtRow);
        EXPECT_EQ(form1->raqueta->Left, 300);
        seen = paddleRow(game);
    }
    // What the player sees is what one move to the same place shows.
    GameDriver single;
    single.start();
    single.moveMouse(kCourtX + 300, kCourtRow);
    EXPECT_EQ(seen, paddleRow(single));
}

TEST(MouseRouting, AnOpenBoxTakesAllMouseInputAndEndsAHold) {
    struct Case {
        const char* what;
        std::vector<Step> whileOpen; // the paddle stays at 200 throughout
    };
    const Case cases[] = {
        {"no mouse input while the box is open", {}},
        {"moves, presses and releases over the game",
         {{Step::Move, 402, 291, 200},
          {Step::Move, 0, 291, 200},
          {Step::Release, 0, 291, 200},
          {Step::Press, 402, 291, 200},
          {Step::Move, 502, 291, 200},
          {Step::Release, 502, 291, 200},
          {Step::Move, 700, 560, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDriver game;
        game.start();
        ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200));
        game.press(302, 291); // a hold on the court
        game.type('r');
        ASSERT_NE(game.box(), nullptr);
        run(game, c.whileOpen);
        game.key(backend::Key::Enter);
        game.key(backend::Key::Enter);
        ASSERT_EQ(game.box(), nullptr);
        game.moveMouse(0, 291);
        EXPECT_EQ(form1->raqueta->Left, 1) << "the hold should have ended with the box";
        game.moveMouse(402, 291);
        EXPECT_EQ(form1->raqueta->Left, 400);
    }
}

TEST(MouseRouting, ThePointerIsHiddenOverTheGameAndShownOverABox) {
    struct Case {
        const char* where;
        int x, y;
    };
    const Case cases[] = {
        {"the court", 302, 291},      {"the ball", 300, 100}, {"the paddle", 300, 515},
        {"the banner", 300, 40},      {"Power", 40, 535},     {"the side panel", 700, 250},
        {"the photograph", 650, 100}, {"a label", 650, 512},  {"the streak bar", 300, 540},
        {"the window", 300, 560},
    };
    GameDriver game;
    game.start();
    EXPECT_FALSE(game.backend().pointerVisible()) << "before the first move";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        game.moveMouse(c.x, c.y);
        EXPECT_FALSE(game.backend().pointerVisible());
    }
    game.type('r');
    EXPECT_TRUE(game.backend().pointerVisible()) << "with a notice open";
    game.moveMouse(302, 291);
    EXPECT_TRUE(game.backend().pointerVisible());
    game.key(backend::Key::Enter);
    game.key(backend::Key::Enter);
    EXPECT_FALSE(game.backend().pointerVisible()) << "after the notices";
}

TEST(MouseRouting, APictureOrLabelShowsThePointerShapeOfItsParent) {
    GameDriver game;
    game.start();
    // Give the court the ordinary pointer; the window and the side panel keep none.
    form1->forma->Cursor = crDefault;
    struct Case {
        const char* where;
        int x, y;
        bool shown;
    };
    const Case cases[] = {
        {"the court", 302, 291, true},       {"the ball, on the court", 300, 100, true},
        {"the paddle", 300, 515, true},      {"the banner, on the window", 300, 40, false},
        {"the window", 300, 560, false},     {"a label on the side panel", 650, 512, false},
        {"the court again", 402, 291, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        game.moveMouse(c.x, c.y);
        EXPECT_EQ(game.backend().pointerVisible(), c.shown);
    }
}

} // namespace
