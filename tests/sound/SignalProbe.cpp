// A program with a media player like the game's, on the SDL backend: it plays
// premio.mp3 from the current folder and waits to be ended. The signal test ends it
// with a signal once it prints "playing"; at its end it prints "closed N held H": N the
// closes of the tune's device that succeeded, H 1 when the process still holds the
// file open. Its exit code is the program's, or 3 when nothing ended it in 30 s.
#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/TerminalSignals.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/MPlayer.h"
#include "vcl/Runtime.h"
#include "win/Mci.h"

#include <cstdio>
#include <filesystem>

namespace {

class ProbeForm : public TForm {
  public:
    explicit ProbeForm(TComponent* owner) : TForm(owner) {
        player = new TMediaPlayer(this);
        player->SetParent(this);
        player->Visible = false;
        guard = new TTimer(this);
        guard->Interval = 30000;
        guard->OnTimer = [](TObject*) { Halt(3); };
    }
    TMediaPlayer* player;
    TTimer* guard;
};
ProbeForm* form = nullptr;

void program() {
    Application->Initialize();
    Application->CreateForm(form);
    form->player->FileName = "premio.mp3";
    form->player->Open();
    form->player->Play();
    std::printf("playing\n");
    std::fflush(stdout);
    Application->Run();
    Halt();
}

bool holdsFile(const std::filesystem::path& file) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error) == file) return true;
    return false;
}

} // namespace

int main() {
    // As the game's own start does.
    backend::takeTerminationSignals();
    const auto tune = std::filesystem::absolute("premio.mp3");
    int closes = 0;
    win::setMciObserver([&closes](const win::MciCommand& command) {
        if (command.message == MCI_CLOSE && command.result == 0) ++closes;
    });
    backend::SdlBackend machine;
    // The probe runs on SDL's dummy video, which only a test may ask for.
    const std::string error = machine.init(backend::VideoDriverChoice::AsNamed);
    if (!error.empty()) {
        std::printf("cannot start: %s\n", error.c_str());
        return 2;
    }
    const int exitCode = vcl::RunProgram(machine, program);
    std::printf("closed %d held %d\n", closes, holdsFile(tune) ? 1 : 0);
    return exitCode;
}
