// The soak's player: where it puts the pointer, which keys it types, how it answers.
#include "SoakBot.h"

#include "window/break2.h"

namespace {
// How the pointer is placed over the court so that the paddle's middle comes under
// the ball's: the move is taken in the court's coordinates.
int followX() {
    const int ballMiddle = form1->balon->Left + form1->balon->Width / 2;
    return form1->forma->ScreenLeft() + ballMiddle - form1->raqueta->Width / 2;
}
} // namespace

bool SoakBot::input(backend::Event& event, int screenWidth, int screenHeight) {
    if (chance(1000)) {
        const int pick = between(1, 10);
        spell_ = pick <= 7 ? Spell::Follow : pick <= 9 ? Spell::Wander : Spell::Still;
    }
    if (chance(2000)) {
        event.kind = backend::Event::Kind::Text;
        event.codepoint = static_cast<uint32_t>('0' + between(1, 4));
        return true;
    }
    switch (spell_) {
    case Spell::Follow:
        event.kind = backend::Event::Kind::MouseMove;
        event.x = followX();
        // Over the court, well above the paddle.
        event.y = form1->forma->ScreenTop() + form1->raqueta->Top / 2;
        return true;
    case Spell::Wander:
        if (!chance(20)) return false;
        event.kind = backend::Event::Kind::MouseMove;
        event.x = between(0, screenWidth - 1);
        event.y = between(0, screenHeight - 1);
        return true;
    case Spell::Still:
        return false;
    }
    return false;
}

backend::Event SoakBot::answer(const std::string& question) {
    backend::Event event;
    event.kind = backend::Event::Kind::KeyDown;
    event.key = backend::Key::Enter;
    if (question.find("Otro Juego") == std::string::npos) return event;
    if (chance(4)) {
        event.key = backend::Key::Escape;
        ++no_;
    } else {
        ++yes_;
    }
    return event;
}
