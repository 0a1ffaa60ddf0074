// The window layout: a readable text that lists a form's components in the order of
// their creation, with their properties and the names of the handlers bound to
// their events. The loader builds the components by class name and binds fields and
// handlers through the table that the form class gives.
//
//   object forma: TPanel        a component: name and class; `end` closes it, and
//     Left = 2                  the components between are its children
//     Color = clBtnFace         integers, 'texts', identifiers, [sets]
//     OnMouseMove = FormMouseMove
//   end
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class TForm;

struct LayoutValue {
    enum class Kind { Integer, Text, Identifier, Set };
    Kind kind = Kind::Integer;
    long long number = 0;
    std::string word;               // the text or the identifier
    std::vector<std::string> items; // a set's members
    int line = 0;

    int integer() const;  // integers, True/False, cursor and alignment names
    bool boolean() const; // True or False
    TColor color() const; // colour names or $00BBGGRR numbers
    const std::string& text() const;
    const std::string& identifier() const;
    bool hasFlag(const std::string& name) const;
};

using LayoutHandler = std::variant<TNotifyEvent, TKeyPressEvent, TMouseMoveEvent>;

struct LayoutBindings {
    // Component references of the form: each sets its reference to the component of
    // that name and says whether the component is of the declared class.
    std::map<std::string, std::function<bool(TComponent*)>> fields;
    std::map<std::string, LayoutHandler> handlers;

    template <class T> void field(const std::string& name, T*& reference) {
        fields[name] = [&reference](TComponent* c) {
            reference = dynamic_cast<T*>(c);
            return reference != nullptr;
        };
    }
};

// Builds the components of `text` into `form` (the layout's first object). Throws
// EResourceError naming the line of the first fault.
void LoadLayout(TForm& form, std::string_view text, const LayoutBindings& bindings);
