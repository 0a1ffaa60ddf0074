// Every input kept for the fuzzers (the seeds from assets/ and fuzz/seeds/, and each input
// that once broke a reader) goes through its fuzz target again: it must be accepted or refused
// cleanly. Under the sanitizer build this repeats the fuzzers' checks on each of them.
#include "Targets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Input {
    std::string target;
    fs::path file;
};

// Shown in the test's name: the target and the file, from the source tree's top.
void PrintTo(const Input& input, std::ostream* out) {
    *out << input.target << " reads "
         << input.file.lexically_relative(PALUMEK_SOURCE_DIR).generic_string();
}

// Which assets seed which target. The tune's seeds are the sounds encoded as MP3,
// made by the test below.
const std::map<std::string, std::vector<std::string>>& seedExtensions() {
    static const std::map<std::string, std::vector<std::string>> seeds = {{"bmp", {".bmp"}},
                                                                          {"ico", {".ico"}},
                                                                          {"jpeg", {".jpg"}},
                                                                          {"wave", {".wav"}},
                                                                          {"layout", {".layout"}}};
    return seeds;
}

std::vector<Input> keptInputs() {
    std::vector<Input> inputs;
    const fs::path source(PALUMEK_SOURCE_DIR);
    for (const fuzzing::Target& target : fuzzing::targets()) {
        // The tune's two targets share their seeds and the inputs kept for them.
        std::string folder = target.name;
        if (folder == "tune_player") folder = "tune";
        for (const char* kind : {"regressions", "seeds"}) {
            const fs::path kept = source / "fuzz" / kind / folder;
            if (fs::is_directory(kept))
                for (const auto& entry : fs::directory_iterator(kept))
                    if (entry.is_regular_file()) inputs.push_back({target.name, entry.path()});
        }
        auto seeds = seedExtensions().find(target.name);
        if (seeds == seedExtensions().end()) continue;
        for (const auto& entry : fs::directory_iterator(source / "assets"))
            for (const std::string& extension : seeds->second)
                if (entry.path().extension() == extension)
                    inputs.push_back({target.name, entry.path()});
    }
    return inputs;
}

std::vector<uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReaderReplay : public ::testing::TestWithParam<Input> {};

TEST_P(ReaderReplay, IsAcceptedOrRefusedCleanly) {
    const Input& input = GetParam();
    const std::vector<uint8_t> bytes = readBytes(input.file);
    ASSERT_FALSE(bytes.empty()) << input.file;
    for (const fuzzing::Target& target : fuzzing::targets()) {
        if (input.target != target.name) continue;
        try {
            target.run(bytes);
        } catch (const std::exception& error) {
            FAIL() << input.file << " through the " << target.name << " target: " << error.what();
        }
    }
}

std::string inputName(const ::testing::TestParamInfo<Input>& info) {
    std::string name = info.param.target + "_" + info.param.file.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kept, ReaderReplay, ::testing::ValuesIn(keptInputs()), inputName);

// The replay is only worth anything if it finds the inputs: every reader has seeds.
TEST(ReaderReplayInputs, EveryReaderButTheTuneHasSeeds) {
    std::map<std::string, int> perTarget;
    for (const Input& input : keptInputs())
        ++perTarget[input.target];
    for (const auto& [target, extensions] : seedExtensions())
        EXPECT_GT(perTarget[target], 0) << target;
}

// The effects, encoded as MP3 with lame, are the tune target's seeds.
TEST(TuneReplay, TheSoundsAsTunesOpenPlayAndClose) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is missing";
    const fs::path folder = fs::path(PALUMEK_BINARY_DIR) / "tune-replay";
    fs::create_directories(folder);
    int replayed = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(PALUMEK_SOURCE_DIR) / "assets")) {
        if (entry.path().extension() != ".wav") continue;
        const fs::path mp3 = folder / entry.path().filename().replace_extension(".mp3");
        const std::string command =
            "lame --quiet '" + entry.path().string() + "' '" + mp3.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        try {
            fuzzing::tunePlayer(readBytes(mp3));
        } catch (const std::exception& error) {
            ADD_FAILURE() << mp3 << ": " << error.what();
        }
        ++replayed;
    }
    EXPECT_EQ(replayed, 3);
}

} // namespace
