// The measuring programs of the project (bench/floors): the floor that only waits for
// events, the cheapest honest 64 Hz game, and the steady stream of pointer moves. The
// build makes them with the play measurement.
#pragma once

#include <string>

namespace play {

// The folder they are built in.
std::string sharedToolsFolder();

// The floor (`idle`, `tick64`) or the pointer stream as built; an empty text when it is
// not there. The folder is not used: the build has made them already.
std::string buildFloor(const std::string& folder);
std::string buildPointerStream(const std::string& folder);

} // namespace play
