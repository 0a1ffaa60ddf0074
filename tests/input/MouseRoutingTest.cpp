// Which mouse moves reach the paddle, through real moves of the pointer over the game
// window: the placement rule, the pictures and panels that swallow moves, the capture
// a left press makes, and the pointer that stays hidden over the game.
#include "support/headless/CourtPlace.h"
#include "support/headless/GameDriver.h"
#include "support/headless/GameState.h"
#include "vcl/Graphics.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using harness::GameDriver;

namespace {

using backend::MouseButton;

// Screen points of the court (the window fills the screen from 0,0), where the form lays
// it out: made while a game runs, or from the court of a game started for it.
struct Court {
    TRect area = harness::courtOnScreen();
    int x(int courtX) const { return area.x + courtX; }
    int y(int courtY) const { return area.y + courtY; }
    int row() const { return y(200); } // a row of bare court, far from ball and paddle
};

Court courtOfANewGame() {
    GameDriver game;
    game.start();
    return {};
}

// Puts the paddle at a known place by a move over the bare court.
void placePaddle(GameDriver& game, int left) {
    const Court court;
    game.moveMouse(court.x(left), court.row());
    ASSERT_EQ(form1->raqueta->Left, left);
}

TEST(MouseRouting, ThePaddleFollowsXOverTheCourtAndTheWindowBackground) {
    struct Case {
        const char* where;
        int x, y;
        int left; // the paddle's Left afterwards
    };
    GameDriver game;
    game.start();
    const Court court;
    const Case cases[] = {
        // Over the bare court X is in court coordinates.
        {"court, X 0", court.x(0), court.row(), 1},
        {"court, X 1", court.x(1), court.row(), 2},
        {"court, X 2", court.x(2), court.row(), 2},
        {"court, X 300", court.x(300), court.row(), 300},
        {"court, X 460", court.x(460), court.row(), 460},
        {"court, X 461", court.x(461), court.row(), 460},
        {"court, X 500", court.x(500), court.row(), 460},
        {"court, its last column under the side panel's edge", court.x(court.area.w - 2),
         court.row(), 460},
        {"court, its top bevel", court.x(198), court.y(0), 198},
        {"court, its bottom rows below the paddle", court.x(298), court.y(court.area.h - 1), 298},
        // Over the bare window background X is in window coordinates.
        {"window, left of the court", 0, 300, 1},
        {"window, its second column", 1, 300, 2},
        {"window, between banner and court", 300, court.y(-2), 300},
        {"window, right of Power", 95, 528, 95},
        {"window, between side panel and streak bar", 700, 527, 460},
        {"window, below the streak bar", 300, 560, 300},
        {"window, far right below the layout", 799, 599, 460},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200)); // no case ends at 200
        game.moveMouse(c.x, c.y);
        EXPECT_EQ(form1->raqueta->Left, c.left);
        EXPECT_EQ(form1->raqueta->Top, 418);
        EXPECT_EQ(form1->raqueta->Width, 131);
    }
    // What the player sees: the paddle drawn at its last place, the court where it was.
    EXPECT_NE(game.pixel(court.x(460 + 65), court.y(424)), ColorToRGB(clBtnFace));
    EXPECT_EQ(game.pixel(court.x(200 + 65), court.y(424)), ColorToRGB(clBtnFace));
}

TEST(MouseRouting, MovesOverPicturesLabelsTheSidePanelAndTheStreakBarAreLost) {
    struct Case {
        const char* where;
        int x, y;
        bool leftOut = false; // a white pixel of a picture, not drawn, still the picture's
    };
    GameDriver game;
    game.start();
    const Court court;
    const Case cases[] = {
        {"the ball", court.x(298), court.y(9)},
        {"the ball's white corner", court.x(288), court.y(19), true},
        {"the paddle", court.x(265), court.y(424)},
        {"the paddle's white corner", court.x(200), court.y(418), true},
        {"the paddle, one column right of its left edge", court.x(201), court.y(424)},
        {"the title banner", 300, 40},
        {"the banner's first column", 2, 0},
        {"Power", 40, 535},
        {"the bare side panel", 700, 250},
        {"the side panel's top row", 700, 0},
        {"the side panel over the court's last column", court.x(court.area.w - 1), 300},
        {"the court photograph", 650, 100},
        {"the points", 650, 350},
        {"the lives strip", 650, 330},
        {"the key help", 650, 512},
        {"the streak bar", 300, 540},
        {"the streak bar over Power", 86, 540},
        {"the streak bar at the screen's edge", 799, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200));
        if (c.leftOut) {
            ASSERT_EQ(game.pixel(c.x, c.y), ColorToRGB(clBtnFace)) << "not a left-out pixel";
        }
        const harness::GameState before = harness::currentState();
        game.moveMouse(c.x, c.y);
        EXPECT_EQ(harness::currentState(), before);
    }
    // Off the paddle to the left, in its rows, the court gets the move again.
    ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200));
    game.moveMouse(court.x(199), court.y(424));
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
    const Court court = courtOfANewGame();
    const int row = court.row();
    const int ballX = court.x(298), ballY = court.y(9); // over the ball
    const int paddleY = court.y(424);                   // the paddle's rows
    const std::vector<Script> scripts = {
        {"pressed on the court background",
         {{Move, court.x(200), row, 200},
          {Press, court.x(300), row, 200},
          {Move, court.x(-2), row, -1}, // 2 pixels left of the court: X is -2
          {Move, ballX, ballY, 298},
          {Move, court.x(200), row, 200},
          {Move, court.x(248), paddleY, 248},
          {Move, 700, 250, 460}, // over the side panel
          {Move, 300, 560, 298}, // below the court
          {Move, 100, 40, 98},   // over the banner
          {Release, 100, 40, 98},
          {Move, 700, 250, 98},    // the side panel swallows it again
          {Move, 300, 560, 300}}}, // and the window has its own coordinates
        {"pressed on the window background",
         {{Move, court.x(200), row, 200},
          {Press, 300, 560, 200},
          {Move, 300, row, 300}, // over the court, in window coordinates
          {Move, 50, 535, 50},   // over Power
          {Move, 700, 250, 460},
          {Release, 700, 250, 460},
          {Move, court.x(298), row, 298}}},
        {"pressed on the paddle",
         {{Move, court.x(200), row, 200},
          {Press, court.x(258), paddleY, 200},
          {Move, court.x(400), row, 200},
          {Move, 300, 560, 200},
          {Move, 0, row, 200},
          {Release, 0, row, 200},
          {Move, court.x(400), row, 400}}},
        {"pressed on the side panel",
         {{Move, court.x(200), row, 200},
          {Press, 700, 250, 200},
          {Move, court.x(400), row, 200},
          {Move, 300, 560, 200},
          {Release, 300, 560, 200},
          {Move, court.x(400), row, 400}}},
        {"pressed on the banner",
         {{Move, court.x(200), row, 200},
          {Press, 300, 40, 200},
          {Move, court.x(400), row, 200},
          {Release, court.x(400), row, 200},
          {Move, court.x(400), row, 400}}},
        {"pressed on the streak bar",
         {{Move, court.x(200), row, 200},
          {Press, 300, 540, 200},
          {Move, court.x(400), row, 200},
          {Release, court.x(400), row, 200},
          {Move, court.x(400), row, 400}}},
        {"right and middle buttons capture nothing",
         {{Move, court.x(200), row, 200},
          {Press, court.x(300), row, 200, right},
          {Move, 700, 250, 200},
          {Move, 0, row, 1}, // window background, X 0
          {Release, 0, row, 1, right},
          {Press, court.x(300), row, 1, middle},
          {Move, ballX, ballY, 1},
          {Release, ballX, ballY, 1, middle},
          {Move, court.x(300), row, 300}}},
        {"a right press and release leave the left button's hold",
         {{Move, court.x(200), row, 200},
          {Press, court.x(300), row, 200},
          {Press, 700, 250, 200, right},
          {Release, 700, 250, 200, right},
          {Move, court.x(-2), row, -1}, // held by the court: X is -2
          {Release, court.x(-2), row, -1},
          {Move, 0, row, 1}}}, // window background, X 0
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
        const Court court;
        const int y = court.y(form1->raqueta->Top + form1->raqueta->Height / 2);
        std::vector<uint32_t> row;
        for (int x = court.x(0); x < court.x(court.area.w); ++x)
            row.push_back(game.pixel(x, y));
        return row;
    };
    std::vector<uint32_t> seen;
    {
        GameDriver game;
        game.start();
        const Court court;
        // Two moves over the court, then a press on the paddle where the second put it:
        // the moves after the press are held by the paddle and lost. Merged across the
        // press, the last of them (X 0) would have put the paddle at the court's edge.
        queue(game, Kind::MouseMove, court.x(200), court.row());
        queue(game, Kind::MouseMove, court.x(400), court.row());
        queue(game, Kind::MouseDown, court.x(410), court.y(form1->raqueta->Top + 2));
        queue(game, Kind::MouseMove, court.x(100), court.row());
        game.moveMouse(court.x(0), court.row());
        EXPECT_EQ(form1->raqueta->Left, 400);
        // The release, then moves over the court: the paddle goes to the last of them.
        queue(game, Kind::MouseUp, court.x(0), court.row());
        queue(game, Kind::MouseMove, court.x(50), court.row());
        game.moveMouse(court.x(300), court.row());
        EXPECT_EQ(form1->raqueta->Left, 300);
        seen = paddleRow(game);
    }
    // What the player sees is what one move to the same place shows.
    GameDriver single;
    single.start();
    const Court court;
    single.moveMouse(court.x(300), court.row());
    EXPECT_EQ(seen, paddleRow(single));
}

TEST(MouseRouting, AnOpenBoxTakesAllMouseInputAndEndsAHold) {
    struct Case {
        const char* what;
        std::vector<Step> whileOpen; // the paddle stays at 200 throughout
    };
    const Court court = courtOfANewGame();
    const int row = court.row();
    const Case cases[] = {
        {"no mouse input while the box is open", {}},
        {"moves, presses and releases over the game",
         {{Step::Move, court.x(400), row, 200},
          {Step::Move, 0, row, 200},
          {Step::Release, 0, row, 200},
          {Step::Press, court.x(400), row, 200},
          {Step::Move, court.x(500), row, 200},
          {Step::Release, court.x(500), row, 200},
          {Step::Move, 700, 560, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDriver game;
        game.start();
        ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200));
        game.press(court.x(300), row); // a hold on the court
        game.type('r');
        ASSERT_NE(game.box(), nullptr);
        run(game, c.whileOpen);
        game.key(backend::Key::Enter);
        game.key(backend::Key::Enter);
        ASSERT_EQ(game.box(), nullptr);
        game.moveMouse(0, row); // the window background, X 0
        EXPECT_EQ(form1->raqueta->Left, 1) << "the hold should have ended with the box";
        game.moveMouse(court.x(400), row);
        EXPECT_EQ(form1->raqueta->Left, 400);
    }
}

TEST(MouseRouting, ThePointerIsHiddenOverTheGameAndShownOverABox) {
    struct Case {
        const char* where;
        int x, y;
    };
    GameDriver game;
    game.start();
    const Court court;
    const Case cases[] = {
        {"the court", court.x(300), court.row()},
        {"the ball", court.x(298), court.y(9)},
        {"the paddle", court.x(298), court.y(424)},
        {"the banner", 300, 40},
        {"Power", 40, 535},
        {"the side panel", 700, 250},
        {"the photograph", 650, 100},
        {"a label", 650, 512},
        {"the streak bar", 300, 540},
        {"the window", 300, 560},
    };
    EXPECT_FALSE(game.backend().pointerVisible()) << "before the first move";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        game.moveMouse(c.x, c.y);
        EXPECT_FALSE(game.backend().pointerVisible());
    }
    game.type('r');
    EXPECT_TRUE(game.backend().pointerVisible()) << "with a notice open";
    game.moveMouse(court.x(300), court.row());
    EXPECT_TRUE(game.backend().pointerVisible());
    game.key(backend::Key::Enter);
    game.key(backend::Key::Enter);
    EXPECT_FALSE(game.backend().pointerVisible()) << "after the notices";
}

TEST(MouseRouting, APictureOrLabelShowsThePointerShapeOfItsParent) {
    GameDriver game;
    game.start();
    const Court court;
    // Give the court the ordinary pointer; the window and the side panel keep none.
    form1->forma->Cursor = crDefault;
    struct Case {
        const char* where;
        int x, y;
        bool shown;
    };
    const Case cases[] = {
        {"the court", court.x(300), court.row(), true},
        {"the ball, on the court", court.x(298), court.y(9), true},
        {"the paddle", court.x(298), court.y(424), true},
        {"the banner, on the window", 300, 40, false},
        {"the window", 300, 560, false},
        {"a label on the side panel", 650, 512, false},
        {"the court again", court.x(400), court.row(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        game.moveMouse(c.x, c.y);
        EXPECT_EQ(game.backend().pointerVisible(), c.shown);
    }
}

} // namespace
