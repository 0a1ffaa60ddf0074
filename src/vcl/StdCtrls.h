// Labels.
#pragma once

#include "vcl/Controls.h"

// An opaque label: fills its box with its colour, then writes its caption from the
// top, on one line. With auto-size its box fits its text.
class TLabel : public TGraphicControl {
  public:
    explicit TLabel(TComponent* owner);

    Property<std::string, TLabel> Caption{this, {}, &TLabel::captionChanged};
    TAlignment Alignment = taLeftJustify;
    bool AutoSize = true;

    void Paint(vcl::Canvas& canvas) override;
    bool SetLayoutProperty(const std::string& name, const LayoutValue& value) override;
    void Loaded() override { fit(); }

  private:
    void captionChanged(const std::string&);
    void fit();
    bool loaded_ = false;
};
