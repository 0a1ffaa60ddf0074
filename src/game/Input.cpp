// The player's input: the paddle follows the mouse; Esc, R and 1 to 4.
#include "window/break2.h"

// Serves the window and the court alike: only X is used, in the coordinates of
// whichever of them got the move. Both tests look at the X received.
void Tform1::FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    (void)Sender, (void)Shift, (void)Y;
    raqueta->Left = X;
    if (X > forma->Width - raqueta->Width) raqueta->Left = forma->Width - raqueta->Width;
    if (X < forma->Left) raqueta->Left = raqueta->Left + 1;
}

void Tform1::FormKeyPress(TObject* Sender, char& Key) {
    (void)Sender;
    if (Key == 27) Halt(); // Esc: the program ends here
    char upper = Key >= 'a' && Key <= 'z' ? static_cast<char>(Key - 'a' + 'A') : Key;
    if (upper == 'R') CambioDeResolucion();
    // The speed keys test the character as typed.
    if (Key == '1') velocidad = 9;
    if (Key == '2') velocidad = 7;
    if (Key == '3') velocidad = 5;
    if (Key == '4') velocidad = 3;
}
