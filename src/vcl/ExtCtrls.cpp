// Panels, pictures and the timer.
#include "vcl/ExtCtrls.h"

#include "backend/Backend.h"
#include "vcl/LayoutValue.h"
#include "vcl/ProgramRun.h"

// Paints panels and pictures and keeps periodic timers on the message loop. The layout loader sets
// properties one at a time and calls Loaded at the end, where an image may take its picture's size
// and a timer is armed afresh. Changes to a timer's interval, enabled state or handler go through
// update, which gives the old platform timer back before it reserves a new one.
TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
    Color = clBtnFace;
}

void TPanel::PaintBackground(vcl::Canvas& canvas) {
    canvas.fillRect({1, 1, Width - 2, Height - 2}, ColorToRGB(EffectiveColor()));
    canvas.bevel({0, 0, Width, Height}, ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow));
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {}

void TImage::Paint(vcl::Canvas& canvas) {
    const vcl::Bitmap* bitmap = nullptr;
    try {
        bitmap = Picture.Bitmap();
    } catch (const EJPEG& error) {
        // Reported once the paint is over, so that the rest of the screen is drawn.
        std::string message = error.Message();
        // The closure holds its own copy of the text, since the caught error is gone by the time
        // the posted call runs. The bitmap stays null, so this paint draws nothing.
        vcl::ProgramRun::current().post(this, [message] { throw EJPEG(message); });
    }
    if (!bitmap) return;
    // A JPEG has no transparent colour: its transparent mark has no effect.
    bool transparent = Transparent && !Picture.IsJpeg();
    if (Stretch)
        canvas.stretchBitmap({0, 0, Width, Height}, *bitmap, transparent);
    else if (transparent)
        canvas.stretchBitmap({0, 0, bitmap->width, bitmap->height}, *bitmap, true);
    else
        canvas.drawBitmap(0, 0, *bitmap);
}

bool TImage::SetLayoutProperty(const std::string& name, const LayoutValue& value) {
    if (name == "Picture")
        Picture.LoadFromResource(value.text());
    else if (name == "Stretch")
        Stretch = value.boolean();
    else if (name == "Transparent")
        Transparent = value.boolean();
    else if (name == "AutoSize")
        AutoSize = value.boolean();
    else
        return TGraphicControl::SetLayoutProperty(name, value);
    return true;
}

void TImage::Loaded() {
    // By now all properties are read, so the picture's size wins over a Width or Height in the
    // layout, whatever the order of the lines. Without a picture the size stays as it was.
    if (AutoSize && Picture.Width() > 0) {
        Width = Picture.Width();
        Height = Picture.Height();
    }
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
    if (armed_) disarm();
}

bool TTimer::SetLayoutProperty(const std::string& name, const LayoutValue& value) {
    if (name == "Interval")
        Interval = value.integer();
    else if (name == "Enabled")
        Enabled = value.boolean();
    else
        return false;
    return true;
}

bool TTimer::SetLayoutEvent(const std::string& event, const LayoutHandler& handler) {
    if (event != "OnTimer" || !std::holds_alternative<TNotifyEvent>(handler))
        return TComponent::SetLayoutEvent(event, handler);
    OnTimer = std::get<TNotifyEvent>(handler);
    return true;
}

void TTimer::update() {
    if (armed_) disarm();
    if (!Enabled || Interval <= 0 || !OnTimer) return;
    vcl::ProgramRun& run = vcl::ProgramRun::current();
    if (!run.backend().reserveTimer()) throw EOutOfResources("Not enough timers available");
    // Set only after the reservation succeeded, so that disarm gives back no timer that was never
    // reserved.
    armed_ = true;
    period_ = vcl::TimerPeriodUs(Interval);
    due_ = run.firstDue(Interval);
    run.addTimer(this);
}

void TTimer::disarm() {
    vcl::ProgramRun& run = vcl::ProgramRun::current();
    run.removeTimer(this);
    run.backend().releaseTimer();
    armed_ = false;
}

// The next delivery is the next period after now: periods missed while a handler ran
// are dropped, never made up.
void TTimer::Delivered(int64_t now) {
    // With due_ 1000, period_ 100 and now 1250, 250 / 100 + 1 is 3 periods and due_ becomes 1300.
    // At exactly 1000 it becomes 1100, so the result is later than now.
    if (due_ <= now) due_ += ((now - due_) / period_ + 1) * period_;
}

void TTimer::Fire() {
    if (OnTimer) OnTimer(this);
}
