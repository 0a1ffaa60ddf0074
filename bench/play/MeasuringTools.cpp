// gcc -O2, with sdl2-config's flags for the floor and -lX11 -lXtst for the stream; the
// compiler's output in NAME.build.log.
#include "play/MeasuringTools.h"

#include "support/Process.h"
#include "support/TempDir.h"

#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace play {

namespace {

std::string build(const std::string& folder, const std::string& name, const std::string& source,
                  const std::vector<std::string>& flags) {
    if (access(source.c_str(), R_OK) != 0 || !harness::haveProgram("gcc")) return {};
    const std::string program = folder + "/" + name;
    std::vector<std::string> command = {"gcc", "-O2", "-o", program, source};
    command.insert(command.end(), flags.begin(), flags.end());
    const harness::CommandResult built = harness::runCommand(command, std::chrono::minutes(2));
    harness::writeFile(program + ".build.log", built.out + built.err);
    return built.exitCode == 0 ? program : std::string();
}

} // namespace

std::string sharedToolsFolder() {
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(PALUMEK_SOURCE_DIR "/../shared/tools", error);
    return folder.string();
}

std::string buildFloor(const std::string& folder) {
    const harness::CommandResult config =
        harness::runCommand({"sdl2-config", "--cflags", "--libs"});
    if (config.exitCode != 0) return {};
    std::vector<std::string> flags;
    std::istringstream words(config.out);
    for (std::string word; words >> word;)
        flags.push_back(word);
    return build(folder, "floor", sharedToolsFolder() + "/floor.c", flags);
}

std::string buildPointerStream(const std::string& folder) {
    return build(folder, "pointer-stream", sharedToolsFolder() + "/pointer-stream.c",
                 {"-lX11", "-lXtst"});
}

} // namespace play
