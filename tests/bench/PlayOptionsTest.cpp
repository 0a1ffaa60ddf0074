// The play measurement's command line: what it takes, and a clear message for the rest.
#include "play/PlayOptions.h"
#include "play/PlayInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

// Checks the play bench's option parser, its help text and the input script it plays. The parser
// tests go through one helper with a fixed default game path, so that the parsed values can be
// compared with a help text built from the same path. A parse gives either options or an error
// text, and tests look at both sides of that. Refused command lines run as a table through one
// parameterized test. The last test leaves the parser alone and counts and indexes the words of
// the generated xdotool command.
play::ParsedOptions parse(const std::vector<std::string>& args) {
    return play::parsePlayOptions(args, "/build/palumek");
}

// What --help tells of each default is what a run without options takes.
TEST(PlayOptions, TheDefaultsAreTheOnesTheHelpTells) {
    // The expected help words are built from the parsed defaults themselves, so a default changed
    // without its help text, or the other way round, fails here with no number to edit in the
    // test.
    const play::ParsedOptions parsed = parse({});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const play::PlayOptions& options = *parsed.options;
    const std::string help = play::usageText("palumek_play_bench", "/build/palumek");
    // Gives an assertion result instead of a bool, so a failure prints the whole help. The search
    // is for exact text: spacing and line breaks count.
    auto tells = [&](const std::string& words) {
        return help.find(words) != std::string::npos ? testing::AssertionSuccess()
                                                     : testing::AssertionFailure() << help;
    };
    EXPECT_TRUE(tells("the game (default: " + options.binary + ")"));
    EXPECT_TRUE(tells("median of each figure (default " + std::to_string(options.runs) + ")"));
    EXPECT_TRUE(tells("seconds of play (default " + std::to_string(options.seconds) + ")"));
    EXPECT_TRUE(tells("while the box waits (default " + std::to_string(options.boxSeconds) + ")"));
    EXPECT_TRUE(tells("screen size (default " + std::to_string(options.width) + "x" +
                      std::to_string(options.height) + ")"));
    EXPECT_EQ(options.audio, play::Audio::Dummy);
    EXPECT_TRUE(tells("real audio driver (default: dummy)"));
    EXPECT_TRUE(tells("(default " + options.sdlDriver + ": on PipeWire through pipewire-pulse)"));
    // This entry wraps in the help, and the break with its 24 spaces of indent is part of the
    // words sought.
    EXPECT_TRUE(tells(options.floorMode + " (the cheapest honest 64 Hz game,\n" +
                      std::string(24, ' ') + "the default)"));
    // Empty stands for the project's own program, so the help is checked for those words instead
    // of for a value. The pointer stream works alike.
    EXPECT_TRUE(options.floor.empty());
    EXPECT_TRUE(tells("the floor program (default: the project's, bench/floors)"));
    EXPECT_TRUE(options.pointerStream.empty());
    EXPECT_TRUE(tells("makes them (default: the project's,"));
    // What only an option turns on or off.
    EXPECT_EQ(options.pointerRate, 0);
    EXPECT_TRUE(tells("--pointer-rate N  also play with"));
    EXPECT_TRUE(options.probes);
    EXPECT_TRUE(tells("--no-probes"));
    EXPECT_FALSE(options.noFloor);
    EXPECT_TRUE(tells("--no-floor"));
    EXPECT_FALSE(options.sound || options.keep || options.verbose || options.help);
}

TEST(PlayOptions, EveryOptionShortAndLong) {
    // Short and long spellings are mixed, one for each option; -r and -h get their turn in the
    // tests below.
    const play::ParsedOptions parsed = parse({"-b",
                                              "game",
                                              "--runs",
                                              "1",
                                              "-t",
                                              "8",
                                              "--box-seconds",
                                              "4",
                                              "-g",
                                              "800x600",
                                              "--pulse",
                                              "--floor",
                                              "f",
                                              "--floor-mode",
                                              "idle",
                                              "--pointer-rate",
                                              "1000",
                                              "--pointer-stream",
                                              "s",
                                              "--no-probes",
                                              "--keep",
                                              "-v"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const play::PlayOptions& options = *parsed.options;
    EXPECT_EQ(options.binary, "game");
    EXPECT_EQ(options.runs, 1);
    EXPECT_EQ(options.seconds, 8);
    EXPECT_EQ(options.boxSeconds, 4);
    EXPECT_EQ(options.width, 800);
    EXPECT_EQ(options.height, 600);
    // --pulse sets two things at once: the kind of audio and the sound server's name.
    EXPECT_EQ(options.audio, play::Audio::Server);
    EXPECT_EQ(options.soundServer, "pulseaudio");
    EXPECT_EQ(options.floor, "f");
    EXPECT_EQ(options.floorMode, "idle");
    EXPECT_EQ(options.pointerRate, 1000);
    EXPECT_EQ(options.pointerStream, "s");
    EXPECT_FALSE(options.probes);
    EXPECT_TRUE(options.keep && options.verbose);
    // --audio takes no value: the --no-floor after it must still be read as an option of its own.
    EXPECT_EQ(parse({"--audio", "--no-floor"}).options->audio, play::Audio::Native);
    EXPECT_TRUE(parse({"--audio", "--no-floor"}).options->noFloor);
    EXPECT_EQ(parse({"--sound-server", "pipewire"}).options->soundServer, "pipewire");
    // --sound alone also turns the floor off and chooses server audio. The SDL driver stays a
    // separate choice: here it is pipewire while the server is pulseaudio.
    const play::PlayOptions sound = *parse({"--sound", "--sdl-driver", "pipewire"}).options;
    EXPECT_TRUE(sound.sound && sound.noFloor);
    EXPECT_EQ(sound.soundServer, "pulseaudio"); // the default server
    EXPECT_EQ(sound.sdlDriver, "pipewire");
    EXPECT_EQ(sound.audio, play::Audio::Server);
}

// One refused command line with its exact message. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
struct BadLine {
    const char* name;
    std::vector<std::string> args;
    const char* error;
};

// GoogleTest finds this by the argument's namespace; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const BadLine& line, std::ostream* out) {
    *out << line.name;
}

class BadCommandLine : public testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, IsRefusedWithItsMessage) {
    const play::ParsedOptions parsed = parse(GetParam().args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, GetParam().error);
}

// Zero, a fraction and a negative number share this message. It also shows that 2.5 is not cut to
// 2, and that -1 after --box-seconds is read as its value, not as an unknown option.
constexpr const char* kWhole = "--runs, --seconds and --box-seconds take whole numbers above 0";

// A bad value is reported under the long option name even when the short one was typed (-g gives
// --size), while a missing value repeats the argument as typed (-t).
INSTANTIATE_TEST_SUITE_P(
    PlayOptions, BadCommandLine,
    testing::Values(BadLine{"UnknownArgument", {"--fast"}, "unknown argument --fast (see --help)"},
                    BadLine{"MissingValue", {"-t"}, "-t needs a value (see --help)"},
                    BadLine{"ZeroRuns", {"-r", "0"}, kWhole},
                    BadLine{"FractionOfASecond", {"-t", "2.5"}, kWhole},
                    BadLine{"NegativeBoxSeconds", {"--box-seconds", "-1"}, kWhole},
                    BadLine{"SizeWithoutHeight", {"-g", "1024"}, "--size wants WxH"},
                    BadLine{"UnknownSdlDriver",
                            {"--sdl-driver", "alsa"},
                            "--sdl-driver is pulseaudio or pipewire"},
                    BadLine{"UnknownSoundServer",
                            {"--sound-server", "jack"},
                            "--sound-server is pulseaudio or pipewire"},
                    BadLine{"RateNotANumber",
                            {"--pointer-rate", "fast"},
                            "--pointer-rate takes a whole number"}),
    [](const testing::TestParamInfo<BadLine>& info) { return info.param.name; });

TEST(PlayOptions, HelpNeedsNothingElseToBeRight) {
    // --runs 0 is refused on its own, so this passes only if asking for help outranks the check of
    // values.
    const play::ParsedOptions parsed = parse({"-h", "--runs", "0"});
    ASSERT_TRUE(parsed.options);
    EXPECT_TRUE(parsed.options->help);
}

TEST(PlayInput, SweepsTheCourtEvery50msAndTypesYEveryTenthStep) {
    // With this court the sweep runs from x = 2 + 20 = 22 to x = 2 + 591 - 20 = 573, at y = 91 +
    // 433 * 3 / 4 = 415 in whole numbers.
    const base::Rect court{2, 91, 591, 433};
    const std::vector<std::string> chain = play::playInputChain(1, court);
    ASSERT_EQ(chain.front(), "xdotool");
    // 1 s of play with time to spare: 70 steps, 7 of them with a "y".
    EXPECT_EQ(std::count(chain.begin(), chain.end(), "mousemove"), 70);
    // One sleep a step: 70 steps of 50 ms are 3.5 s of input for 1 s of play.
    EXPECT_EQ(std::count(chain.begin(), chain.end(), "sleep"), 70);
    EXPECT_EQ(std::count(chain.begin(), chain.end(), "key"), 7);
    // Left edge, then right edge after 20 steps, both at the sweep's height.
    EXPECT_EQ(chain[2], std::to_string(court.x + 20));
    EXPECT_EQ(chain[3], std::to_string(court.y + court.h * 3 / 4));
    std::vector<std::string> xs;
    // The x is the word right after mousemove. Comparing i + 1 with the size keeps that read
    // inside the chain.
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        if (chain[i] == "mousemove") xs.push_back(chain[i + 1]);
    // 20 steps across and 20 back make a period of 40, so step 40 is at 22 again.
    EXPECT_EQ(xs[20], std::to_string(court.x + court.w - 20));
    EXPECT_EQ(xs[40], xs[0]);
    // Compared as numbers, since as text "100" sorts before "22". A pointer already at the right
    // edge by step 10 would fail.
    EXPECT_LT(std::stoi(xs[10]), std::stoi(xs[20]));
}

} // namespace
