// The libFuzzer entry of one target, chosen by PALUMEK_FUZZ_TARGET at compile time.
#include "Targets.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        fuzzing::PALUMEK_FUZZ_TARGET({data, size});
    } catch (const std::exception& error) {
        // A finding, or an exception that a reader let out: both are bugs.
        std::fprintf(stderr, "fuzz target %s: %s\n", PALUMEK_FUZZ_NAME, error.what());
        std::abort();
    }
    return 0;
}
