// The frame of every generator: one argument, the folder to write into, and errors as exit codes.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

namespace assets {

// Calls write(folder) with the only argument and turns a thrown error into a message and exit 1.
template <typename Write> int runGenerator(int argc, char** argv, Write write) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argc > 0 ? argv[0] : "generator");
        return 2;
    }
    try {
        write(std::string(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}

} // namespace assets
