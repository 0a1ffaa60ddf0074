// The standard streams the program may have been started without.
#pragma once

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed, so that no file
// or connection the program opens later takes a standard stream's number: the X
// connection on descriptor 2 would receive whatever a library prints to stderr.
void openClosedStandardStreams();
