// Colours, cursors and fonts as the components use them.
#pragma once

#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Font.h"

#include <cstdint>
#include <memory>
#include <string>

// Fixed colours are 0x00RRGGBB; system colours carry a flag and an index into the
// colour scheme, resolved when drawn.
using TColor = uint32_t;
constexpr TColor kSystemColorFlag = 0xFF000000u;

constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clNavy = 0x000080, clSkyBlue = 0xA6CAF0,
                 clMaroon = 0x800000, clGray = 0x808080, clSilver = 0xC0C0C0;

enum class SystemColor : uint8_t {
    BtnFace,
    BtnHighlight,
    BtnShadow,
    BtnText,
    DkShadow3D,
    GradientActiveCaption,
    WindowText,
    Window,
    ActiveCaption,
    CaptionText,
    Highlight,
    HighlightText,
    Count
};
constexpr TColor systemColor(SystemColor c) {
    return kSystemColorFlag | static_cast<TColor>(c);
}

constexpr TColor clBtnFace = systemColor(SystemColor::BtnFace);
constexpr TColor clBtnHighlight = systemColor(SystemColor::BtnHighlight);
constexpr TColor clBtnShadow = systemColor(SystemColor::BtnShadow);
constexpr TColor clBtnText = systemColor(SystemColor::BtnText);
constexpr TColor cl3DDkShadow = systemColor(SystemColor::DkShadow3D);
constexpr TColor clGradientActiveCaption = systemColor(SystemColor::GradientActiveCaption);
constexpr TColor clWindowText = systemColor(SystemColor::WindowText);
constexpr TColor clWindow = systemColor(SystemColor::Window);
constexpr TColor clActiveCaption = systemColor(SystemColor::ActiveCaption);
constexpr TColor clCaptionText = systemColor(SystemColor::CaptionText);
constexpr TColor clHighlight = systemColor(SystemColor::Highlight);
constexpr TColor clHighlightText = systemColor(SystemColor::HighlightText);

// The RGB value a colour is drawn in, system colours looked up in the scheme.
TColor ColorToRGB(TColor color);

enum TCursor : int { crDefault = 0, crNone = -1, crArrow = -2 };

// A font as the layout gives it; the face is matched when first drawn.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = 11; // character height in pixels
    bool Bold = false;
    TColor Color = clWindowText;

    const vcl::FontFace& face() const;

  private:
    mutable std::shared_ptr<vcl::FontFace> face_;
    mutable vcl::FontKey faceKey_;
};
