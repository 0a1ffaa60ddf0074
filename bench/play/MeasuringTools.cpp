// The floor and the pointer stream are targets of this build (bench/floors), made with
// the play measurement; their paths come in as PALUMEK_FLOOR and PALUMEK_POINTER_STREAM.
#include "play/MeasuringTools.h"

#include <filesystem>
#include <unistd.h>

namespace play {

namespace {

// The program when it was built and can be run, else an empty text.
std::string built(const std::string& program) {
    return access(program.c_str(), X_OK) == 0 ? program : std::string();
}

} // namespace

std::string measuringToolsFolder() {
    return std::filesystem::path(PALUMEK_FLOOR).parent_path().string();
}

std::string builtFloor() {
    return built(PALUMEK_FLOOR);
}

std::string builtPointerStream() {
    return built(PALUMEK_POINTER_STREAM);
}

} // namespace play
