// The embedded effects as the player hears them: one at a time, each request starting
// its sound from the beginning and cutting off the last, names in any letter case.
#include "support/headless/GameDriver.h"
#include "support/headless/SoundFiles.h"
#include "support/headless/SoundGame.h"
#include "win/Mmsystem.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using harness::GameDriver;

namespace {

using harness::effectName;

struct NameCase {
    const char* asked;
    const char* heard; // the embedded effect, or "" for the platform's default sound
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.asked; }
};

const NameCase kNames[] = {{"rebote", "rebote"}, {"REBOTE", "rebote"}, {"Buena", "buena"},
                           {"buena", "buena"},   {"mala", "mala"},     {"mAlA", "mala"},
                           {"premio", ""}};

class EffectNamed : public testing::TestWithParam<NameCase> {};

// toca hands the name to the platform, which matches it to the resources without
// regard to case; a name that matches none plays the default sound.
TEST_P(EffectNamed, InAnyCaseFindsItsSound) {
    const NameCase& c = GetParam();
    GameDriver game;
    game.start();
    auto& effects = game.backend().effects();
    size_t before = effects.size();
    efecto = c.asked;
    form1->toca(form1->Timer1, efecto);
    ASSERT_EQ(effects.size(), before + 1);
    EXPECT_EQ(effectName(effects.back().pcm), c.heard);
    EXPECT_GT(effects.back().pcm.samples.size(), 1000u); // something is heard
    EXPECT_EQ(game.backend().effectPlaying(), &effects.back());
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectNamed, testing::ValuesIn(kNames),
                         testing::PrintToStringParamName());

TEST(Effects, UnknownNameWithoutDefaultIsSilent) {
    GameDriver game;
    game.start();
    size_t before = game.backend().effects().size();
    EXPECT_FALSE(
        PlaySoundA("premio", GetModuleHandleA(nullptr), SND_RESOURCE | SND_ASYNC | SND_NODEFAULT));
    EXPECT_TRUE(PlaySoundA("BUENA", GetModuleHandleA(nullptr), SND_RESOURCE | SND_ASYNC));
    ASSERT_EQ(game.backend().effects().size(), before + 1);
    EXPECT_EQ(effectName(game.backend().effects().back().pcm), "buena");
}

struct Scene {
    const char* name;
    std::function<void()> setUp;
    int ticks;
    // The requests, in order, with the tick (1-based) that makes each.
    std::vector<std::pair<std::string, int>> requests;
};

void PrintTo(const Scene& s, std::ostream* out) {
    *out << s.name;
}

class EffectScenes : public ::testing::TestWithParam<Scene> {};

// What the tick asks for, and what is heard at the end: the last request, from its
// start. Earlier sounds of the same moment or still playing are cut off.
TEST_P(EffectScenes, LastRequestIsHeardFromItsStart) {
    const Scene& scene = GetParam();
    GameDriver game;
    game.start();
    scene.setUp();
    const auto& effects = game.backend().effects();
    size_t first = effects.size();
    int64_t start = game.backend().nowUs();
    game.ticks(scene.ticks);

    ASSERT_EQ(effects.size() - first, scene.requests.size());
    int64_t firstTickUs = effects[first].atUs;
    EXPECT_GT(firstTickUs, start);
    for (size_t i = 0; i < scene.requests.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [name, tick] = scene.requests[i];
        EXPECT_EQ(effectName(effects[first + i].pcm), name);
        EXPECT_EQ(effects[first + i].atUs - firstTickUs, (tick - 1) * GameDriver::kTickUs);
        // Each sound was still playing when the next request came: it was cut off.
        if (i + 1 < scene.requests.size()) {
            const backend::Pcm& pcm = effects[first + i].pcm;
            int64_t lengthUs = static_cast<int64_t>(pcm.samples.size()) * 1000000 / pcm.sampleRate;
            EXPECT_LT(effects[first + i + 1].atUs - effects[first + i].atUs, lengthUs);
        }
    }
    const auto* heard = game.backend().effectPlaying();
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard, &effects.back());
    EXPECT_EQ(effectName(heard->pcm), scene.requests.back().first);
}

void cornerBounce() {
    form1->balon->Left = 2;
    form1->balon->Top = 2;
    movx = movy = -3;
}

void tenthReturn() {
    harness::prepareBonusReturn(10);
}

// A bounce off the left wall, then the paddle line on the next tick, 15.6 ms later:
// the bounce (37.9 ms) is still playing then.
void wallThenPaddle(int paddleLeft) {
    velocidad = 3;
    movx = -3;
    movy = 3;
    form1->balon->Left = 3;
    form1->balon->Top = form1->raqueta->Top - form1->balon->Height - 6;
    form1->raqueta->Left = paddleLeft;
}

INSTANTIATE_TEST_SUITE_P(
    Sound, EffectScenes,
    ::testing::Values(
        Scene{"CornerBounce", cornerBounce, 1, {{"rebote", 1}, {"rebote", 1}}},
        Scene{"TenthReturn", tenthReturn, 1, {{"buena", 1}, {"buena", 1}, {"buena", 1}}},
        Scene{"BounceCutByReturn", [] { wallThenPaddle(0); }, 2, {{"rebote", 1}, {"buena", 2}}},
        Scene{"BounceCutByMiss", [] { wallThenPaddle(400); }, 2, {{"rebote", 1}, {"mala", 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tune and the effects play side by side: the prize's own return effect goes on
// when the tune starts, and a bounce during the tune leaves the tune playing.
TEST(Effects, EffectsAndTheTuneDoNotStopEachOther) {
    harness::ScratchDir dir;
    harness::writeFile("premio.mp3", harness::silentMp3());
    GameDriver game;
    game.backend().setMusicLengthMs(60000);
    game.start();
    harness::prepareBonusReturn(20);
    game.ticks(1);
    ASSERT_EQ(game.box(), nullptr);
    int tune = game.backend().musicPlaying();
    ASSERT_NE(tune, 0);
    ASSERT_NE(game.backend().effectPlaying(), nullptr);
    EXPECT_EQ(effectName(game.backend().effectPlaying()->pcm), "buena");

    size_t logBefore = game.backend().musicLog().size();
    form1->balon->Left = form1->forma->ClientWidth() - form1->balon->Width - 1;
    form1->balon->Top = 100;
    movx = velocidad;
    size_t effectsBefore = game.backend().effects().size();
    game.ticks(1);
    ASSERT_EQ(game.backend().effects().size(), effectsBefore + 1);
    EXPECT_EQ(effectName(game.backend().effects().back().pcm), "rebote");
    EXPECT_EQ(game.backend().musicPlaying(), tune);
    EXPECT_EQ(game.backend().musicLog().size(), logBefore);
}

} // namespace
