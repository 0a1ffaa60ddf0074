// The team's measuring programs beside the project (floor.c and pointer-stream.c in
// ../shared/tools): the floor that only waits for events and redraws, and the steady
// stream of pointer moves. No part of the project; built here with gcc when asked for.
#pragma once

#include <string>

namespace play {

// The folder they are looked for in.
std::string sharedToolsFolder();

// Builds the floor (SDL2) or the pointer stream (libXtst) into `folder`; gives the
// program's path, or an empty text when there is no source, no gcc or the build fails.
std::string buildFloor(const std::string& folder);
std::string buildPointerStream(const std::string& folder);

} // namespace play
