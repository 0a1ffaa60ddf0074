// The progress bar.
#pragma once

#include "vcl/Controls.h"

// A horizontal bar in a sunken frame, filled from the left in segments (or smoothly)
// to show Position within Min to Max.
class TProgressBar : public TWinControl {
  public:
    explicit TProgressBar(TComponent* owner);

    Property<int, TProgressBar> Min{this, 0, &TProgressBar::rangeChanged};
    Property<int, TProgressBar> Max{this, 100, &TProgressBar::rangeChanged};
    Property<int, TProgressBar> Position{this, 0, &TProgressBar::rangeChanged};
    bool Smooth = false;

    // Pixels of the inner width filled at the current position.
    int FilledWidth() const;
    void PaintBackground(vcl::Canvas& canvas) override;
    bool SetLayoutProperty(const std::string& name, const LayoutValue& value) override;

  private:
    void rangeChanged(const int&) { Invalidate(); }
};
