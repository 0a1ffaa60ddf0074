// The court's place, read from the form of a game started for it.
#include "support/headless/CourtPlace.h"

#include "support/headless/GameDriver.h"

namespace harness {

const CourtLayout& courtLayout() {
    static const CourtLayout layout = [] {
        GameDriver game;
        game.start();
        return CourtLayout{courtOnScreen(), form1->raqueta->Top, form1->raqueta->Width};
    }();
    return layout;
}

} // namespace harness
