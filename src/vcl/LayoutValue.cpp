// The values of the window layout: what each reading of a value accepts.
#include "vcl/LayoutValue.h"

#include "vcl/SysUtils.h"

#include <map>

namespace {

// Converts a layout value to the type a property wants, judging by its kind first. A value of the
// wrong kind ends in LayoutFault, which throws with the value's own line, so the readings need no
// error result. Text and identifiers come back as references into the value and live no longer
// than it does.
const std::map<std::string, TColor>& namedColors() {
    static const std::map<std::string, TColor> names = {
        {"clBlack", clBlack},
        {"clWhite", clWhite},
        {"clNavy", clNavy},
        {"clSkyBlue", clSkyBlue},
        {"clMaroon", clMaroon},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clBtnFace", clBtnFace},
        {"clBtnHighlight", clBtnHighlight},
        {"clBtnShadow", clBtnShadow},
        {"clGradientActiveCaption", clGradientActiveCaption},
        {"clWindowText", clWindowText},
        {"clWindow", clWindow},
        {"clHighlight", clHighlight}};
    return names;
}

} // namespace

[[noreturn]] void LayoutFault(int line, const std::string& what) {
    throw EResourceError("Layout line " + std::to_string(line) + ": " + what);
}

int LayoutValue::integer() const {
    if (kind == Kind::Integer || namesNumber) return static_cast<int>(number);
    LayoutFault(line, "expected a number");
}

bool LayoutValue::boolean() const {
    // The match is exact and case-sensitive: "true" faults.
    if (kind == Kind::Identifier && (word == "True" || word == "False")) return word == "True";
    LayoutFault(line, "expected True or False");
}

// Numbers are written as the old platform stored colours: $00BBGGRR.
TColor LayoutValue::color() const {
    if (kind == Kind::Integer) {
        auto bgr = static_cast<uint32_t>(number);
        // Swaps the outer bytes, keeps the middle one and drops the top one: $00FF8000 becomes
        // 0x0080FF.
        return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    }
    if (kind == Kind::Identifier) {
        auto found = namedColors().find(word);
        if (found != namedColors().end()) return found->second;
    }
    LayoutFault(line, "expected a colour");
}

const std::string& LayoutValue::text() const {
    if (kind != Kind::Text) LayoutFault(line, "expected a 'text'");
    return word;
}

const std::string& LayoutValue::identifier() const {
    if (kind != Kind::Identifier) LayoutFault(line, "expected a name");
    return word;
}

bool LayoutValue::hasFlag(const std::string& name) const {
    if (kind != Kind::Set) LayoutFault(line, "expected a [set]");
    // An empty set is a valid value that has no flag; only another kind faults.
    for (const std::string& item : items)
        if (item == name) return true;
    return false;
}
