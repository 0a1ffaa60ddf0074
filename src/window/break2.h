// The window unit: the game window class with its handlers, the game's variables and
// the display switch.
#pragma once

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Layout.h"
#include "vcl/MPlayer.h"
#include "vcl/StdCtrls.h"

#include <cstdint>
#include <string>

class Tform1 : public TForm {
  public:
    explicit Tform1(TComponent* owner) : TForm(owner) {}

    TPanel* forma = nullptr;
    TImage* balon = nullptr;
    TMediaPlayer* sonido = nullptr;
    TImage* raqueta = nullptr;
    TTimer* Timer1 = nullptr;
    TImage* Image1 = nullptr;
    TPanel* forma2 = nullptr;
    TImage* Image2 = nullptr;
    TLabel* lblbuenas = nullptr;
    TLabel* Label1 = nullptr;
    TImage* imgvidas = nullptr;
    TLabel* lblvidas = nullptr;
    TProgressBar* pb = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;

    void FormCreate(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormKeyPress(TObject* Sender, char& Key);
    void toca(TObject* Sender, const std::string& efecto);

    std::string LayoutName() const override { return "TFORM1"; }
    void BindLayout(LayoutBindings& bindings) override;

  private:
    void returnBall(TObject* Sender);
    void missBall(TObject* Sender);
};

extern Tform1* form1;

// The game's state, shared by all handlers.
extern int32_t velocidad, movx, movy, vidas, buenas, seguidas;
// The name of the effect last asked for.
extern std::string efecto;

// Asks the display for a mode of this width and height.
void CambiaResolucion(int32_t width, int32_t height);
// The R command: pauses the game around two notices and the switch to 800 x 600.
void CambioDeResolucion();
