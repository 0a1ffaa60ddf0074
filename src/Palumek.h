// The program, run on a backend; returns its exit code.
#pragma once

namespace backend {
class Backend;
}

int Palumek(backend::Backend& backend);

// The program's body, as its run (vcl::Runtime::run) calls it: the application object,
// its title, the main form, the loop, the end. For a caller that keeps the runtime up
// after the body leaves it (the benchmarks stop it at the loop's first wait).
void PalumekProgram();
