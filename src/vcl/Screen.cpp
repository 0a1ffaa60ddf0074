// Dirty region, painting and input routing of the program's window.
#include "vcl/Screen.h"

#include "vcl/Forms.h"
#include "vcl/ProgramRun.h"

#include <algorithm>
#include <optional>

namespace vcl {
namespace {

constexpr size_t kMaxDirtyRects = 16;

} // namespace

// A box that opens takes the mouse from the game window at once: a hold that a left
// press made ends here, even while the button stays down.
void Screen::AddForm(TForm* form) {
    forms_.push_back(form);
    if (form->IsBox()) capture_ = nullptr;
    Invalidate({form->Left, form->Top, form->Width, form->Height});
    UpdatePointer();
}

void Screen::RemoveForm(TForm* form) {
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) return;
    std::erase(forms_, form);
    Invalidate({form->Left, form->Top, form->Width, form->Height});
    UpdatePointer();
}

TForm* Screen::TopBox() const {
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        if ((*it)->IsBox()) return *it;
    return nullptr;
}

// Rectangles that touch are merged when their union wastes little; the list stays
// short, so a moving ball costs one small rectangle.
void Screen::Invalidate(const TRect& rect) {
    TRect r = rect.clippedTo(width_, height_);
    if (r.empty()) return;
    for (;;) {
        auto merged = std::find_if(dirty_.begin(), dirty_.end(), [&](const TRect& d) {
            return d.touches(r) && d.united(r).area() <= (d.area() + r.area()) * 3 / 2;
        });
        if (merged == dirty_.end()) break;
        r = merged->united(r);
        dirty_.erase(merged);
    }
    dirty_.push_back(r);
    if (dirty_.size() > kMaxDirtyRects) {
        TRect all = dirty_.front();
        for (const TRect& d : dirty_)
            all = all.united(d);
        dirty_.assign(1, all);
    }
}

void Screen::InvalidateAll() {
    dirty_.clear();
    Invalidate({0, 0, width_, height_});
}

// The window covers its monitor from the top-left corner. After a change of display
// mode it may be larger than the monitor for a while, or for good: a window manager
// resizes a full-screen window when it gets to it, and some never do. What the player
// sees then is the part of the window that the mode covers.
TRect Screen::ScreenArea() {
    TRect area{0, 0, width_, height_};
    if (std::optional<backend::DisplayMode> mode = run_.backend().currentDisplayMode()) {
        if (mode->width > 0) area.w = std::min(area.w, mode->width);
        if (mode->height > 0) area.h = std::min(area.h, mode->height);
    }
    return area;
}

// A box stands in the middle of the screen as it is now.
TRect Screen::BoxPlace(int width, int height) {
    const TRect area = ScreenArea();
    return {area.x + (area.w - width) / 2, area.y + (area.h - height) / 2, width, height};
}

// The window changed size (with a new display mode at once, or when the window manager
// got to it): the open boxes are placed in the middle of the screen again.
void Screen::Resized() {
    backend::PixelBuffer buffer = run_.backend().framebuffer();
    width_ = buffer.width;
    height_ = buffer.height;
    for (TForm* form : forms_)
        if (form->IsBox()) {
            const TRect place = BoxPlace(form->Width, form->Height);
            form->SetBounds(place.x, place.y, place.w, place.h);
        }
    InvalidateAll();
}

void Screen::Paint() {
    if (dirty_.empty()) return;
    // Painting may mark new places dirty (a picture reporting an error, say): those wait
    // for the next paint. Both lists keep their storage, so a paint allocates nothing.
    painting_.swap(dirty_);
    dirty_.clear();
    Canvas canvas(run_.backend().framebuffer());
    for (const TRect& rect : painting_) {
        canvas.save(rect, 0, 0);
        for (TForm* form : forms_) {
            if (!form->Visible) continue;
            canvas.save({form->Left, form->Top, form->Width, form->Height}, form->Left, form->Top);
            form->PaintTree(canvas);
            canvas.restore();
        }
        canvas.restore();
    }
    run_.backend().present(painting_);
}

void Screen::Dispatch(const backend::Event& event) {
    using Kind = backend::Event::Kind;
    switch (event.kind) {
    case Kind::MouseMove:
    case Kind::MouseDown:
    case Kind::MouseUp:
        mouse(event);
        break;
    case Kind::KeyDown:
    case Kind::Text:
        key(event);
        break;
    default:
        break;
    }
}

void Screen::mouse(const backend::Event& event) {
    using Kind = backend::Event::Kind;
    pointerX_ = event.x;
    pointerY_ = event.y;
    unsigned button = event.button == backend::MouseButton::Left    ? ssLeft
                      : event.button == backend::MouseButton::Right ? ssRight
                                                                    : ssMiddle;
    if (event.kind == Kind::MouseDown) buttons_ |= button;
    if (event.kind == Kind::MouseUp) buttons_ &= ~button;

    if (TForm* box = TopBox()) {
        capture_ = nullptr;
        box->BoxMouse(event);
        UpdatePointer();
        return;
    }
    if (event.kind == Kind::MouseUp && button == ssLeft) capture_ = nullptr;

    TControl* target = capture_;
    if (!target) {
        target = controlAt(event.x, event.y);
        if (!target) return;
        if (event.kind == Kind::MouseDown && button == ssLeft) capture_ = target;
    }
    if (event.kind == Kind::MouseMove)
        target->MouseMove(buttons_, event.x - target->ScreenLeft(), event.y - target->ScreenTop());
    UpdatePointer();
}

// A key pressed with Alt held makes a system character, which is the desktop's (its menu
// keys, its shortcuts) and never a typed one: Alt+R or Alt+1 type nothing for the
// window. A character that the third level of the layout made (AltGr, right Alt on many
// layouts) is typed as usual, even though Alt is held for it.
bool Screen::IsSystemCharacter(const backend::Event& event) {
    if (!(event.modifiers & backend::ModAlt)) return false;
    // Esc and Enter are keys of their own: no level of the layout makes them.
    return event.kind != backend::Event::Kind::Text || !(event.modifiers & backend::ModAltGr);
}

void Screen::key(const backend::Event& event) {
    using Kind = backend::Event::Kind;
    if (TForm* box = TopBox()) {
        box->BoxKey(event);
        return;
    }
    TForm* form = mainForm();
    if (!form) return;
    if (event.kind == Kind::KeyDown) {
        if (event.key == backend::Key::F4 && (event.modifiers & backend::ModAlt)) {
            form->Close(); // the desktop's close key
            return;
        }
        if (IsSystemCharacter(event)) return;
        char typed = event.key == backend::Key::Escape  ? 27
                     : event.key == backend::Key::Enter ? 13
                                                        : 0;
        if (typed) form->KeyPress(typed);
        return;
    }
    // Typed characters are single bytes (Latin-1); others have no byte to be typed as.
    if (event.codepoint == 0 || event.codepoint > 0xFF || IsSystemCharacter(event)) return;
    char typed = static_cast<char>(event.codepoint);
    form->KeyPress(typed);
}

TForm* Screen::mainForm() const {
    return run_.application().MainForm();
}

TControl* Screen::controlAt(int x, int y) const {
    TForm* form = mainForm();
    if (!form || !form->Visible) return nullptr;
    if (!form->HitTest(x - form->Left, y - form->Top)) return nullptr;
    TWinControl* window = form->WindowAtPos(x - form->Left, y - form->Top);
    TControl* child = window->ControlAtPos(x - window->ScreenLeft(), y - window->ScreenTop());
    return child ? child : window;
}

TCursor Screen::cursorAt(int x, int y) const {
    if (TopBox()) return crArrow;
    TForm* form = mainForm();
    if (!form || !form->Visible) return crArrow;
    TControl* over = capture_ ? capture_ : controlAt(x, y);
    if (!over) return crArrow;
    for (TControl* c = over; c; c = c->Parent())
        if (c->Cursor != crDefault || c->IsWindowed()) return c->Cursor;
    return crDefault;
}

void Screen::UpdatePointer() {
    bool visible = pointerX_ < 0 ? true : cursorAt(pointerX_, pointerY_) != crNone;
    if (pointerX_ < 0) {
        // Before the first move the pointer stands wherever the desktop left it: take
        // the main form's own shape there.
        TForm* form = mainForm();
        visible = TopBox() || !form || form->Cursor != crNone;
    }
    if (pointerShown_ != static_cast<int>(visible)) {
        pointerShown_ = visible;
        run_.backend().setPointerVisible(visible);
    }
}

void Screen::ControlDestroyed(TControl* control) {
    if (capture_ == control) capture_ = nullptr;
}

} // namespace vcl
