// Panels, pictures and the timer.
#pragma once

#include "vcl/Controls.h"
#include "vcl/LoopTimer.h"
#include "vcl/Picture.h"

// A panel: a raised bevel one pixel wide just inside its edge, filled with its colour.
class TPanel : public TWinControl {
  public:
    explicit TPanel(TComponent* owner);
    void PaintBackground(vcl::Canvas& canvas) override;
};

class TImage : public TGraphicControl {
  public:
    explicit TImage(TComponent* owner);

    TPicture Picture;
    bool Stretch = false;
    bool Transparent = false;
    bool AutoSize = false;

    void Paint(vcl::Canvas& canvas) override;
    bool SetLayoutProperty(const std::string& name, const LayoutValue& value) override;
    void Loaded() override;
};

// Delivers OnTimer about every Interval milliseconds while enabled, no more often than
// the platform's timer resolution allows.
class TTimer : public TComponent, public vcl::LoopTimer {
  public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    Property<int, TTimer> Interval{this, 1000, &TTimer::settingsChanged};
    Property<bool, TTimer> Enabled{this, true, &TTimer::enabledChanged};
    // Assigning the event arms or removes the timer, like its other settings.
    class Event {
      public:
        explicit Event(TTimer* owner) : owner_(owner) {}
        Event& operator=(TNotifyEvent handler) {
            handler_ = std::move(handler);
            owner_->update();
            return *this;
        }
        explicit operator bool() const { return static_cast<bool>(handler_); }
        void operator()(TObject* sender) const { handler_(sender); }

      private:
        TTimer* owner_;
        TNotifyEvent handler_;
    };
    Event OnTimer{this};

    bool SetLayoutProperty(const std::string& name, const LayoutValue& value) override;
    bool SetLayoutEvent(const std::string& event, const LayoutHandler& handler) override;
    void Loaded() override { update(); }

    // The message loop's side.
    int64_t Due() const override { return due_; }
    void Delivered(int64_t now) override;
    void Fire() override;

  private:
    void settingsChanged(const int&) { update(); }
    void enabledChanged(const bool&) { update(); }
    // Removes the platform timer and, when the timer should run, arms a new one.
    void update();
    // Takes the armed timer off the loop and gives the platform timer back.
    void disarm();

    bool armed_ = false;
    int64_t due_ = 0;
    int64_t period_ = 0;
};
