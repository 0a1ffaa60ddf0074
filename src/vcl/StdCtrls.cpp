// Labels.
#include "vcl/StdCtrls.h"

#include "vcl/LayoutValue.h"

// Paints a label's text on its background and, with AutoSize, keeps the label as large as that
// text. A changed caption resizes it only once loaded_ is set, which fit() does even when AutoSize
// is off, so a caption changed later still resizes the label if AutoSize has been turned on by
// then.
TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    ParentColor = true;
}

void TLabel::captionChanged(const std::string&) {
    if (loaded_ && AutoSize) fit();
    Invalidate();
}

void TLabel::fit() {
    loaded_ = true;
    if (!AutoSize) return;
    const vcl::FontFace& face = EffectiveFont().face();
    Width = face.textWidth(Caption);
    Height = face.lineHeight();
}

void TLabel::Paint(vcl::Canvas& canvas) {
    canvas.fillRect({0, 0, Width, Height}, ColorToRGB(EffectiveColor()));
    const std::string& text = Caption;
    if (text.empty()) return;
    const TFont& font = EffectiveFont();
    const vcl::FontFace& face = font.face();
    int x = 0;
    if (Alignment != taLeftJustify) {
        int free = Width - face.textWidth(text);
        // With a Width of 100 and a text 60 wide, free is 40: centred text starts at 20,
        // right-aligned text at 40.
        x = Alignment == taCenter ? free / 2 : free;
    }
    canvas.drawText(x, 0, text, face, ColorToRGB(font.Color));
}

bool TLabel::SetLayoutProperty(const std::string& name, const LayoutValue& value) {
    if (name == "Caption")
        Caption = value.text();
    else if (name == "AutoSize")
        AutoSize = value.boolean();
    else if (name == "Alignment")
        Alignment = static_cast<TAlignment>(value.integer());
    else if (name == "Transparent") {
        // Labels here are always opaque, as the layout asks.
    } else
        return TGraphicControl::SetLayoutProperty(name, value);
    return true;
}
