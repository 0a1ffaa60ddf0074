// Which mouse moves reach the paddle, through real moves of the pointer over the game
// window: the placement rule, the pictures and panels that swallow moves, the capture
// a left press makes, and the pointer that stays hidden over the game.
#include "support/headless/CourtPlace.h"
#include "support/headless/GameDriver.h"
#include "support/headless/GameState.h"
#include "vcl/Graphics.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using harness::GameDriver;

namespace {

using backend::MouseButton;

// Screen points of the court (the window fills the screen from 0,0), where the form lays
// it out, made while a game runs.
struct Court {
    TRect area = harness::courtOnScreen();
    int x(int courtX) const { return area.x + courtX; }
    int y(int courtY) const { return area.y + courtY; }
    int row() const { return y(200); } // a row of bare court, far from ball and paddle
};

// One coordinate of a point on the screen: in the window's coordinates, in the court's,
// or counted from the court's right or bottom edge.
struct Coord {
    enum From { InWindow, InCourt, FromCourtEnd } from;
    int value;
};
constexpr auto w = [](int v) { return Coord{Coord::InWindow, v}; };
constexpr auto c = [](int v) { return Coord{Coord::InCourt, v}; };
constexpr auto end = [](int v) { return Coord{Coord::FromCourtEnd, v}; };
constexpr Coord kRow = c(200); // a row of bare court, far from ball and paddle

// A point of the screen, said in the court's terms where it lies on the court, so that
// the table holds no number of the layout's.
struct Spot {
    Coord x, y;
    int onScreenX(const Court& court) const { return resolve(x, court.area.x, court.area.w); }
    int onScreenY(const Court& court) const { return resolve(y, court.area.y, court.area.h); }

  private:
    static int resolve(Coord coord, int origin, int size) {
        if (coord.from == Coord::InWindow) return coord.value;
        return origin + coord.value + (coord.from == Coord::FromCourtEnd ? size : 0);
    }
};

void moveTo(GameDriver& game, Spot spot) {
    const Court court;
    game.moveMouse(spot.onScreenX(court), spot.onScreenY(court));
}

// Puts the paddle at a known place by a move over the bare court.
void placePaddle(GameDriver& game, int left) {
    moveTo(game, {c(left), kRow});
    ASSERT_EQ(form1->raqueta->Left, left);
}

// A move to a spot, and where the paddle is afterwards (or nothing of the game changes).
struct MoveCase {
    const char* name;
    Spot spot;
    int left = 0;         // the paddle's Left afterwards
    bool leftOut = false; // a white pixel of a picture, not drawn, still the picture's
    friend void PrintTo(const MoveCase& m, std::ostream* os) { *os << m.name; }
};

// Over the bare court X is in court coordinates; over the bare window background X is in
// window coordinates.
const MoveCase kFollowed[] = {
    {"CourtX0", {c(0), kRow}, 1},
    {"CourtX1", {c(1), kRow}, 2},
    {"CourtX2", {c(2), kRow}, 2},
    {"CourtX300", {c(300), kRow}, 300},
    {"CourtX460", {c(460), kRow}, 460},
    {"CourtX461", {c(461), kRow}, 460},
    {"CourtX500", {c(500), kRow}, 460},
    {"CourtLastColumnUnderTheSidePanelsEdge", {end(-2), kRow}, 460},
    {"CourtTopBevel", {c(198), c(0)}, 198},
    {"CourtBottomRowsBelowThePaddle", {c(298), end(-1)}, 298},
    {"WindowLeftOfTheCourt", {w(0), w(300)}, 1},
    {"WindowSecondColumn", {w(1), w(300)}, 2},
    {"WindowBetweenBannerAndCourt", {w(300), c(-2)}, 300},
    {"WindowRightOfPower", {w(95), w(528)}, 95},
    {"WindowBetweenSidePanelAndStreakBar", {w(700), w(527)}, 460},
    {"WindowBelowTheStreakBar", {w(300), w(560)}, 300},
    {"WindowFarRightBelowTheLayout", {w(799), w(599)}, 460},
};

class PaddleFollows : public testing::TestWithParam<MoveCase> {};

TEST_P(PaddleFollows, XOverTheCourtAndTheWindowBackground) {
    const MoveCase& m = GetParam();
    GameDriver game;
    game.start();
    const Court court;
    ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200)); // no case ends at 200
    moveTo(game, m.spot);
    EXPECT_EQ(form1->raqueta->Left, m.left);
    EXPECT_EQ(form1->raqueta->Top, 418);
    EXPECT_EQ(form1->raqueta->Width, 131);
    // What the player sees: the paddle drawn at its new place, the court where it was.
    EXPECT_NE(game.pixel(court.x(m.left + 65), court.y(424)), ColorToRGB(clBtnFace));
    if (m.left + 131 <= 200 + 65 || m.left > 200 + 65) {
        EXPECT_EQ(game.pixel(court.x(200 + 65), court.y(424)), ColorToRGB(clBtnFace));
    }
}

INSTANTIATE_TEST_SUITE_P(MouseRouting, PaddleFollows, testing::ValuesIn(kFollowed),
                         testing::PrintToStringParamName());

const MoveCase kLost[] = {
    {"TheBall", {c(298), c(9)}},
    {"TheBallsWhiteCorner", {c(288), c(19)}, 0, true},
    {"ThePaddle", {c(265), c(424)}},
    {"ThePaddlesWhiteCorner", {c(200), c(418)}, 0, true},
    {"ThePaddleOneColumnRightOfItsLeftEdge", {c(201), c(424)}},
    {"TheTitleBanner", {w(300), w(40)}},
    {"TheBannersFirstColumn", {w(2), w(0)}},
    {"Power", {w(40), w(535)}},
    {"TheBareSidePanel", {w(700), w(250)}},
    {"TheSidePanelsTopRow", {w(700), w(0)}},
    {"TheSidePanelOverTheCourtsLastColumn", {end(-1), w(300)}},
    {"TheCourtPhotograph", {w(650), w(100)}},
    {"ThePoints", {w(650), w(350)}},
    {"TheLivesStrip", {w(650), w(330)}},
    {"TheKeyHelp", {w(650), w(512)}},
    {"TheStreakBar", {w(300), w(540)}},
    {"TheStreakBarOverPower", {w(86), w(540)}},
    {"TheStreakBarAtTheScreensEdge", {w(799), w(540)}},
};

class MoveLostOver : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveLostOver, PicturesLabelsTheSidePanelAndTheStreakBar) {
    const MoveCase& m = GetParam();
    GameDriver game;
    game.start();
    const Court court;
    ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200));
    if (m.leftOut) {
        ASSERT_EQ(game.pixel(m.spot.onScreenX(court), m.spot.onScreenY(court)),
                  ColorToRGB(clBtnFace))
            << "not a left-out pixel";
    }
    const harness::GameState before = harness::currentState();
    moveTo(game, m.spot);
    EXPECT_EQ(harness::currentState(), before);
}

INSTANTIATE_TEST_SUITE_P(MouseRouting, MoveLostOver, testing::ValuesIn(kLost),
                         testing::PrintToStringParamName());

// Off the paddle to the left, in its rows, the court gets the move again.
TEST(MouseRouting, BesideThePaddleInItsRowsTheCourtGetsTheMove) {
    GameDriver game;
    game.start();
    ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200));
    moveTo(game, {c(199), c(424)});
    EXPECT_EQ(form1->raqueta->Left, 199);
}

// One step of a mouse script, and the paddle's Left after it.
struct Step {
    enum Op { Move, Press, Release } op;
    Spot at;
    int left;
    MouseButton button = MouseButton::Left;
};

void run(GameDriver& game, const std::vector<Step>& steps) {
    const Court court;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const int x = s.at.onScreenX(court), y = s.at.onScreenY(court);
        if (s.op == Step::Move) game.moveMouse(x, y);
        if (s.op == Step::Press) game.press(x, y, s.button);
        if (s.op == Step::Release) game.release(x, y, s.button);
        EXPECT_EQ(form1->raqueta->Left, s.left);
    }
}

struct Script {
    const char* name;
    std::vector<Step> steps;
    friend void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }
};

constexpr Spot kBall = {c(298), c(9)};
constexpr Coord kPaddleRow = c(424);
constexpr Spot kSidePanel = {w(700), w(250)};
constexpr Spot kBelowTheCourt = {w(300), w(560)};
constexpr MouseButton kRight = MouseButton::Right, kMiddle = MouseButton::Middle;
using enum Step::Op;

const Script kHolds[] = {
    {"PressedOnTheCourtBackground",
     {{Move, {c(200), kRow}, 200},
      {Press, {c(300), kRow}, 200},
      {Move, {c(-2), kRow}, -1}, // 2 pixels left of the court: X is -2
      {Move, kBall, 298},
      {Move, {c(200), kRow}, 200},
      {Move, {c(248), kPaddleRow}, 248},
      {Move, kSidePanel, 460},
      {Move, kBelowTheCourt, 298},
      {Move, {w(100), w(40)}, 98}, // over the banner
      {Release, {w(100), w(40)}, 98},
      {Move, kSidePanel, 98},        // the side panel swallows it again
      {Move, kBelowTheCourt, 300}}}, // and the window has its own coordinates
    {"PressedOnTheWindowBackground",
     {{Move, {c(200), kRow}, 200},
      {Press, kBelowTheCourt, 200},
      {Move, {w(300), kRow}, 300}, // over the court, in window coordinates
      {Move, {w(50), w(535)}, 50}, // over Power
      {Move, kSidePanel, 460},
      {Release, kSidePanel, 460},
      {Move, {c(298), kRow}, 298}}},
    {"PressedOnThePaddle",
     {{Move, {c(200), kRow}, 200},
      {Press, {c(258), kPaddleRow}, 200},
      {Move, {c(400), kRow}, 200},
      {Move, kBelowTheCourt, 200},
      {Move, {w(0), kRow}, 200},
      {Release, {w(0), kRow}, 200},
      {Move, {c(400), kRow}, 400}}},
    {"PressedOnTheSidePanel",
     {{Move, {c(200), kRow}, 200},
      {Press, kSidePanel, 200},
      {Move, {c(400), kRow}, 200},
      {Move, kBelowTheCourt, 200},
      {Release, kBelowTheCourt, 200},
      {Move, {c(400), kRow}, 400}}},
    {"PressedOnTheBanner",
     {{Move, {c(200), kRow}, 200},
      {Press, {w(300), w(40)}, 200},
      {Move, {c(400), kRow}, 200},
      {Release, {c(400), kRow}, 200},
      {Move, {c(400), kRow}, 400}}},
    {"PressedOnTheStreakBar",
     {{Move, {c(200), kRow}, 200},
      {Press, {w(300), w(540)}, 200},
      {Move, {c(400), kRow}, 200},
      {Release, {c(400), kRow}, 200},
      {Move, {c(400), kRow}, 400}}},
    {"RightAndMiddleButtonsCaptureNothing",
     {{Move, {c(200), kRow}, 200},
      {Press, {c(300), kRow}, 200, kRight},
      {Move, kSidePanel, 200},
      {Move, {w(0), kRow}, 1}, // window background, X 0
      {Release, {w(0), kRow}, 1, kRight},
      {Press, {c(300), kRow}, 1, kMiddle},
      {Move, kBall, 1},
      {Release, kBall, 1, kMiddle},
      {Move, {c(300), kRow}, 300}}},
    {"ARightPressAndReleaseLeaveTheLeftButtonsHold",
     {{Move, {c(200), kRow}, 200},
      {Press, {c(300), kRow}, 200},
      {Press, kSidePanel, 200, kRight},
      {Release, kSidePanel, 200, kRight},
      {Move, {c(-2), kRow}, -1}, // held by the court: X is -2
      {Release, {c(-2), kRow}, -1},
      {Move, {w(0), kRow}, 1}}}, // window background, X 0
};

class LeftPressHold : public testing::TestWithParam<Script> {};

TEST_P(LeftPressHold, HoldsTheMovesForTheControlUnderItUntilRelease) {
    GameDriver game;
    game.start();
    run(game, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(MouseRouting, LeftPressHold, testing::ValuesIn(kHolds),
                         testing::PrintToStringParamName());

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

const Script kWhileABoxIsOpen[] = {
    {"NoMouseInput", {}},
    {"MovesPressesAndReleasesOverTheGame", // the paddle stays at 200 throughout
     {{Move, {c(400), kRow}, 200},
      {Move, {w(0), kRow}, 200},
      {Release, {w(0), kRow}, 200},
      {Press, {c(400), kRow}, 200},
      {Move, {c(500), kRow}, 200},
      {Release, {c(500), kRow}, 200},
      {Move, {w(700), w(560)}, 200}}},
};

class AnOpenBox : public testing::TestWithParam<Script> {};

TEST_P(AnOpenBox, TakesAllMouseInputAndEndsAHold) {
    GameDriver game;
    game.start();
    ASSERT_NO_FATAL_FAILURE(placePaddle(game, 200));
    const Court court;
    game.press(court.x(300), court.row()); // a hold on the court
    game.type('r');
    ASSERT_NE(game.box(), nullptr);
    run(game, GetParam().steps);
    game.key(backend::Key::Enter);
    game.key(backend::Key::Enter);
    ASSERT_EQ(game.box(), nullptr);
    game.moveMouse(0, court.row()); // the window background, X 0
    EXPECT_EQ(form1->raqueta->Left, 1) << "the hold should have ended with the box";
    game.moveMouse(court.x(400), court.row());
    EXPECT_EQ(form1->raqueta->Left, 400);
}

INSTANTIATE_TEST_SUITE_P(MouseRouting, AnOpenBox, testing::ValuesIn(kWhileABoxIsOpen),
                         testing::PrintToStringParamName());

const MoveCase kOverTheGame[] = {
    {"TheCourt", {c(300), kRow}},        {"TheBall", kBall},
    {"ThePaddle", {c(298), kPaddleRow}}, {"TheBanner", {w(300), w(40)}},
    {"Power", {w(40), w(535)}},          {"TheSidePanel", kSidePanel},
    {"ThePhotograph", {w(650), w(100)}}, {"ALabel", {w(650), w(512)}},
    {"TheStreakBar", {w(300), w(540)}},  {"TheWindow", kBelowTheCourt},
};

class PointerOver : public testing::TestWithParam<MoveCase> {};

TEST_P(PointerOver, TheGameIsHiddenAndShownOverABox) {
    GameDriver game;
    game.start();
    EXPECT_FALSE(game.backend().pointerVisible()) << "before the first move";
    moveTo(game, GetParam().spot);
    EXPECT_FALSE(game.backend().pointerVisible());
    game.type('r');
    EXPECT_TRUE(game.backend().pointerVisible()) << "with a notice open";
    moveTo(game, {c(300), kRow});
    EXPECT_TRUE(game.backend().pointerVisible());
    game.key(backend::Key::Enter);
    game.key(backend::Key::Enter);
    EXPECT_FALSE(game.backend().pointerVisible()) << "after the notices";
}

INSTANTIATE_TEST_SUITE_P(MouseRouting, PointerOver, testing::ValuesIn(kOverTheGame),
                         testing::PrintToStringParamName());

// A move from one place to another, and whether the pointer shows at the second.
struct ShapeCase {
    const char* name;
    Spot from, to;
    bool shown;
    friend void PrintTo(const ShapeCase& s, std::ostream* os) { *os << s.name; }
};

const ShapeCase kShapes[] = {
    {"TheCourt", kBelowTheCourt, {c(300), kRow}, true},
    {"TheBallOnTheCourt", {c(300), kRow}, kBall, true},
    {"ThePaddle", kBall, {c(298), kPaddleRow}, true},
    {"TheBannerOnTheWindow", {c(298), kPaddleRow}, {w(300), w(40)}, false},
    {"TheWindow", {w(300), w(40)}, kBelowTheCourt, false},
    {"ALabelOnTheSidePanel", kBelowTheCourt, {w(650), w(512)}, false},
    {"TheCourtAgain", {w(650), w(512)}, {c(400), kRow}, true},
};

class PointerShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(PointerShape, APictureOrLabelShowsThePointerShapeOfItsParent) {
    const ShapeCase& s = GetParam();
    GameDriver game;
    game.start();
    // Give the court the ordinary pointer; the window and the side panel keep none.
    form1->forma->Cursor = crDefault;
    moveTo(game, s.from);
    moveTo(game, s.to);
    EXPECT_EQ(game.backend().pointerVisible(), s.shown);
}

INSTANTIATE_TEST_SUITE_P(MouseRouting, PointerShape, testing::ValuesIn(kShapes),
                         testing::PrintToStringParamName());

} // namespace
