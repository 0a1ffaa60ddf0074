// The keys the game knows, typed as a player types them: Esc ends the program at
// once, R and r switch the display, 1 to 4 choose the speed, and a box that is open
// takes the keys for itself.
#include "support/headless/GameDriver.h"
#include "support/headless/GameState.h"
#include "support/headless/SoundFiles.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

using harness::GameDriver;

namespace {

using backend::Key;

const std::string kFirstNotice = "Cambiar a Resolucion 800x600";
const std::string kQuestion = "Juego Finalizado, Otro Juego?";

// Moves the paddle under the ball's middle through the window background between
// the banner and the court, where X is the paddle's Left for 2 to 460.
void followBall(GameDriver& game) {
    int left = std::clamp(form1->balon->Left + form1->balon->Width / 2 - 65, 2, 460);
    game.moveMouse(left, 89);
}

// The key did nothing to the display: no box, no mode asked for, and play goes on,
// the ball taking its next step at the next tick.
void expectPlayGoesOn(GameDriver& game, const harness::GameState& before) {
    EXPECT_EQ(game.box(), nullptr);
    EXPECT_TRUE(game.backend().modeRequests().empty());
    game.ticks(1);
    EXPECT_EQ(form1->balon->Left, before.ballLeft + before.movx);
}

// The key began the display switch: its first notice is open, and once both notices
// are answered the one mode request has been made.
void expectTheSwitchRan(GameDriver& game) {
    ASSERT_NE(game.box(), nullptr);
    EXPECT_EQ(game.box()->Text(), kFirstNotice);
    game.key(Key::Enter);
    game.key(Key::Enter);
    EXPECT_EQ(game.backend().modeRequests().size(), 1u);
}

// Runs the game in a new directory holding a tune the media player can open: a few
// frames of silence.
class TuneDirectory {
  public:
    TuneDirectory() { harness::writeFile(dir_.file("premio.mp3"), harness::silentMpegFrames(20)); }

  private:
    harness::ScratchDir dir_;
};

TEST(Keys, EscEndsTheProgramAtOnceAndStopsAPlayingTune) {
    TuneDirectory tune;
    GameDriver game;
    game.start();
    // One return short of the first prize.
    buenas = 19;
    seguidas = 9;
    ASSERT_TRUE(game.runUntil(
        [&] {
            if (buenas == 20) return true;
            followBall(game);
            return false;
        },
        400));
    const int playing = game.backend().musicPlaying();
    ASSERT_NE(playing, 0) << "the prize tune should be playing";
    game.ticks(5);

    game.type(27);
    EXPECT_TRUE(game.finished());
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(game.backend().musicPlaying(), 0);
    const auto& log = game.backend().musicLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "close " + std::to_string(playing));
    EXPECT_FALSE(game.backend().windowOpen());
}

TEST(Keys, EscEndsTheProgramWithoutAQuestion) {
    GameDriver game;
    game.start();
    game.ticks(50);
    const size_t sounds = game.backend().effects().size();
    game.type(27);
    EXPECT_TRUE(game.finished());
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(game.backend().effects().size(), sounds);
}

// A character typed in play, with the modifiers held, and what it does. Only R and r
// start the display switch. A key pressed with Alt held is the desktop's, never a typed
// character: Alt+R and Alt+1 do nothing. The third level of a layout (AltGr) still types
// its characters, whatever they are.
enum class Does { Nothing, Switch, Speed9, End };

struct TypedCase {
    const char* name;
    char typed;
    uint32_t modifiers;
    Does does;
    friend void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }
};

using backend::ModAlt, backend::ModAltGr, backend::ModShift, backend::ModCaps;

const TypedCase kTypedCases[] = {
    {"LowerCaseR", 'r', 0, Does::Switch},
    {"R", 'R', 0, Does::Switch},
    {"Five", '5', 0, Does::Nothing},
    {"Space", ' ', 0, Does::Nothing},
    {"LowerCaseQ", 'q', 0, Does::Nothing},
    {"Q", 'Q', 0, Does::Nothing},
    {"Zero", '0', 0, Does::Nothing},
    {"LowerCaseS", 's', 0, Does::Nothing},
    {"CarriageReturn", 13, 0, Does::Nothing},
    {"RegisteredSign", '\xAE', 0, Does::Nothing},
    {"RWithAGraveAccentUpperCasedByNoOne", '\xF2', 0, Does::Nothing},
    {"AltR", 'r', ModAlt, Does::Nothing},
    {"AltShiftR", 'R', ModAlt | ModShift, Does::Nothing},
    {"AltRWithCapsLock", 'R', ModAlt | ModCaps, Does::Nothing},
    {"Alt1", '1', ModAlt, Does::Nothing},
    {"AltEsc", 27, ModAlt, Does::Nothing},
    {"ShiftR", 'R', ModShift, Does::Switch},
    {"RMadeWithAltGr", 'r', ModAltGr, Does::Switch},
    {"OneMadeWithAltGr", '1', ModAltGr, Does::Speed9},
    {"OneMadeWithAltGrLeftAltHeldToo", '1', ModAltGr | ModAlt, Does::Speed9},
    {"EscWithShift", 27, ModShift, Does::End},
};

class TypedInPlay : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedInPlay, OnlyRStartsTheSwitchAndAltKeysTypeNothing) {
    const TypedCase& c = GetParam();
    GameDriver game;
    game.start();
    game.ticks(2);
    const harness::GameState before = harness::currentState();
    game.type(c.typed, c.modifiers);
    ASSERT_EQ(game.finished(), c.does == Does::End);
    if (c.does == Does::End) return;
    EXPECT_EQ(velocidad, c.does == Does::Speed9 ? 9 : 3);
    if (c.does == Does::Nothing) {
        EXPECT_EQ(harness::currentState(), before);
    }
    if (c.does != Does::Switch) {
        expectPlayGoesOn(game, before);
        return;
    }
    ASSERT_NO_FATAL_FAILURE(expectTheSwitchRan(game));
    EXPECT_EQ(game.box(), nullptr);
    EXPECT_EQ(harness::currentState(), before);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedInPlay, testing::ValuesIn(kTypedCases),
                         testing::PrintToStringParamName());

// A speed key typed after another, and the speed it chooses.
struct SpeedCase {
    char before, typed;
    int speed;
    friend void PrintTo(const SpeedCase& c, std::ostream* os) { *os << "Key" << c.typed; }
};

const SpeedCase kSpeedCases[] = {{'4', '1', 9}, {'4', '2', 7}, {'4', '3', 5}, {'1', '4', 3}};

class SpeedKey : public testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedKey, ChangesTheSpeedAndTheStepsTakeItAtTheirNextTurn) {
    const SpeedCase& c = GetParam();
    GameDriver game;
    game.start();
    game.type(c.before);
    harness::GameState expected = harness::currentState();
    game.type(c.typed);
    expected.velocidad = c.speed;
    EXPECT_EQ(harness::currentState(), expected) << "only the speed changes";

    // The ball keeps its steps of 3 until it bounces off the right edge ...
    for (int i = 0; i < 10; ++i) {
        const int left = form1->balon->Left, top = form1->balon->Top;
        game.ticks(1);
        ASSERT_EQ(form1->balon->Left, left + 3);
        ASSERT_EQ(form1->balon->Top, top + 3);
    }
    ASSERT_TRUE(game.runUntil([] { return movx != 3; }, 200));
    EXPECT_EQ(movx, -c.speed);
    EXPECT_EQ(movy, 3) << "the vertical step waits for its own turn";
    const int left = form1->balon->Left;
    game.ticks(1);
    EXPECT_EQ(form1->balon->Left, left - c.speed);
    // ... and the vertical step changes at the paddle, returned or missed.
    ASSERT_TRUE(game.runUntil([] { return buenas != 0 || vidas != 3; }, 200));
    EXPECT_EQ(std::abs(movy), c.speed);
    EXPECT_EQ(velocidad, c.speed);
}

INSTANTIATE_TEST_SUITE_P(Keys, SpeedKey, testing::ValuesIn(kSpeedCases),
                         testing::PrintToStringParamName());

// A key that the game or the switch would act on, typed while a box is open.
struct BoxKey {
    const char* name;
    char typed;
    friend void PrintTo(const BoxKey& k, std::ostream* os) { *os << k.name; }
};

const BoxKey kNoticeKeys[] = {
    {"One", '1'}, {"LowerCaseR", 'r'}, {"R", 'R'}, {"LowerCaseQ", 'q'}, {"Space", ' '},
};

class TypedWhileANoticeIsOpen : public testing::TestWithParam<BoxKey> {};

TEST_P(TypedWhileANoticeIsOpen, ActsOnTheNotice) {
    GameDriver game;
    game.start();
    game.type('r');
    ASSERT_NE(game.box(), nullptr);
    TMessageForm* notice = game.box();
    game.type(GetParam().typed);
    EXPECT_EQ(velocidad, 3);
    EXPECT_EQ(game.box(), notice) << "still the first notice, no new one";
    // The space bar's key (not its character) presses the focused button, OK.
    game.key(Key::Space);
    ASSERT_NE(game.box(), nullptr);
    EXPECT_EQ(game.box()->Text(), "Pulse Ok Para Continuar");
    game.type(27);
    EXPECT_FALSE(game.finished()) << "Esc closes the notice, not the program";
    EXPECT_EQ(game.box(), nullptr);
    EXPECT_EQ(game.backend().modeRequests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedWhileANoticeIsOpen, testing::ValuesIn(kNoticeKeys),
                         testing::PrintToStringParamName());

const BoxKey kQuestionKeys[] = {{"Two", '2'}, {"LowerCaseR", 'r'}, {"R", 'R'}, {"Four", '4'}};

class TypedWhileTheQuestionIsOpen : public testing::TestWithParam<BoxKey> {};

TEST_P(TypedWhileTheQuestionIsOpen, ActsOnTheQuestion) {
    GameDriver game;
    game.start();
    vidas = 1;
    game.moveMouse(2, 89); // the paddle far left, the ball falls at 288 and beyond
    ASSERT_TRUE(game.runUntil([&] { return game.box() != nullptr; }, 400));
    ASSERT_EQ(game.box()->Text(), kQuestion);
    TMessageForm* question = game.box();
    game.type(GetParam().typed);
    EXPECT_EQ(game.box(), question);
    EXPECT_EQ(velocidad, 3);
    EXPECT_TRUE(game.backend().modeRequests().empty());
    game.type('y'); // the Yes button's letter: a new game
    EXPECT_EQ(game.box(), nullptr);
    EXPECT_FALSE(game.finished());
    EXPECT_EQ(vidas, 3);
    game.type('1');
    EXPECT_EQ(velocidad, 9) << "the window has the keys again";
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedWhileTheQuestionIsOpen, testing::ValuesIn(kQuestionKeys),
                         testing::PrintToStringParamName());

} // namespace
