// Showing message boxes and waiting for their answer.
#include "vcl/Dialogs.h"

#include "vcl/MessageForm.h"
#include "vcl/MessageLoop.h"
#include "vcl/ProgramRun.h"
#include "vcl/Screen.h"

#include <memory>

namespace vcl {

// Turns a request for a message into a form and does not return until it is answered or the
// program ends. MessageDlg and the one-button helpers choose caption, icon and buttons and hand
// them to ShowBox, which shows the box and runs the message loop from within the call, so the
// caller waits while messages go on being handled.
int ShowBox(const std::string& caption, const std::string& text, BoxIcon icon,
            const std::vector<BoxButton>& buttons, int defaultIndex, int cancelIndex) {
    ProgramRun& run = ProgramRun::current();
    run.application().ShowWindow();
    auto box =
        std::make_unique<TMessageForm>(caption, text, icon, buttons, defaultIndex, cancelIndex);
    box->Visible = true;
    run.screen().AddForm(box.get());
    run.loop().Run([&] { return box->ModalResult != mrNone || run.application().Terminated(); });
    // The loop can also end because the program is terminating; a box left unanswered then counts
    // as cancelled.
    return box->ModalResult == mrNone ? mrCancel : box->ModalResult;
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
    ShowBox(caption, text, BoxIcon::Stop, {{"OK", mrOk}}, 0, 0);
}

} // namespace vcl

int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    // Both tables are indexed by type, so their order must follow TMsgDlgType.
    static const char* const kCaptions[] = {"Warning", "Error", "Information", "Confirm", ""};
    static const vcl::BoxIcon kIcons[] = {vcl::BoxIcon::Warning, vcl::BoxIcon::Stop,
                                          vcl::BoxIcon::Information, vcl::BoxIcon::Question,
                                          vcl::BoxIcon::None};
    std::vector<vcl::BoxButton> row;
    if (buttons & mbYes) row.push_back({"&Yes", mrYes});
    if (buttons & mbNo) row.push_back({"&No", mrNo});
    if (buttons & mbOK) row.push_back({"OK", mrOk});
    if (buttons & mbCancel) row.push_back({"Cancel", mrCancel});
    // Esc answers with Cancel, else No, else OK: the first of them the box has.
    int cancel = -1;
    // With Yes and No, no button gives mrCancel, so the search settles on No at index 1; with Yes
    // alone it stays -1.
    for (int wanted : {mrCancel, mrNo, mrOk})
        for (size_t i = 0; i < row.size() && cancel < 0; ++i)
            if (row[i].result == wanted) cancel = static_cast<int>(i);
    std::string caption =
        type == mtCustom ? vcl::ProgramRun::current().application().Title() : kCaptions[type];
    return vcl::ShowBox(caption, message, kIcons[type], row, 0, cancel);
}

void ShowMessage(const std::string& message) {
    vcl::ShowBox(vcl::ProgramRun::current().application().Title(), message, vcl::BoxIcon::None,
                 {{"OK", mrOk}}, 0, 0);
}
