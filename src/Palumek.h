// The program, run on a backend; returns its exit code.
#pragma once

namespace backend {
class Backend;
}

int Palumek(backend::Backend& backend);
