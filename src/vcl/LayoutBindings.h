// What a form class gives its layout: the references to set to its components and the
// handlers its events may name.
#pragma once

#include "vcl/Classes.h"

#include <functional>
#include <map>
#include <string>

struct LayoutValue;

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

    // Binds the handler that `value` names to the component's event (`OnTimer = Timer1Timer`).
    void bindEvent(TComponent& component, const std::string& event, const LayoutValue& value) const;
    // Sets every reference of `fields` to the component of its name among those of `form`
    // (or the form itself); `line` is the layout's last, where a missing one is reported.
    void setFields(TComponent& form, int line) const;
};
