// The program's start: the application object, its title, the game window, the loop.
#include "Palumek.h"

#include "vcl/Runtime.h"
#include "window/break2.h"

void PalumekProgram() {
    Application->Initialize();
    Application->SetTitle("Palu-Mek - frontón de una pared");
    Application->CreateForm(form1);
    Application->Run();
    Halt();
}

int Palumek(backend::Backend& backend) {
    vcl::Runtime runtime(backend);
    return runtime.run(PalumekProgram);
}
