// The game tick: one step of the ball, its bounces, and the return or the miss.
#include "window/break2.h"

#include "vcl/Dialogs.h"

namespace {
bool isSpeedUpPoint(int points) {
    return points == 5 || points == 10 || points == 20 || points == 30 || points == 40 ||
           points == 50;
}
bool isPrizePoint(int points) {
    return points == 20 || points == 40 || points == 60 || points == 80 || points == 100;
}
} // namespace

void Tform1::Timer1Timer(TObject* Sender) {
    balon->Top = balon->Top + movy;
    balon->Left = balon->Left + movx;
    if (balon->Top < 1) {
        movy = velocidad;
        efecto = "rebote";
        toca(Sender, efecto);
    }
    if (forma->ClientWidth() < balon->Left + balon->Width) {
        movx = -velocidad;
        efecto = "rebote";
        toca(Sender, efecto);
    }
    if (balon->Left < 1) {
        movx = velocidad;
        efecto = "rebote";
        toca(Sender, efecto);
    }
    // Once the ball's bottom has reached the paddle's top the tick decides at once; edges
    // that only touch count as a return, a gap of one pixel on either side is a miss.
    if (balon->Top + balon->Height < raqueta->Top) return;
    bool missed =
        balon->Left + balon->Width < raqueta->Left || balon->Left > raqueta->Left + raqueta->Width;
    if (missed)
        missBall(Sender);
    else
        returnBall(Sender);
}

void Tform1::returnBall(TObject* Sender) {
    movy = -velocidad;
    efecto = "buena";
    toca(Sender, efecto);
    buenas = buenas + 1;
    seguidas = seguidas + 1;
    pb->Position = 10 * seguidas;
    lblbuenas->Caption = IntToStr(buenas);
    // A faster ball: each step takes the new speed only when it is next set.
    if (isSpeedUpPoint(buenas)) velocidad = velocidad + 1;
    if (seguidas != 10) return;

    // Ten returns in a row: a life more, at most six.
    efecto = "buena";
    toca(Sender, efecto);
    efecto = "buena";
    toca(Sender, efecto);
    vidas = vidas + 1;
    if (vidas > 6) vidas = 6;
    imgvidas->Width = 25 * vidas - 25;
    pb->Position = 0;
    seguidas = 0;
    // The prize tune comes last: a tune that cannot be opened ends the tick here.
    if (isPrizePoint(buenas)) {
        sonido->Close();
        sonido->FileName = "premio.mp3";
        sonido->DeviceType = dtAutoSelect;
        sonido->Open();
        sonido->Play();
    }
}

void Tform1::missBall(TObject* Sender) {
    efecto = "mala";
    toca(Sender, efecto);
    seguidas = 0;
    pb->Position = 0;
    vidas = vidas - 1;
    if (vidas == 0) {
        Timer1->Enabled = false;
        if (MessageDlg("Juego Finalizado, Otro Juego?", mtConfirmation, mbYes | mbNo, 0) == mrYes) {
            vidas = 3;
            Timer1->Enabled = true;
            velocidad = 3;
        } else {
            form1->Close();
        }
    }
    balon->Top = 1; // falls again in the column where it was missed
    movy = velocidad;
    imgvidas->Width = 25 * vidas - 25;
}
