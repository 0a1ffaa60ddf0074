// The media player (provisional: settings only, until the media control calls land).
#include "vcl/MPlayer.h"

#include "vcl/Layout.h"

TMediaPlayer::TMediaPlayer(TComponent* owner) : TWinControl(owner) {}
TMediaPlayer::~TMediaPlayer() { Close(); }
void TMediaPlayer::Close() { open_ = false; }
void TMediaPlayer::Open() { throw EMCIDeviceError("Unknown error code"); }
void TMediaPlayer::Play() { throw EMCIDeviceError("No MCI device open"); }
void TMediaPlayer::check(uint32_t code) { error_ = code; }
void TMediaPlayer::WndProc(uint32_t, uintptr_t, intptr_t) {}

bool TMediaPlayer::SetLayoutProperty(const std::string& name, const LayoutValue& value) {
    if (name == "FileName") FileName = value.text();
    else if (name == "AutoOpen") AutoOpen = value.boolean();
    else if (name == "Shareable") Shareable = value.boolean();
    else return TWinControl::SetLayoutProperty(name, value);
    return true;
}
