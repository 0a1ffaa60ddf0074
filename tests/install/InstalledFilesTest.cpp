// What `cmake --install` puts under a prefix: the program, its menu entry, icons and metadata.
#include "support/desktop/InstalledTree.h"

#include "assets/IconFile.h"
#include "support/headless/CopyrightFile.h"

#include "support/desktop/Process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using harness::haveProgram;
using harness::installedPrefix;
using harness::readBytes;
using harness::readCopyrightFile;
using harness::readDesktopEntry;
using harness::runCommand;

class InstalledFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(installedPrefix().empty()) << harness::installError();
        prefix_ = installedPrefix();
    }
    fs::path desktopFile() const { return prefix_ / "share/applications/palumek.desktop"; }
    fs::path prefix_;
};

TEST_F(InstalledFilesTest, ProgramIsAnExecutableInTheBinaryFolder) {
    const fs::path program = prefix_ / PALUMEK_BINDIR / "palumek";
    struct stat info = {};
    ASSERT_EQ(stat(program.c_str(), &info), 0) << program << " is not installed";
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0111, 0111u) << "not executable by everyone";
    EXPECT_EQ(readBytes(program).substr(0, 4), "\x7f"
                                               "ELF");
}

uint32_t bigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = at; i < at + 4; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[i]);
    return value;
}

// The icon of each size the hicolor theme holds, in the folder a desktop looks in for it.
class InstalledIcon : public InstalledFilesTest, public ::testing::WithParamInterface<int> {
  protected:
    std::string edge() const { return std::to_string(GetParam()); }
    fs::path icon() const {
        return prefix_ / "share/icons/hicolor" / (edge() + "x" + edge()) / "apps" / "palumek.png";
    }
};

TEST_P(InstalledIcon, IsTheAssetsPictureOfItsSize) {
    const std::string bytes = readBytes(icon());
    ASSERT_GE(bytes.size(), 24u) << icon() << " is missing or too short";
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian(bytes, 16), static_cast<uint32_t>(GetParam())) << "width";
    EXPECT_EQ(bigEndian(bytes, 20), static_cast<uint32_t>(GetParam())) << "height";
    const fs::path asset =
        fs::path(PALUMEK_SOURCE_DIR) / "assets" / ("mainicon-" + edge() + ".png");
    EXPECT_TRUE(bytes == readBytes(asset)) << icon() << " is not a copy of " << asset;
}

// A menu or a dock shows the round ball on its own background: the picture is RGBA, its
// corners transparent and its middle opaque.
TEST_P(InstalledIcon, IsRoundOnATransparentBackground) {
    const int size = GetParam();
    const std::string bytes = readBytes(icon());
    asset_test::PngHeader header{};
    std::vector<int> alpha;
    asset_test::readPng(asset_test::Bytes(bytes.begin(), bytes.end()), header, alpha);
    ASSERT_EQ(header.colourType, 6u) << icon() << " is not RGBA";
    ASSERT_EQ(alpha.size(), static_cast<size_t>(size * size));
    const auto opacity = [&](int x, int y) { return alpha[static_cast<size_t>(y) * size + x]; };
    for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
        EXPECT_EQ(opacity(x, y), 0) << "the corner " << x << "," << y << " shows";
    EXPECT_EQ(opacity(size / 2, size / 2), 255) << "the ball is not opaque";
}

INSTANTIATE_TEST_SUITE_P(Sizes, InstalledIcon, ::testing::Values(32, 48, 64, 128, 256));

TEST_F(InstalledFilesTest, DesktopEntryValidates) {
    if (!haveProgram("desktop-file-validate")) GTEST_SKIP() << "desktop-file-utils is missing";
    const auto result = runCommand({"desktop-file-validate", desktopFile().string()});
    ASSERT_TRUE(result.started && !result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    // It prints its warnings and hints but still ends with 0 for them.
    EXPECT_EQ(result.out + result.err, "");
}

TEST_F(InstalledFilesTest, DesktopEntryNamesTheGameItsIconAndItsWindowClass) {
    const harness::DesktopEntry entry = readDesktopEntry(desktopFile());
    ASSERT_FALSE(entry.keys.empty()) << desktopFile() << " has no [Desktop Entry] group";
    EXPECT_EQ(entry.duplicates, "");
    struct Expected {
        const char* key;
        const char* value;
    };
    const Expected rows[] = {
        {"Type", "Application"},
        {"Name", "Palu-Mek"},
        {"Exec", "palumek"},
        {"TryExec", "palumek"},
        {"Icon", "palumek"},
        {"Terminal", "false"},
        {"Categories", "Game;ArcadeGame;"},
        // The window's WM_CLASS: a dock groups the running game under this entry by it.
        {"StartupWMClass", "palumek"},
    };
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.key);
        const auto found = entry.keys.find(row.key);
        ASSERT_NE(found, entry.keys.end()) << "missing";
        EXPECT_EQ(found->second, row.value);
    }
    // The program the entry starts is the one installed, found through PATH.
    EXPECT_TRUE(fs::exists(prefix_ / PALUMEK_BINDIR / entry.keys.at("Exec")));
    // Started from a menu the game runs in the player's home folder, where the prize tune
    // is dropped: the entry must not send it anywhere else.
    EXPECT_EQ(entry.keys.count("Path"), 0u);
    // An English comment and a Spanish one of its own.
    ASSERT_EQ(entry.keys.count("Comment"), 1u);
    ASSERT_EQ(entry.keys.count("Comment[es]"), 1u);
    EXPECT_FALSE(entry.keys.at("Comment").empty());
    EXPECT_FALSE(entry.keys.at("Comment[es]").empty());
    EXPECT_NE(entry.keys.at("Comment"), entry.keys.at("Comment[es]"));
}

// The software centres' entry: one metainfo file named after its id, valid, and pointing at
// the installed desktop entry and program, for this version of the game.
class MetainfoTest : public InstalledFilesTest {
  protected:
    void SetUp() override {
        InstalledFilesTest::SetUp();
        if (HasFatalFailure()) return;
        std::vector<fs::path> found;
        for (const auto& item : fs::directory_iterator(prefix_ / "share/metainfo")) {
            found.push_back(item.path());
        }
        ASSERT_EQ(found.size(), 1u) << "expected exactly one file in share/metainfo";
        file_ = found[0];
        text_ = readBytes(file_);
    }
    std::string element(const std::string& pattern) const {
        std::smatch match;
        return std::regex_search(text_, match, std::regex(pattern)) ? match[1].str() : "";
    }
    fs::path file_;
    std::string text_;
};

TEST_F(MetainfoTest, ValidatesWithAppstreamcli) {
    if (!haveProgram("appstreamcli")) GTEST_SKIP() << "appstream is missing";
    const auto result =
        runCommand({"appstreamcli", "validate", "--pedantic", "--no-net", file_.string()},
                   std::chrono::seconds(30));
    ASSERT_TRUE(result.started && !result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    // Infos and pedantic hints still end with 0; each is a line "<letter>: <id>:<line>: …".
    // The one hint allowed is an older validator's (AppStream 0.16, Debian 12) that it
    // does not know the <developer> element yet, which AppStream 1.0 asks for in place of
    // <developer_name>.
    const std::string report =
        std::regex_replace(result.out + result.err,
                           std::regex("(^|\\n)I: [^\\n]*: unknown-tag developer(?=\\n|$)"), "");
    EXPECT_FALSE(std::regex_search(report, std::regex("(^|\\n)[A-Z]: "))) << report;
}

TEST_F(MetainfoTest, DescribesThisGameAndPointsAtItsEntry) {
    const std::string id = element("<id>([^<]+)</id>");
    EXPECT_EQ(file_.filename().string(), id + ".metainfo.xml");
    EXPECT_EQ(element("<name>([^<]+)</name>"), "Palu-Mek");
    const std::string launchable = element("<launchable type=\"desktop-id\">([^<]+)</launchable>");
    EXPECT_EQ(launchable, "palumek.desktop");
    EXPECT_TRUE(fs::exists(prefix_ / "share/applications" / launchable));
    EXPECT_EQ(element("<binary>([^<]+)</binary>"), "palumek");
    EXPECT_TRUE(fs::exists(prefix_ / PALUMEK_BINDIR / element("<binary>([^<]+)</binary>")));
    // The newest release, listed first, is the version being built.
    EXPECT_EQ(element("<release version=\"([^\"]+)\""), PALUMEK_VERSION);
    EXPECT_EQ(element("<content_rating type=\"([^\"]+)\""), "oars-1.1");
    EXPECT_EQ(element("<developer id=\"[^\"]+\">\\s*<name>([^<]+)</name>"),
              "The Palu-Mek developers");
    EXPECT_NE(element("<url type=\"homepage\">([^<]+)</url>"), "");
}

// The game and this entry are under the MIT licence; AppStream names it by its SPDX id.
TEST_F(MetainfoTest, NamesTheMitLicenceForTheGameAndTheEntry) {
    EXPECT_EQ(element("<project_license>([^<]+)</project_license>"), "MIT");
    EXPECT_EQ(element("<metadata_license>([^<]+)</metadata_license>"), "MIT");
}

TEST_F(InstalledFilesTest, ManualPageAndDocumentsAreInstalled) {
    for (const char* name : {"share/man/man6/palumek.6.gz", "share/doc/palumek/changelog.gz"}) {
        SCOPED_TRACE(name);
        const std::string bytes = readBytes(prefix_ / name);
        ASSERT_GE(bytes.size(), 10u) << "missing or too short";
        EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << "not gzip-compressed";
        // gzip -n: no time stamp, so the same sources give the same files.
        EXPECT_EQ(bigEndian(bytes, 4), 0u) << "the file carries a time stamp";
    }
    EXPECT_NE(readBytes(prefix_ / "share/doc/palumek/copyright").find("Copyright"),
              std::string::npos);
}

// The package's copyright file is in Debian's machine-readable form: a header, then
// paragraphs naming files, their holder and their licence, every licence named there
// given in full. Everything is under the MIT licence (Debian's name for it is Expat),
// word for word the text of the source tree's LICENSE.
TEST_F(InstalledFilesTest, CopyrightFileGivesTheMitLicenceInDebiansMachineReadableForm) {
    const auto copyright = readCopyrightFile(prefix_ / "share/doc/palumek/copyright");
    EXPECT_EQ(copyright.malformed, "");
    ASSERT_GE(copyright.paragraphs.size(), 3u) << "a header, a files paragraph and a licence";
    const auto& header = copyright.paragraphs.front();
    const auto field = [](const harness::CopyrightParagraph& paragraph, const std::string& name) {
        const auto found = paragraph.find(name);
        return found == paragraph.end() ? std::string() : found->second;
    };
    EXPECT_EQ(field(header, "Format"),
              "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_EQ(field(header, "Upstream-Name"), "Palu-Mek");

    // A licence field's first line is its short name; further lines are its text.
    std::map<std::string, std::string> licenceTexts;
    std::vector<std::string> namedLicences;
    bool wholeTreeCovered = false;
    for (size_t i = 1; i < copyright.paragraphs.size(); ++i) {
        const auto& paragraph = copyright.paragraphs[i];
        SCOPED_TRACE("paragraph " + std::to_string(i));
        const std::string licence = field(paragraph, "License");
        ASSERT_NE(licence, "") << "every paragraph after the header names a licence";
        const size_t newline = licence.find('\n');
        const std::string name = licence.substr(0, newline);
        if (newline != std::string::npos) licenceTexts[name] = licence.substr(newline + 1);
        if (paragraph.count("Files") == 0) continue;
        namedLicences.push_back(name);
        EXPECT_EQ(field(paragraph, "Copyright"), "2026 The Palu-Mek developers");
        if (field(paragraph, "Files") == "*") wholeTreeCovered = true;
    }
    EXPECT_TRUE(wholeTreeCovered) << "no paragraph for Files: *";
    ASSERT_FALSE(namedLicences.empty());
    for (const std::string& name : namedLicences) {
        EXPECT_EQ(name, "Expat");
        EXPECT_EQ(licenceTexts.count(name), 1u) << "the text of " << name << " is missing";
    }

    const std::string licenceFile = readBytes(fs::path(PALUMEK_SOURCE_DIR) / "LICENSE");
    const std::string heading = "MIT License\n\nCopyright (c) 2026 The Palu-Mek developers\n\n";
    ASSERT_EQ(licenceFile.substr(0, heading.size()), heading);
    std::string permission = licenceFile.substr(heading.size());
    while (!permission.empty() && permission.back() == '\n')
        permission.pop_back();
    EXPECT_EQ(licenceTexts["Expat"], permission);
}

} // namespace
