// Reading a layout text and building its components.
#include "vcl/Layout.h"

#include "vcl/Controls.h"
#include "vcl/LayoutClasses.h"
#include "vcl/LayoutValue.h"
#include "vcl/SysUtils.h"

#include <cctype>
#include <map>

namespace {

// Names the layout may use for numbers: booleans, enumerations, cursors.
const std::map<std::string, long long>& namedNumbers() {
    // Built on first use and matched by exact case. Colour names are not here, so clBtnFace
    // reaches its property as a plain word without a number.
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

// One line that carries content: trimmed text and its 1-based number in the source, which the
// fault messages quote.
struct Line {
    int number;
    std::string text;
};

// Reads the layout by recursive descent over a list of trimmed lines. The constructor splits the
// text, then run reads the form's header and lets body and child call each other for nested
// objects, with pos_ as their shared place in the list. Faults leave through LayoutFault, which
// throws, so the code after such a call relies on the check having passed.
class Parser {
  public:
    Parser(TWinControl& form, std::string_view text, const LayoutBindings& bindings)
        : form_(form), bindings_(bindings) {
        int number = 0;
        size_t start = 0;
        // The <= lets a last line without a newline, and an empty text, pass through once.
        // "a\nb\n" gives starts 0, 2 and 4; the third line is empty and is dropped.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            // Blank lines and # lines are counted before they are dropped, so the numbers still
            // match the source text.
            ++number;
            std::string line(text.substr(start, end - start));
            trim(line);
            if (!line.empty() && line[0] != '#') lines_.push_back({number, line});
            start = end + 1;
        }
    }

    void run() {
        if (lines_.empty()) LayoutFault(1, "the layout is empty");
        auto [name, className] = header(lines_[0]);
        form_.Name = name;
        pos_ = 1;
        body(form_, &form_);
        if (pos_ != lines_.size()) LayoutFault(lines_[pos_].number, "text after the last end");
        // Fields are bound and all properties read before the first Loaded runs, so no component
        // settles on half-read values. Components follow in order of creation, and the form comes
        // last.
        bindings_.setFields(form_, lines_.back().number);
        for (TComponent* c : created_)
            c->Loaded();
        form_.Loaded();
    }

  private:
    static void trim(std::string& s) {
        // Stripping \r as well lets texts with Windows line ends be read. A string of blanks only
        // has no first character to keep and becomes empty.
        size_t a = s.find_first_not_of(" \t\r");
        size_t b = s.find_last_not_of(" \t\r");
        s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    }

    std::pair<std::string, std::string> header(const Line& line) {
        if (line.text.rfind("object ", 0) != 0)
            LayoutFault(line.number, "expected: object Name: Class");
        // Skips the seven characters of "object ", so "object forma: TPanel" leaves "forma:
        // TPanel", split at the first colon into "forma" and "TPanel".
        std::string rest = line.text.substr(7);
        auto colon = rest.find(':');
        if (colon == std::string::npos) LayoutFault(line.number, "expected: object Name: Class");
        std::string name = rest.substr(0, colon), className = rest.substr(colon + 1);
        trim(name);
        trim(className);
        if (name.empty() || className.empty())
            LayoutFault(line.number, "expected: object Name: Class");
        return {name, className};
    }

    // Properties and children of one component, up to its `end`.
    void body(TComponent& component, TWinControl* asParent) {
        while (pos_ < lines_.size()) {
            const Line& line = lines_[pos_];
            if (line.text == "end") {
                // Each body consumes its own end, so the caller goes on with the line after it.
                ++pos_;
                return;
            }
            if (line.text.rfind("object ", 0) == 0) {
                // No step of pos_ here: child has already moved it past the nested object's end.
                child(line, asParent);
                continue;
            }
            property(component, line);
            ++pos_;
        }
        LayoutFault(lines_.back().number, "missing end");
    }

    void child(const Line& line, TWinControl* parent) {
        auto [name, className] = header(line);
        LayoutFactory make = LayoutClass(className);
        if (!make) LayoutFault(line.number, "unknown class " + className);
        // The form owns components at every depth, so a name must be unique in the whole layout
        // and not just among siblings. The check comes before the new component gets its name.
        if (form_.FindComponent(name)) LayoutFault(line.number, "a second component named " + name);
        // The owner is the form, whatever the nesting, so a fault on a later line leaves the
        // component to be destroyed with the form.
        TComponent* component = make(&form_);
        component->Name = name;
        created_.push_back(component);
        auto* control = dynamic_cast<TControl*>(component);
        if (control) {
            // Only controls need a parent; a timer may stand inside any component. An image is no
            // TWinControl, so a control nested in it ends here.
            if (!parent) LayoutFault(line.number, name + " needs a windowed parent");
            control->SetParent(parent);
        }
        ++pos_;
        body(*component, dynamic_cast<TWinControl*>(component));
    }

    void property(TComponent& component, const Line& line) {
        // The first equals sign separates, so a text value may contain more of them: Caption =
        // 'a=b' keeps a=b whole.
        auto eq = line.text.find('=');
        if (eq == std::string::npos) LayoutFault(line.number, "expected: Property = value");
        std::string name = line.text.substr(0, eq), text = line.text.substr(eq + 1);
        trim(name);
        trim(text);
        LayoutValue value = parseValue(text, line.number);
        // The prefix alone decides: names that begin with On go to the bindings and never reach
        // SetLayoutProperty.
        if (name.rfind("On", 0) == 0) return bindings_.bindEvent(component, name, value);
        bool known = false;
        try {
            known = component.SetLayoutProperty(name, value);
        } catch (const EResourceError& error) {
            // Rethrown with the line number, which the component does not have, for instance when
            // a picture fails to load from its resource.
            LayoutFault(line.number, error.what());
        }
        if (!known) LayoutFault(line.number, "unknown property " + name);
    }

    static LayoutValue parseValue(const std::string& text, int line) {
        LayoutValue v;
        v.line = line;
        if (text.empty()) LayoutFault(line, "missing value");
        if (text[0] == '\'') {
            v.kind = LayoutValue::Kind::Text;
            size_t i = 1;
            for (;; ++i) {
                if (i >= text.size()) LayoutFault(line, "unterminated text");
                if (text[i] == '\'') {
                    // A doubled quote stands for one quote and a single one ends the text: 'it''s'
                    // reads as it's, and '' is an empty text.
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        v.word += '\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                v.word += text[i];
            }
            if (i + 1 != text.size()) LayoutFault(line, "text after the closing quote");
        } else if (text[0] == '[') {
            if (text.back() != ']') LayoutFault(line, "unterminated set");
            v.kind = LayoutValue::Kind::Set;
            std::string inner = text.substr(1, text.size() - 2), item;
            // The added comma flushes the last item: "a, b" becomes "a, b," and gives a and b.
            // Empty items are skipped, so [] is an empty set.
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
                // Counts the $ that was cut off before the conversion: for $FF two digits are
                // used, plus one, equal to the length 3. With 12px only 2 of 4 characters are
                // used, which is a fault.
                if (text[0] == '$') ++used;
            } catch (const std::exception&) {
                LayoutFault(line, "not a number: " + text);
            }
            // The range joins signed and unsigned 32-bit values, so both -1 and $FFFFFFFF are
            // accepted.
            if (used != text.size() || v.number < INT32_MIN || v.number > UINT32_MAX)
                LayoutFault(line, "not a number: " + text);
        } else {
            v.kind = LayoutValue::Kind::Identifier;
            for (char c : text)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
                    LayoutFault(line, "not a name: " + text);
            // The word is kept even when the name has a number: crArrow carries its word, the
            // number -2 and namesNumber.
            v.word = text;
            auto named = namedNumbers().find(text);
            if (named != namedNumbers().end()) {
                v.number = named->second;
                v.namesNumber = true;
            }
        }
        return v;
    }

    TWinControl& form_;
    const LayoutBindings& bindings_;
    std::vector<Line> lines_;
    // Index of the next unread entry in lines_, not a line number of the source.
    size_t pos_ = 0;
    std::vector<TComponent*> created_;
};

} // namespace

// On a fault the form keeps what was built so far; the caller must destroy it, as
// TApplication::CreateForm does.
void LoadLayout(TWinControl& form, std::string_view text, const LayoutBindings& bindings) {
    Parser(form, text, bindings).run();
}
