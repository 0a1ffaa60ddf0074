// A new game, set up when the window is created.
#include "window/break2.h"

void Tform1::FormCreate(TObject* Sender) {
    (void)Sender;
    velocidad = 3;
    Timer1->Interval = 1;
    imgvidas->Width = 50; // the two spare lives of a game that starts with three
    // No pointer over the game: the pictures and labels show their parent's shape.
    forma->Cursor = crNone;
    forma2->Cursor = crNone;
    form1->Cursor = crNone;
    pb->Cursor = crNone;
    movy = velocidad;
    movx = velocidad;
    // Each width is halved on its own, dropping the remainder.
    raqueta->Left = forma->ClientWidth() / 2 - raqueta->Width / 2;
    vidas = 3;
    buenas = 0;
    lblbuenas->Caption = IntToStr(buenas);
    seguidas = 0;
}
