// Binding a layout's components to the form class: its handlers and its references.
#include "vcl/LayoutBindings.h"

#include "vcl/LayoutValue.h"

// Checks the names a layout uses against what the form has declared. Each miss goes to
// LayoutFault, which throws, so the iterator or pointer after it is valid.
void LayoutBindings::bindEvent(TComponent& component, const std::string& event,
                               const LayoutValue& value) const {
    auto handler = handlers.find(value.identifier());
    if (handler == handlers.end()) LayoutFault(value.line, "no handler " + value.word);
    if (!component.SetLayoutEvent(event, handler->second))
        LayoutFault(value.line, "cannot bind " + value.word + " to " + event);
}

void LayoutBindings::setFields(TComponent& form, int line) const {
    for (const auto& [field, assign] : fields) {
        TComponent* c = field == form.Name ? &form : form.FindComponent(field);
        if (!c) LayoutFault(line, "no component named " + field);
        // The reference is assigned before the check, so a component of another class leaves it
        // null.
        if (!assign(c)) LayoutFault(line, field + " is not of the declared class");
    }
}
