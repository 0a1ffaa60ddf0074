// The form of a message box: frame, caption bar with its close box, icon, text and a
// row of buttons, all drawn by the box itself.
//
// Keys:  Enter presses the focused button (the default one at first); Esc the cancel
//        button; Tab, Shift+Tab and the arrows move the focus; Space presses the
//        focused button; the letter after "&" in a caption presses that button.
// Mouse: a button is pressed by a left press and release over it; the close box
//        answers mrCancel.
#pragma once

#include "vcl/Forms.h"

#include <string>
#include <vector>

namespace vcl {

enum class BoxIcon { None, Stop, Question, Warning, Information };

struct BoxButton {
    std::string caption; // "&Yes": the letter after "&" presses it
    int result;
};

} // namespace vcl

class TMessageForm : public TForm {
  public:
    TMessageForm(const std::string& caption, const std::string& text, vcl::BoxIcon icon,
                 std::vector<vcl::BoxButton> buttons, int defaultIndex, int cancelIndex);

    bool IsBox() const override { return true; }
    void BoxMouse(const backend::Event& event) override;
    void BoxKey(const backend::Event& event) override;
    void PaintBackground(vcl::Canvas& canvas) override;

    // What a test or a reader of the screen needs to know of the box.
    const std::string& Text() const { return text_; }
    vcl::BoxIcon Icon() const { return icon_; }
    const std::vector<vcl::BoxButton>& Buttons() const { return buttons_; }
    int DefaultIndex() const { return default_; }
    int CancelIndex() const { return cancel_; }
    int FocusIndex() const { return focus_; }
    TRect ButtonRect(int index) const; // on screen
    TRect CloseBoxRect() const;        // on screen

  private:
    void layOut();
    void press(int index);
    void setFocus(int index);
    int buttonAt(int x, int y) const;

    std::string text_;
    std::vector<std::string> lines_;
    vcl::BoxIcon icon_;
    std::vector<vcl::BoxButton> buttons_;
    int default_;
    int cancel_;
    int focus_;
    int pressed_ = -1; // the button under a left press, until release
    bool closePressed_ = false;
    TRect textRect_{};
    std::vector<TRect> buttonRects_; // in the box's coordinates
};
