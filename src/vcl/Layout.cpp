// Reading a layout text and building its components.
#include "vcl/Layout.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/MPlayer.h"
#include "vcl/StdCtrls.h"

#include <cctype>
#include <map>

namespace {

[[noreturn]] void fail(int line, const std::string& what) {
    throw EResourceError("Layout line " + std::to_string(line) + ": " + what);
}

// Names the layout may use for numbers: booleans, enumerations, cursors.
const std::map<std::string, long long>& namedNumbers() {
    static const std::map<std::string, long long> names = {{"True", 1},
                                                           {"False", 0},
                                                           {"crDefault", crDefault},
                                                           {"crNone", crNone},
                                                           {"crArrow", crArrow},
                                                           {"taLeftJustify", taLeftJustify},
                                                           {"taCenter", taCenter},
                                                           {"taRightJustify", taRightJustify},
                                                           {"bsNone", bsNone},
                                                           {"bsSingle", bsSingle},
                                                           {"bsDialog", bsDialog},
                                                           {"wsNormal", wsNormal},
                                                           {"wsMaximized", wsMaximized},
                                                           {"pbHorizontal", 0},
                                                           {"DEFAULT_CHARSET", 1},
                                                           {"ANSI_CHARSET", 0}};
    return names;
}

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

using Factory = TComponent* (*)(TComponent* owner);
template <class T> TComponent* make(TComponent* owner) {
    return new T(owner);
}

const std::map<std::string, Factory>& componentClasses() {
    static const std::map<std::string, Factory> classes = {
        {"TPanel", &make<TPanel>}, {"TImage", &make<TImage>},
        {"TLabel", &make<TLabel>}, {"TProgressBar", &make<TProgressBar>},
        {"TTimer", &make<TTimer>}, {"TMediaPlayer", &make<TMediaPlayer>}};
    return classes;
}

struct Line {
    int number;
    std::string text;
};

class Parser {
  public:
    Parser(TForm& form, std::string_view text, const LayoutBindings& bindings)
        : form_(form), bindings_(bindings) {
        int number = 0;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            ++number;
            std::string line(text.substr(start, end - start));
            trim(line);
            if (!line.empty() && line[0] != '#') lines_.push_back({number, line});
            start = end + 1;
        }
    }

    void run() {
        if (lines_.empty()) fail(1, "the layout is empty");
        auto [name, className] = header(lines_[0]);
        form_.Name = name;
        pos_ = 1;
        body(form_, &form_);
        if (pos_ != lines_.size()) fail(lines_[pos_].number, "text after the last end");
        for (const auto& [field, assign] : bindings_.fields) {
            TComponent* c = field == form_.Name ? &form_ : form_.FindComponent(field);
            if (!c) fail(lines_.back().number, "no component named " + field);
            if (!assign(c)) fail(lines_.back().number, field + " is not of the declared class");
        }
        for (TComponent* c : created_)
            c->Loaded();
        form_.Loaded();
    }

  private:
    static void trim(std::string& s) {
        size_t a = s.find_first_not_of(" \t\r");
        size_t b = s.find_last_not_of(" \t\r");
        s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    }

    std::pair<std::string, std::string> header(const Line& line) {
        if (line.text.rfind("object ", 0) != 0) fail(line.number, "expected: object Name: Class");
        std::string rest = line.text.substr(7);
        auto colon = rest.find(':');
        if (colon == std::string::npos) fail(line.number, "expected: object Name: Class");
        std::string name = rest.substr(0, colon), className = rest.substr(colon + 1);
        trim(name);
        trim(className);
        if (name.empty() || className.empty()) fail(line.number, "expected: object Name: Class");
        return {name, className};
    }

    // Properties and children of one component, up to its `end`.
    void body(TComponent& component, TWinControl* asParent) {
        while (pos_ < lines_.size()) {
            const Line& line = lines_[pos_];
            if (line.text == "end") {
                ++pos_;
                return;
            }
            if (line.text.rfind("object ", 0) == 0) {
                child(line, asParent);
                continue;
            }
            property(component, line);
            ++pos_;
        }
        fail(lines_.back().number, "missing end");
    }

    void child(const Line& line, TWinControl* parent) {
        auto [name, className] = header(line);
        auto factory = componentClasses().find(className);
        if (factory == componentClasses().end()) fail(line.number, "unknown class " + className);
        if (form_.FindComponent(name)) fail(line.number, "a second component named " + name);
        TComponent* component = factory->second(&form_);
        component->Name = name;
        created_.push_back(component);
        auto* control = dynamic_cast<TControl*>(component);
        if (control) {
            if (!parent) fail(line.number, name + " needs a windowed parent");
            control->SetParent(parent);
        }
        ++pos_;
        body(*component, dynamic_cast<TWinControl*>(component));
    }

    void property(TComponent& component, const Line& line) {
        auto eq = line.text.find('=');
        if (eq == std::string::npos) fail(line.number, "expected: Property = value");
        std::string name = line.text.substr(0, eq), text = line.text.substr(eq + 1);
        trim(name);
        trim(text);
        LayoutValue value = parseValue(text, line.number);
        if (name.rfind("On", 0) == 0) return bindEvent(component, name, value);
        bool known = false;
        try {
            known = component.SetLayoutProperty(name, value);
        } catch (const EResourceError& error) {
            fail(line.number, error.what());
        }
        if (!known) fail(line.number, "unknown property " + name);
    }

    void bindEvent(TComponent& component, const std::string& event, const LayoutValue& value) {
        auto handler = bindings_.handlers.find(value.identifier());
        if (handler == bindings_.handlers.end()) fail(value.line, "no handler " + value.word);
        const LayoutHandler& h = handler->second;
        bool bound = false;
        if (event == "OnMouseMove" && std::holds_alternative<TMouseMoveEvent>(h)) {
            if (auto* c = dynamic_cast<TControl*>(&component))
                c->OnMouseMove = std::get<TMouseMoveEvent>(h), bound = true;
        } else if (event == "OnKeyPress" && std::holds_alternative<TKeyPressEvent>(h)) {
            if (auto* f = dynamic_cast<TForm*>(&component))
                f->OnKeyPress = std::get<TKeyPressEvent>(h), bound = true;
        } else if (event == "OnCreate" && std::holds_alternative<TNotifyEvent>(h)) {
            if (auto* f = dynamic_cast<TForm*>(&component))
                f->OnCreate = std::get<TNotifyEvent>(h), bound = true;
        } else if (event == "OnTimer" && std::holds_alternative<TNotifyEvent>(h)) {
            if (auto* t = dynamic_cast<TTimer*>(&component))
                t->OnTimer = std::get<TNotifyEvent>(h), bound = true;
        }
        if (!bound) fail(value.line, "cannot bind " + value.word + " to " + event);
    }

    static LayoutValue parseValue(const std::string& text, int line) {
        LayoutValue v;
        v.line = line;
        if (text.empty()) fail(line, "missing value");
        if (text[0] == '\'') {
            v.kind = LayoutValue::Kind::Text;
            size_t i = 1;
            for (;; ++i) {
                if (i >= text.size()) fail(line, "unterminated text");
                if (text[i] == '\'') {
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        v.word += '\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                v.word += text[i];
            }
            if (i + 1 != text.size()) fail(line, "text after the closing quote");
        } else if (text[0] == '[') {
            if (text.back() != ']') fail(line, "unterminated set");
            v.kind = LayoutValue::Kind::Set;
            std::string inner = text.substr(1, text.size() - 2), item;
            for (char c : inner + ",") {
                if (c == ',') {
                    trim(item);
                    if (!item.empty()) v.items.push_back(item);
                    item.clear();
                } else {
                    item += c;
                }
            }
        } else if (text[0] == '-' || text[0] == '$' ||
                   std::isdigit(static_cast<unsigned char>(text[0]))) {
            v.kind = LayoutValue::Kind::Integer;
            size_t used = 0;
            try {
                v.number = text[0] == '$' ? std::stoll(text.substr(1), &used, 16)
                                          : std::stoll(text, &used, 10);
                if (text[0] == '$') ++used;
            } catch (const std::exception&) {
                fail(line, "not a number: " + text);
            }
            if (used != text.size() || v.number < INT32_MIN || v.number > UINT32_MAX)
                fail(line, "not a number: " + text);
        } else {
            v.kind = LayoutValue::Kind::Identifier;
            for (char c : text)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
                    fail(line, "not a name: " + text);
            v.word = text;
        }
        return v;
    }

    TForm& form_;
    const LayoutBindings& bindings_;
    std::vector<Line> lines_;
    size_t pos_ = 0;
    std::vector<TComponent*> created_;
};

} // namespace

int LayoutValue::integer() const {
    if (kind == Kind::Integer) return static_cast<int>(number);
    if (kind == Kind::Identifier) {
        auto found = namedNumbers().find(word);
        if (found != namedNumbers().end()) return static_cast<int>(found->second);
    }
    fail(line, "expected a number");
}

bool LayoutValue::boolean() const {
    if (kind == Kind::Identifier && (word == "True" || word == "False")) return word == "True";
    fail(line, "expected True or False");
}

// Numbers are written as the old platform stored colours: $00BBGGRR.
TColor LayoutValue::color() const {
    if (kind == Kind::Integer) {
        auto bgr = static_cast<uint32_t>(number);
        return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    }
    if (kind == Kind::Identifier) {
        auto found = namedColors().find(word);
        if (found != namedColors().end()) return found->second;
    }
    fail(line, "expected a colour");
}

const std::string& LayoutValue::text() const {
    if (kind != Kind::Text) fail(line, "expected a 'text'");
    return word;
}

const std::string& LayoutValue::identifier() const {
    if (kind != Kind::Identifier) fail(line, "expected a name");
    return word;
}

bool LayoutValue::hasFlag(const std::string& name) const {
    if (kind != Kind::Set) fail(line, "expected a [set]");
    for (const std::string& item : items)
        if (item == name) return true;
    return false;
}

void LoadLayout(TForm& form, std::string_view text, const LayoutBindings& bindings) {
    Parser(form, text, bindings).run();
}
