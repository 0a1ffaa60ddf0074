// Game set-ups and readers for the sound tests.
#include "support/headless/SoundGame.h"

#include "vcl/Forms.h"
#include "win/Resources.h"
#include "win/Wave.h"
#include "window/break2.h"

namespace harness {

// Sets the game's globals and form controls to just before a chosen event, and reads back what
// followed: effects from the backend's log, media commands from an observer. The set-ups write the
// variables directly, so they need a started, parked game, and the event itself comes with the
// next tick. Log positions taken beforehand serve as `from`, which keeps earlier sounds out of the
// answer.
void prepareBonusReturn(int points) {
    buenas = points - 1;
    seguidas = 9;
    movy = velocidad;
    movx = velocidad;
    form1->raqueta->Left = 230;
    // After the next step the ball's bottom lies on the paddle's top, over its middle.
    form1->balon->Left = 280 - movx;
    form1->balon->Top = form1->raqueta->Top - form1->balon->Height - movy;
}

void prepareLastBallLost() {
    form1->balon->Left = 100;
    form1->balon->Top = 395;
    movx = -9;
    movy = 5;
    velocidad = 9;
    vidas = 1;
}

std::string effectName(const backend::Pcm& pcm) {
    for (const char* name : {"rebote", "buena", "mala"}) {
        const win::Resource* resource = win::findResource("WAVE", name);
        if (!resource) continue;
        auto wave = win::readWave(resource->bytes);
        // Compares the address and length of the samples, not their values, so a copy of an
        // effect's samples would get no name.
        if (wave && wave->samples.data() == pcm.samples.data() &&
            wave->samples.size() == pcm.samples.size())
            return name;
    }
    return "";
}

std::vector<std::string> effectsSince(const backend::HeadlessBackend& backend, size_t from) {
    std::vector<std::string> names;
    for (size_t i = from; i < backend.effects().size(); ++i)
        names.push_back(effectName(backend.effects()[i].pcm));
    return names;
}

std::string applicationTitle() {
    return Application ? Application->Title() : "";
}

std::string boxTextFor(MCIERROR code) {
    char text[4096];
    if (!mciGetErrorStringA(code, text, sizeof text)) return "Unknown error code.";
    return std::string(text) + ".";
}

MciRecorder::MciRecorder() {
    win::setMciObserver([this](const win::MciCommand& c) { commands_.push_back(c); });
}

// The observer holds a pointer to this recorder, so it must be gone before the list is.
MciRecorder::~MciRecorder() {
    win::setMciObserver(nullptr);
}

// `from` counts in the full list of commands(), not in the filtered result.
std::vector<win::MciCommand> MciRecorder::transport(size_t from) const {
    std::vector<win::MciCommand> out;
    for (size_t i = from; i < commands_.size(); ++i) {
        UINT m = commands_[i].message;
        if (m == MCI_OPEN || m == MCI_CLOSE || m == MCI_PLAY || m == MCI_SEEK)
            out.push_back(commands_[i]);
    }
    return out;
}

} // namespace harness
