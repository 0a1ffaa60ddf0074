// The program's start: the application object, its title, the game window, the loop.
#include "Palumek.h"

#include "window/break2.h"

namespace {
void program() {
    Application->Initialize();
    Application->SetTitle("Palu-Mek - frontón de una pared");
    Application->CreateForm(form1);
    Application->Run();
    Halt();
}
} // namespace

int Palumek(backend::Backend& backend) { return vcl::RunProgram(backend, program); }
