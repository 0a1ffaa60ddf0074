// Real input on a bare X server (xdotool's XTEST events) arrives as the right backend events.
#include "support/desktop/Process.h"
#include "support/desktop/XvfbFixture.h"
#include "vcl/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <ostream>

namespace {

using backend::Event;
using backend::Key;
using backend::MouseButton;
using harness::haveProgram;
using harness::isKind;
using harness::kEventLimit;
using harness::runCommand;
using harness::waitForEvent;

class InputTest : public harness::XvfbBackendTest {
  protected:
    void SetUp() override {
        startServer(800, 600);
        if (IsSkipped()) return;
        if (!haveProgram("xdotool") || !haveProgram("xmodmap")) {
            GTEST_SKIP() << "xdotool or xmodmap is not installed";
        }
        ASSERT_NO_FATAL_FAILURE(startBackend());
        ASSERT_NO_FATAL_FAILURE(showWindow());
        // The pointer is put over the window first: with no window manager the
        // keyboard follows the pointer.
        xdotool({"mousemove", "400", "300"});
        ASSERT_TRUE(waitForEvent(*backend_, isAt(400, 300), kEventLimit));
    }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        const auto result = runCommand(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    static std::function<bool(const Event&)> isAt(int x, int y) {
        return [x, y](const Event& e) {
            return e.kind == Event::Kind::MouseMove && e.x == x && e.y == y;
        };
    }

    // The events up to the first of this kind that also passes `match`.
    std::vector<Event> eventsUntil(const std::function<bool(const Event&)>& match) {
        std::vector<Event> seen;
        EXPECT_TRUE(waitForEvent(*backend_, match, kEventLimit, &seen)) << "event did not come";
        return seen;
    }
};

// In play (the loop's timer due within a frame) the wait does not wake for input: it is
// read when the timer is due, and drawn with the timer's frame. A wait with no timer due
// that soon (a box waiting) hands input out as it comes.
struct InputWakeCase {
    const char* name;
    int64_t deadlineUs; // from the start of the wait
    bool atTheDeadline; // the move is handed out then, not before
};

void PrintTo(const InputWakeCase& row, std::ostream* out) {
    *out << row.name;
}

class InputWakeTest : public InputTest, public ::testing::WithParamInterface<InputWakeCase> {};

TEST_P(InputWakeTest, APointerMoveIsHandedOutWhenTheWaitReadsIt) {
    const InputWakeCase& row = GetParam();
    probe_->movePointer(250, 200);
    probe_->sync(); // the move is on its way to the game before the wait begins
    const int64_t deadline = backend_->nowUs() + row.deadlineUs;
    std::optional<int64_t> handedOut;
    Event event;
    while (!handedOut && backend_->waitEvent(event, deadline))
        if (event.kind == Event::Kind::MouseMove && event.x == 250 && event.y == 200)
            handedOut = backend_->nowUs();
    ASSERT_TRUE(handedOut) << "the move was not handed out by the deadline";
    if (row.atTheDeadline)
        EXPECT_GE(*handedOut, deadline) << "the wait woke for the move before the tick";
    else
        EXPECT_LT(*handedOut, deadline);
}

INSTANTIATE_TEST_SUITE_P(Waits, InputWakeTest,
                         ::testing::Values(InputWakeCase{"in_play", vcl::kTimerResolutionUs, true},
                                           InputWakeCase{"no_timer_due_soon", 1000000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, PointerMovesAndButtonsCarryWindowCoordinates) {
    struct Click {
        const char* xdotoolButton;
        MouseButton button;
    };
    const Click clicks[] = {
        {"1", MouseButton::Left}, {"2", MouseButton::Middle}, {"3", MouseButton::Right}};
    int x = 17;
    for (const Click& click : clicks) {
        x += 101;
        const int y = 599 - x / 2;
        xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        eventsUntil(isAt(x, y));
        xdotool({"click", click.xdotoolButton});
        auto down = waitForEvent(*backend_, isKind(Event::Kind::MouseDown), kEventLimit);
        ASSERT_TRUE(down) << "no press for button " << click.xdotoolButton;
        EXPECT_EQ(down->button, click.button);
        EXPECT_EQ(down->x, x);
        EXPECT_EQ(down->y, y);
        auto up = waitForEvent(*backend_, isKind(Event::Kind::MouseUp), kEventLimit);
        ASSERT_TRUE(up) << "no release for button " << click.xdotoolButton;
        EXPECT_EQ(up->button, click.button);
        EXPECT_EQ(up->x, x);
        EXPECT_EQ(up->y, y);
    }
}

// A fast burst of moves (one xdotool command, no pause between them) with a click in
// the middle: the backend may merge moves that wait together, but each press and release
// keeps its place, at the pointer's place then, and the moves on either side keep theirs.
TEST_F(InputTest, AFastBurstOfMovesKeepsAClickInItsPlace) {
    std::vector<std::string> burst;
    for (int x = 100; x <= 290; x += 10)
        burst.insert(burst.end(), {"mousemove", std::to_string(x), "200"});
    burst.insert(burst.end(), {"click", "1"});
    for (int x = 300; x <= 490; x += 10)
        burst.insert(burst.end(), {"mousemove", std::to_string(x), "250"});
    xdotool(burst);
    const std::vector<Event> seen = eventsUntil(isAt(490, 250));
    auto down = std::find_if(seen.begin(), seen.end(), isKind(Event::Kind::MouseDown));
    auto up = std::find_if(seen.begin(), seen.end(), isKind(Event::Kind::MouseUp));
    ASSERT_NE(down, seen.end());
    ASSERT_NE(up, seen.end());
    EXPECT_LT(down, up);
    EXPECT_EQ(std::pair(down->x, down->y), std::pair(290, 200));
    EXPECT_EQ(std::pair(up->x, up->y), std::pair(290, 200));
    int movesBefore = 0;
    for (auto e = seen.begin(); e != down; ++e) {
        if (e->kind != Event::Kind::MouseMove) continue;
        ++movesBefore;
        EXPECT_EQ(e->y, 200) << "a move from after the click came before it, at x " << e->x;
    }
    EXPECT_GE(movesBefore, 1);
    auto lastBefore =
        std::find_if(std::make_reverse_iterator(down), seen.rend(), isKind(Event::Kind::MouseMove));
    ASSERT_NE(lastBefore, seen.rend());
    EXPECT_EQ(std::pair(lastBefore->x, lastBefore->y), std::pair(290, 200))
        << "the press came before the move to its place";
    for (auto e = up; e != seen.end(); ++e) {
        if (e->kind == Event::Kind::MouseMove) {
            EXPECT_EQ(e->y, 250) << "at x " << e->x;
        }
    }
}

TEST_F(InputTest, TypedTextComesAsOneEventPerCharacter) {
    // Characters the keyboard map lacks get keys of their own first. (xdotool could
    // map them itself, but it takes the key away again before SDL reads the press.)
    const auto mapped = runCommand({"xmodmap", "-e", "keycode 252 = eacute Eacute", "-e",
                                    "keycode 253 = ssharp", "-e", "keycode 254 = EuroSign"});
    ASSERT_EQ(mapped.exitCode, 0) << mapped.err;
    const std::u32string expected = U"aZ5 ;é?ßÉ€";
    xdotool({"type", "--delay", "20", "aZ5 ;é?ßÉ€"});
    std::u32string typed;
    auto textEvent = [](const Event& e) { return e.kind == Event::Kind::Text; };
    while (typed.size() < expected.size()) {
        auto text = waitForEvent(*backend_, textEvent, kEventLimit);
        if (!text) break;
        typed.push_back(static_cast<char32_t>(text->codepoint));
    }
    std::string got;
    for (char32_t c : typed)
        got += " U+" + std::to_string(static_cast<uint32_t>(c));
    EXPECT_TRUE(typed == expected) << "typed:" << got;
}

struct NamedKey {
    const char* name;
    const char* keys; // xdotool key chord
    Key key;
    uint32_t modifiers;
    friend void PrintTo(const NamedKey& row, std::ostream* out) { *out << row.name; }
};

const NamedKey kNamedKeys[] = {
    {"Escape", "Escape", Key::Escape, 0},
    {"Return", "Return", Key::Enter, 0},
    {"KPEnter", "KP_Enter", Key::Enter, 0},
    {"Tab", "Tab", Key::Tab, 0},
    {"ShiftTab", "shift+Tab", Key::Tab, backend::ModShift},
    {"Space", "space", Key::Space, 0},
    {"Left", "Left", Key::Left, 0},
    {"CtrlRight", "ctrl+Right", Key::Right, backend::ModCtrl},
    {"Up", "Up", Key::Up, 0},
    {"Down", "Down", Key::Down, 0},
    {"AltF4", "alt+F4", Key::F4, backend::ModAlt},
    {"CtrlShiftEscape", "ctrl+shift+Escape", Key::Escape, backend::ModCtrl | backend::ModShift},
};

class NamedKeyTest : public InputTest, public ::testing::WithParamInterface<NamedKey> {};

TEST_P(NamedKeyTest, ArrivesWithItsModifiers) {
    const NamedKey& row = GetParam();
    xdotool({"key", row.keys});
    auto key = waitForEvent(*backend_, isKind(Event::Kind::KeyDown), kEventLimit);
    ASSERT_TRUE(key) << "no key event";
    EXPECT_EQ(key->key, row.key);
    EXPECT_EQ(key->modifiers, row.modifiers);
}

INSTANTIATE_TEST_SUITE_P(InputTest, NamedKeyTest, ::testing::ValuesIn(kNamedKeys),
                         ::testing::PrintToStringParamName());

TEST_F(InputTest, CapsLockShowsInTheModifiers) {
    xdotool({"key", "Caps_Lock", "Up", "Caps_Lock", "Down"});
    auto up = waitForEvent(*backend_, isKind(Event::Kind::KeyDown), kEventLimit);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->key, Key::Up);
    EXPECT_EQ(up->modifiers, backend::ModCaps);
    auto down = waitForEvent(*backend_, isKind(Event::Kind::KeyDown), kEventLimit);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->key, Key::Down);
    EXPECT_EQ(down->modifiers, 0u);
}

TEST_F(InputTest, KeysWithoutAMeaningGiveNoKeyEvent) {
    // Letters and function keys other than F4 come as text or not at all; the Escape
    // after them must be the first key event.
    xdotool({"key", "F5", "Home", "a", "shift+b", "Escape"});
    auto key = waitForEvent(*backend_, isKind(Event::Kind::KeyDown), kEventLimit);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->key, Key::Escape);
}

TEST_F(InputTest, WindowManagerCloseRequestArrivesOnce) {
    ASSERT_TRUE(probe_->requestClose(window_));
    ASSERT_TRUE(waitForEvent(*backend_, isKind(Event::Kind::CloseRequest), kEventLimit));
    // The X server delivers in order: whatever else the request produced comes before
    // this move.
    xdotool({"mousemove", "5", "6"});
    for (const Event& e : eventsUntil(isAt(5, 6)))
        EXPECT_NE(e.kind, Event::Kind::CloseRequest);
}

// A typed character carries the modifiers held as its key went down, and tells the
// layout's third-level key (AltGr) from an Alt key: on a US layout the right Alt is
// Alt, on a German or Spanish one it is AltGr.
struct TypedCase {
    const char* name;
    const char* layout;
    const char* keys; // xdotool key chord
    char32_t typed;
    uint32_t modifiers;
    friend void PrintTo(const TypedCase& row, std::ostream* out) { *out << row.name; }
};

const TypedCase kTypedCases[] = {
    {"UsR", "us", "r", U'r', 0},
    {"UsShiftR", "us", "shift+r", U'R', backend::ModShift},
    {"UsAltR", "us", "alt+r", U'r', backend::ModAlt},
    {"UsRightAlt1", "us", "Alt_R+1", U'1', backend::ModAlt},
    {"DeAltR", "de", "alt+r", U'r', backend::ModAlt},
    {"DeAltGrQ", "de", "ISO_Level3_Shift+q", U'@', backend::ModAltGr},
    {"DeAltGr2", "de", "ISO_Level3_Shift+2", U'²', backend::ModAltGr},
    {"EsAltGr2", "es", "ISO_Level3_Shift+2", U'@', backend::ModAltGr},
    {"EsAltGr1", "es", "ISO_Level3_Shift+1", U'|', backend::ModAltGr},
    {"EsAlt1", "es", "alt+1", U'1', backend::ModAlt},
};

class TypedText : public InputTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedText, CarriesItsKeysModifiersWithAltGrToldFromAlt) {
    if (!haveProgram("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    const TypedCase& row = GetParam();
    const auto set = runCommand({"setxkbmap", "-layout", row.layout});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    xdotool({"key", row.keys});
    auto text = waitForEvent(*backend_, isKind(Event::Kind::Text), kEventLimit);
    ASSERT_TRUE(text) << "no text";
    EXPECT_EQ(text->codepoint, static_cast<uint32_t>(row.typed));
    EXPECT_EQ(text->modifiers, row.modifiers);
}

INSTANTIATE_TEST_SUITE_P(InputTest, TypedText, ::testing::ValuesIn(kTypedCases),
                         ::testing::PrintToStringParamName());

} // namespace
