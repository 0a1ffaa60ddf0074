// Layout, drawing and input of a message box.
#include "vcl/MessageForm.h"

#include "vcl/ProgramRun.h"
#include "vcl/Screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Sizes a message box to its text, caption and buttons, paints it and turns input into a
// ModalResult. The constructor splits the text and runs layOut once, which stores the text and
// button rectangles in box coordinates. Painting uses those directly, while hit testing goes
// through ButtonRect and CloseBoxRect, which add Left and Top to match the screen positions of
// mouse events. The input methods change focus_ and pressed_, which painting reads, so they call
// Invalidate afterwards.
constexpr int kFrame = 3;          // the box's raised frame
constexpr int kCaptionHeight = 18; // the caption bar under the frame
constexpr int kMargin = 11;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 6;

// Drops a single "&" and turns "&&" into one "&": on the first of a pair the condition itself
// steps i to the second, which is then appended. "&Yes" gives "Yes", "A&&B" gives "A&B".
std::string withoutAccelerator(const std::string& caption) {
    std::string plain;
    for (size_t i = 0; i < caption.size(); ++i)
        if (caption[i] != '&' || (i + 1 < caption.size() && caption[i + 1] == '&' && ++i))
            plain += caption[i];
    return plain;
}

// Gives the character after the first "&" in upper case, or 0 when there is none. The cast to
// unsigned char is needed because toupper is undefined for negative values.
char acceleratorOf(const std::string& caption) {
    auto at = caption.find('&');
    if (at == std::string::npos || at + 1 >= caption.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[at + 1])));
}

// Starts with one line, so empty text still has a line to measure. "\r" is dropped, so "a\r\nb"
// gives "a" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

const vcl::FontFace& boxFace(bool bold = false) {
    static TFont regular, heavy;
    heavy.Bold = true;
    return bold ? heavy.face() : regular.face();
}

// A filled disc with a rim about a pixel and a half wide.
void disc(vcl::Canvas& canvas, int x, int y, int size, TColor fill, TColor rim) {
    double r = size / 2.0;
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            // Measured from the pixel's centre, hence the 0.5. At size 32 the radius is 16, and
            // the fill gives way to the rim beyond 14.5.
            double d = std::hypot(col + 0.5 - r, row + 0.5 - r);
            if (d <= r) canvas.fillRect({x + col, y + row, 1, 1}, d <= r - 1.5 ? fill : rim);
        }
}

void drawIcon(vcl::Canvas& canvas, vcl::BoxIcon icon, int x, int y) {
    switch (icon) {
    case vcl::BoxIcon::Stop:
        disc(canvas, x, y, kIconSize, 0xE0201C, 0x800000);
        // The strokes mirror each other about the icon's middle: row 9 covers columns 8 to 10 and
        // 21 to 23.
        for (int i = 9; i < 23; ++i) { // a white cross, three pixels thick
            canvas.fillRect({x + i - 1, y + i, 3, 1}, clWhite);
            canvas.fillRect({x + 31 - i - 1, y + i, 3, 1}, clWhite);
        }
        break;
    case vcl::BoxIcon::Question:
    case vcl::BoxIcon::Information:
    case vcl::BoxIcon::Warning: {
        // The braces around this case confine its initialized locals; without them the jump to the
        // None label would not compile.
        disc(canvas, x, y, kIconSize, clWhite, 0x1F4E9C);
        static TFont mark;
        mark.Name = "Times New Roman";
        mark.Height = 26;
        mark.Bold = true;
        std::string glyph = icon == vcl::BoxIcon::Question  ? "?"
                            : icon == vcl::BoxIcon::Warning ? "!"
                                                            : "i";
        const vcl::FontFace& face = mark.face();
        canvas.drawText(x + (kIconSize - face.textWidth(glyph)) / 2,
                        y + (kIconSize - face.lineHeight()) / 2, glyph, face, 0x1F4E9C);
        break;
    }
    case vcl::BoxIcon::None:
        break;
    }
}

} // namespace

TMessageForm::TMessageForm(const std::string& caption, const std::string& text, vcl::BoxIcon icon,
                           std::vector<vcl::BoxButton> buttons, int defaultIndex, int cancelIndex)
    : TForm(nullptr), text_(text), lines_(splitLines(text)), icon_(icon),
      buttons_(std::move(buttons)), default_(defaultIndex), cancel_(cancelIndex),
      focus_(defaultIndex) {
    // Must be set before layOut, which measures the caption.
    Caption = caption;
    BorderStyle = bsDialog;
    layOut();
}

void TMessageForm::layOut() {
    const vcl::FontFace& face = boxFace();
    int lineHeight = face.lineHeight();
    int textWidth = 0;
    for (const std::string& line : lines_)
        textWidth = std::max(textWidth, face.textWidth(line));
    int textHeight = lineHeight * static_cast<int>(lines_.size());
    bool hasIcon = icon_ != vcl::BoxIcon::None;
    int textX = kMargin + (hasIcon ? kIconSize + kMargin : 0);
    // Text lower than the icon is centred beside it: a height of 13 gives 11 + (32 - 13) / 2 = 20.
    int textY = kMargin + (hasIcon && textHeight < kIconSize ? (kIconSize - textHeight) / 2 : 0);
    textRect_ = {textX, textY, textWidth, textHeight};

    int count = static_cast<int>(buttons_.size());
    int rowWidth = count * kButtonWidth + std::max(0, count - 1) * kButtonGap;
    int contentBottom = std::max(textY + textHeight, hasIcon ? kMargin + kIconSize : 0);
    // The widest need wins; three buttons ask for 237 + 22 = 259. The 40 added to the caption
    // leaves room for the close box, whose left edge then lies 25 pixels beyond the caption's
    // width, while the caption text starts at 7.
    int clientWidth = std::max({textX + textWidth + kMargin, rowWidth + 2 * kMargin,
                                boxFace(true).textWidth(Caption) + 40, 120});
    int buttonsY = contentBottom + 14;
    int clientHeight = buttonsY + kButtonHeight + kMargin;

    int width = clientWidth + 2 * kFrame;
    // The extra 1 separates the caption bar from the content. Buttons, text and icon all start
    // from the same offset, 3 + 18 + 1 = 22, so change it in every place together.
    int height = clientHeight + 2 * kFrame + kCaptionHeight + 1;
    buttonRects_.clear();
    int x = (width - rowWidth) / 2;
    for (int i = 0; i < count; ++i, x += kButtonWidth + kButtonGap)
        buttonRects_.push_back(
            {x, kFrame + kCaptionHeight + 1 + buttonsY, kButtonWidth, kButtonHeight});
    // Up to here the rectangle was relative to the content area; this moves it to box coordinates,
    // like the button rectangles.
    textRect_.x += kFrame;
    textRect_.y += kFrame + kCaptionHeight + 1;

    const TRect place = vcl::ProgramRun::current().screen().BoxPlace(width, height);
    SetBounds(place.x, place.y, place.w, place.h);
}

// An index out of range throws std::out_of_range, from at().
TRect TMessageForm::ButtonRect(int index) const {
    return buttonRects_.at(static_cast<size_t>(index)).translated(Left, Top);
}

TRect TMessageForm::CloseBoxRect() const {
    return {Left + Width - kFrame - 18, Top + kFrame + 2, 16, 14};
}

void TMessageForm::PaintBackground(vcl::Canvas& canvas) {
    TColor face = ColorToRGB(clBtnFace);
    canvas.fillRect({0, 0, Width, Height}, face);
    canvas.bevel({0, 0, Width, Height}, ColorToRGB(clBtnFace), ColorToRGB(cl3DDkShadow));
    canvas.bevel({1, 1, Width - 2, Height - 2}, ColorToRGB(clBtnHighlight),
                 ColorToRGB(clBtnShadow));

    // Caption bar with the caption and the close box.
    canvas.fillRect({kFrame, kFrame, Width - 2 * kFrame, kCaptionHeight},
                    ColorToRGB(clActiveCaption));
    const vcl::FontFace& bold = boxFace(true);
    canvas.drawText(kFrame + 4, kFrame + (kCaptionHeight - bold.lineHeight()) / 2, Caption, bold,
                    ColorToRGB(clCaptionText));
    // The canvas starts at the box's corner, so the screen position is taken back out.
    TRect close = CloseBoxRect();
    close.x -= Left;
    close.y -= Top;
    canvas.fillRect(close, face);
    canvas.bevel(close, ColorToRGB(clBtnHighlight), ColorToRGB(cl3DDkShadow));
    for (int i = 0; i < 7; ++i) { // the cross of the close box
        canvas.fillRect({close.x + 4 + i, close.y + 3 + i, 2, 1}, clBlack);
        canvas.fillRect({close.x + 10 - i, close.y + 3 + i, 2, 1}, clBlack);
    }

    int contentTop = kFrame + kCaptionHeight + 1;
    drawIcon(canvas, icon_, kFrame + kMargin, contentTop + kMargin);
    const vcl::FontFace& regular = boxFace();
    for (size_t i = 0; i < lines_.size(); ++i)
        canvas.drawText(textRect_.x, textRect_.y + static_cast<int>(i) * regular.lineHeight(),
                        lines_[i], regular, ColorToRGB(clWindowText));

    for (size_t i = 0; i < buttons_.size(); ++i) {
        TRect r = buttonRects_[i];
        // Follows focus_, not default_, so the black frame moves with Tab and the arrows.
        bool isDefault = static_cast<int>(i) == focus_;
        bool down = static_cast<int>(i) == pressed_;
        if (isDefault) {
            canvas.frame(r, clBlack);
            r = r.inset(1);
        }
        if (down)
            canvas.bevel(r, ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight));
        else
            canvas.bevel(r, ColorToRGB(clBtnHighlight), ColorToRGB(cl3DDkShadow));
        std::string label = withoutAccelerator(buttons_[i].caption);
        int tx = r.x + (r.w - regular.textWidth(label)) / 2 + (down ? 1 : 0);
        int ty = r.y + (r.h - regular.lineHeight()) / 2 + (down ? 1 : 0);
        canvas.drawText(tx, ty, label, regular, ColorToRGB(clBtnText));
        auto at = buttons_[i].caption.find('&');
        if (at != std::string::npos && at + 1 < buttons_[i].caption.size()) {
            // The underline starts where the text before the "&" ends, measured without its own
            // accelerators; for "&Yes" that is the label's left edge.
            std::string before = withoutAccelerator(buttons_[i].caption.substr(0, at));
            int ux = tx + regular.textWidth(before);
            int uw = regular.textWidth(buttons_[i].caption.substr(at + 1, 1));
            canvas.fillRect({ux, ty + regular.ascent() + 1, uw, 1}, ColorToRGB(clBtnText));
        }
        if (isDefault) { // the focus mark: a dotted frame inside the button
            for (int x = r.x + 3; x < r.right() - 3; x += 2) {
                canvas.fillRect({x, r.y + 3, 1, 1}, clBlack);
                canvas.fillRect({x, r.bottom() - 4, 1, 1}, clBlack);
            }
            for (int y = r.y + 3; y < r.bottom() - 3; y += 2) {
                canvas.fillRect({r.x + 3, y, 1, 1}, clBlack);
                canvas.fillRect({r.right() - 4, y, 1, 1}, clBlack);
            }
        }
    }
}

int TMessageForm::buttonAt(int x, int y) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (ButtonRect(static_cast<int>(i)).contains(x, y)) return static_cast<int>(i);
    }
    return -1;
}

// Ignores an index outside the row, such as the -1 of buttonAt.
void TMessageForm::press(int index) {
    if (index >= 0 && index < static_cast<int>(buttons_.size()))
        ModalResult = buttons_[index].result;
}

void TMessageForm::setFocus(int index) {
    int count = static_cast<int>(buttons_.size());
    if (count == 0) return;
    // Wraps both ways: with three buttons, -1 becomes 2 and 3 becomes 0. The added count is needed
    // because % keeps the sign of a negative index.
    focus_ = (index % count + count) % count;
    Invalidate();
}

void TMessageForm::BoxMouse(const backend::Event& event) {
    using Kind = backend::Event::Kind;
    // Moves are ignored, so a press dragged off a button and back still counts on release.
    if (event.button != backend::MouseButton::Left || event.kind == Kind::MouseMove) return;
    const bool overClose = CloseBoxRect().contains(event.x, event.y);
    if (event.kind == Kind::MouseDown) {
        closePressed_ = overClose;
        pressed_ = buttonAt(event.x, event.y);
        if (pressed_ >= 0) setFocus(pressed_);
        Invalidate();
        return;
    }
    int released = buttonAt(event.x, event.y);
    if (closePressed_ && overClose)
        ModalResult = mrCancel;
    else if (pressed_ >= 0 && released == pressed_)
        press(released);
    // Cleared after each left release, matched or not, so that an old press cannot pair with a
    // later release.
    pressed_ = -1;
    closePressed_ = false;
    Invalidate();
}

void TMessageForm::BoxKey(const backend::Event& event) {
    using backend::Key;
    if (event.kind == backend::Event::Kind::Text) {
        char letter = static_cast<char>(std::toupper(static_cast<int>(event.codepoint & 0xFF)));
        // Without the range check the mask would let U+0159 pass for 0x59, "Y".
        if (event.codepoint > 0xFF || letter == ' ') return;
        // When captions share a letter, the first button wins.
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (acceleratorOf(buttons_[i].caption) == letter) return press(static_cast<int>(i));
        return;
    }
    bool shift = event.modifiers & backend::ModShift;
    switch (event.key) {
    case Key::Enter:
        press(focus_);
        break;
    case Key::Space:
        press(focus_);
        break;
    case Key::Escape:
        // A negative cancel_ means no cancel button, so mrCancel is answered directly; otherwise
        // the answer is that button's own result.
        if (cancel_ >= 0)
            press(cancel_);
        else
            ModalResult = mrCancel;
        break;
    case Key::Tab:
        setFocus(focus_ + (shift ? -1 : 1));
        break;
    case Key::Left:
    case Key::Up:
        setFocus(focus_ - 1);
        break;
    case Key::Right:
    case Key::Down:
        setFocus(focus_ + 1);
        break;
    case Key::F4:
        // Answers mrCancel like the close box, whatever the cancel button's result is.
        if (event.modifiers & backend::ModAlt) ModalResult = mrCancel;
        break;
    default:
        break;
    }
}
