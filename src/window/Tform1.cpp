// The game window: its component references and handlers, bound by the layout.
#include "window/break2.h"

// Defines the game's global state and connects the form to its layout: BindLayout registers the
// component pointers and the event handlers under names, the strings by which a layout refers to
// them.
Tform1* form1 = nullptr;
int32_t velocidad = 0, movx = 0, movy = 0, vidas = 0, buenas = 0, seguidas = 0;
std::string efecto;

void Tform1::BindLayout(LayoutBindings& b) {
    b.field("forma", forma);
    b.field("balon", balon);
    b.field("sonido", sonido);
    b.field("raqueta", raqueta);
    b.field("Timer1", Timer1);
    b.field("Image1", Image1);
    b.field("forma2", forma2);
    b.field("Image2", Image2);
    b.field("lblbuenas", lblbuenas);
    b.field("Label1", Label1);
    b.field("imgvidas", imgvidas);
    b.field("lblvidas", lblvidas);
    b.field("pb", pb);
    b.field("Label2", Label2);
    b.field("Label3", Label3);
    b.field("Label4", Label4);
    // The lambdas capture this, so they may run only while the form exists.
    b.handlers["FormCreate"] = TNotifyEvent([this](TObject* s) { FormCreate(s); });
    b.handlers["Timer1Timer"] = TNotifyEvent([this](TObject* s) { Timer1Timer(s); });
    b.handlers["FormMouseMove"] = TMouseMoveEvent(
        [this](TObject* s, TShiftState shift, int x, int y) { FormMouseMove(s, shift, x, y); });
    // k is passed on by reference, so a change FormKeyPress makes to the key reaches the caller.
    b.handlers["FormKeyPress"] =
        TKeyPressEvent([this](TObject* s, char& k) { FormKeyPress(s, k); });
}
