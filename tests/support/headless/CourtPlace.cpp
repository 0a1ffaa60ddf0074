// The court's place, read from the form of a game started for it.
#include "support/headless/CourtPlace.h"

#include "support/headless/GameDriver.h"

namespace harness {

// Runs the game once on the headless backend up to its first idle moment and copies places, sizes
// and one colour from its form into a static that later calls return. The form is read while that
// game is parked; the driver's destructor then stops the game, so the result keeps values only.
const CourtLayout& courtLayout() {
    static const CourtLayout layout = [] {
        GameDriver game;
        game.start();
        const auto onScreen = [](const TControl& control) {
            return TRect{control.ScreenLeft(), control.ScreenTop(), control.Width, control.Height};
        };
        const TLabel& points = *form1->Label1;
        return CourtLayout{courtOnScreen(),
                           form1->raqueta->Top,
                           form1->raqueta->Width,
                           onScreen(*form1->Image1),
                           onScreen(points),
                           onScreen(*form1->Label2),
                           ColorToRGB(points.EffectiveColor()),
                           form1->balon->Width,
                           form1->balon->Height};
    }();
    return layout;
}

} // namespace harness
