// The display switch and the R command around it.
#include "window/break2.h"

#include "vcl/Dialogs.h"
#include "win/DisplaySettings.h"

// Starts from the display's first listed mode and asks for the width and height alone:
// the depth, rate and flags that mode 0 describes stay in the record, unmarked. The
// results are not looked at; a refused mode leaves the display as it was.
void CambiaResolucion(int32_t width, int32_t height) {
    DEVMODEA mode{};
    mode.dmSize = static_cast<uint16_t>(sizeof(DEVMODEA));
    mode.dmDriverExtra = 0;
    EnumDisplaySettingsA(nullptr, 0, &mode);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<uint32_t>(width);
    mode.dmPelsHeight = static_cast<uint32_t>(height);
    ChangeDisplaySettingsA(&mode, 0);
}

// The game stands still from the first notice to the end of the second; the switch
// follows the first notice however it was closed.
void CambioDeResolucion() {
    form1->Timer1->Enabled = false;
    ShowMessage("Cambiar a Resolucion 800x600");
    CambiaResolucion(800, 600);
    ShowMessage("Pulse Ok Para Continuar");
    form1->Timer1->Enabled = true;
}
