// Message boxes: the confirmation box, the plain notice and the error box. Each is
// drawn by the layer over the game window, centred on the screen, and runs a nested
// message loop until it is answered; meanwhile the game window takes no input while
// enabled timers go on ticking.
#pragma once

#include "vcl/MessageForm.h"

#include <string>
#include <vector>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;

// Asks a question and returns the modal result of the answer (mrYes, mrNo, ...);
// closing the box counts as mrCancel.
int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
               int helpContext);
// A notice with the application title as caption, no icon and one "OK".
void ShowMessage(const std::string& message);

namespace vcl {

// Shows a box and waits for its answer. `defaultIndex` is the button Enter presses,
// `cancelIndex` the one Esc presses; the close box answers mrCancel.
int ShowBox(const std::string& caption, const std::string& text, BoxIcon icon,
            const std::vector<BoxButton>& buttons, int defaultIndex, int cancelIndex);
void ShowErrorBox(const std::string& caption, const std::string& text);

} // namespace vcl
