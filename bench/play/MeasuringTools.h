// The measuring programs of the project (bench/floors): the floor that only waits for
// events, the cheapest honest 64 Hz game, and the steady stream of pointer moves. The
// build makes them with the play measurement.
#pragma once

#include <string>

namespace play {

// The folder they are built in.
std::string measuringToolsFolder();

// The floor (run as `floor idle` or `floor tick64`) or the pointer stream as built; an
// empty text when it is not there.
std::string builtFloor();
std::string builtPointerStream();

} // namespace play
