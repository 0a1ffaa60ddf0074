// The progress bar.
#include "vcl/ComCtrls.h"

#include "vcl/LayoutValue.h"

#include <algorithm>

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    Color = clBtnFace;
}

int TProgressBar::FilledWidth() const {
    int inner = std::max(0, Width - 2);
    int range = Max - Min;
    if (range <= 0) return 0;
    int pos = std::clamp<int>(Position, Min, Max) - Min;
    return static_cast<int>(static_cast<long long>(inner) * pos / range);
}

// Segments are two thirds of the inner height wide with a gap of two pixels; a segment
// that begins within the filled width is drawn whole (cut at the frame).
void TProgressBar::PaintBackground(vcl::Canvas& canvas) {
    int innerW = Width - 2, innerH = Height - 2;
    canvas.fillRect({1, 1, innerW, innerH}, ColorToRGB(EffectiveColor()));
    canvas.bevel({0, 0, Width, Height}, ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight));
    int filled = FilledWidth();
    if (filled <= 0) return;
    TColor bar = ColorToRGB(clHighlight);
    canvas.save({1, 1, innerW, innerH}, 0, 0);
    if (Smooth) {
        canvas.fillRect({1, 1, filled, innerH}, bar);
    } else {
        int block = std::max(2, innerH * 2 / 3);
        for (int x = 0; x < filled; x += block + 2)
            canvas.fillRect({1 + x, 2, block, innerH - 2}, bar);
    }
    canvas.restore();
}

bool TProgressBar::SetLayoutProperty(const std::string& name, const LayoutValue& value) {
    if (name == "Min")
        Min = value.integer();
    else if (name == "Max")
        Max = value.integer();
    else if (name == "Position")
        Position = value.integer();
    else if (name == "Smooth")
        Smooth = value.boolean();
    else if (name == "Orientation") {
        // Only the horizontal bar is drawn.
    } else
        return TWinControl::SetLayoutProperty(name, value);
    return true;
}
