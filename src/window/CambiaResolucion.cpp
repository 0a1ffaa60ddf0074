// The display switch and the R command around it.
#include "window/break2.h"

#include "vcl/Dialogs.h"
#include "win/DisplaySettings.h"

void CambiaResolucion(int32_t width, int32_t height) {
    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmDriverExtra = 0;
    EnumDisplaySettingsA(nullptr, 0, &mode);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<uint32_t>(width);
    mode.dmPelsHeight = static_cast<uint32_t>(height);
    ChangeDisplaySettingsA(&mode, 0);
}

void CambioDeResolucion() {
    form1->Timer1->Enabled = false;
    ShowMessage("Cambiar a Resolucion 800x600");
    CambiaResolucion(800, 600);
    ShowMessage("Pulse Ok Para Continuar");
    form1->Timer1->Enabled = true;
}
