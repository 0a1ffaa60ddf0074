// Controls: things with a place on screen. Graphic controls (pictures, labels) have
// no window of their own and are painted by their parent; windowed controls (forms,
// panels, the progress bar) paint their own background and hold children.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Property.h"

#include <string>
#include <vector>

class TWinControl;
struct LayoutValue;
using TRect = backend::Rect;

// The kinds of a label's alignment and of a window's frame and state.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBorderStyle { bsNone, bsSingle, bsDialog };
enum TWindowState { wsNormal, wsMaximized };

class TControl : public TComponent {
  public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // Place and size in the parent's client coordinates. A change takes effect at once
    // and marks the old and the new rectangle for repainting.
    Property<int, TControl> Left{this, 0, &TControl::boundsChanged};
    Property<int, TControl> Top{this, 0, &TControl::boundsChanged};
    Property<int, TControl> Width{this, 0, &TControl::boundsChanged};
    Property<int, TControl> Height{this, 0, &TControl::boundsChanged};
    Property<bool, TControl> Visible{this, true, &TControl::visibilityChanged};
    Property<bool, TControl> Enabled{this, true};
    Property<TCursor, TControl> Cursor{this, crDefault, &TControl::cursorChanged};
    Property<TColor, TControl> Color{this, clBtnFace, &TControl::appearanceChanged};
    bool ParentColor = false;
    bool ParentFont = true;
    TFont Font;

    TMouseMoveEvent OnMouseMove;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {Left, Top, Width, Height}; }
    virtual int ClientWidth() const { return Width; }
    virtual int ClientHeight() const { return Height; }

    // Where the control's client origin lies on screen.
    int ScreenLeft() const;
    int ScreenTop() const;

    // The colour and the font it draws with, inherited from the parent where asked.
    TColor EffectiveColor() const;
    const TFont& EffectiveFont() const;

    void Invalidate();
    virtual bool IsWindowed() const { return false; }
    // A form stands on the screen by itself; any other control only inside its parent.
    virtual bool IsForm() const { return false; }
    // True where a point in the control's coordinates belongs to it for the mouse.
    virtual bool HitTest(int x, int y) const { return TRect{0, 0, Width, Height}.contains(x, y); }
    virtual void Paint(vcl::Canvas& canvas) { (void)canvas; }
    virtual void MouseMove(TShiftState shift, int x, int y);

    bool SetLayoutProperty(const std::string& name, const LayoutValue& value) override;
    bool SetLayoutEvent(const std::string& event, const LayoutHandler& handler) override;

  protected:
    virtual void boundsChanged(const int& old);
    void visibilityChanged(const bool&) { invalidateIn(BoundsRect()); }
    void cursorChanged(const TCursor&);
    void appearanceChanged(const TColor&) { Invalidate(); }
    // Marks a rectangle of the parent's client area (this control's place) for repainting.
    void invalidateIn(const TRect& rectInParent);

  private:
    TRect lastBounds_{};
    TWinControl* parent_ = nullptr;
};

class TGraphicControl : public TControl {
  public:
    using TControl::TControl;
};

class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    bool IsWindowed() const override { return true; }
    const std::vector<TControl*>& Controls() const { return children_; }

    // The window's handle, for system calls that post messages to it.
    uintptr_t Handle();
    // A message posted to the handle (see PostMessageA), handled by the loop.
    virtual void WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        (void)message, (void)wParam, (void)lParam;
    }

    // Marks a rectangle of the client area for repainting (cut to what is visible).
    virtual void InvalidateClient(const TRect& rect);
    // Background first, then graphic children, then windowed children, in creation
    // order, each clipped to its box.
    void PaintTree(vcl::Canvas& canvas);
    virtual void PaintBackground(vcl::Canvas& canvas);

    // The deepest windowed control under a point of the client area (this one where
    // no windowed child lies there), the later created before the earlier.
    TWinControl* WindowAtPos(int x, int y);
    // A visible, enabled graphic child under the point, the last created first.
    TControl* ControlAtPos(int x, int y);

  private:
    friend class TControl;
    std::vector<TControl*> children_;
    uintptr_t handle_ = 0;
};
