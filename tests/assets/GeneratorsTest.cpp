// Every asset generator writes the same bytes each time it runs: no clock, no unseeded chance.
#include "assets/AssetBytes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace asset_test;
namespace fs = std::filesystem;

namespace {

// One generator under test. Its files list must name everything the program writes, in whichever
// order, since the test sorts it and compares it with the whole folder listing.
struct GeneratorCase {
    const char* name;
    const char* program;
    std::vector<const char*> files;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const GeneratorCase& c, std::ostream* os) {
    *os << c.name;
}

const GeneratorCase generators[] = {
    {"banner", MAKE_BANNER, {"banner.bmp"}},
    {"ball", MAKE_BALL, {"balon.bmp"}},
    {"paddle", MAKE_PADDLE, {"raqueta.bmp"}},
    {"court", MAKE_COURT, {"cancha.jpg"}},
    {"lives", MAKE_LIVES, {"vidas.bmp"}},
    {"icon",
     MAKE_ICON,
     {"mainicon.ico", "mainicon-32.png", "mainicon-48.png", "mainicon-64.png", "mainicon-128.png",
      "mainicon-256.png"}},
    {"sounds", MAKE_SOUNDS, {"rebote.wav", "buena.wav", "mala.wav"}},
};

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to compare equal to the
    // sorted expectation.
    std::sort(names.begin(), names.end());
    return names;
}

fs::path runInto(const GeneratorCase& g, const std::string& run) {
    const fs::path folder = fs::path(PALUMEK_BINARY_DIR) / "asset-generator-runs" / g.name / run;
    // Removing the folder first keeps files of an earlier test run from standing in for ones the
    // program no longer writes.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The single quotes keep a path with spaces as one shell argument. Only standard output is
    // dropped, so error messages still show.
    const std::string command =
        std::string("'") + g.program + "' '" + folder.string() + "' > /dev/null";
    // The ASSERT macros need a function returning void, so a failure is recorded here and the
    // caller goes on to compare the folders.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder;
}

class AssetGenerator : public testing::TestWithParam<GeneratorCase> {};

TEST_P(AssetGenerator, WritesItsFilesAndTheSameBytesEveryRun) {
    const GeneratorCase& g = GetParam();
    const fs::path first = runInto(g, "first");
    const fs::path second = runInto(g, "second");
    std::vector<std::string> expected(g.files.begin(), g.files.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(filesIn(first), expected);
    for (const std::string& file : expected) {
        const Bytes a = readFileBytes((first / file).string());
        // Two empty files would compare equal, so emptiness is checked on its own.
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_TRUE(a == readFileBytes((second / file).string()))
            << file << " differs between runs";
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, AssetGenerator, testing::ValuesIn(generators),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
