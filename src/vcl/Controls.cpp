// Place, invalidation, painting order and hit-testing of controls.
#include "vcl/Controls.h"

#include "vcl/LayoutValue.h"
#include "vcl/ProgramRun.h"

#include <algorithm>

// Keeps the parent and child links of controls and uses them to pass repaint requests up and
// painting and mouse lookups down. A change of place, colour or visibility marks a rectangle in
// the parent's coordinates, which climbs parent by parent, cut and shifted at each step, until the
// top window hands it to the program run. Painting goes from parents to children, while the mouse
// lookups take the children backwards, so that of two overlapping siblings of a kind the one
// painted later is found first.
TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
    if (parent_) {
        invalidateIn(BoundsRect());
        std::erase(parent_->children_, this);
    }
    vcl::ProgramRun::current().controlDestroyed(this);
}

// The control joins the end of the new parent's list and so is painted above earlier siblings of
// its kind. The old place is marked before the link changes, because marking goes through parent_;
// null just detaches.
void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    if (parent_) {
        invalidateIn(BoundsRect());
        std::erase(parent_->children_, this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        invalidateIn(BoundsRect());
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

int TControl::ScreenLeft() const {
    return parent_ ? parent_->ScreenLeft() + Left : Left.get();
}

int TControl::ScreenTop() const {
    return parent_ ? parent_->ScreenTop() + Top : Top.get();
}

TColor TControl::EffectiveColor() const {
    if (ParentColor && parent_) return parent_->EffectiveColor();
    return Color;
}

const TFont& TControl::EffectiveFont() const {
    if (ParentFont && parent_) return parent_->EffectiveFont();
    return Font;
}

void TControl::Invalidate() {
    invalidateIn(BoundsRect());
}

void TControl::invalidateIn(const TRect& rect) {
    if (parent_) {
        parent_->InvalidateClient(rect);
    } else if (IsForm()) {
        vcl::ProgramRun::current().invalidate(rect);
    }
}

// The old value is one number, but repainting needs the whole former rectangle, hence lastBounds_.
// Moving Left from 10 to 15 at width 20 marks columns 10 to 29, then 15 to 34. A hidden control
// marks nothing yet still records its place, so a later move does not start from a stale
// rectangle.
void TControl::boundsChanged(const int&) {
    if (Visible) {
        invalidateIn(lastBounds_);
        invalidateIn(BoundsRect());
    }
    lastBounds_ = BoundsRect();
}

void TControl::cursorChanged(const TCursor&) {
    vcl::ProgramRun::current().updatePointer();
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

bool TControl::SetLayoutProperty(const std::string& name, const LayoutValue& value) {
    if (name == "Left")
        Left = value.integer();
    else if (name == "Top")
        Top = value.integer();
    else if (name == "Width")
        Width = value.integer();
    else if (name == "Height")
        Height = value.integer();
    else if (name == "Visible")
        Visible = value.boolean();
    else if (name == "Enabled")
        Enabled = value.boolean();
    else if (name == "Cursor")
        Cursor = static_cast<TCursor>(value.integer());
    else if (name == "Color") {
        Color = value.color();
        // Without this EffectiveColor would go on returning the parent's colour; the font
        // properties below clear ParentFont for the same reason.
        ParentColor = false;
    } else if (name == "ParentColor")
        ParentColor = value.boolean();
    else if (name == "ParentFont")
        ParentFont = value.boolean();
    else if (name == "Font.Name") {
        Font.Name = value.text();
        ParentFont = false;
    } else if (name == "Font.Height") {
        Font.Height = value.integer();
        ParentFont = false;
    } else if (name == "Font.Color") {
        Font.Color = value.color();
        ParentFont = false;
    } else if (name == "Font.Style") {
        Font.Bold = value.hasFlag("fsBold");
        ParentFont = false;
    } else if (name == "Font.Charset" || name == "TabOrder") {
        // Character sets and tab order do not change anything on this platform.
    } else {
        return false;
    }
    return true;
}

bool TControl::SetLayoutEvent(const std::string& event, const LayoutHandler& handler) {
    if (event != "OnMouseMove" || !std::holds_alternative<TMouseMoveEvent>(handler))
        return TComponent::SetLayoutEvent(event, handler);
    OnMouseMove = std::get<TMouseMoveEvent>(handler);
    return true;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

uintptr_t TWinControl::Handle() {
    // Registered on first request, so a window never asked for its handle has none to unregister.
    if (!handle_) handle_ = vcl::ProgramRun::current().registerWindow(this);
    return handle_;
}

TWinControl::~TWinControl() {
    // Owned components go first, while this control still stands; then children that
    // others own are let go.
    DestroyComponents();
    if (handle_) vcl::ProgramRun::current().unregisterWindow(handle_);
    // Walks a copy, since SetParent erases the child from children_ and would invalidate the
    // loop's iterators.
    for (TControl* child : std::vector<TControl*>(children_))
        child->SetParent(nullptr);
}

// A hidden window stops the climb, so nothing inside it causes repainting. With Left 100 and Top
// 40, a visible rectangle at 5, 5 reaches the parent at 105, 45.
void TWinControl::InvalidateClient(const TRect& rect) {
    const TRect visible = rect.clippedTo(ClientWidth(), ClientHeight());
    if (visible.empty() || !Visible) return;
    if (Parent()) {
        Parent()->InvalidateClient(visible.translated(Left, Top));
    } else {
        vcl::ProgramRun::current().invalidate(visible.translated(Left, Top));
    }
}

void TWinControl::PaintBackground(vcl::Canvas& canvas) {
    canvas.fillRect({0, 0, Width, Height}, ColorToRGB(EffectiveColor()));
}

namespace {

constexpr int kMaxBackgroundParts = 32;

// Cuts `hole` out of the `count` rectangles in `parts`; false when the pieces would not
// fit (the caller then paints the whole background).
bool cutOutOfAll(TRect (&parts)[kMaxBackgroundParts], int& count, const TRect& hole) {
    TRect kept[kMaxBackgroundParts];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        TRect pieces[4];
        const int k = base::cutOut(parts[i], hole, pieces);
        // Tested before the new pieces are stored, so kept cannot overflow: 30 held and 3 more
        // would make 33. At this point parts is still unchanged.
        if (n + k > kMaxBackgroundParts) return false;
        for (int j = 0; j < k; ++j)
            kept[n++] = pieces[j];
    }
    std::copy(kept, kept + n, parts);
    count = n;
    return true;
}

} // namespace

void TWinControl::PaintTree(vcl::Canvas& canvas) {
    TRect clip = canvas.clipInTarget();
    // The background goes only where no visible windowed child lies: those paint all of
    // their box themselves, so filling under them first would be drawn over at once.
    TRect parts[kMaxBackgroundParts] = {clip};
    int count = 1;
    bool cut = true;
    for (TControl* child : children_) {
        if (!child->IsWindowed() || !child->Visible || child->Width <= 0 || child->Height <= 0)
            continue;
        cut = cutOutOfAll(parts, count,
                          {child->ScreenLeft(), child->ScreenTop(), child->Width, child->Height});
        if (!cut) break;
    }
    if (!cut) {
        PaintBackground(canvas);
    } else {
        const int left = ScreenLeft(), top = ScreenTop();
        for (int i = 0; i < count; ++i) {
            const TRect& part = parts[i];
            // The parts are in screen coordinates and the clip is given in the control's own,
            // hence the shift back. PaintBackground runs once per part, so it must draw the same
            // picture each time.
            canvas.save(part.translated(-left, -top), 0, 0);
            PaintBackground(canvas);
            canvas.restore();
        }
    }
    auto visibleOnCanvas = [&](TControl* child) {
        if (!child->Visible || child->Width <= 0 || child->Height <= 0) return false;
        TRect onScreen{child->ScreenLeft(), child->ScreenTop(), child->Width, child->Height};
        return !onScreen.intersected(clip).empty();
    };
    // Two passes keep graphic children beneath windowed ones, even a graphic child that was added
    // later.
    for (TControl* child : children_) {
        if (child->IsWindowed() || !visibleOnCanvas(child)) continue;
        canvas.save(child->BoundsRect(), child->Left, child->Top);
        child->Paint(canvas);
        canvas.restore();
    }
    for (TControl* child : children_) {
        if (!child->IsWindowed() || !visibleOnCanvas(child)) continue;
        canvas.save(child->BoundsRect(), child->Left, child->Top);
        static_cast<TWinControl*>(child)->PaintTree(canvas);
        canvas.restore();
    }
}

// Disabled windows are found too, as only visibility and the hit test count. A point at 120, 50
// over a child at 100, 40 goes on as 20, 10 in that child's coordinates.
TWinControl* TWinControl::WindowAtPos(int x, int y) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        TControl* child = *it;
        if (!child->IsWindowed() || !child->Visible) continue;
        int cx = x - child->Left, cy = y - child->Top;
        if (child->HitTest(cx, cy)) return static_cast<TWinControl*>(child)->WindowAtPos(cx, cy);
    }
    return this;
}

TControl* TWinControl::ControlAtPos(int x, int y) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        TControl* child = *it;
        // A disabled picture or label lets the point through to a sibling beneath it.
        if (child->IsWindowed() || !child->Visible || !child->Enabled) continue;
        if (child->HitTest(x - child->Left, y - child->Top)) return child;
    }
    return nullptr;
}
